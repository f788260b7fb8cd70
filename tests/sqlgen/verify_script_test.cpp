#include <gtest/gtest.h>

#include <algorithm>

#include "sqlgen/data_error.h"
#include "sqlgen/data_script.h"
#include "sqlgen/sql_map_file.h"
#include "sqlgen/value_digest.h"
#include "sqlgen/verify_script.h"
#include "tests/sqlgen/data_fixtures.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/support/golden_file.h"

namespace orvinel::testing {
namespace {

constexpr const char* kServers[] = {"PostgreSQL", "SQLite", "MariaDB/MySQL", "Firebird", "SQL Server", "Oracle"};

std::string FileNameOf(std::string server) {
  std::replace(server.begin(), server.end(), '/', '_');
  std::replace(server.begin(), server.end(), ' ', '_');
  return server;
}

// The summary of writing the rows of `reader` as the shipped section of `server` words them.
sqlgen::DataSummary WrittenSummary(const std::string& server, engine::RecordReader& reader,
                                   std::optional<sqlgen::BadValues> bad_values = std::nullopt) {
  RecordingNotices notices;
  sqlgen::SqlMaps maps;
  const int entries = sqlgen::LoadSqlMaps(ShippedMapFile(), "[" + server + "]", maps, notices);
  sqlgen::DataScriptWriter writer(maps, entries, server, [](std::string_view) {}, bad_values);
  writer.RecordDigests();
  writer.Begin();
  writer.WriteTable("kinds.db", reader);
  writer.End();
  return writer.Summary();
}

struct Figures {
  std::uint64_t values;
  std::optional<std::uint64_t> digest;
  std::optional<double> least;
  std::optional<double> greatest;
  bool operator==(const Figures&) const = default;
};

std::vector<Figures> ColumnsOf(const sqlgen::TableSummary& table) {
  std::vector<Figures> columns;
  for (const auto& column : table.columns) columns.push_back({column.values, column.digest, column.least, column.greatest});
  return columns;
}

TEST(ShortestDecimal, KeepsOnlyTheDigitsThatCount) {
  const std::pair<const char*, const char*> cases[] = {
      {"12.50", "12.5"}, {"12.00", "12"},   {"12.", "12"},     {"0.0", "0"},         {"-0.00", "0"},
      {"+7", "7"},       {"007.10", "7.1"}, {".5", "0.5"},     {"-.25", "-0.25"},    {"100", "100"},
      {"0", "0"},        {"-12345678.1234", "-12345678.1234"}, {"1000.0001", "1000.0001"},
  };
  for (const auto& [decimal, shortest] : cases) EXPECT_EQ(sqlgen::ShortestDecimal(decimal), shortest) << decimal;
}

// The script's wording for each shipped server, from the figures of the kinds table.
TEST(VerifyScript, EveryKindOfColumnForEachShippedServer) {
  for (const char* server : kServers) {
    SCOPED_TRACE(server);
    const auto reader = KindsTable();
    RecordingNotices notices;
    sqlgen::SqlMaps maps;
    sqlgen::LoadSqlMaps(ShippedMapFile(), "[" + std::string(server) + "]", maps, notices);
    ExpectMatchesGolden(sqlgen::VerifyScript(maps, server, WrittenSummary(server, *reader)), "sqlgen",
                        "verify_" + FileNameOf(server) + ".sql");
  }
}

// Long values read in pieces are counted as the same values read whole; a row set aside counts
// nowhere, whichever section records it.
TEST(VerifyScript, FiguresCountWhatTheScriptWrites) {
  constexpr std::size_t kLong = 5 << 20;
  std::string memo;
  while (memo.size() < kLong) memo += "it's \xE4\xF6\xFC \x80\tline\r\n";
  std::string blob(kLong, '\0');
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 31 + i / 4096);
  const std::vector<engine::TFieldDef> fields = {FieldOf("Name", engine::ftString, 4), FieldOf("Notes", engine::ftMemo),
                                                 FieldOf("Picture", engine::ftBlob), FieldOf("Ratio", engine::ftFloat)};
  const FakeRecordReader::Row kept = {{Text("abc"), Bytes(memo), Bytes(blob), Number(-0.5)}};
  const FakeRecordReader::Row other = {{Text("d"), Bytes("short"), Bytes("\x01"), Number(3e10)}};
  const FakeRecordReader::Row too_long = {{Text("abcde"), Bytes(memo), Bytes(blob), Number(-7)}};
  for (const char* server : kServers) {
    SCOPED_TRACE(server);
    FakeRecordReader whole(fields, {kept, other, too_long}, 1252);
    FakeRecordReader pieced(fields, {kept, other, too_long}, 1252);
    pieced.HandOutPieces();
    FakeRecordReader without(fields, {kept, other}, 1252);
    const auto expected = WrittenSummary(server, without).tables.at(0);
    const auto whole_summary = WrittenSummary(server, whole, sqlgen::BadValues::skip).tables.at(0);
    const auto pieced_summary = WrittenSummary(server, pieced, sqlgen::BadValues::skip).tables.at(0);
    EXPECT_EQ(whole_summary.rows_set_aside, 1u);
    EXPECT_EQ(ColumnsOf(whole_summary), ColumnsOf(expected));
    EXPECT_EQ(ColumnsOf(pieced_summary), ColumnsOf(expected));
    EXPECT_EQ(expected.columns.at(3).least, -0.5);
    EXPECT_EQ(expected.columns.at(3).greatest, 3e10);
    EXPECT_EQ(expected.columns.at(1).values, 2u);
  }
}

// The summary's JSON holds the same figures: each column's count of values and the sum of the hash
// numbers of their canonical texts, a double column's least and greatest value.
TEST(VerifyScript, TheSummaryHoldsTheFigures) {
  const auto hash = [](std::string_view text) {
    sqlgen::ValueDigest digest(sqlgen::DigestKind::md5);
    digest.Add(text);
    return std::uint64_t{digest.Finish()};
  };
  FakeRecordReader reader({FieldOf("Name", engine::ftString, 4), FieldOf("Amount", engine::ftBCD, 2, 8),
                           FieldOf("Ratio", engine::ftFloat), FieldOf("Flag", engine::ftBoolean)},
                          {{{Text("abc"), Decimal("12.50"), Number(0.25), Boolean(true)}},
                           {{Text("d"), Decimal("-0.00"), Number(-3), Null()}}});
  const LineList json = sqlgen::SummaryJson(WrittenSummary("PostgreSQL", reader));
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[1], "  {\"table\": \"kinds.db\", \"rows_read\": 2, \"rows_written\": 2, \"rows_set_aside\": 0, "
                     "\"values_nulled\": 0, \"reasons\": {}, \"columns\": [{\"column\": \"Name\", \"kind\": \"text\", "
                     "\"values\": 2, \"digest\": " + std::to_string(hash("abc") + hash("d")) +
                         "}, {\"column\": \"Amount\", \"kind\": \"decimal\", \"values\": 2, \"digest\": " +
                         std::to_string(hash("12.5") + hash("0")) +
                         "}, {\"column\": \"Ratio\", \"kind\": \"double\", \"values\": 2, \"least\": -3, "
                         "\"greatest\": 0.25}, {\"column\": \"Flag\", \"kind\": \"logical\", \"values\": 1, "
                         "\"digest\": " + std::to_string(hash("1")) + "}]}");
}

TEST(VerifyScript, ASectionWithoutItsPhrasesNamesTheServer) {
  RecordingNotices notices;
  sqlgen::SqlMaps maps;
  const auto reader = KindsTable();
  const auto summary = WrittenSummary("PostgreSQL", *reader);
  try {
    sqlgen::VerifyScript(maps, "Plain", summary);
    FAIL() << "no error";
  } catch (const sqlgen::EDataError& error) {
    EXPECT_STREQ(error.what(), "The section [Plain] of SQL Maps.txt has no verification phrases (VerifyDigest and "
                               "VerifyTable): no verification script can be written for Plain.");
  }
}

}  // namespace
}  // namespace orvinel::testing
