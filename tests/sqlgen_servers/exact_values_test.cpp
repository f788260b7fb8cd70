// Exact decimals and doubles at the edges of what SQLite and Firebird keep, through the table and
// data scripts into the real server: each value comes back as it was, or its row is set aside.
// None comes back changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/record_reader.h"
#include "engine/session.h"
#include "sqlgen/data_script.h"
#include "sqlgen/sql_map_file.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

struct ExactCase {
  const char* name;
  const char* amount;  // stored in an N(20,4) field
  double ratio;        // stored in a Visual FoxPro double
  bool sqlite_holds;
  bool firebird_holds;
};

// An exact decimal without the zeros that do not change its value ("12.5000" → "12.5").
std::string Plain(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

void LoadExactValues(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  const ExactCase cases[] = {
      {"fifteen digits", "12345678901.2345", 0.1, true, true},
      {"eighteen digits", "99999999999999.9999", 1e308, false, true},
      {"fifteen whole digits, one significant", "100000000000000.0000", -2.5e-308, true, false},
      {"sixteen whole digits", "1234567890123456.0000", 1.5, false, false},
      {"subnormal double", "-0.0001", 4.9e-324, true, false},
      {"another subnormal double", "0", -1e-310, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory work;
    const auto tables = work.Path() / "tables";
    std::filesystem::create_directory(tables);
    DbfTable table;
    table.version = 0x30;
    table.fields = {{"AMOUNT", 'N', 20, 4}, {"RATIO", 'B', 8, 4}};
    table.records = {{{RightAligned(c.amount, 20), LittleEndianDouble(c.ratio)}}};
    WriteFileBytes(tables / "EXACT.DBF", DbfImage(table));

    RecordingNotices notices;
    std::string script;
    for (const auto& line : GenerateSql(tables, ShippedMapFile(), server.Section(), notices)) script += line + "\r\n";
    sqlgen::SqlMaps maps;
    const int entries = sqlgen::LoadSqlMaps(ShippedMapFile(), "[" + server.Section() + "]", maps, notices);
    sqlgen::DataScriptWriter writer(maps, entries, server.Section(), [&](std::string_view bytes) { script += bytes; });
    const bool holds = server.Section() == "SQLite" ? c.sqlite_holds : c.firebird_holds;
    writer.Begin();
    engine::Session session(work.Path() / "no-aliases.conf");
    const auto database = session.OpenDatabase(tables.string() + "/");
    writer.WriteTable("EXACT.DBF", *engine::OpenRecordReader(*database, "EXACT.DBF", engine::ttDefault));
    writer.End();
    EXPECT_EQ(writer.Summary().tables.at(0).rows_set_aside, holds ? 0u : 1u);
    const auto script_file = work.Path() / "script.sql";
    std::ofstream(script_file, std::ios::binary) << script;
    const CommandResult loaded = server.RunScript(script_file, work.Path());
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    const auto rows = server.ReadRows("EXACT", {{"AMOUNT", ReadBack::decimal}, {"RATIO", ReadBack::number}});
    if (!holds) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(rows[0][0] && rows[0][1]);
    EXPECT_EQ(Plain(*rows[0][0]), Plain(c.amount));
    EXPECT_EQ(std::strtod(rows[0][1]->c_str(), nullptr), c.ratio) << *rows[0][1];
  }
}

TEST(ExactValues, SQLite) { LoadExactValues(*MakeSqliteServer()); }
TEST(ExactValues, Firebird) { LoadExactValues(*MakeFirebirdServer()); }

}  // namespace
}  // namespace orvinel::testing
