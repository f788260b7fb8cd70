// Names and values from a source database reach every output: quoted identifiers, string
// literals, comments and Pascal strings. Written by someone who wants a script to do something
// else, each of them must stay what it is: the script loads with the client's stop-on-error flag
// and creates exactly the source's tables, and the Pascal unit compiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "common/base_name.h"
#include "engine/session.h"
#include "engine/database_snapshot.h"
#include "pascalgen/build_tables.h"
#include "pascalgen/creation_unit.h"
#include "sqlgen/process_sql_tables.h"
#include "tests/pascalgen/pascal_compiler.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/ascii_writer.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// The position of an entry becomes part of its table's file name, "t0.db" for the first one, so
// tables stay apart whatever text they carry. The last two entries would create a table called pwn
// if they broke out of a literal or a comment, and the comparison of table names would then fail.
const std::vector<std::string> kHostile = {
    "'",     "\"",   "`",  ";",    "--",   "/*",   "*/",          "}",      "{",
    "\\",    "a\\",  "\r", "\n",   "\t",   "$$",   "%s",          "%0:s",   "\xC3\xA9t\xC3\xA9",
    "\xE2\x82\xAC", "[",  "]",    "a*/b", "end.", "x:y",
    "');CREATE TABLE pwn(a)--", "*/CREATE TABLE pwn(a)/*"};

bool Holds(const std::string& text, std::string_view any_of) { return text.find_first_of(any_of) != std::string::npos; }

// The plain starting table. Writers change single parts of it afterwards, and what they leave
// alone keeps these values, above all the one key field.
ParadoxTableFixture KeyedTable(const std::string& file_name) {
  ParadoxTableFixture table;
  table.file_name = file_name;
  table.fields = {{"ID", 'I'}, {"Name", 'A', 40}};
  table.key_fields = 1;
  return table;
}

// One folder per place a name or value can hold a hostile text; every table of it carries one.
struct Place {
  const char* name;
  void (*write)(const std::filesystem::path& folder);
};

// The callback changes a table already stored in the vector. Its reference holds only during that
// call, because a later push_back may move the tables.
void EachParadoxTable(const std::filesystem::path& folder,
                      const std::function<void(ParadoxTableFixture&, const std::string&)>& place) {
  std::vector<ParadoxTableFixture> tables;
  for (std::size_t i = 0; i < kHostile.size(); ++i) {
    tables.push_back(KeyedTable("t" + std::to_string(i) + ".db"));
    place(tables.back(), kHostile[i]);
  }
  WriteParadoxDatabase(folder, tables);
}

void WriteTableNames(const std::filesystem::path& folder) {
  std::vector<ParadoxTableFixture> tables;
  for (std::size_t i = 0; i < kHostile.size(); ++i) {
    if (Holds(kHostile[i], "/")) continue;  // no file can be named so
    // The number before the text keeps the names distinct and gives each a plain beginning: entry
    // 0 becomes "t0'.db".
    tables.push_back(KeyedTable("t" + std::to_string(i) + kHostile[i] + ".db"));
    tables.back().indexes = {{"ByName", {"Name"}}};
  }
  WriteParadoxDatabase(folder, tables);
}

void WriteFieldNames(const std::filesystem::path& folder) {
  EachParadoxTable(folder, [](ParadoxTableFixture& table, const std::string& text) {
    // key_fields is still 1 from KeyedTable, so the hostile text now names the key field as well,
    // besides an index column and the checked field. A Paradox field name holds at most 25
    // characters; the longest entry takes 24.
    table.fields = {{text, 'A', 20}, {"Other", 'I'}};
    table.indexes = {{"Both", {"Other", text}}};
    ParadoxCheckFixture check;
    check.field = text;
    check.default_value = "x";
    table.checks = {check};
  });
}

void WriteIndexNames(const std::filesystem::path& folder) {
  EachParadoxTable(folder, [](ParadoxTableFixture& table, const std::string& text) {
    table.indexes = {{text, {"Name", "ID"}}};
  });
}

void WriteCheckValues(const std::filesystem::path& folder) {
  EachParadoxTable(folder, [](ParadoxTableFixture& table, const std::string& text) {
    ParadoxCheckFixture check;
    check.field = "Name";
    // The field is 40 long and the longest entry 24 characters, so each text fits as a value of
    // it.
    check.default_value = text;
    check.minimum = text;
    check.maximum = text;
    check.picture = text;
    table.checks = {check};
  });
}

void WriteLookups(const std::filesystem::path& folder) {
  EachParadoxTable(folder, [](ParadoxTableFixture& table, const std::string& text) {
    ParadoxCheckFixture check;
    check.field = "Name";
    check.lookup = ParadoxLookup::current_field;
    // Only a stored name, with no such file written to the folder, so entries with "/" need not be
    // skipped here.
    check.lookup_table = text;
    table.checks = {check};
  });
}

void WriteConstraintNames(const std::filesystem::path& folder) {
  // The master stands in the same database as the details, as each constraint below refers to it
  // by file name.
  std::vector<ParadoxTableFixture> tables{KeyedTable("master.db")};
  for (std::size_t i = 0; i < kHostile.size(); ++i) {
    tables.push_back(KeyedTable("t" + std::to_string(i) + ".db"));
    tables.back().indexes = {{"ID", {"ID"}}};
    // The last flag alternates, true for entry 0 and false for entry 1, so inserting an entry
    // flips the flag for those after it.
    tables.back().constraints = {{kHostile[i], {"ID"}, "master.db", {1}, i % 2 == 0}};
  }
  WriteParadoxDatabase(folder, tables);
}

void WriteMasters(const std::filesystem::path& folder) {
  std::vector<ParadoxTableFixture> tables;
  for (std::size_t i = 0; i < kHostile.size(); ++i) {
    if (Holds(kHostile[i], "/")) continue;
    // One string serves as both the file name and the constraint's master, so the two cannot drift
    // apart. Entry 0 gives the pair "m0'.db" and "d0.db".
    const std::string master = "m" + std::to_string(i) + kHostile[i] + ".db";
    tables.push_back(KeyedTable(master));
    tables.push_back(KeyedTable("d" + std::to_string(i) + ".db"));
    tables.back().indexes = {{"ID", {"ID"}}};
    tables.back().constraints = {{"link", {"ID"}, master, {1}, false}};
  }
  WriteParadoxDatabase(folder, tables);
}

// dBASE tags (ten characters at most), on a field and on an expression, which the script leaves
// out with a comment naming the tag. A tag name is text: control characters mark a damaged file.
void WriteTagNames(const std::filesystem::path& folder) {
  for (std::size_t i = 0; i < kHostile.size(); ++i) {
    const std::string& text = kHostile[i];
    if (Holds(text, "\r\n\t")) continue;
    const std::string base = "T" + std::to_string(i);
    DbfTable table;
    table.version = 0x8B;
    table.production_index = true;
    table.fields = {{"LAST", 'C', 20}, {"FIRST", 'C', 20}};
    WriteFileBytes(folder / (base + ".DBF"), DbfImage(table));
    // Nine bytes of text and one letter make the ten allowed, and the letter keeps the two tags of
    // a table distinct: the CREATE TABLE entry beginning with a quote gives "');CREATEF" and
    // "');CREATEE".
    IndexTagFixture on_field{text.substr(0, 9) + "F", "LAST"};
    IndexTagFixture on_expression{text.substr(0, 9) + "E", "UPPER(LAST)+FIRST"};
    on_expression.field_key = false;
    // The index file shares the table's base name, and the same name goes into the image.
    WriteFileBytes(folder / (base + ".MDX"), MdxImage(base, {on_field, on_expression}));
  }
}

// Field names of text tables, as their schemas hold them (a schema line cannot hold "," or a line
// break: those would be other fields or lines).
void WriteSchemaNames(const std::filesystem::path& folder) {
  for (std::size_t i = 0; i < kHostile.size(); ++i) {
    // With the present list this drops just the "\r" and "\n" entries; the tab stays in.
    if (Holds(kHostile[i], ",\r\n")) continue;
    WriteAsciiTable(folder, "s" + std::to_string(i), {{kHostile[i], "CHAR", 10}, {"N", "LONGINT", 11}});
  }
}

// Every test below walks this table, so a new row is tried on both servers and in the Pascal
// compiler.
const Place kPlaces[] = {
    {"table names", WriteTableNames},   {"field names", WriteFieldNames},
    {"index names", WriteIndexNames},   {"defaults, minimum, maximum, pictures", WriteCheckValues},
    {"lookups", WriteLookups},          {"constraint names", WriteConstraintNames},
    {"masters", WriteMasters},          {"dBASE tags", WriteTagNames},
    {"schema field names", WriteSchemaNames},
};

// Turns each pair of digits into one byte, so "743027" becomes "t0'". An odd last digit is
// ignored, an empty text gives an empty result, and a pair that starts with no hex digit makes
// std::stoi throw.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// The expected names come from the folder itself, so entries a writer skipped are not missed.
// Sorting here and in ServerTableNames uses the same byte order, independent of a server's
// collation.
std::vector<std::string> SourceTableNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& table : ListSqlTables(folder).items) names.push_back(ExtractBaseName(table));
  std::sort(names.begin(), names.end());
  return names;
}

// The tables the script made, by name as the server keeps it (read as hex: names may hold line breaks).
std::vector<std::string> ServerTableNames(SqlServer& server) {
  // Any section other than "SQLite" gets the PostgreSQL catalog query, so a further server needs
  // its own branch.
  const std::string select =
      server.Section() == "SQLite"
          ? "SELECT hex(name) FROM sqlite_master WHERE type = 'table'"
          : "SELECT upper(encode(convert_to(tablename, 'UTF8'), 'hex')) FROM pg_tables WHERE schemaname = 'public'";
  std::vector<std::string> names;
  for (const auto& hex : server.QueryColumn(select)) names.push_back(FromHex(hex));
  std::sort(names.begin(), names.end());
  return names;
}

// The place's tables in a folder of their own inside `work`.
std::filesystem::path WritePlace(const TempDirectory& work, const Place& place) {
  // A subfolder keeps the script written later to `work` out of the folder whose tables are
  // listed.
  const auto folder = work.Path() / "source";
  std::filesystem::create_directory(folder);
  place.write(folder);
  return folder;
}

void ExpectScriptLoadsAsIs(SqlServer& server) {
  // GTEST_SKIP and the ASSERT checks below return from this function, which must therefore stay
  // void. A script that fails to load also ends the run for the remaining places.
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    TempDirectory work;
    const auto folder = WritePlace(work, place);
    RecordingNotices notices;
    std::string script;
    for (const auto& line : GenerateSql(folder, ShippedMapFile(), server.Section(), notices)) script += line + "\r\n";
    const auto script_file = work.Path() / "script.sql";
    // Binary mode keeps lone "\r" and "\n" bytes in names unchanged. The temporary stream closes
    // at the end of this statement, so the file is complete before the server reads it.
    std::ofstream(script_file, std::ios::binary) << script;
    const CommandResult loaded = server.RunScript(script_file, work.Path());
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_EQ(ServerTableNames(server), SourceTableNames(folder));

    // With DROP=YES the script runs twice in a row: its drop statements name the same tables.
    engine::Session session(folder / "no-aliases.conf");
    sqlgen::SqlMaps maps;
    sqlgen::SqlContext context{ShippedMapFile(), notices, maps};
    context.drop_tables = true;
    LineList dropping;
    sqlgen::ProcessSqlTables(engine::ReadDatabaseSnapshot(session, folder.string() + "/",
                                                          ListSqlTables(folder).SelectedTables(), sqlgen::kScriptReading),
                             server.Section(), dropping, context);
    // Both copies go into one script. A drop statement that misnamed its table would leave the
    // second copy creating a table that already exists.
    std::string twice;
    for (int run = 0; run < 2; ++run) {
      for (const auto& line : dropping) twice += line + "\r\n";
    }
    std::ofstream(script_file, std::ios::binary | std::ios::trunc) << twice;
    const CommandResult again = server.RunScript(script_file, work.Path());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(ServerTableNames(server), SourceTableNames(folder));
  }
}

// The temporary server lives until the whole expression ends, so the reference stays valid
// throughout the call.
TEST(HostileNames, ScriptLoadsOnSQLiteAndMakesTheSourceTables) { ExpectScriptLoadsAsIs(*MakeSqliteServer()); }
TEST(HostileNames, ScriptLoadsOnPostgreSQLAndMakesTheSourceTables) { ExpectScriptLoadsAsIs(*MakePostgresqlServer()); }

TEST(HostileNames, PascalUnitCompiles) {
  if (!FreePascalAvailable()) GTEST_SKIP() << "fpc (Debian fp-compiler) is not installed";
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    TempDirectory work;
    const auto folder = WritePlace(work, place);
    engine::Session session(folder / "no-aliases.conf");
    const engine::DatabaseSnapshot snapshot =
        engine::ReadDatabaseSnapshot(session, folder.string() + "/", ListSqlTables(folder).SelectedTables());
    LineList build_tables, code, project;
    pascalgen::GenerateBuildTables(snapshot, build_tables, "12/14/2026 10:00");
    // Takes the lines GenerateBuildTables has just filled in, so that call has to come first.
    pascalgen::GenerateCreationUnit(snapshot, code, build_tables,
                                    {"CreateDataBase", "Create_DataBase", false, "12/14/2026 10:00"}, project);
    const auto build = work.Path() / "build";
    std::filesystem::create_directory(build);
    // "Create_DataBase" is also handed to the generator above; change both together.
    const CompileResult result = CompileGeneratedCode(build, "Create_DataBase", code);
    // EXPECT rather than ASSERT, so one unit that fails to compile does not hide the results of
    // the other places.
    EXPECT_TRUE(result.ok) << result.output;
  }
}

}  // namespace
}  // namespace orvinel::testing
