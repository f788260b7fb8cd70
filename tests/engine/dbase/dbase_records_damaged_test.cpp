// Damaged data areas and memo files: every fault is an engine error naming the table, the file,
// the record and the offset; never a crash, a hang or a quietly shorter result.
#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "engine/dbase/dbase_records.h"
#include "engine/dbi_errors.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/row_dump.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;
using Bytes = std::vector<std::uint8_t>;

// The table and its memo file as bytes in memory. Tests cut or damage copies of these images and
// write them out under the fixed base name T, which ties the two files together.
struct Fixture {
  std::string name;
  MemoFormat format;
  Bytes dbf;
  Bytes memo;
  std::string memo_file;  // T.DBT or T.FPT
};

// A table of three records, one deleted, with two memos each in the given layout.
Fixture MakeFixture(MemoFormat format) {
  // Memos are added before the records are built, because Add returns the block number that the
  // record's pointer must hold.
  MemoWriter memo(format);
  DbfTable table;
  const bool foxpro = format == MemoFormat::foxpro;
  table.version = format == MemoFormat::dbase3 ? 0x83 : format == MemoFormat::dbase4 ? 0x8B : 0x30;
  // Visual FoxPro stores a block number in 4 binary bytes, the dBASE layouts as 10 characters of
  // text. With the flag byte a record takes 1 + 8 + 6 + 10 + 10 = 35 bytes in dBASE and 23 in
  // Visual FoxPro.
  const std::uint16_t pointer = foxpro ? 4 : 10;
  table.fields = {{"NAME", 'C', 8}, {"QTY", 'N', 6, 1}, {"NOTES", 'M', pointer}, {"MORE", 'M', pointer}};
  for (int i = 0; i < 3; ++i) {
    // The first memos are 6, 306 and 606 bytes long, so the last of them needs more than one block
    // of 512 bytes.
    const std::uint32_t first = memo.Add("memo " + std::to_string(i) + std::string(static_cast<std::size_t>(300 * i), '.'));
    const std::uint32_t second = memo.Add("second " + std::to_string(i));
    table.records.push_back({{"row" + std::to_string(i), std::to_string(i) + ".5", MemoPointer(first, pointer),
                              MemoPointer(second, pointer)},
                             i == 1});
  }
  // Indexed by the enum's value, so the names must stay in the order of MemoFormat: dbase3,
  // dbase4, foxpro.
  const char* names[] = {"dBASE III", "dBASE IV", "Visual FoxPro"};
  return {names[static_cast<int>(format)], format, DbfImage(table), memo.Image(), foxpro ? "T.FPT" : "T.DBT"};
}

// The whole dump, or the engine error the reading gave.
std::variant<std::string, EDBEngineError> Dump(const std::filesystem::path& directory) {
  // Opening and reading share one try block, because some faults show when the table opens and
  // others only when a row or memo is read. Exceptions other than EDBEngineError pass through and
  // fail the test.
  try {
    auto reader = OpenDbaseRecords(directory / "T.DBF", {});
    return test::DumpRows(*reader).text;
  } catch (const EDBEngineError& error) {
    return error;
  }
}

// The images are passed apart from the fixture so that a caller can replace just one by a cut
// copy; the fixture only supplies the name of the memo file.
void Write(const std::filesystem::path& directory, const Fixture& fixture, const Bytes& dbf, const Bytes& memo) {
  // Fresh files: rewriting one in place makes some file systems flush it on every close.
  std::filesystem::remove(directory / "T.DBF");
  std::filesystem::remove(directory / fixture.memo_file);
  WriteFileBytes(directory / "T.DBF", dbf);
  WriteFileBytes(directory / fixture.memo_file, memo);
}

// A 32-byte head, 32 bytes for each field and one end byte, plus the 263 bytes that Visual FoxPro
// adds. Four fields give 161 bytes for dBASE and 424 for Visual FoxPro.
constexpr std::size_t kHeaderLength(std::size_t fields, bool visual_foxpro) {
  return 32 + 32 * fields + 1 + (visual_foxpro ? 263 : 0);
}

TEST(DbaseRecordsDamaged, CutAtEveryByte) {
  for (const MemoFormat format : {MemoFormat::dbase3, MemoFormat::dbase4, MemoFormat::foxpro}) {
    const Fixture fixture = MakeFixture(format);
    SCOPED_TRACE(fixture.name);
    TempDirectory directory;
    Write(directory.Path(), fixture, fixture.dbf, fixture.memo);
    // The dump of the undamaged files is the measure for every cut below, so it has to succeed
    // first.
    const auto whole = Dump(directory.Path());
    ASSERT_TRUE(std::holds_alternative<std::string>(whole));
    const std::string& answer = std::get<std::string>(whole);
    const std::size_t header_length = kHeaderLength(4, format == MemoFormat::foxpro);

    // The table: only the end-of-file mark may go; any other cut loses records the header states.
    for (std::size_t size = 0; size < fixture.dbf.size(); ++size) {
      SCOPED_TRACE("table cut to " + std::to_string(size) + " bytes");
      Write(directory.Path(), fixture, Bytes(fixture.dbf.begin(), fixture.dbf.begin() + static_cast<std::ptrdiff_t>(size)),
            fixture.memo);
      const auto result = Dump(directory.Path());
      // The one cut that must still read in full. The dBASE tables have 161 + 3 * 35 + 1 = 267
      // bytes, so at 266 all records are present and only the last byte is gone.
      if (size + 1 == fixture.dbf.size()) {
        EXPECT_TRUE(std::holds_alternative<std::string>(result) && std::get<std::string>(result) == answer);
        continue;
      }
      ASSERT_TRUE(std::holds_alternative<EDBEngineError>(result));
      const auto& error = std::get<EDBEngineError>(result);
      EXPECT_EQ(error.Context("File"), (directory.Path() / "T.DBF").string());
      // Below the header length the table cannot be opened, and only the file is checked. From
      // there on a record is incomplete, so the error must also name the table, the record and an
      // offset.
      if (size >= header_length) {
        EXPECT_EQ(error.Context("Table"), (directory.Path() / "T.DBF").string());
        EXPECT_FALSE(error.Context("Record").empty());
        EXPECT_NE(error.Detail().find("offset 0x"), std::string::npos) << error.what();
      }
    }

    // The memo file: the memos still there read whole; the first that is cut is an error.
    for (std::size_t size = 0; size < fixture.memo.size(); ++size) {
      SCOPED_TRACE("memo file cut to " + std::to_string(size) + " bytes");
      Write(directory.Path(), fixture, fixture.dbf,
            Bytes(fixture.memo.begin(), fixture.memo.begin() + static_cast<std::ptrdiff_t>(size)));
      const auto result = Dump(directory.Path());
      // A cut may take only bytes that no memo needs, such as the filling of the last block. The
      // dump must then equal the full answer; a shortened memo would change its text and fail.
      if (std::holds_alternative<std::string>(result)) {
        EXPECT_EQ(std::get<std::string>(result), answer);
        continue;
      }
      const auto& error = std::get<EDBEngineError>(result);
      // The fault lies in the memo file, yet Table and Record must still lead to the row whose
      // memo was being read.
      EXPECT_EQ(error.Context("File"), (directory.Path() / fixture.memo_file).string()) << error.what();
      EXPECT_EQ(error.Context("Table"), (directory.Path() / "T.DBF").string());
      EXPECT_FALSE(error.Context("Record").empty());
      EXPECT_NE(error.Detail().find("offset 0x"), std::string::npos) << error.what();
    }
  }
}

// Overwrites four bytes with the low byte first; they must lie within the image, as nothing is
// checked. For a dBASE IV memo in block 1 the length is at 512 + 4 = 516, the 0x0204 of the
// expected detail.
void PutU32LE(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The same with the high byte first, as the FoxPro memo file stores its lengths.
void PutU32BE(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Overwrites in place without changing the image's size. The text must have the field's full
// width, or characters of the old value remain behind it.
void PutText(Bytes& bytes, std::size_t offset, const std::string& text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// One fault and the error it must give. The function changes the images in memory before they are
// written, and the detail is searched for as a part of the message, so other wording may surround
// it.
struct DamageCase {
  const char* name;
  MemoFormat format;
  std::function<void(Bytes& dbf, Bytes& memo)> damage;
  DBIResult code;
  const char* file;    // T.DBF or the memo file
  const char* record;  // the record named, "" when the table does not open
  std::string detail;  // a part of the detail
};

TEST(DbaseRecordsDamaged, EachFaultIsAnEngineErrorSayingWhere) {
  // Record 1 starts at the header length; its NOTES pointer 1 + 8 + 6 bytes in.
  constexpr std::size_t kDbtRecords = kHeaderLength(4, false);
  // The first NOTES pointer is therefore at 161 + 15 = 176, which is the offset 0x00B0 in the
  // expected detail.
  constexpr std::size_t kNotes = 15;
  // The numbers follow from the layout. A fourth record would start at 161 + 3 * 35 = 266, or
  // 0x010A, so record 4 is the one named. dBASE IV counts its 8-byte head in the memo length:
  // 0x7FFFFFFF is reported as 2147483647 - 8 = 2147483639, and 7 is too short. FoxPro's length
  // leaves the head out and is reported as stored; its first memo is in block 8, since 8 blocks of
  // 64 bytes make 512.
  const std::vector<DamageCase> cases = {
      {"count one larger than the records present", MemoFormat::dbase4,
       [](Bytes& dbf, Bytes&) { PutU32LE(dbf, 4, 4); }, DBIERR_FILECORRUPT, "T.DBF", "4",
       "the header states 4 records of 35 bytes from offset 0x00A1, the file (267 bytes) holds 3"},
      {"count of four thousand million", MemoFormat::dbase4, [](Bytes& dbf, Bytes&) { PutU32LE(dbf, 4, 0xFFFFFFFF); },
       DBIERR_FILECORRUPT, "T.DBF", "4", "offset 0x010A: the header states 4294967295 records"},
      {"memo block past the end of the memo file", MemoFormat::dbase4,
       [](Bytes& dbf, Bytes&) { PutText(dbf, kDbtRecords + kNotes, "    999999"); }, DBIERR_FILECORRUPT, "T.DBT", "1",
       "memo block 999999 of 512 bytes is not within the file"},
      {"memo block number that is not a number", MemoFormat::dbase4,
       [](Bytes& dbf, Bytes&) { PutText(dbf, kDbtRecords + kNotes, "  12x4    "); }, DBIERR_FILECORRUPT, "T.DBF", "1",
       "offset 0x00B0: memo block number \"  12x4    \" is not a number"},
      {"dBASE IV memo length shorter than its head", MemoFormat::dbase4,
       [](Bytes&, Bytes& memo) { PutU32LE(memo, 512 + 4, 7); }, DBIERR_FILECORRUPT, "T.DBT", "1",
       "offset 0x0204: memo length 7 is shorter than the memo's own 8-byte head"},
      {"dBASE IV memo length past the end", MemoFormat::dbase4,
       [](Bytes&, Bytes& memo) { PutU32LE(memo, 512 + 4, 0x7FFFFFFF); }, DBIERR_FILECORRUPT, "T.DBT", "1",
       "memo in block 1 states 2147483639 bytes"},
      {"dBASE III memo without its end mark", MemoFormat::dbase3,
       [](Bytes&, Bytes& memo) { memo.resize(memo.size() - 512 + 5); }, DBIERR_FILECORRUPT, "T.DBT", "3",
       "has no end mark (0x1A 0x1A) before the end of the file"},
      {"FoxPro memo length past the end", MemoFormat::foxpro,
       [](Bytes&, Bytes& memo) { PutU32BE(memo, 512 + 4, 0xFFFFFFFF); }, DBIERR_FILECORRUPT, "T.FPT", "1",
       "memo in block 8 states 4294967295 bytes"},
      {"FoxPro block size 0", MemoFormat::foxpro, [](Bytes&, Bytes& memo) { memo[6] = memo[7] = 0; },
       DBIERR_FILECORRUPT, "T.FPT", "1", "offset 0x0006: the memo block size is 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because the damage is done to the fixture's own images.
    Fixture fixture = MakeFixture(c.format);
    c.damage(fixture.dbf, fixture.memo);
    TempDirectory directory;
    Write(directory.Path(), fixture, fixture.dbf, fixture.memo);
    const auto result = Dump(directory.Path());
    ASSERT_TRUE(std::holds_alternative<EDBEngineError>(result));
    const auto& error = std::get<EDBEngineError>(result);
    EXPECT_EQ(error.ErrorCode(), c.code) << error.what();
    EXPECT_EQ(error.Context("Table"), (directory.Path() / "T.DBF").string());
    EXPECT_EQ(error.Context("File"), (directory.Path() / c.file).string()) << error.what();
    // Record numbers count from 1, and for a count that is too large the number is that of the
    // first record not present.
    EXPECT_EQ(error.Context("Record"), c.record) << error.what();
    EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.what();
  }
}

// Faults in the field layout itself, which need no memo file. In the first case each of the five
// fields takes a length bit and a null bit, 10 in all, while one byte of _NullFlags holds 8. In
// the last, bit 0 says that the final byte of V is its length; that byte is 9 in a field of 4. Two
// fields make the header 32 + 64 + 1 + 263 = 360 bytes, so after the flag byte V starts at 361, or
// 0x0169.
TEST(DbaseRecordsDamaged, VisualFoxProLayoutFaults) {
  struct LayoutCase {
    const char* name;
    std::vector<DbfField> fields;
    std::vector<std::string> values;
    std::string detail;
  };
  const std::vector<LayoutCase> cases = {
      {"_NullFlags too narrow for the fields' bits",
       {{"A", 'V', 4, 0, 0x02}, {"B", 'V', 4, 0, 0x02}, {"C", 'V', 4, 0, 0x02}, {"D", 'V', 4, 0, 0x02},
        {"E", 'V', 4, 0, 0x02}, {"_NullFlags", '0', 1, 0, 0x05}},
       {"", "", "", "", "", ""},
       "field _NullFlags holds 8 bits; the nullable and variable-length fields need 10"},
      {"integer field of the wrong width", {{"N", 'I', 2}}, {"12"}, "field N of type I is 2 bytes wide; its values take 4"},
      {"varchar length beyond its field",
       {{"V", 'V', 4}, {"_NullFlags", '0', 1, 0, 0x05}},
       {std::string("abc\x09", 4), std::string("\x01", 1)},
       "offset 0x0169: variable-length value states 9 bytes in a field of 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DbfTable table;
    table.version = 0x32;
    table.fields = c.fields;
    table.records = {{c.values}};
    TempDirectory directory;
    WriteFileBytes(directory.Path() / "T.DBF", DbfImage(table));
    // The cases do not fix whether the fault shows on opening or on reading the row; Dump returns
    // the error either way.
    const auto result = Dump(directory.Path());
    ASSERT_TRUE(std::holds_alternative<EDBEngineError>(result));
    const auto& error = std::get<EDBEngineError>(result);
    EXPECT_EQ(error.Context("File"), (directory.Path() / "T.DBF").string());
    EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace orvinel::testing
