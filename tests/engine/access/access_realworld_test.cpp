#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "engine/record_reader.h"
#include "engine/session.h"
#include "engine/table_reader.h"
#include "tests/support/row_dump.h"
#include "tests/support/temp_directory.h"

// The shared Access samples (1997 to 2019) against the answers another reader gave for them
// (EXPECTED.md: columns, indexes, relationships; ROWS.md: row counts and digests).
namespace orvinel::testing {
namespace {

using namespace engine;

struct ExpectedColumn {
  std::string name;
  std::map<std::string, std::string> attributes;
};

struct ExpectedIndex {
  std::string name;
  std::vector<std::string> columns;
  bool descending = false;
  bool primary = false;
  bool unique = false;
};

struct ExpectedTable {
  std::string name;
  std::vector<ExpectedColumn> columns;
  std::vector<ExpectedIndex> indexes;
};

struct ExpectedRelationship {
  std::string name;
  std::map<std::string, std::string> attributes;
};

struct ExpectedFile {
  std::string path;  // under realworld/access
  std::vector<ExpectedTable> tables;
  std::vector<ExpectedRelationship> relationships;
};

// "a=b c=d" pairs; a value runs to the next " key=" (calculated expressions hold blanks).
std::map<std::string, std::string> Attributes(const std::string& text) {
  std::map<std::string, std::string> attributes;
  static const std::regex key(R"((^| )([A-Za-z]+)=)");
  std::vector<std::pair<std::string, std::size_t>> starts;  // key, value start
  std::vector<std::size_t> key_starts;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it) {
    starts.emplace_back((*it)[2].str(), static_cast<std::size_t>(it->position(0) + it->length(0)));
    key_starts.push_back(static_cast<std::size_t>(it->position(0)));
  }
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? key_starts[i + 1] : text.size();
    attributes[starts[i].first] = text.substr(starts[i].second, end - starts[i].second);
  }
  return attributes;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

std::vector<ExpectedFile> ReadExpected(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<ExpectedFile> files;
  static const std::regex column_line(R"(^\| `(.*)` \| (.*) \|$)");
  static const std::regex index_line(R"(^\| index `(.*)` \| (.*) \|$)");
  static const std::regex table_line(R"(^### Table `(.*)`$)");
  static const std::regex relationship_line(R"(^- rel: (\S+) (.*)$)");
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) {
      files.push_back({line.substr(3), {}, {}});
    } else if (std::regex_match(line, match, table_line)) {
      files.back().tables.push_back({match[1], {}, {}});
    } else if (std::regex_match(line, match, index_line)) {
      auto attributes = Attributes(match[2]);
      ExpectedIndex index;
      index.name = match[1];
      std::string columns = attributes["columns"];
      if (columns.size() > 5 && columns.substr(columns.size() - 5) == " DESC") {
        index.descending = true;
        columns.resize(columns.size() - 5);
      }
      index.columns = Split(columns, ',');
      index.primary = attributes["primary"] == "t";
      index.unique = attributes["unique"] == "t";
      files.back().tables.back().indexes.push_back(index);
    } else if (std::regex_match(line, match, column_line)) {
      files.back().tables.back().columns.push_back({match[1], Attributes(match[2])});
    } else if (std::regex_match(line, match, relationship_line)) {
      files.back().relationships.push_back({match[1], Attributes(match[2])});
    }
  }
  return files;
}

// What the other reader reports and this driver, by decision, does not.
struct Exception {
  std::string file;
  std::string table;
  std::string object;  // a column or index name
  std::string why;
};

const std::vector<Exception>& Exceptions() {
  static const std::vector<Exception> exceptions = {
      {"V2007/complexDataTestV2007.accdb", "Table1", "VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880",
       "the edit history of an append-only memo is part of that memo, not a field"},
      {"V2007/complexDataTestV2007.accdb", "Table1", "VersionHistory_F5F8918F-0A3F-4D_6E54CCBB170741DD8FD837271ED8B90C",
       "an index on the hidden version-history column"},
      // The C library reads no columns for these indexes (its count of the table's index
      // entries goes wrong); each is reported in the table's notes and left out.
      {"V2003/testIndexPropertiesV2003.mdb", "TableIgnoreNulls2", "PrimaryKey", "no columns known"},
      {"V2003/testIndexPropertiesV2003.mdb", "TableIgnoreNulls2", "DataIndex", "no columns known"},
      {"V2003/testIndexPropertiesV2003.mdb", "TableUnique1_temp", "PrimaryKey", "no columns known"},
      {"V2003/testIndexPropertiesV2003.mdb", "TableUnique1_temp", "DataIndex", "no columns known"},
      {"V2003/testIndexPropertiesV2003.mdb", "TableUnique2_temp", "PrimaryKey", "no columns known"},
      {"V2003/testIndexPropertiesV2003.mdb", "TableUnique2_temp", "DataIndex", "no columns known"},
  };
  return exceptions;
}

const Exception* FindException(const std::string& file, const std::string& table, const std::string& object) {
  for (const auto& exception : Exceptions()) {
    if (exception.file == file && exception.table == table && exception.object == object) return &exception;
  }
  return nullptr;
}

struct TypeFact {
  TFieldType type;
  int size = 0;  // -1: any
};

TypeFact ExpectedType(const std::map<std::string, std::string>& attributes) {
  const std::string jtype = attributes.at("jtype");
  const std::string autonumber = attributes.count("autonumber") ? attributes.at("autonumber") : "no";
  const int length = std::stoi(attributes.at("length"));
  if (jtype == "TEXT") return {ftString, length};
  if (jtype == "MEMO") return {ftMemo, 0};
  if (jtype == "BYTE" || jtype == "INT") return {ftSmallint, 0};
  if (jtype == "LONG") return {autonumber == "LONG" ? ftAutoInc : ftInteger, 0};
  if (jtype == "DOUBLE" || jtype == "FLOAT") return {ftFloat, 0};
  if (jtype == "SHORT_DATE_TIME" || jtype == "EXT_DATE_TIME") return {ftDateTime, 0};
  if (jtype == "MONEY") return {ftCurrency, 0};
  if (jtype == "BOOLEAN") return {ftBoolean, 0};
  if (jtype == "NUMERIC") return {ftBCD, std::stoi(attributes.at("scale"))};
  if (jtype == "GUID") return {ftString, 38};
  if (jtype == "OLE" || jtype == "COMPLEX_TYPE") return {ftBlob, 0};
  if (jtype == "BINARY") return {ftVarBytes, length};
  ADD_FAILURE() << "no expectation for type " << jtype;
  return {ftUnknown, -1};
}

bool IsAccessSample(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  return extension == ".mdb" || extension == ".accdb";
}

std::string JoinFields(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ";") + name;
  return text;
}

void ExpectTable(const std::filesystem::path& file, const std::string& file_key, const ExpectedTable& expected,
                 const std::vector<ExpectedRelationship>& relationships, const DbiDatabase& database) {
  SCOPED_TRACE("table " + expected.name);
  const TableStructure structure = *ReadTableStructure(database, expected.name, ttDefault);
  EXPECT_EQ(structure.table_type, "MSACCESS");
  std::size_t position = 0;
  for (const auto& column : expected.columns) {
    if (FindException(file_key, expected.name, column.name)) continue;
    SCOPED_TRACE("column " + column.name);
    ASSERT_LT(position, structure.fields.size());
    const TFieldDef& field = structure.fields[position++];
    EXPECT_EQ(field.Name, column.name);
    EXPECT_EQ(field.FieldNo, static_cast<int>(position));
    const TypeFact type = ExpectedType(column.attributes);
    EXPECT_EQ(FieldTypeNames[field.DataType], FieldTypeNames[type.type]);
    if (type.size >= 0) {
      EXPECT_EQ(field.Size, type.size);
    }
    if (type.type == ftBCD) {
      EXPECT_EQ(field.Precision, std::stoi(column.attributes.at("precision")));
    }
    const bool has_default = column.attributes.count("default") != 0;
    EXPECT_EQ(field.Required, column.attributes.at("required") == "t" && !has_default && type.type != ftAutoInc);
  }
  EXPECT_EQ(position, structure.fields.size()) << "fields beyond the expected ones";

  // The order of indexes carries no meaning; they are matched by name.
  std::size_t indexes_found = 0;
  for (const auto& index : expected.indexes) {
    if (FindException(file_key, expected.name, index.name)) continue;
    SCOPED_TRACE("index " + index.name);
    const auto found = std::find_if(structure.indexes.begin(), structure.indexes.end(),
                                    [&](const TIndexDef& definition) { return definition.Name == index.name; });
    if (found == structure.indexes.end()) {
      ADD_FAILURE() << "missing";
      continue;
    }
    ++indexes_found;
    EXPECT_EQ(found->Fields, JoinFields(index.columns));
    EXPECT_EQ(found->Options.Contains(ixPrimary), index.primary);
    EXPECT_EQ(found->Options.Contains(ixUnique), index.unique);
    EXPECT_EQ(found->Options.Contains(ixDescending), index.descending);
  }
  EXPECT_EQ(indexes_found, structure.indexes.size()) << "indexes beyond the expected ones";

  std::size_t constraints = 0;
  for (const auto& relationship : relationships) {
    const auto& attributes = relationship.attributes;
    const bool dependent = attributes.at("from") == expected.name;
    const bool master = attributes.at("to") == expected.name;
    if (!dependent && !master) continue;
    SCOPED_TRACE("relationship " + relationship.name);
    bool found = false;
    for (const auto& constraint : structure.constraints) {
      if (relationship.name != constraint.szRintName) continue;
      if (constraint.eType != (dependent ? rintDEPENDENT : rintMASTER)) continue;
      found = true;
      ++constraints;
      const std::string other = dependent ? attributes.at("to") : attributes.at("from");
      EXPECT_EQ(std::filesystem::path(constraint.szTblName), file / other);
      EXPECT_EQ(constraint.eModOp, attributes.at("cascadeUpdate") == "t" ? rintCASCADE : rintRESTRICT);
      EXPECT_EQ(constraint.eDelOp, attributes.at("cascadeDelete") == "t" ? rintCASCADE : rintRESTRICT);
      const auto this_names = Split(dependent ? attributes.at("fromCols") : attributes.at("toCols"), ',');
      ASSERT_EQ(constraint.iFldCount, this_names.size());
      for (std::size_t k = 0; k < this_names.size(); ++k) {
        EXPECT_EQ(structure.fields.at(constraint.aiThisTabFld[k] - 1u).Name, this_names[k]);
      }
    }
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(constraints, structure.constraints.size());
}

TEST(AccessRealWorld, EveryTableHasTheColumnsIndexesAndRelationshipsOfTheAnswers) {
  const auto root = RealWorldDirectory("access");
  if (root.empty()) GTEST_SKIP() << "the shared real-world samples are not present";
  const auto files = ReadExpected(root / "EXPECTED.md");
  ASSERT_FALSE(files.empty());
  std::size_t sample_files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && IsAccessSample(entry.path())) ++sample_files;
  }
  EXPECT_EQ(sample_files, files.size()) << "a sample file has no answers";
  for (const auto& expected : files) {
    SCOPED_TRACE(expected.path);
    const auto file = root / expected.path;
    Session session(root / "no-aliases.conf");
    std::vector<std::string> names;
    session.GetTableNames(file.string(), "*.*", true, false, names);
    std::set<std::string> expected_names;
    for (const auto& table : expected.tables) expected_names.insert(table.name);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected_names);
    const auto database = session.OpenDatabase(file.string());
    for (const auto& table : expected.tables) ExpectTable(file, expected.path, table, expected.relationships, *database);
  }
}

struct ExpectedRows {
  std::string file;
  std::string table;
  std::uint64_t rows = 0;
  std::string sha256;
};

TEST(AccessRealWorld, EveryTableHasTheRowsOfTheAnswers) {
  const auto root = RealWorldDirectory("access");
  if (root.empty()) GTEST_SKIP() << "the shared real-world samples are not present";
  std::ifstream in(root / "ROWS.md");
  static const std::regex table_line(R"(^### `(.*)`: (\d+) rows, sha256 `([0-9a-f]+)`$)");
  std::vector<ExpectedRows> expected;
  std::string file;
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) file = line.substr(3);
    if (std::regex_match(line, match, table_line)) {
      expected.push_back({file, match[1], std::stoull(match[2]), match[3]});
    }
  }
  ASSERT_FALSE(expected.empty());
  Session session(root / "no-aliases.conf");
  for (const auto& table : expected) {
    SCOPED_TRACE(table.file + " " + table.table);
    const auto database = session.OpenDatabase((root / table.file).string());
    const auto reader = OpenRecordReader(*database, table.table, ttDefault);
    test::RowDump dump = test::DumpRows(*reader, /*memos_as_bytes=*/false);
    if (table.file == "V2007/complexDataTestV2007.accdb") {
      // The answers hold the hidden version-history column (second, always blank); put it back.
      std::string with_history;
      for (const auto& line : Split(dump.text, '\n')) {
        const auto tab = line.find('\t');
        with_history += line.substr(0, tab) + "\t\\N" + line.substr(tab) + "\n";
      }
      dump.text = with_history;
    }
    EXPECT_EQ(dump.rows, table.rows);
    EXPECT_EQ(dump.Sha256(), table.sha256) << dump.text.substr(0, 2000);
  }
}

}  // namespace
}  // namespace orvinel::testing
