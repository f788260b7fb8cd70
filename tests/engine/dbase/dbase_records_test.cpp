// Records written by our fixture writer, one table per product and memo layout, read back through
// the record reader and compared with their canonical dump.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/dbase/dbase_records.h"
#include "engine/dbase/dbase_table.h"
#include "engine/dbi_errors.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/row_dump.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

// Builds the dump's form of a value that holds bytes, such as a memo: the hash and then the byte
// count, so Sha("one line") ends in ":8". The bytes are hashed as stored, before any code page is
// applied.
std::string Sha(std::string_view bytes) { return "sha256:" + test::Sha256Hex(bytes) + ":" + std::to_string(bytes.size()); }

// What WriteCase needs to make the memo file. The block size goes to MemoWriter as it stands,
// including the 0 of cases that name none.
struct MemoSpec {
  MemoFormat format;
  std::string extension;  // .DBT or .FPT
  std::uint16_t block_size = 0;
};

// One table with the files beside it and the dump expected from it. The table carries no records
// of its own: WriteCase fills them in by calling `records`, because memo pointers are known only
// once the memos have been added.
struct Case {
  std::string name;
  DbfTable table;
  std::optional<MemoSpec> memo;
  // The records; `memo` stores memos when the case has a memo file.
  std::function<std::vector<DbfRecord>(MemoWriter* memo)> records;
  // One line for each record that is not deleted, values separated by tabs. \N is a null, and "!"
  // with a reason is a stored value that could not be decoded.
  std::string dump;
  std::string cpg = {};  // text of a .cpg file beside the table
};

// Longer than two blocks of every block size used here.
const std::string kLongMemo = std::string(1500, 'x') + "\r\nend";
// The length 5 has to be given, since the NUL inside would otherwise end the string after two
// bytes. With 1A 1A in front, a reader that looked for end marks here would return an empty memo.
const std::string kBinaryMemo("\x1A\x1A\0\x01\x1A", 5);  // end marks mean nothing where a length is stored

std::vector<Case> Cases() {
  std::vector<Case> cases;

  DbfTable dbase3;
  dbase3.version = 0x83;
  dbase3.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 8, 2}, {"RATE", 'F', 12, 4}, {"BORN", 'D', 8}, {"OK", 'L', 1},
                   {"NOTES", 'M', 10}};
  cases.push_back({"dBASE III: every dBASE III type, deleted and blank records, end-marked memos", dbase3,
                   MemoSpec{MemoFormat::dbase3, ".DBT"},
                   [](MemoWriter* memo) {
                     // Add returns the number that the record stores as its pointer, so a memo has
                     // to be added before the record that refers to it is built.
                     const std::uint32_t short_memo = memo->Add("one line");
                     const std::uint32_t long_memo = memo->Add(kLongMemo);
                     // Five records give four lines, as the second is marked deleted. In the
                     // third, a lone point, a "?" and pointer 0 all read as null. In the fourth,
                     // the tab is escaped in the dump, "007" becomes 7, the comma counts as a
                     // decimal point and the date of zeros is null. The fifth holds a bad value
                     // for each type that can refuse one, and each is reported in its own column
                     // without stopping the row.
                     return std::vector<DbfRecord>{
                         {{"  Ann", RightAligned("-12.50", 8), RightAligned("1.5E3", 12), "19991231", "T",
                           MemoPointer(short_memo, 10)}},
                         {{"gone", "1", "1", "20000101", "F", ""}, true},
                         {{"", "", RightAligned(".", 12), "        ", "?", MemoPointer(0, 10)}},
                         {{"Bob\tTab", RightAligned("007", 8), RightAligned("0,0500", 12), "00000000", "n",
                           MemoPointer(long_memo, 10)}},
                         {{"", RightAligned("****", 8), "1.2.3", "20230229", "x", ""}},
                     };
                   },
                   "  Ann\t-12.5\t1500\t1999-12-31\tt\t" + Sha("one line") + "\n" +
                       "\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n" +
                       "Bob\\tTab\t7\t0.05\t\\N\tf\t" + Sha(kLongMemo) + "\n" +
                       "\\N\t!numeric overflow: ****\t!not a number: 1.2.3\t!not a date: 20230229\t!not a logical: x\t\\N\n"});

  DbfTable dbase4;
  dbase4.version = 0x8B;
  dbase4.language_driver = 0x57;  // Windows ANSI
  dbase4.fields = {{"NAME", 'C', 12}, {"NOTES", 'M', 10}, {"PICTURE", 'B', 10}};
  cases.push_back({"dBASE IV: length-headed memos in 1024-byte blocks, text in Windows-1252", dbase4,
                   MemoSpec{MemoFormat::dbase4, ".DBT", 1024},
                   [](MemoWriter* memo) {
                     // The same byte E9 is stored in the character field and in the memo. The dump
                     // shows the field as UTF-8 (C3 A9) but hashes the memo's single stored byte,
                     // because ReadValue hands memos over undecoded.
                     const std::uint32_t text = memo->Add("caf\xE9");
                     const std::uint32_t binary = memo->Add(kBinaryMemo);
                     // An empty memo has a pointer from Add like the others, yet it is expected to
                     // read as null.
                     const std::uint32_t empty = memo->Add("");
                     const std::uint32_t long_memo = memo->Add(kLongMemo);
                     return std::vector<DbfRecord>{
                         {{"caf\xE9", MemoPointer(text, 10), MemoPointer(binary, 10)}},
                         {{"x", MemoPointer(empty, 10), MemoPointer(long_memo, 10)}},
                     };
                   },
                   "caf\xC3\xA9\t" + Sha("caf\xE9") + "\t" + Sha(kBinaryMemo) + "\n" + "x\t\\N\t" + Sha(kLongMemo) + "\n"});

  DbfTable foxpro2;
  foxpro2.version = 0xF5;
  // A width of 300 does not fit in one byte: 300 is 256 + 44. The value ends in "z" after 299
  // letters, so a field cut at 44 or 255 characters would show in the dump.
  foxpro2.fields = {{"TITLE", 'C', 300}, {"NOTES", 'M', 10}, {"OLE", 'G', 10}, {"PRICE", 'N', 10, 2}};
  cases.push_back({"FoxPro 2: a character field over 255, .FPT memos of text and object type", foxpro2,
                   MemoSpec{MemoFormat::foxpro, ".FPT", 512},
                   [](MemoWriter* memo) {
                     const std::uint32_t text = memo->Add(kLongMemo);
                     // The 2 marks the memo as an object instead of text. Its bytes must come back
                     // unchanged all the same, 1A and NUL included.
                     const std::uint32_t object = memo->Add(kBinaryMemo, 2);
                     return std::vector<DbfRecord>{
                         {{std::string(299, 'a') + "z", MemoPointer(text, 10), MemoPointer(object, 10),
                           RightAligned("-0.00", 10)}},
                     };
                   },
                   std::string(299, 'a') + "z\t" + Sha(kLongMemo) + "\t" + Sha(kBinaryMemo) + "\t0\n"});

  // Bits of _NullFlags in field order: COUNT null 0; CODE length 1, null 2; RAW length 3; BLOB null 4.
  DbfTable visual;
  visual.version = 0x32;
  visual.language_driver = 0x03;
  // The second number after the type and width is the decimals, the third the field's flags; 0x02
  // makes it nullable and so gives it a null bit. Memo pointers are 4 bytes wide here, not ten
  // digits. The last field serves the others only: the dump has nine columns for these ten fields.
  visual.fields = {{"NAME", 'C', 10},        {"COUNT", 'I', 4, 0, 0x02}, {"PRICE", 'Y', 8, 4},
                   {"WHEN", 'T', 8},         {"RATIO", 'B', 8, 2},       {"CODE", 'V', 6, 0, 0x02},
                   {"RAW", 'Q', 4},          {"NOTE", 'M', 4},           {"BLOB", 'W', 4, 0, 0x02},
                   {"_NullFlags", '0', 1, 0, 0x05}};
  cases.push_back({"Visual FoxPro: binary numbers, null flags, varchar and varbinary lengths, blobs", visual,
                   MemoSpec{MemoFormat::foxpro, ".FPT"},
                   [](MemoWriter* memo) {
                     const std::uint32_t note = memo->Add("note");
                     const std::uint32_t blob = memo->Add(kBinaryMemo, 0);
                     // Where a length bit is set, the last byte of the slot is the length: "ab"
                     // then 2 in the first record, one byte 01 for RAW. Where it is clear, the
                     // value fills the slot, so "abcde " keeps its blank. A null bit wins over
                     // what is stored: the second record's COUNT holds 7 and its BLOB a valid
                     // pointer, and both read as null. In the third, RAW has length 0 and also
                     // reads as null. PRICE is an integer scaled by 10000, so -5000 is -0.5.
                     return std::vector<DbfRecord>{
                         {{"Ann", LittleEndianInt32(42), LittleEndianInt64(123456), VfpDateTime(2440588, 3723004),
                           LittleEndianDouble(2.5), std::string("ab\0\0\0\x02", 6), std::string("\x01\0\0\x01", 4),
                           MemoPointer(note, 4), MemoPointer(blob, 4), NullFlags(1, {1, 3})}},
                         {{"Bob", LittleEndianInt32(7), LittleEndianInt64(-5000), VfpDateTime(0, 5000),
                           LittleEndianDouble(-0.0), "abcde ", std::string("\xFF\xFF\xFF\xFF", 4), MemoPointer(0, 4),
                           MemoPointer(blob, 4), NullFlags(1, {0, 4})}},
                         {{"Cy", LittleEndianInt32(-1), LittleEndianInt64(INT64_MIN), VfpDateTime(2451545, 0),
                           LittleEndianDouble(1e300), "zzzzzz", std::string("\0\0\0\0", 4), MemoPointer(0, 4),
                           MemoPointer(0, 4), NullFlags(1, {2, 3})}},
                     };
                   },
                   "Ann\t42\t12.3456\t1970-01-01 01:02:03.004\t2.5\tab\t" + Sha(std::string("\x01", 1)) + "\t" +
                       Sha("note") + "\t" + Sha(kBinaryMemo) + "\n" +
                       "Bob\t\\N\t-0.5\t\\N\t0\tabcde \t" + Sha("\xFF\xFF\xFF\xFF") + "\t\\N\t\\N\n" +
                       "Cy\t-1\t-922337203685477.5808\t2000-01-01 00:00:00.000\t1e+300\t\\N\t\\N\t\\N\t\\N\n"});

  DbfTable level7;
  level7.version = 0x04;
  level7.language_name = "DB866RU0";
  level7.fields = {{"Id", '+', 4}, {"Count", 'I', 4}, {"Weight", 'O', 8}, {"Seen", '@', 8}, {"Name", 'C', 10},
                   {"Notes", 'M', 10}};
  // This is 719,163 days of 86,400,000 milliseconds, a count in which 1 January of year 1 is day
  // 1, not day 0. The 3,661,000 added below is 1 hour, 1 minute and 1 second.
  constexpr double kMillisecondsTo1970 = 62'135'683'200'000.0;
  cases.push_back({"level 7: big-endian integers and doubles, timestamps, code page from the driver name", level7,
                   MemoSpec{MemoFormat::dbase4, ".DBT"},
                   [=](MemoWriter* memo) {
                     const std::uint32_t note = memo->Add("\x8F\xE0\xA8");
                     // In the second record, number and timestamp slots filled with zero bytes are
                     // blanks, so they are expected as nulls and not as 0 or a date.
                     return std::vector<DbfRecord>{
                         {{Level7Long(1), Level7Long(-1), Level7Double(-2.5), Level7Timestamp(kMillisecondsTo1970 + 3'661'000),
                           "\x8F\xE0\xA8", MemoPointer(note, 10)}},
                         {{Level7Long(2), std::string(4, '\0'), std::string(8, '\0'), std::string(8, '\0'), "", ""}},
                     };
                   },
                   "1\t-1\t-2.5\t1970-01-01 01:01:01.000\t\xD0\x9F\xD1\x80\xD0\xB8\t" + Sha("\x8F\xE0\xA8") + "\n" +
                       "2\t\\N\t\\N\t\\N\t\\N\t\\N\n"});

  DbfTable marked_by_cpg;
  marked_by_cpg.version = 0x03;
  marked_by_cpg.language_driver = 0x57;  // the .cpg wins over this
  marked_by_cpg.fields = {{"NAME", 'C', 10}};
  // The three bytes are Cyrillic letters in 1251 and accented Latin ones in 1252, so the dump
  // shows which mark was used. The page number has to be picked out of a text with a word before
  // it and a line end after it.
  cases.push_back({"a .cpg file names the code page", marked_by_cpg, std::nullopt,
                   [](MemoWriter*) { return std::vector<DbfRecord>{{{"\xCF\xF0\xE8"}}}; },
                   "\xD0\x9F\xD1\x80\xD0\xB8\n", "ANSI 1251\r\n"});

  DbfTable unmarked;
  unmarked.version = 0x03;
  unmarked.fields = {{"NAME", 'C', 10}};
  // The first value is valid UTF-8 for "été", so a reader that guessed from the bytes would decode
  // it differently from the second, which is not valid UTF-8.
  cases.push_back({"no code-page mark: code page 437, also for bytes that would read as UTF-8", unmarked,
                   std::nullopt,
                   [](MemoWriter*) { return std::vector<DbfRecord>{{{"\xC3\xA9t\xC3\xA9"}}, {{"\x80t\x82"}}}; },
                   "├⌐t├⌐\nÇté\n"});

  DbfTable no_fields;
  no_fields.version = 0x03;
  // The two live records each give an empty line, and the deleted one between them gives nothing.
  cases.push_back({"a table without fields has records of the flag byte alone", no_fields, std::nullopt,
                   [](MemoWriter*) { return std::vector<DbfRecord>{{}, {{}, true}, {}}; }, "\n\n"});
  return cases;
}

// Writes the case's files under the one base name T, which is how the reader finds the memo and
// .cpg files that belong to the table.
void WriteCase(const std::filesystem::path& directory, const Case& c) {
  std::optional<MemoWriter> memo;
  if (c.memo) memo.emplace(c.memo->format, c.memo->block_size);
  DbfTable table = c.table;
  // This call also fills the memo writer, so it must come before both images are taken; a memo
  // image made earlier would lack the memos the records point to.
  table.records = c.records(memo ? &*memo : nullptr);
  WriteFileBytes(directory / "T.DBF", DbfImage(table));
  if (memo) WriteFileBytes(directory / ("T" + c.memo->extension), memo->Image());
  if (!c.cpg.empty()) WriteFileBytes(directory / "T.cpg", std::vector<std::uint8_t>(c.cpg.begin(), c.cpg.end()));
}

TEST(DbaseRecords, EachFixtureDumpsAsWritten) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new directory for each case: all cases use the same file names, and a memo or .cpg file
    // left by one would be picked up by the next.
    TempDirectory directory;
    WriteCase(directory.Path(), c);
    auto reader = OpenDbaseRecords(directory.Path() / "T.DBF", {});
    const test::RowDump dump = test::DumpRows(*reader);
    EXPECT_EQ(dump.text, c.dump);
  }
}

// One code page for all of a table's text: field names, character values and memos, whatever
// each value's bytes would also read as (C3 A9 is "é" in UTF-8, "├®" in code page 437).
TEST(DbaseRecords, OneCodePageReadsNamesTextAndMemos) {
  struct CodePageCase {
    std::uint8_t language_driver;
    std::string cpg;
    // 0 means no setting, which leaves the choice to the files.
    int setting;
    TextCodePage expected;
    std::string text;  // 85 C3 A9 decoded
  };
  // The rows show the order of precedence: the setting, then the .cpg file, then the driver byte,
  // then 437. The first and fourth rows decode to the same text, so only the source tells them
  // apart.
  const CodePageCase cases[] = {
      {0x01, "", 0, {437, "the language driver byte 0x01"}, "à├⌐"},
      {0x57, "", 0, {1252, "the language driver byte 0x57"}, "…Ã©"},
      {0x57, "866", 0, {866, "the file T.cpg"}, "Е├й"},
      {0x00, "", 0, {437, "the default for tables that name none"}, "à├⌐"},
      {0x57, "866", 850, {850, "the setting"}, "à├®"},
  };
  const std::string stored = "\x85\xC3\xA9";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.source);
    TempDirectory directory;
    DbfTable table;
    table.version = 0x83;
    table.language_driver = c.language_driver;
    table.fields = {{"N" + stored, 'C', 3}, {"NOTES", 'M', 10}};
    MemoWriter memo(MemoFormat::dbase3);
    table.records = {{{stored, MemoPointer(memo.Add(stored), 10)}}};
    WriteFileBytes(directory.Path() / "T.DBF", DbfImage(table));
    WriteFileBytes(directory.Path() / "T.DBT", memo.Image());
    if (!c.cpg.empty()) WriteFileBytes(directory.Path() / "T.cpg", std::vector<std::uint8_t>(c.cpg.begin(), c.cpg.end()));
    const DriverOptions options{.code_page = c.setting};

    // The structure and the record reader are opened separately, and both have to arrive at the
    // same code page for the field name.
    const TableStructure structure = ReadDbaseTable(directory.Path() / "T.DBF", options);
    EXPECT_EQ(structure.text_code_page.code_page, c.expected.code_page);
    EXPECT_EQ(structure.text_code_page.source, c.expected.source);
    EXPECT_EQ(structure.fields[0].Name, "N" + c.text);
    auto reader = OpenDbaseRecords(directory.Path() / "T.DBF", options);
    EXPECT_EQ(reader->Fields()[0].Name, "N" + c.text);
    ASSERT_TRUE(reader->Next());
    FieldValue value;
    reader->ReadValue(0, value);
    EXPECT_EQ(value.text, c.text);
    reader->ReadValue(1, value);
    // A memo comes from ReadValue as raw bytes, while the character field above is already
    // decoded. MemoText does the decoding as a second step.
    ASSERT_EQ(value.kind, FieldValue::Kind::bytes);
    std::string memo_text;
    reader->MemoText(value.text, memo_text);
    EXPECT_EQ(memo_text, c.text);
  }
}

// A DOS memo editor wraps lines at its window's width with a soft return (8D 0A), after a blank or
// inside a word: the text the user typed has none. A memo holding NUL is no such text.
TEST(DbaseRecords, MemoTextLeavesOutSoftReturns) {
  TempDirectory directory;
  DbfTable table;
  table.version = 0x83;
  table.fields = {{"NOTES", 'M', 10}};
  MemoWriter memo(MemoFormat::dbase3);
  // The length is given because the string holds NULs. It also holds 8D 0A, which would be dropped
  // as a soft return if this were taken for typed text.
  const std::string image("\x89PNG\r\n\x1A\n\0\0\x8D\n", 12);
  // The first soft return follows a blank and the second splits a word, so removing both bytes of
  // each joins "AAAA" and "AAAA" into eight letters. The 0D 0A is a real line end and stays.
  table.records = {{{MemoPointer(memo.Add("YEAR MODEL \x8D\n1997 AAAA\x8D\nAAAA\r\nnext line \x8D"), 10)}},
                   {{MemoPointer(memo.Add(image), 10)}}};
  WriteFileBytes(directory.Path() / "T.DBF", DbfImage(table));
  WriteFileBytes(directory.Path() / "T.DBT", memo.Image());
  auto reader = OpenDbaseRecords(directory.Path() / "T.DBF", {});
  ASSERT_TRUE(reader->Next());
  FieldValue value;
  reader->ReadValue(0, value);
  std::string text;
  reader->MemoText(value.text, text);
  EXPECT_EQ(text, "YEAR MODEL 1997 AAAAAAAA\r\nnext line ì");  // a lone 8D is the letter it is in 437
  // Bytes that hold NUL are no typed text: every byte stays.
  ASSERT_TRUE(reader->Next());
  reader->ReadValue(0, value);
  reader->MemoText(value.text, text);
  EXPECT_EQ(text, engine::DecodeText(image, 437));
}

// Memos read in pieces of any size give the bytes and the text of the memo read whole, whatever
// the memo file's layout: end marks, soft returns and NUL cut at every piece boundary.
TEST(DbaseRecords, MemosInPiecesAreTheMemosReadWhole) {
  // Both 1A and 8D can be judged only with the byte after them, so a piece that ends on one of
  // them is the hard case. The final 8D has no byte after it and must not be held back and lost.
  const std::string typed = "YEAR MODEL \x8D\n1997 \x1A AAAA\x8D\nAAAA\r\nnext line \x8D";
  const std::string image("\x89PNG\r\n\x1A\n\0\0\x8D\n", 12);
  const std::string long_text(3000, 'x');
  for (const MemoFormat format : {MemoFormat::dbase3, MemoFormat::dbase4, MemoFormat::foxpro}) {
    SCOPED_TRACE(static_cast<int>(format));
    TempDirectory directory;
    DbfTable table;
    table.version = format == MemoFormat::dbase3 ? 0x83 : format == MemoFormat::dbase4 ? 0x8B : 0xF5;
    table.fields = {{"NOTES", 'M', 10}};
    MemoWriter memo(format);
    for (const auto& stored : {typed, image, long_text}) {
      // dBASE III ends a memo at its end mark: the image, which holds one, is not for it.
      if (format == MemoFormat::dbase3 && stored == image) continue;
      table.records.push_back({{MemoPointer(memo.Add(stored), 10)}});
    }
    // A pointer of ten blanks means no memo, so the null branch below runs for every format.
    table.records.push_back({{std::string(10, ' ')}});
    WriteFileBytes(directory.Path() / "T.DBF", DbfImage(table));
    WriteFileBytes(directory.Path() / (format == MemoFormat::foxpro ? "T.FPT" : "T.DBT"), memo.Image());
    auto reader = OpenDbaseRecords(directory.Path() / "T.DBF", {});
    while (reader->Next()) {
      SCOPED_TRACE(reader->RecordNumber());
      FieldValue value;
      reader->ReadValue(0, value);
      if (value.kind == FieldValue::Kind::null) {
        EXPECT_EQ(reader->PiecesLength(0), std::nullopt);
        continue;
      }
      std::string whole_text;
      reader->MemoText(value.text, whole_text);
      // The length counts stored bytes, not characters of the text, which differs once soft
      // returns are left out and letters become UTF-8.
      EXPECT_EQ(reader->PiecesLength(0), value.text.size());
      // Size 1 cuts between every two bytes, while 4096 is more than the longest memo of 3000 and
      // can take it in one piece.
      for (const std::size_t piece_size : {1, 2, 7, 512, 4096}) {
        SCOPED_TRACE(piece_size);
        // The same memo is read again for each size without moving to another record, so every
        // reading has to begin at the memo's start.
        const test::ValueInPieces read = test::ReadInPieces(*reader, 0, piece_size);
        EXPECT_LE(read.longest_piece, piece_size);
        EXPECT_EQ(read.bytes, value.text);
        EXPECT_EQ(read.text, whole_text);
      }
    }
  }
}

TEST(DbaseRecords, RecordNumbersCountDeletedRecords) {
  TempDirectory directory;
  DbfTable table;
  table.fields = {{"N", 'N', 3}};
  table.records = {{{"1"}}, {{"2"}, true}, {{"3"}}};
  WriteFileBytes(directory.Path() / "T.DBF", DbfImage(table));
  auto reader = OpenDbaseRecords(directory.Path() / "T.DBF", {});
  EXPECT_EQ(reader->RecordCount(), 3u);
  std::vector<std::uint64_t> numbers;
  while (reader->Next()) numbers.push_back(reader->RecordNumber());
  // The deleted record 2 is passed over but keeps its number, so a record's number is its place in
  // the file and not a count of the rows returned.
  EXPECT_EQ(numbers, (std::vector<std::uint64_t>{1, 3}));
  // Asking again after the end must go on giving false.
  EXPECT_FALSE(reader->Next());
}

TEST(DbaseRecords, TheMemoFileIsOpenedOnlyWhenAMemoIsRead) {
  TempDirectory directory;
  DbfTable table;
  table.version = 0x8B;
  table.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', 10}};
  table.records = {{{"Ann", MemoPointer(1, 10)}}, {{"Bob", MemoPointer(0, 10)}}};
  WriteFileBytes(directory.Path() / "T.DBF", DbfImage(table));  // and no T.DBT
  auto reader = OpenDbaseRecords(directory.Path() / "T.DBF", {});
  FieldValue value;
  ASSERT_TRUE(reader->Next());
  reader->ReadValue(0, value);
  EXPECT_EQ(value.text, "Ann");
  // Opening the table and reading NAME have succeeded by now; the missing file may matter only at
  // this call. The error has to name both files and the record being read.
  try {
    reader->ReadValue(1, value);
    ADD_FAILURE() << "a memo was read without its memo file";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), DBIERR_BLOBFILEMISSING);
    EXPECT_EQ(error.Context("File"), (directory.Path() / "T.DBT").string());
    EXPECT_EQ(error.Context("Table"), (directory.Path() / "T.DBF").string());
    EXPECT_EQ(error.Context("Record"), "1");
  }
  // A blank memo needs no file.
  ASSERT_TRUE(reader->Next());
  // The failed read must leave the reader usable. Pointer 0 is known to be null from the record
  // alone, so the file that is still missing is not asked for.
  reader->ReadValue(1, value);
  EXPECT_EQ(value.kind, FieldValue::Kind::null);
}

TEST(DbaseRecords, ValueTextKeepsItsCapacity) {
  TempDirectory directory;
  DbfTable table;
  table.fields = {{"NAME", 'C', 40}, {"QTY", 'N', 12, 2}};
  // Forty characters are more than std::string usually keeps inside the object, so the first value
  // gets a buffer on the heap. The later, shorter values fit in it.
  table.records = {{{std::string(40, 'a'), "1.5"}}, {{"b", "2"}}};
  WriteFileBytes(directory.Path() / "T.DBF", DbfImage(table));
  auto reader = OpenDbaseRecords(directory.Path() / "T.DBF", {});
  FieldValue value;
  ASSERT_TRUE(reader->Next());
  reader->ReadValue(0, value);
  const char* buffer = value.text.data();
  ASSERT_TRUE(reader->Next());
  reader->ReadValue(0, value);
  reader->ReadValue(1, value);
  EXPECT_EQ(value.text, "2");
  // The same address after a text and a number shows that both were written into the caller's
  // string. Replacing the string with a new one for each value would cost an allocation per field.
  EXPECT_EQ(value.text.data(), buffer);
}

}  // namespace
}  // namespace orvinel::testing
