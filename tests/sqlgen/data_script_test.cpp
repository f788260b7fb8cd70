#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "sqlgen/data_script.h"
#include "sqlgen/sql_map_file.h"
#include "tests/sqlgen/data_fixtures.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/support/golden_file.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using sqlgen::DataScriptWriter;
using sqlgen::EDataError;

// The script text split at its CR LF line ends.
LineList ScriptLines(const std::string& text) {
  LineList lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Each reject line less its stored bytes.
LineList RowValuesOfRejects(const std::string& rejects) {
  LineList lines;
  for (const std::string& line : ScriptLines(rejects)) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    std::string kept = fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i) {
      if (i != 4) kept += "\t" + fields[i];
    }
    lines.push_back(kept);
  }
  return lines;
}

class DataScriptTest : public ::testing::Test {
 protected:
  int Load(const std::filesystem::path& map_file, const std::string& server) {
    return sqlgen::LoadSqlMaps(map_file, "[" + server + "]", maps, notices);
  }
  std::filesystem::path WriteMap(const std::string& text) {
    const auto path = maps_directory.Path() / "SQL Maps.txt";
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    return path;
  }
  // The whole data script of one table.
  std::string Script(const std::string& server, int entry_count, engine::RecordReader& reader,
                     const std::string& table_name = "kinds.db",
                     std::optional<sqlgen::BadValues> bad_values = std::nullopt, std::string* rejects = nullptr) {
    std::string text;
    DataScriptWriter writer(
        maps, entry_count, server, [&](std::string_view bytes) { text.append(bytes); }, bad_values,
        [&](std::string_view line) {
          if (rejects != nullptr) rejects->append(line);
        });
    writer.Begin();
    writer.WriteTable(table_name, reader);
    writer.End();
    return text;
  }

  sqlgen::SqlMaps maps;
  RecordingNotices notices;
  TempDirectory maps_directory;
};

TEST_F(DataScriptTest, EveryKindOfValueForEachShippedServer) {
  for (const char* server : {"PostgreSQL", "SQLite", "MariaDB/MySQL", "Firebird", "SQL Server", "Oracle"}) {
    SCOPED_TRACE(server);
    maps = {};
    const int entries = Load(ShippedMapFile(), server);
    const auto reader = KindsTable();
    std::string name = std::string("data_") + server + ".sql";
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), ' ', '_');
    ExpectMatchesGolden(ScriptLines(Script(server, entries, *reader)), "sqlgen", name);
  }
  EXPECT_TRUE(notices.shown.empty());
}

// A memo or blob of more than a few megabytes is read and written in pieces, never whole: the
// script is the one the same value read whole gives, for every shipped section and whether bad
// values set their rows aside or are written as NULL (a long memo holding NUL, a date after a long
// memo that most servers cannot hold). The reject lines say what they say of the value read whole,
// the row's long values by their SHA-256 and length, only without a long value's stored bytes.
TEST_F(DataScriptTest, LongValuesWrittenInPiecesGiveTheScriptOfTheWholeValue) {
  constexpr std::size_t kLong = 5 << 20;
  std::string typed;  // quotes, control characters, bytes of code page 1252 above 0x7F
  while (typed.size() < kLong) typed += "it's \"quoted\" \xE4\xF6\xFC \x80\tline\r\n";
  std::string plain;
  while (plain.size() < kLong) plain += "no line breaks, 'quotes' and \xE9t\xE9 ";
  std::string blob;
  for (std::size_t at = 0; at < kLong; ++at) blob += static_cast<char>(at * 7 % 256);
  const std::vector<engine::TFieldDef> fields = {FieldOf("N", engine::ftInteger), FieldOf("M", engine::ftMemo),
                                                 FieldOf("B", engine::ftBlob), FieldOf("D", engine::ftDate)};
  const std::vector<FakeRecordReader::Row> rows = {{{Integer(1), Bytes(typed), Bytes(blob), Date(2000, 1, 1)}},
                                                   {{Integer(2), Bytes(plain), Null(), Null()}},
                                                   {{Integer(3), Bytes("short"), Bytes("\x01"), Null()}},
                                                   {{Integer(4), Bytes(plain + '\0'), Null(), Null()}},
                                                   {{Integer(5), Bytes(typed), Bytes(blob), Date(-5000, 1, 1)}}};
  for (const char* server : {"PostgreSQL", "SQLite", "MariaDB/MySQL", "Firebird", "SQL Server", "Oracle"}) {
    for (const auto policy : {sqlgen::BadValues::skip, sqlgen::BadValues::null}) {
      SCOPED_TRACE(std::string(server) + (policy == sqlgen::BadValues::skip ? ", SKIP" : ", NULL"));
      maps = {};
      const int entries = Load(ShippedMapFile(), server);
      const auto script = [&](bool in_pieces, std::string& rejects) {
        FakeRecordReader reader(fields, rows, 1252);
        if (in_pieces) reader.HandOutPieces();
        return Script(server, entries, reader, "kinds.db", policy, &rejects);
      };
      std::string whole_rejects;
      std::string pieced_rejects;
      const std::string whole = script(false, whole_rejects);
      const std::string pieced = script(true, pieced_rejects);
      EXPECT_EQ(RowValuesOfRejects(pieced_rejects), RowValuesOfRejects(whole_rejects));
      const auto differs = std::mismatch(whole.begin(), whole.end(), pieced.begin(), pieced.end());
      EXPECT_TRUE(whole == pieced) << "from byte " << differs.first - whole.begin() << ": "
                                   << whole.substr(differs.first - whole.begin(), 80) << "\n against "
                                   << pieced.substr(differs.second - pieced.begin(), 80);
    }
  }
}

// Minimal sections for the rules that the shipped sections do not all show.
constexpr const char* kSmallMap =
    "[Tiny]\nStartComment~--\nEndComment~\nFieldMask~\"%s\"\nEOL~;\n"
    "DataInsert~INSERT INTO \"%0:s\" (%1:s) VALUES\nDataRows~2\nDataRowSeparator~ UNION ALL\n"
    "DataDateRange~1900-01-01 2099-12-31\nDataLiteralLimit~40\n"
    "DataPieceFirst~SET @p%0:d = %1:s;\nDataPieceNext~SET @p%0:d = @p%0:d || %1:s;\n"
    "DataPieceValue~@p%0:d\nDataPieceEnd~-- pieces done\n"
    "{FieldTypes}\nftString~VARCHAR(%d)~Y~'%s'\nftInteger~INTEGER~Y~%s\nftDate~DATE~Y~'%s'\n"
    "ftBCD~NUMERIC(%d,%d)~Y~%s\nftBlob~BLOB~Y~~X'%s'\nftMemo~TEXT~Y~'%s'\nEND\n"
    "[Lenient]\nFieldMask~%s\nEOL~;\nDataInsert~INSERT INTO %0:s VALUES\nDataInvalid~NULL\n"
    "DataDateRange~1900-01-01 2099-12-31\n{FieldTypes}\nftString~VARCHAR(%d)~Y~'%s'\nftDate~DATE~Y~'%s'\n"
    "ftBCD~NUMERIC(%d,%d)~Y~%s\nEND\n"
    "[NoData]\nFieldMask~%s\nEOL~;\n{FieldTypes}\nftString~VARCHAR(%d)~Y~'%s'\nEND\n"
    "[Exact]\nStartComment~--\nFieldMask~%s\nEOL~;\nDataInsert~INSERT INTO %0:s VALUES\nDecimalPrecision~6\nDataDecimalDigits~5\n"
    "DataDoubleRange~1e-300 1e300\n{FieldTypes}\nftBCD~NUMERIC(%d,%d)~Y~%s\nftFloat~DOUBLE~Y~%s\nEND\n";

TEST_F(DataScriptTest, RowsPerStatementSeparatorAndPieces) {
  const int entries = Load(WriteMap(kSmallMap), "Tiny");
  FakeRecordReader reader({FieldOf("N", engine::ftInteger), FieldOf("B", engine::ftBlob), FieldOf("M", engine::ftMemo)},
                          {{{Integer(1), Bytes("ab"), Bytes("x")}},
                           {{Integer(2), Null(), Bytes("y")}},
                           {{Integer(3), Bytes(std::string(30, 'z')), Bytes("it's")}},
                           {{Integer(4), Null(), Null()}}});
  const LineList expected = {
      "-- Data of table t.db  ",
      "INSERT INTO \"t\" (\"N\", \"B\", \"M\") VALUES",
      "  (1, X'6162', 'x') UNION ALL",
      "  (2, NULL, 'y');",
      // 60 hex digits do not fit the limit of 40: two pieces of at most 20 digits each.
      "SET @p2 = X'7A7A7A7A7A7A7A7A7A7A';",
      "SET @p2 = @p2 || X'7A7A7A7A7A7A7A7A7A7A';",
      "SET @p2 = @p2 || X'7A7A7A7A7A7A7A7A7A7A';",
      "INSERT INTO \"t\" (\"N\", \"B\", \"M\") VALUES (3, @p2, 'it''s');",
      "-- pieces done",
      "INSERT INTO \"t\" (\"N\", \"B\", \"M\") VALUES",
      "  (4, NULL, NULL);",
      "",
  };
  EXPECT_EQ(ScriptLines(Script("Tiny", entries, reader, "t.db")), expected);
}

// The rows name the columns as the table script names them: fields that share a name apart.
TEST_F(DataScriptTest, FieldsSharingANameFillTheirOwnColumns) {
  const int entries = Load(WriteMap(kSmallMap), "Tiny");
  FakeRecordReader reader({FieldOf("Point_ID", engine::ftInteger), FieldOf("point_id", engine::ftInteger)},
                          {{{Integer(1), Integer(2)}}});
  EXPECT_EQ(ScriptLines(Script("Tiny", entries, reader, "t.db"))[1],
            "INSERT INTO \"t\" (\"Point_ID\", \"point_id_2\") VALUES");
}

TEST_F(DataScriptTest, WithStopValuesTheServerCannotHoldStopTheScriptNamingTableRecordAndField) {
  const int entries = Load(WriteMap(kSmallMap), "Tiny");
  FakeRecordReader reader({FieldOf("Name", engine::ftString, 3), FieldOf("Day", engine::ftDate),
                           FieldOf("Amount", engine::ftBCD, 2, 5)},
                          {{{Text("abc"), Date(2000, 1, 1), Decimal("123.45")}},
                           {{Text("ab"), Date(1, 1, 1), Decimal("1")}, true},
                           {{Text("\xc3\xa4\xc3\xb6\xc3\xbc"), Date(1899, 12, 31), Decimal("1234.5")}},
                           {{Text("abcd"), Date(2100, 1, 1), Decimal("1.125")}},
                           {{Null(), Null(), Invalid("BCD nibble 0xC is not a digit")}}});
  try {
    Script("Tiny", entries, reader, "People.db", sqlgen::BadValues::stop);
    FAIL() << "no error";
  } catch (const EDataError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The data script was not written: 6 values cannot be held by Tiny.\n"
              "Table People.db, record 3, field Day: the date 1899-12-31 is outside the range the server holds\n"
              "Table People.db, record 3, field Amount: the value 1234.5 does not fit the column's precision and "
              "scale (5,2)\n"
              "Table People.db, record 4, field Name: the text of 4 characters is longer than its column (3)\n"
              "Table People.db, record 4, field Day: the date 2100-01-01 is outside the range the server holds\n"
              "Table People.db, record 4, field Amount: the value 1.125 does not fit the column's precision and "
              "scale (5,2)\n"
              "Table People.db, record 5, field Amount: the stored value cannot be read: BCD nibble 0xC is not a "
              "digit");
  }
}

// Money kept as a double carries binary noise past its 15th digit; those 15 digits are the
// value, and they fit the column. A value whose 15 digits do not fit is still refused.
TEST_F(DataScriptTest, DoublesInAnExactColumnAreWrittenAsTheirFifteenDigits) {
  const int entries = Load(WriteMap(kSmallMap), "Tiny");
  FakeRecordReader money({FieldOf("Total", engine::ftBCD, 4, 19)},
                         {{{Number(134.85000000000002)}}, {{Number(8305.949999999999)}}, {{Number(-0.5)}}});
  EXPECT_EQ(ScriptLines(Script("Tiny", entries, money, "Orders.db")),
            (LineList{"-- Data of table Orders.db  ", "INSERT INTO \"Orders\" (\"Total\") VALUES",
                      "  (134.85) UNION ALL", "  (8305.95);", "INSERT INTO \"Orders\" (\"Total\") VALUES",
                      "  (-0.5);", ""}));
  FakeRecordReader finer({FieldOf("Total", engine::ftBCD, 2, 19)}, {{{Number(0.125)}}});
  try {
    Script("Tiny", entries, finer, "Orders.db", sqlgen::BadValues::stop);
    FAIL() << "no error";
  } catch (const EDataError& error) {
    EXPECT_NE(std::string(error.what()).find("record 1, field Total: the value 0.125 does not fit"), std::string::npos)
        << error.what();
  }
}

// The section's exact-decimal and double limits: a value the server would round or refuse is
// named, never written changed; a type's precision past the limit is cut to it, and values are
// checked against the column so written.
TEST_F(DataScriptTest, DecimalsAndDoublesPastTheServersLimitsAreRefused) {
  const int entries = Load(WriteMap(kSmallMap), "Exact");
  FakeRecordReader reader({FieldOf("Amount", engine::ftBCD, 2, 32), FieldOf("Ratio", engine::ftFloat)},
                          {{{Decimal("-1234.50"), Number(1e300)}},
                           {{Decimal("0.5"), Number(-1e-300)}},
                           {{Decimal("1234.56"), Number(0)}},
                           {{Decimal("12345.1"), Number(1e301)}},
                           {{Decimal("0.00123456"), Number(4.9e-324)}}});
  try {
    Script("Exact", entries, reader, "t.db", sqlgen::BadValues::stop);
    FAIL() << "no error";
  } catch (const EDataError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The data script was not written: 5 values cannot be held by Exact.\n"
              "Table t.db, record 3, field Amount: the value 1234.56 has 6 significant digits; the server keeps 5\n"
              "Table t.db, record 4, field Amount: the value 12345.1 has 6 significant digits; the server keeps 5\n"
              "Table t.db, record 4, field Ratio: the double 1e+301 is outside the range the server holds\n"
              "Table t.db, record 5, field Amount: the value 0.00123456 has 6 significant digits; the server keeps 5\n"
              "Table t.db, record 5, field Ratio: the double 5e-324 is outside the range the server holds");
  }
  // By default their rows are set aside.
  reader = FakeRecordReader(reader.Fields(), {{{Decimal("-1234.50"), Number(1e300)}},
                                              {{Decimal("1234.56"), Number(0)}},
                                              {{Decimal("0.5"), Number(1e301)}}});
  EXPECT_EQ(ScriptLines(Script("Exact", entries, reader, "t.db")),
            (LineList{"-- Data of table t.db  ", "INSERT INTO t VALUES (-1234.50, 1e+300);", ""}));
  FakeRecordReader held({FieldOf("Amount", engine::ftBCD, 2, 32), FieldOf("Ratio", engine::ftFloat)},
                        {{{Decimal("-1234.50"), Number(1e300)}}, {{Decimal("1000"), Number(-1e-300)}}});
  EXPECT_EQ(ScriptLines(Script("Exact", entries, held, "t.db")),
            (LineList{"-- Data of table t.db  ", "INSERT INTO t VALUES (-1234.50, 1e+300);",
                      "INSERT INTO t VALUES (1000, -1e-300);", ""}));
}

// A reader that runs out of memory on one field of one record: reading its value, or making the
// memo's text when the value is written.
class MemoryShortReader final : public engine::RecordReader {
 public:
  MemoryShortReader(FakeRecordReader& records, std::uint64_t record, int field, bool in_memo_text)
      : m_records(records), m_record(record), m_field(field), m_in_memo_text(in_memo_text) {}
  const std::vector<engine::TFieldDef>& Fields() const override { return m_records.Fields(); }
  std::uint64_t RecordCount() const override { return m_records.RecordCount(); }
  bool Next() override { return m_records.Next(); }
  std::uint64_t RecordNumber() const override { return m_records.RecordNumber(); }
  void ReadValue(int index, engine::FieldValue& value) override {
    if (!m_in_memo_text && RecordNumber() == m_record && index == m_field) throw std::bad_alloc();
    m_records.ReadValue(index, value);
  }
  void MemoText(std::string_view bytes, std::string& text) override {
    if (m_in_memo_text && RecordNumber() == m_record) throw std::bad_alloc();
    m_records.MemoText(bytes, text);
  }

 private:
  FakeRecordReader& m_records;
  std::uint64_t m_record;
  int m_field;
  bool m_in_memo_text;
};

TEST_F(DataScriptTest, RunningOutOfMemoryNamesTableRecordAndField) {
  const int entries = Load(WriteMap(kSmallMap), "Tiny");
  for (const bool in_memo_text : {false, true}) {
    SCOPED_TRACE(in_memo_text ? "writing" : "reading");
    FakeRecordReader records({FieldOf("N", engine::ftInteger), FieldOf("M", engine::ftMemo)},
                             {{{Integer(1), Bytes("x\xE4")}}, {{Integer(2), Bytes("y\xE4")}}});
    MemoryShortReader reader(records, 2, 1, in_memo_text);
    try {
      Script("Tiny", entries, reader, "t.db", sqlgen::BadValues::stop);
      FAIL() << "no error";
    } catch (const EDataError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Table t.db, record 2, field M: there is not enough memory to ") +
                                               (in_memo_text ? "write" : "read") + " its value.");
    }
  }
}

TEST_F(DataScriptTest, TheSectionsValueRuleNullIsItsDefaultAndListsEachValue) {
  const int entries = Load(WriteMap(kSmallMap), "Lenient");
  FakeRecordReader reader({FieldOf("Name", engine::ftString, 3), FieldOf("Day", engine::ftDate)},
                          {{{Text("abcd"), Date(1800, 1, 1)}}});
  std::string text;
  std::string rejects;
  DataScriptWriter writer(
      maps, entries, "Lenient", [&](std::string_view bytes) { text.append(bytes); }, std::nullopt,
      [&](std::string_view line) { rejects.append(line); });
  writer.Begin();
  writer.WriteTable("t.db", reader);
  writer.End();
  EXPECT_NE(text.find("INSERT INTO t VALUES (NULL, NULL);"), std::string::npos) << text;
  EXPECT_EQ(ScriptLines(rejects),
            (LineList{"table\trecord\tfield\treason\tstored bytes (hex)\tvalues of the row",
                      "t.db\t1\tName\tthe text of 4 characters is longer than its column (3)\t61626364\tabcd\t1800-01-01",
                      "t.db\t1\tDay\tthe date 1800-01-01 is outside the range the server holds\t\tabcd\t1800-01-01"}));
  EXPECT_EQ(writer.Summary().tables.at(0).values_nulled, 2u);
}

TEST_F(DataScriptTest, ASectionWithoutDataPhrasesIsAnErrorNamingTheServer) {
  const int entries = Load(WriteMap(kSmallMap), "NoData");
  try {
    DataScriptWriter writer(maps, entries, "NoData", [](std::string_view) {});
    FAIL() << "no error";
  } catch (const EDataError& error) {
    EXPECT_NE(std::string(error.what()).find("[NoData]"), std::string::npos) << error.what();
  }
}

TEST_F(DataScriptTest, ACancelStopsTheTable) {
  const int entries = Load(ShippedMapFile(), "SQLite");
  const auto reader = KindsTable();
  DataScriptWriter writer(maps, entries, "SQLite", [](std::string_view) {});
  std::vector<std::uint64_t> seen;
  EXPECT_THROW(writer.WriteTable("kinds.db", *reader,
                                 [&](const std::string&, std::uint64_t done, std::uint64_t total) {
                                   seen.push_back(done);
                                   EXPECT_EQ(total, 9u);
                                   return false;
                                 }),
               sqlgen::EDataCancelled);
  EXPECT_EQ(seen, std::vector<std::uint64_t>{0});
}

TEST_F(DataScriptTest, AFailedRunLeavesTheOldFileAndNoOtherFile) {
  TempDirectory output;
  const auto file = output.Path() / "data.sql";
  WriteFileBytes(file, {'o', 'l', 'd'});
  engine::Session session;
  sqlgen::SqlMaps unused;
  sqlgen::SqlContext context{maps_directory.Path() / "SQL Maps.txt", notices, unused};
  WriteMap(kSmallMap);
  TablesList tables;
  tables.items = {"missing.db"};
  const auto snapshot =
      engine::ReadDatabaseSnapshot(session, output.PathWithSlash(), tables.SelectedTables(), sqlgen::kDataReading);
  EXPECT_ANY_THROW(sqlgen::WriteDataScript(snapshot, {}, "NoData", context, file));
  EXPECT_EQ(ReadFileText(file), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(output.Path()), {}), 1);
}

}  // namespace
}  // namespace orvinel::testing
