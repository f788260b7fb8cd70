// A source family added from outside the engine: a driver for a toy format registered with one
// session is listed, documented and scripted through the ordinary entry points.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/ascii_text.h"
#include "engine/dbi_errors.h"
#include "engine/drivers.h"
#include "engine/record_reader.h"
#include "engine/session.h"
#include "engine/database_snapshot.h"
#include "report/structure_report.h"
#include "sqlgen/data_script.h"
#include "sqlgen/process_sql_tables.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

// A .TOY table: one line "name:type,..." (type int or text), then one line of values a record.
// The first field is the key.
std::vector<std::string> SplitAt(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(line);
  // An empty part between two separators is kept, but one after the last separator is not: "1,,x"
  // gives three parts, "1," gives one, and an empty line gives none.
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

// Reads the whole file into memory. The result holds at least one line, which callers depend on
// when they take front() or subtract the field line from the count.
std::vector<std::string> ToyLines(const std::filesystem::path& file) {
  std::ifstream stream(file);
  if (!stream) throw EDBEngineError(DBIERR_NOSUCHFILE, {{"File", file.string()}});
  std::vector<std::string> lines;
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  // Without this check an empty file would make RecordCount wrap around from 0 - 1 to a huge
  // unsigned number.
  if (lines.empty()) throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"File", file.string()}}, "no field line");
  return lines;
}

// Only the first line is used, so field order here is also the order of the values in each record
// line.
TableStructure ToyStructure(const std::filesystem::path& file) {
  TableStructure structure;
  structure.table_type = "TOY";
  for (const auto& declaration : SplitAt(ToyLines(file).front(), ',')) {
    // A declaration without a colon gives a single part, and at(1) below then throws
    // std::out_of_range.
    const auto parts = SplitAt(declaration, ':');
    TFieldDef field;
    field.Name = parts.at(0);
    // Any type other than "int" is taken as text, with a fixed size of 20; integers carry size 0.
    field.DataType = parts.at(1) == "int" ? ftInteger : ftString;
    field.Size = field.DataType == ftString ? 20 : 0;
    // Field numbers start at 1: the size is read before the push, so the first field gets 0 + 1.
    field.FieldNo = static_cast<int>(structure.fields.size() + 1);
    structure.fields.push_back(field);
  }
  // The key index is given no name, which the report shows as "(no name)".
  TIndexDef key;
  key.AddField(structure.fields.front().Name);
  key.Options = {ixPrimary, ixUnique};
  structure.indexes.push_back(key);
  return structure;
}

// A cursor over the lines held in memory. It starts on the field line, so Next must succeed before
// ReadValue is called, or the declarations would be read as values.
class ToyRecords final : public RecordReader {
 public:
  explicit ToyRecords(const std::filesystem::path& file)
      : m_fields(ToyStructure(file).fields), m_lines(ToyLines(file)) {}
  const std::vector<TFieldDef>& Fields() const override { return m_fields; }
  // The field line is not a record: the test's three lines make two records.
  std::uint64_t RecordCount() const override { return m_lines.size() - 1; }
  // Moves first, then tests: with three lines the calls return true at 1, true at 2 and false at
  // 3.
  bool Next() override { return ++m_current < m_lines.size(); }
  std::uint64_t RecordNumber() const override { return m_current; }
  // The index counts from 0, unlike FieldNo. The text is filled in for both types, and an integer
  // is parsed from it; std::stoll throws if it holds no number.
  void ReadValue(int index, FieldValue& value) override {
    value.text = SplitAt(m_lines[m_current], ',').at(static_cast<std::size_t>(index));
    value.kind = FieldValue::Kind::text;
    if (m_fields[static_cast<std::size_t>(index)].DataType == ftInteger) {
      value.kind = FieldValue::Kind::integer;
      value.integer = std::stoll(value.text);
    }
  }

 private:
  std::vector<TFieldDef> m_fields;
  std::vector<std::string> m_lines;
  std::size_t m_current = 0;  // the field line
};

// Keeps no state of its own: each request reads the file afresh, and each reader owns its copy of
// the lines.
class ToyDriver final : public Driver {
 public:
  std::vector<std::string> Names() const override { return {"TOY"}; }
  bool ReadsTableType(TTableType) const override { return false; }
  std::string TableExtension() const override { return ".TOY"; }
  bool IsTableFile(const std::string& name, const DirectoryListing&) const override {
    // Goes by the extension alone, in any letter case, and never looks at the disk or the listing,
    // so a file not yet written also counts as a table.
    return UpperAscii(std::filesystem::path(name).extension().string()) == ".TOY";
  }
  // A table is one file, so its only companion is itself.
  bool IsTableCompanionFile(const std::string& name, const DirectoryListing& listing) const override {
    return IsTableFile(name, listing);
  }
  TableStructure ReadStructure(const TableRequest& request) const override { return ToyStructure(request.file); }
  std::unique_ptr<RecordReader> OpenRecords(const TableRequest& request) const override {
    return std::make_unique<ToyRecords>(request.file);
  }
};

// The temporary stream is closed at the end of the statement, so the text is on disk before
// anything reads it.
void WriteText(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), {}};
}

TEST(ToyFamily, ARegisteredFamilyIsListedDocumentedAndScripted) {
  TempDirectory folder;
  WriteText(folder.Path() / "parts.toy", "ID:int,NAME:text\n1,bolt\n2,nut\n");
  WriteText(folder.Path() / "readme.txt", "not a table: no schema describes it\n");
  // The driver has to be added before the registry is moved into the session below.
  DriverRegistry drivers = StandardDrivers();
  drivers.Add(std::make_shared<ToyDriver>());
  Session session(folder.Path() / "no-aliases.conf", std::move(drivers));
  const std::string database = folder.PathWithSlash();

  std::vector<std::string> names;
  session.GetTableNames(database, "*.*", true, false, names);
  EXPECT_EQ(names, std::vector<std::string>{"parts.toy"});
  EXPECT_TRUE(session.IsDatabaseFile(database, folder.Path() / "PARTS.TOY"));
  EXPECT_TRUE(session.IsDatabaseFile(database, folder.Path() / "new.toy")) << "would add a table";
  EXPECT_FALSE(session.IsDatabaseFile(database, folder.Path() / "parts.sql"));

  const TablesList tables{{"parts.toy"}, {}};
  const DatabaseSnapshot snapshot = ReadDatabaseSnapshot(session, database, tables.SelectedTables(), sqlgen::kScriptReading);
  LineList documentation;
  report::GenerateDocumentation(database, database, snapshot, documentation, "stamp");
  // Compares just the last six lines, the table's own part, so the heading with its stamp does not
  // matter.
  const LineList listing(documentation.end() - 6, documentation.end());
  EXPECT_EQ(listing, (LineList{"Table: parts.toy",
                               "  Fields                    Type(Size)  Required",
                               "    ID                        Integer      No ",
                               "    NAME                      A(20)        No ",
                               "  Indexes",
                               "    (no name)   ID                        [Primary,Unique]"}));

  RecordingNotices notices;
  sqlgen::SqlMaps maps;
  sqlgen::SqlContext context{ShippedMapFile(), notices, maps};
  LineList script;
  sqlgen::ProcessSqlTables(snapshot, "SQLite", script, context);
  // Joined into one text so that the fragments below are found whatever the indentation or line
  // they stand on.
  std::string script_text;
  for (const auto& line : script) script_text += line + "\n";
  for (const char* expected : {"CREATE TABLE \"parts\"", "\"ID\" INTEGER", "\"NAME\" VARCHAR(20)", "PRIMARY KEY (\"ID\")"}) {
    EXPECT_NE(script_text.find(expected), std::string::npos) << expected << " in\n" << script_text;
  }

  const auto data_file = folder.Path() / "out" / "data.sql";
  std::filesystem::create_directory(data_file.parent_path());
  const auto opened = session.OpenDatabase(database);
  // Captures the opened database by reference, so that must outlive each call WriteDataScript
  // makes to it.
  const auto open_records = [&](const engine::TableSnapshot& table) {
    return engine::OpenRecordReader(*opened, table.name, engine::ttDefault);
  };
  const auto counts = sqlgen::WriteDataScript(snapshot, open_records, "SQLite", context, data_file);
  ASSERT_EQ(counts.tables.size(), 1u);
  // The two value lines, bolt and nut; the field line is not counted.
  EXPECT_EQ(counts.tables.front().second, 2u);
  const std::string data = ReadText(data_file);
  for (const char* expected : {"'bolt'", "'nut'"}) {
    EXPECT_NE(data.find(expected), std::string::npos) << expected << " in\n" << data;
  }
}

}  // namespace
}  // namespace orvinel::testing
