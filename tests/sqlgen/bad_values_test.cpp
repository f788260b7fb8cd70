// Bad values under each policy: one table with a value of every bad kind and a memo file that is
// not there, written as the data script, its reject file and its summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/text_file.h"
#include "engine/dbi_errors.h"
#include "engine/record_reader.h"
#include "engine/session.h"
#include "sqlgen/data_script.h"
#include "sqlgen/sql_literals.h"
#include "sqlgen/sql_map_file.h"
#include "tests/sqlgen/data_fixtures.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using sqlgen::BadValues;
using namespace std::string_literals;

// DataTextNul~NO makes a NUL in text a bad value, and DataDateRange bounds dates to 1900 through
// 2099. The last test finds the first "END\n" in this text and puts one more type line before it,
// so that line has to stay at the end.
constexpr const char* kMap =
    "[Tiny]\nStartComment~--\nEndComment~\nFieldMask~%s\nEOL~;\nDataInsert~INSERT INTO %0:s (%1:s) VALUES\n"
    "DataTextNul~NO\nDataDateRange~1900-01-01 2099-12-31\n"
    "{FieldTypes}\nftInteger~INTEGER~Y~%s\nftString~VARCHAR(%d)~Y~'%s'\nftDate~DATE~Y~'%s'\n"
    "ftBCD~NUMERIC(%d,%d)~Y~%s\nftMemo~TEXT~Y~'%s'\nEND\n";

// The fake's records, the memo of record 7 kept in a file that is not there.
class MissingMemoReader final : public engine::RecordReader {
 public:
  explicit MissingMemoReader(std::unique_ptr<FakeRecordReader> rows) : m_rows(std::move(rows)) {}
  const std::vector<engine::TFieldDef>& Fields() const override { return m_rows->Fields(); }
  std::uint64_t RecordCount() const override { return m_rows->RecordCount(); }
  bool Next() override { return m_rows->Next(); }
  std::uint64_t RecordNumber() const override { return m_rows->RecordNumber(); }
  // Field index 4 is Notes. The throw comes before the fake is asked, so value stays as it was.
  // The error's "File" parameter and its text come back in the reject line as "File: people.dbt
  // not there".
  void ReadValue(int index, engine::FieldValue& value) override {
    if (index == 4 && RecordNumber() == 7) {
      throw engine::EDBEngineError(engine::DBIERR_BLOBFILEMISSING, {{"File", "people.dbt"}}, "not there");
    }
    m_rows->ReadValue(index, value);
  }

 private:
  std::unique_ptr<FakeRecordReader> m_rows;
};

// Builds a new reader per call, because a reader is walked forward with Next and each script needs
// the rows from the start. Records 2 to 6 hold one bad value each, record 7 meets the missing memo
// file, and records 1 and 8 are good, so writing is seen to go on after the trouble.
std::unique_ptr<engine::RecordReader> PeopleTable() {
  std::vector<engine::TFieldDef> fields = {FieldOf("ID", engine::ftInteger), FieldOf("Name", engine::ftString, 3),
                                           FieldOf("Day", engine::ftDate), FieldOf("Amount", engine::ftBCD, 2, 5),
                                           FieldOf("Notes", engine::ftMemo)};
  // Record 4 fails by its column NUMERIC(5,2), which leaves three digits before the point: 1234.5
  // needs four. Record 5's text is built with its length of 3, as the literal would otherwise end
  // at the NUL and arrive as "a".
  std::vector<FakeRecordReader::Row> rows = {
      {{Integer(1), Text("abc"), Date(2000, 1, 1), Decimal("1.5"), Text("ok")}},
      {{Integer(2), Text("abcd"), Null(), Null(), Null()}},
      {{Integer(3), Null(), Date(1800, 1, 1), Null(), Null()}},
      {{Integer(4), Null(), Null(), Decimal("1234.5"), Null()}},
      {{Integer(5), Null(), Null(), Null(), Text(std::string("a\0b", 3))}},
      {{Integer(6), Null(), Null(), Invalid("bcd:0c1f"), Null()}},
      {{Integer(7), Text("m"), Null(), Null(), Null()}},
      {{Integer(8), Text("xyz"), Null(), Null(), Text("end")}},
  };
  return std::make_unique<MissingMemoReader>(std::make_unique<FakeRecordReader>(std::move(fields), std::move(rows)));
}

engine::DatabaseSnapshot PeopleSnapshot() {
  engine::TableSnapshot table;
  table.name = "people.db";
  table.fields = PeopleTable()->Fields();
  engine::DatabaseSnapshot snapshot;
  snapshot.tables.push_back(std::move(table));
  return snapshot;
}

// Splits at CR LF only, so a bare LF inside a value stays within its line. Text after the last CR
// LF is dropped: "a\r\n\r\nb" gives "a" and "".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Six headings, but the last covers one tab-separated value per field, so a line for this
// five-field table has ten columns. Among the values \N stands for NULL and a leading ! marks one
// that could not be read.
constexpr const char* kHeader = "table\trecord\tfield\treason\tstored bytes (hex)\tvalues of the row";
// Concerns the field as a whole and not one row, so the record number and the stored bytes are
// blank and no row values follow.
constexpr const char* kMissingMemo =
    "people.db\t\tNotes\tBLOB file is missing. File: people.dbt not there; every value of the field is written as "
    "NULL\t";

// One line a bad value, with the row's values; skip sets those rows aside, null writes the values
// as NULL.
const std::vector<std::string> kValueLines = {
    "people.db\t2\tName\tthe text of 4 characters is longer than its column (3)\t61626364\t2\tabcd\t\\N\t\\N\t\\N",
    "people.db\t3\tDay\tthe date 1800-01-01 is outside the range the server holds\t\t3\t\\N\t1800-01-01\t\\N\t\\N",
    "people.db\t4\tAmount\tthe value 1234.5 does not fit the column's precision and scale (5,2)\t\t4\t\\N\t\\N"
    "\t1234.5\t\\N",
    "people.db\t5\tNotes\tthe text holds the character NUL, which Tiny text cannot hold\t610062\t5\t\\N\t\\N\t\\N"
    "\ta\0b"s,
    "people.db\t6\tAmount\tthe stored value cannot be read: bcd:0c1f\t0c1f\t6\t\\N\t\\N\t!bcd:0c1f\t\\N"};

struct Case {
  BadValues policy;
  std::vector<std::string> rows;     // of the data script
  std::vector<std::string> rejects;  // lines of the reject file between its header and the missing memo's
  // Under both policies written plus set_aside is 8, the rows read. nulled counts values, not
  // rows: the missing memo alone makes 1 under skip, and with the five bad values it makes 6 under
  // null.
  std::uint64_t written, set_aside, nulled;
};

// A folder holding the tests' map file, and the context that reads it.
struct MapFolder {
  // The body runs once the members are built, so the context is made before its file exists.
  // Members are built in declaration order: folder has to precede context, which takes its path,
  // and the tests' structured bindings name the four members in this same order.
  MapFolder() { WriteFileBytes(folder.Path() / "SQL Maps.txt", std::vector<std::uint8_t>(kMap, kMap + std::strlen(kMap))); }
  TempDirectory folder;
  RecordingNotices notices;
  sqlgen::SqlMaps maps;
  sqlgen::SqlContext context{folder.Path() / "SQL Maps.txt", notices, maps};
};

TEST(BadValues, EachPolicyOnOneValueOfEachKind) {
  const Case cases[] = {
      {BadValues::skip,
       {"(1, 'abc', '2000-01-01', 1.5, 'ok')", "(7, 'm', NULL, NULL, NULL)", "(8, 'xyz', NULL, NULL, 'end')"},
       kValueLines,
       3, 5, 1},
      {BadValues::null,
       {"(1, 'abc', '2000-01-01', 1.5, 'ok')", "(2, NULL, NULL, NULL, NULL)", "(3, NULL, NULL, NULL, NULL)",
        "(4, NULL, NULL, NULL, NULL)", "(5, NULL, NULL, NULL, NULL)", "(6, NULL, NULL, NULL, NULL)",
        "(7, 'm', NULL, NULL, NULL)", "(8, 'xyz', NULL, NULL, 'end')"},
       kValueLines,
       8, 0, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.policy));
    MapFolder map;
    auto& [folder, notices, maps, context] = map;
    const engine::DatabaseSnapshot snapshot = PeopleSnapshot();
    const auto data_file = folder.Path() / "data.sql";
    // The reject path in the last argument is left empty, and the file then takes its name from
    // the script's: data.sql gives data.rejects.tsv beside it.
    const auto counts = sqlgen::WriteDataScript(
        snapshot, [](const engine::TableSnapshot&) { return PeopleTable(); }, "Tiny", context, data_file, {},
        {c.policy, {}});

    std::vector<std::string> expected = {"-- Data of table people.db  "};
    for (const auto& row : c.rows) expected.push_back("INSERT INTO people (ID, Name, Day, Amount, Notes) VALUES " + row + ";");
    expected.push_back("");
    EXPECT_EQ(Lines(ReadFileText(data_file)), expected);

    const std::vector<std::string> rejects = Lines(ReadFileText(folder.Path() / "data.rejects.tsv"));
    // One header, five value lines and the missing memo's line make 7. Fatal, as the indexes and
    // iterators below reach up to element 6.
    ASSERT_EQ(rejects.size(), 7u);
    EXPECT_EQ(rejects[0], kHeader);
    EXPECT_EQ(std::vector<std::string>(rejects.begin() + 1, rejects.begin() + 6), c.rejects);
    EXPECT_EQ(rejects[6], kMissingMemo);

    ASSERT_EQ(counts.summary.tables.size(), 1u);
    const sqlgen::TableSummary& table = counts.summary.tables[0];
    EXPECT_EQ(table.rows_read, 8u);
    EXPECT_EQ(table.rows_written, c.written);
    EXPECT_EQ(table.rows_set_aside, c.set_aside);
    EXPECT_EQ(table.values_nulled, c.nulled);
    EXPECT_EQ(table.reasons, (std::map<std::string, std::uint64_t>{{"NUL in text", 1},
                                                                    {"date out of range", 1},
                                                                    {"memo or blob file missing", 1},
                                                                    {"text too long", 1},
                                                                    {"too many digits", 1},
                                                                    {"unreadable value", 1}}));
    // Holds under null too, where rows_set_aside is 0, so it answers for nulled values as well as
    // for skipped rows.
    EXPECT_TRUE(counts.summary.AnySetAside());
    EXPECT_EQ(counts.summary.reject_file, (folder.Path() / "data.rejects.tsv").string());

    // The same table once all is well: a stale reject file goes.
    const auto good = [](const engine::TableSnapshot&) {
      return std::make_unique<FakeRecordReader>(PeopleTable()->Fields(),
                                                std::vector<FakeRecordReader::Row>{{{Integer(1), Null(), Null(), Null(), Null()}}});
    };
    // Needs the first run's path: under another name the old reject file would not be this
    // script's to remove.
    const auto clean = sqlgen::WriteDataScript(snapshot, good, "Tiny", context, data_file, {}, {c.policy, {}});
    EXPECT_FALSE(clean.summary.AnySetAside());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data.rejects.tsv"));
  }
}

// Stop gathers bad values and reports them together, so those of records 2 to 6 have thrown
// nothing by the time record 7 raises the engine's error, which passes through with its own type.
TEST(BadValues, StopWritesNothing) {
  MapFolder map;
  auto& [folder, notices, maps, context] = map;
  const engine::DatabaseSnapshot snapshot = PeopleSnapshot();
  const auto data_file = folder.Path() / "data.sql";
  // The missing memo file stops the table, as before there was a policy.
  EXPECT_THROW(sqlgen::WriteDataScript(
                   snapshot, [](const engine::TableSnapshot&) { return PeopleTable(); }, "Tiny", context, data_file,
                   {}, {BadValues::stop, {}}),
               engine::EDBEngineError);
  EXPECT_FALSE(std::filesystem::exists(data_file));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data.rejects.tsv"));
}

// The reject path lies in a folder that does not exist, so the file cannot be created. The data
// script must not outlive that failure: without its reject file, nobody could tell that five rows
// are absent from it.
TEST(BadValues, ARejectFileThatCannotBeWrittenLeavesNoDataScript) {
  MapFolder map;
  auto& [folder, notices, maps, context] = map;
  const engine::DatabaseSnapshot snapshot = PeopleSnapshot();
  const auto data_file = folder.Path() / "data.sql";
  EXPECT_THROW(sqlgen::WriteDataScript(
                   snapshot, [](const engine::TableSnapshot&) { return PeopleTable(); }, "Tiny", context, data_file,
                   {}, {BadValues::skip, folder.Path() / "no such folder" / "rejects.tsv"}),
               EFileError);
  EXPECT_FALSE(std::filesystem::exists(data_file));
}

// Dates before the year 1 go to PostgreSQL as it reads them; SQLite takes any year.
TEST(BadValues, DatesBeforeTheYearOneAreHeldWhereTheServerHoldsThem) {
  struct DateCase {
    const char* server;
    engine::FieldValue value;
    const char* text;  // in the COPY line or the row; empty: set aside
  };
  // Years count with a year 0, so 0 is 1 BC and -44 is 45 BC. The cases sit on the edges:
  // PostgreSQL's days begin at 4714-11-24 BC and the day before is refused, while its timestamps
  // end with the year 294276 although its dates go on. Firebird begins at year 1, MariaDB at year
  // 1000.
  const DateCase cases[] = {
      {"PostgreSQL", Date(0, 1, 1), "0001-01-01 BC"},
      {"PostgreSQL", Date(-4713, 11, 24), "4714-11-24 BC"},
      {"PostgreSQL", Date(-4713, 11, 23), ""},
      {"PostgreSQL", Timestamp(-44, 3, 15, 12, 0, 0, 500), "0045-03-15 12:00:00.500 BC"},
      {"PostgreSQL", Timestamp(294277, 1, 1, 0, 0, 0, 0), ""},
      {"PostgreSQL", Date(294277, 1, 1), "294277-01-01"},
      {"SQLite", Date(-44, 3, 15), "'-0044-03-15'"},
      {"Firebird", Date(0, 12, 31), ""},
      {"MariaDB/MySQL", Date(999, 12, 31), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.server) + " " + c.text);
    RecordingNotices notices;
    sqlgen::SqlMaps maps;
    const int entries = sqlgen::LoadSqlMaps(ShippedMapFile(), "[" + std::string(c.server) + "]", maps, notices);
    const engine::TFieldType type =
        c.value.kind == engine::FieldValue::Kind::date ? engine::ftDate : engine::ftDateTime;
    FakeRecordReader reader({FieldOf("D", type)}, {{{c.value}}});
    std::string script;
    // No policy is passed, so the section's own default holds, and a date out of range sets its
    // row aside.
    sqlgen::DataScriptWriter writer(maps, entries, c.server, [&](std::string_view bytes) { script.append(bytes); });
    writer.WriteTable("t.db", reader);
    writer.End();
    EXPECT_EQ(writer.Summary().tables.at(0).rows_set_aside, std::string(c.text).empty() ? 1u : 0u);
    // An empty text is found in any string, so the search would prove nothing for a row set aside.
    if (*c.text != '\0') {
      EXPECT_NE(script.find(c.text), std::string::npos) << script;
    }
  }
}

// A Paradox memo far too long to read whole that holds a byte its code page lacks: found while it
// is read in pieces, before any of its row is written, and settled by the policy like any
// unreadable value. The reject line shows the row's long values by reason and by hash.
TEST(BadValues, AnUnreadableByteInALongMemoReadInPiecesFollowsThePolicy) {
  // 5 << 20 is 5242880 bytes, the length that ends the hash in the reject line. The bad byte lies
  // near the end, so most of the memo has passed when it is found.
  constexpr std::uint64_t kLong = 5 << 20;
  constexpr std::uint64_t kBadByte = 5000000;
  TempDirectory folder;
  ParadoxTableFixture table;
  table.file_name = "LONG.DB";
  table.fields = {{"ID", 'I'}, {"Notes", 'M', 10}, {"Data", 'B', 10}};
  table.rows = {{"1", "", ""}};
  const std::string line = "typed text, d\xFCsseldorf\r\n";
  // Gives up to kLongBlobPiece bytes from offset, fewer at the end. The bytes depend on the
  // absolute position, so the pieces join to the same text wherever they are cut. Code page 1252
  // has no character for 0x81.
  const auto notes = [&](std::uint64_t offset, std::string& piece) {
    for (std::uint64_t at = offset; at < std::min(kLong, offset + kLongBlobPiece); ++at) {
      piece += at == kBadByte ? '\x81' : line[at % line.size()];
    }
  };
  std::string blob;
  // Since 7 and 256 share no factor, each run of 256 bytes holds every byte value once, NUL and
  // the quote among them.
  for (std::uint64_t at = 0; at < kLong; ++at) blob += static_cast<char>(at * 7 % 256);
  const auto data = [&](std::uint64_t offset, std::string& piece) { piece = blob.substr(offset, kLongBlobPiece); };
  WriteParadoxTableWithLongBlobs(folder.Path(), table, {{"Notes", {kLong, notes}}, {"Data", {kLong, data}}});

  const std::string map = std::string(kMap).replace(std::string(kMap).find("END\n"), 4, "ftBlob~BLOB~Y~X'%s'\nEND\n");
  WriteFileBytes(folder.Path() / "SQL Maps.txt", std::vector<std::uint8_t>(map.begin(), map.end()));
  RecordingNotices notices;
  sqlgen::SqlMaps maps;
  const int entries = sqlgen::LoadSqlMaps(folder.Path() / "SQL Maps.txt", "[Tiny]", maps, notices);
  // The position counts from 0, and (81) is the byte in hex.
  const std::string reason = "the stored value cannot be read: text:cp1252: byte 5000000 of the memo (81) has no "
                             "character in the code page";
  // The stored bytes stay blank here, where a short bad text shows them in hex. The row's blob is
  // given as its SHA-256 and length, not as its ten million digits.
  const std::string reject = "LONG.DB\t1\tNotes\t" + reason + "\t\t1\t!text:cp1252: byte 5000000 of the memo (81) "
                             "has no character in the code page\tsha256:" + engine::Sha256Hex(blob) + ":5242880";
  engine::Session session(folder.Path() / "no-aliases.conf");
  const auto opened = session.OpenDatabase(folder.PathWithSlash());
  for (const BadValues policy : {BadValues::skip, BadValues::null}) {
    SCOPED_TRACE(static_cast<int>(policy));
    std::string script;
    std::string rejects;
    sqlgen::DataScriptWriter writer(
        maps, entries, "Tiny", [&](std::string_view bytes) { script.append(bytes); }, policy,
        [&](std::string_view text) { rejects.append(text); });
    const auto reader = engine::OpenRecordReader(*opened, "LONG.DB", engine::ttDefault);
    writer.WriteTable("LONG.DB", *reader);
    writer.End();
    EXPECT_EQ(Lines(rejects), (std::vector<std::string>{kHeader, reject}));
    const std::size_t row = script.find("INSERT INTO");
    if (policy == BadValues::skip) {
      EXPECT_EQ(row, std::string::npos);
      continue;
    }
    ASSERT_NE(row, std::string::npos);
    std::string hex;
    sqlgen::AppendHex(hex, blob);
    const std::string values = "VALUES (1, NULL, X'" + hex + "');";
    // Compares positions, not texts: they agree when the expected tail starts at the row's own
    // VALUES, and a failure prints two numbers instead of over ten million hex digits.
    EXPECT_EQ(script.find(values, row), script.find("VALUES", row));
  }
}

}  // namespace
}  // namespace orvinel::testing
