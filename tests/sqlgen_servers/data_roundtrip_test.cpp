#include <gtest/gtest.h>

#include <fstream>

#include "sqlgen/data_script.h"
#include "sqlgen/sql_map_file.h"
#include "tests/sqlgen/data_fixtures.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/kinds_structure.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// The table script and the data script of the kinds table, one after the other, stopping at the
// first error; then the text, memo and blob columns read back byte for byte, and one row more
// without its autoincrement value.
void LoadEveryKind(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  const auto tables = work.Path() / "tables";
  std::filesystem::create_directory(tables);
  WriteKindsStructure(tables);
  RecordingNotices notices;
  std::string script;
  for (const auto& line : GenerateSql(tables, ShippedMapFile(), server.Section(), notices)) script += line + "\r\n";
  sqlgen::SqlMaps maps;
  const int entries = sqlgen::LoadSqlMaps(ShippedMapFile(), "[" + server.Section() + "]", maps, notices);
  sqlgen::DataScriptWriter writer(maps, entries, server.Section(), [&](std::string_view bytes) { script += bytes; });
  writer.Begin();
  writer.WriteTable("kinds.db", *KindsTable(true));
  writer.End();
  const auto script_file = work.Path() / "script.sql";
  std::ofstream(script_file, std::ios::binary) << script;
  const CommandResult loaded = server.RunScript(script_file, work.Path());
  ASSERT_EQ(loaded.status, 0) << loaded.output;

  // Rows by ID: 1, 7 (all blank), one per tricky text, then the long values.
  std::vector<std::string> names = {Hex("plain"), "NULL"};
  std::vector<std::string> notes = {Hex("memo text"), "NULL"};
  std::vector<std::string> pictures = {Hex(std::string("\x00\x01\xff\x7f'\\", 6)), "NULL"};
  for (const auto& text : TrickyTexts()) {
    names.push_back(Hex(text));
    notes.push_back(Hex(text));
    pictures.push_back("EMPTY");
  }
  names.push_back(Hex("long"));
  notes.push_back(Hex(LongMemo()));
  pictures.push_back(Hex(LongBlob()));
  EXPECT_EQ(server.ColumnBytes("kinds", "Name", "ID"), names);
  EXPECT_EQ(server.ColumnBytes("kinds", "Notes", "ID"), notes);
  EXPECT_EQ(server.ColumnBytes("kinds", "Picture", "ID"), pictures);

  const auto more = work.Path() / "more.sql";
  std::ofstream(more, std::ios::binary) << "INSERT INTO " << server.Quoted("kinds") << " (" << server.Quoted("Name")
                                        << ") VALUES ('next');\r\n"
                                        << (server.Section() == "Firebird" ? "COMMIT;\r\n" : "");
  const CommandResult inserted = server.RunMore(more);
  ASSERT_EQ(inserted.status, 0) << inserted.output;
  EXPECT_EQ(server.QueryColumn("SELECT " + server.Quoted("ID") + " FROM " + server.Quoted("kinds") + " WHERE " +
                               server.Quoted("Name") + " = 'next'"),
            std::vector<std::string>{"81"});
}

TEST(DataRoundTrip, SQLite) { LoadEveryKind(*MakeSqliteServer()); }
TEST(DataRoundTrip, PostgreSQL) { LoadEveryKind(*MakePostgresqlServer()); }
TEST(DataRoundTrip, MariaDB) { LoadEveryKind(*MakeMariadbServer()); }
TEST(DataRoundTrip, Firebird) { LoadEveryKind(*MakeFirebirdServer()); }

}  // namespace
}  // namespace orvinel::testing
