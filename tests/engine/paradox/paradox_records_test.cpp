#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code_page.h"
#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_records.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/row_dump.h"
#include "tests/support/temp_directory.h"

// Records of tables written by our fixture writer: every level and type, several blocks, deleted
// records, blobs in and out of the .MB, encrypted tables.
namespace orvinel::testing {
namespace {

using engine::EDBEngineError;

struct Column {
  ParadoxFieldFixture field;
  std::vector<std::string> stored;     // per row, as the writer takes it
  std::vector<std::string> canonical;  // per row, as the dump shows it
};

std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::string BytesAnswer(const std::string& bytes) {
  return "sha256:" + test::Sha256Hex(bytes) + ":" + std::to_string(bytes.size());
}

const std::string kLongMemo = Repeat("Line of a long memo, über 4 KiB.\r\n", 160);  // own blocks
const std::string kMiddleMemo = Repeat("sub-allocated ", 20);                       // 280 bytes
const std::string kBinary = Repeat(std::string("\x00\x01\xFE\xFF", 4), 600);       // 2400 bytes
const std::string kImage = "BM" + Repeat("\x10\x20", 70);

// Four rows per column: three values and a blank one. Zero is stored, never blank.
std::vector<Column> ColumnsOf(ParadoxLevel level) {
  std::vector<Column> columns = {
      {{"Name", 'A', 20}, {"Zoë café", "  blanks kept  ", "x", ""}, {"Zoë café", "  blanks kept  ", "x", "\\N"}},
      {{"Amount", 'N'}, {"12.5", "-0.25", "0", ""}, {"12.5", "-0.25", "0", "\\N"}},
      {{"Price", '$'}, {"1234.56", "-1", "0", ""}, {"1234.56", "-1", "0", "\\N"}},
      {{"Day", 'D'}, {"2024-02-29", "0001-01-01", "9999-12-31", ""}, {"2024-02-29", "0001-01-01", "9999-12-31", "\\N"}},
      {{"Small", 'S'}, {"-32767", "0", "32767", ""}, {"-32767", "0", "32767", "\\N"}},
  };
  if (level == ParadoxLevel::v3_0 || level == ParadoxLevel::v3_5) return columns;
  columns.push_back({{"Notes", 'M', 10},
                     {"short", kMiddleMemo, kLongMemo, ""},
                     {BytesAnswer("short"), BytesAnswer(kMiddleMemo), BytesAnswer(kLongMemo), "\\N"}});
  columns.push_back({{"Data", 'B', 0}, {kBinary, "\x01", Repeat("b", 1024), ""},
                     {BytesAnswer(kBinary), BytesAnswer("\x01"), BytesAnswer(Repeat("b", 1024)), "\\N"}});
  columns.push_back({{"Styled", 'F', 4}, {"{rtf}", "", "ab", ""}, {BytesAnswer("{rtf}"), "\\N", BytesAnswer("ab"), "\\N"}});
  columns.push_back({{"Object", 'O', 0}, {"", Repeat("o", 1025), "", ""}, {"\\N", BytesAnswer(Repeat("o", 1025)), "\\N", "\\N"}});
  columns.push_back({{"Picture", 'G', 0}, {kImage, "", "", ""}, {BytesAnswer(kImage), "\\N", "\\N", "\\N"}});
  if (level == ParadoxLevel::v4) return columns;
  columns.push_back({{"Count", 'I'}, {"-2147483647", "0", "2147483647", ""}, {"-2147483647", "0", "2147483647", "\\N"}});
  columns.push_back({{"Exact", '#', 2}, {"-12345.67", "0", "0.5", ""}, {"-12345.67", "0", "0.5", "\\N"}});
  columns.push_back({{"Done", 'L'}, {"TRUE", "FALSE", "TRUE", ""}, {"t", "f", "t", "\\N"}});
  columns.push_back({{"At", 'T'}, {"13:45:00.250", "00:00:00", "23:59:59.999", ""},
                     {"13:45:00.250", "00:00:00.000", "23:59:59.999", "\\N"}});
  columns.push_back({{"Stamp", '@'}, {"2024-01-31 13:45:00.250", "0001-01-01 00:00:00", "1970-01-01 00:00:01", ""},
                     {"2024-01-31 13:45:00.250", "0001-01-01 00:00:00.000", "1970-01-01 00:00:01.000", "\\N"}});
  columns.push_back({{"Id", '+'}, {"1", "2", "3", ""}, {"1", "2", "3", "\\N"}});
  columns.push_back({{"Raw", 'Y', 4}, {"\x01\x02", "zero", "a", ""},
                     {BytesAnswer(std::string("\x01\x02\x00\x00", 4)), BytesAnswer("zero"), BytesAnswer(std::string("a\0\0\0", 4)), "\\N"}});
  return columns;
}

struct Layout {
  const char* name;
  ParadoxLevel level;
  bool encrypted = false;
  int block_size_kib = 2;
  std::size_t records_per_block = 0;
  bool leftovers = false;
  bool free_block = false;
  bool reverse_chain = false;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

constexpr std::size_t kRowRepeats = 5;  // 20 records

// The table and the dump its records must give.
ParadoxTableFixture TableOf(const Layout& layout, std::string& expected) {
  ParadoxTableFixture table;
  table.file_name = "ROWS.DB";
  table.level = layout.level;
  table.encrypted = layout.encrypted;
  table.block_size_kib = layout.block_size_kib;
  table.records_per_block = layout.records_per_block;
  table.deleted_leftovers = layout.leftovers;
  table.free_block = layout.free_block;
  table.reverse_chain = layout.reverse_chain;
  table.key_fields = layout.reverse_chain ? 1 : 0;  // a keyed table's block splits link blocks out of file order
  if (layout.level == ParadoxLevel::v3_0 || layout.level == ParadoxLevel::v3_5) {
    table.sort_order = 0x54;  // intl850
    table.code_page = 850;
  }
  const std::vector<Column> columns = ColumnsOf(layout.level);
  for (const auto& column : columns) table.fields.push_back(column.field);
  for (std::size_t repeat = 0; repeat < kRowRepeats; ++repeat) {
    for (std::size_t row = 0; row < 4; ++row) {
      table.rows.emplace_back();
      for (std::size_t c = 0; c < columns.size(); ++c) {
        table.rows.back().push_back(columns[c].stored[row]);
        expected += (c > 0 ? "\t" : "") + columns[c].canonical[row];
      }
      expected += "\n";
    }
  }
  return table;
}

class ParadoxRecords : public ::testing::TestWithParam<Layout> {};

TEST_P(ParadoxRecords, ReadEveryRecordAndValueInChainOrder) {
  TempDirectory directory;
  std::string expected;
  const ParadoxTableFixture table = TableOf(GetParam(), expected);
  WriteParadoxTable(directory.Path(), table);
  auto reader = engine::OpenParadoxRecords(directory.Path() / table.file_name, {});
  EXPECT_EQ(reader->RecordCount(), table.rows.size());
  ASSERT_EQ(reader->Fields().size(), table.fields.size());
  EXPECT_EQ(reader->Fields()[0].Name, "Name");
  const test::RowDump dump = test::DumpRows(*reader);
  EXPECT_EQ(dump.rows, table.rows.size());
  EXPECT_EQ(dump.text, expected);
  EXPECT_FALSE(reader->Next());
}

// Every blob kept in the .MB is handed out in pieces of any size, which give the value read whole,
// a memo's pieces its decoded text; blobs in the leader and blank ones are read whole.
class ParadoxBlobPieces : public ::testing::TestWithParam<Layout> {};

TEST_P(ParadoxBlobPieces, BlobsInTheBlobFileInPiecesAreTheBlobsReadWhole) {
  TempDirectory directory;
  std::string expected;
  const ParadoxTableFixture table = TableOf(GetParam(), expected);
  WriteParadoxTable(directory.Path(), table);
  auto reader = engine::OpenParadoxRecords(directory.Path() / table.file_name, {});
  std::size_t pieced = 0;
  while (reader->Next()) {
    for (int field = 0; field < static_cast<int>(table.fields.size()); ++field) {
      SCOPED_TRACE(std::to_string(reader->RecordNumber()) + " " + table.fields[static_cast<std::size_t>(field)].name);
      const auto length = reader->PiecesLength(field);
      if (!length) continue;
      ++pieced;
      engine::FieldValue value;
      reader->ReadValue(field, value);
      const bool memo = value.kind == engine::FieldValue::Kind::text;
      if (!memo) {
        EXPECT_EQ(*length, value.text.size());
      }
      for (const std::size_t piece_size : {1, 7, 256, 5000}) {
        SCOPED_TRACE(piece_size);
        const test::ValueInPieces read = test::ReadInPieces(*reader, field, piece_size);
        EXPECT_LE(read.longest_piece, piece_size * (memo ? 3 : 1));  // a byte of the code page is up to 3 in UTF-8
        EXPECT_EQ(read.failure, "");
        EXPECT_EQ(read.bytes, value.text);
        if (memo) {
          EXPECT_EQ(read.text, value.text);
        }
      }
    }
  }
  // Per four rows: two memos, three B, one F (longer than its leader), one O and one G.
  EXPECT_EQ(pieced, 8 * kRowRepeats);
}

const Layout kLayouts[] = {
    {"level30", ParadoxLevel::v3_0},
    {"level30_blocks", ParadoxLevel::v3_0, false, 1, 3, true, true, true},
    {"level30_encrypted", ParadoxLevel::v3_0, true, 2, 3},
    {"level35", ParadoxLevel::v3_5},
    {"level35_blocks", ParadoxLevel::v3_5, false, 3, 2, true, true, false},
    {"level35_encrypted", ParadoxLevel::v3_5, true, 4, 3, true, true, true},
    {"level4", ParadoxLevel::v4},
    {"level4_blocks", ParadoxLevel::v4, false, 4, 3, true, true, true},
    {"level4_encrypted", ParadoxLevel::v4, true, 2, 4, true, false, true},
    {"level5", ParadoxLevel::v5},
    {"level5_blocks", ParadoxLevel::v5, false, 8, 2, true, true, false},
    {"level5_encrypted", ParadoxLevel::v5, true, 16, 3, true, true, true},
    {"level7", ParadoxLevel::v7},
    {"level7_blocks", ParadoxLevel::v7, false, 32, 6, true, true, true},
    {"level7_encrypted", ParadoxLevel::v7, true, 2, 5, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Layouts, ParadoxRecords, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });
// The levels with blob fields, from 4 on.
INSTANTIATE_TEST_SUITE_P(Layouts, ParadoxBlobPieces, ::testing::ValuesIn(std::begin(kLayouts) + 6, std::end(kLayouts)),
                         [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

ParadoxTableFixture MemoTable() {
  ParadoxTableFixture table;
  table.file_name = "MEMOS.DB";
  table.fields = {{"Id", 'S'}, {"Notes", 'M', 10}};
  table.rows = {{"1", "fits"}, {"2", kMiddleMemo}};
  return table;
}

TEST(ParadoxRecordsBlobs, AMissingBlobFileFailsOnlyTheValueThatNeedsIt) {
  TempDirectory directory;
  WriteParadoxTable(directory.Path(), MemoTable());
  std::filesystem::remove(directory.Path() / "MEMOS.MB");
  auto reader = engine::OpenParadoxRecords(directory.Path() / "MEMOS.DB", {});
  engine::FieldValue value;
  ASSERT_TRUE(reader->Next());
  reader->ReadValue(1, value);
  EXPECT_EQ(value.text, "fits");
  ASSERT_TRUE(reader->Next());
  reader->ReadValue(0, value);
  EXPECT_EQ(value.integer, 2);
  try {
    reader->ReadValue(1, value);
    FAIL() << "the memo needs the .MB";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), engine::DBIERR_BLOBFILEMISSING);
    EXPECT_EQ(error.Context("Record"), "2");
    EXPECT_NE(error.Context("File").find("MEMOS.MB"), std::string::npos);
  }
  EXPECT_FALSE(reader->Next());
}

TEST(ParadoxRecordsBlobs, AScanThatSkipsBlobsNeverOpensTheBlobFile) {
  TempDirectory directory;
  WriteParadoxTable(directory.Path(), MemoTable());
  // A directory in place of the .MB cannot be opened: any attempt would fail.
  std::filesystem::remove(directory.Path() / "MEMOS.MB");
  std::filesystem::create_directory(directory.Path() / "MEMOS.MB");
  auto reader = engine::OpenParadoxRecords(directory.Path() / "MEMOS.DB", {});
  engine::FieldValue value;
  int rows = 0;
  while (reader->Next()) {
    reader->ReadValue(0, value);
    ++rows;
  }
  EXPECT_EQ(rows, 2);
}

// A memo byte the code page lacks, found while the memo is read in pieces, makes the value
// undecodable as read whole does; the reason names the byte, whatever the pieces' size.
TEST(ParadoxRecordsBlobs, AMemoInPiecesWithAByteTheCodePageLacksFails) {
  TempDirectory directory;
  ParadoxTableFixture table = MemoTable();
  table.rows = {{"1", kLongMemo}};
  WriteParadoxTable(directory.Path(), table);
  const auto mb = directory.Path() / "MEMOS.MB";
  const std::vector<std::uint8_t> bytes_of_file = ReadFileBytes(mb);
  std::string image(bytes_of_file.begin(), bytes_of_file.end());
  const std::size_t memo = image.find("Line of a long memo, \xFC" "ber");  // as code page 1252 stores it
  ASSERT_NE(memo, std::string::npos);
  const std::string first_pieces = image.substr(memo, 3072);
  image[memo + 4000] = '\x81';  // undefined in code page 1252
  WriteFileBytes(mb, std::vector<std::uint8_t>(image.begin(), image.end()));
  auto reader = engine::OpenParadoxRecords(directory.Path() / "MEMOS.DB", {});
  ASSERT_TRUE(reader->Next());
  engine::FieldValue value;
  reader->ReadValue(1, value);
  EXPECT_EQ(value.kind, engine::FieldValue::Kind::invalid);
  const auto pieces = reader->ReadPieces(1);
  std::string bytes;
  for (std::string piece; pieces->Next(piece, 1024);) bytes += piece;
  EXPECT_EQ(bytes, engine::DecodeText(first_pieces, 1252));  // the three pieces before
  EXPECT_EQ(pieces->Failure(), "text:cp1252: byte 4000 of the memo (81) has no character in the code page");
  EXPECT_EQ(engine::CanonicalPieces(*reader->ReadPieces(1)), "!" + pieces->Failure());
}

TEST(ParadoxRecordsBlobs, TextValuesFollowTheTableCodePage) {
  struct Case {
    const char* name;
    ParadoxLevel level;
    int code_page;
    std::uint8_t sort_order;
    std::string text;
  };
  const Case cases[] = {
      {"level7_cp1252", ParadoxLevel::v7, 1252, 0x4C, "Größe €"},
      {"level5_cp866", ParadoxLevel::v5, 866, 0xC0, "Привет"},
      {"level7_cp852", ParadoxLevel::v7, 852, 0x0D, "Łódź"},
      {"level35_cyrillic_sort_order", ParadoxLevel::v3_5, 866, 0xC0, "Москва"},
      {"level30_intl850", ParadoxLevel::v3_0, 850, 0x54, "Ça va"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    ParadoxTableFixture table;
    table.file_name = "TEXT.DB";
    table.level = c.level;
    table.code_page = c.code_page;
    table.sort_order = c.sort_order;
    table.fields = {{"Value", 'A', 40}};
    if (c.level != ParadoxLevel::v3_0 && c.level != ParadoxLevel::v3_5) table.fields.push_back({"Notes", 'M', 1});
    table.rows = {std::vector<std::string>(table.fields.size(), c.text)};
    WriteParadoxTable(directory.Path(), table);
    auto reader = engine::OpenParadoxRecords(directory.Path() / "TEXT.DB", {});
    engine::FieldValue value;
    ASSERT_TRUE(reader->Next());
    for (int field = 0; field < static_cast<int>(table.fields.size()); ++field) {
      reader->ReadValue(field, value);
      EXPECT_EQ(value.kind, engine::FieldValue::Kind::text);
      EXPECT_EQ(value.text, c.text);
    }
  }
}

}  // namespace
}  // namespace orvinel::testing
