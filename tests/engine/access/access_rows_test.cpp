#include <gtest/gtest.h>

#include "engine/access/access_table.h"
#include "engine/access/access_values.h"
#include "engine/dbi_errors.h"
#include "tests/support/access_writer.h"
#include "tests/support/row_dump.h"
#include "tests/support/temp_directory.h"

// A database written from the layout notes, read back whole: the catalog, a table's columns, and
// its rows with every way a memo or OLE value is stored (in the row, on one long-value page,
// across a chain of them) and null values of each kind of column.
namespace orvinel::testing {
namespace {

using namespace engine;
using test::AccessType;
using test::AccessValue;

test::AccessTableFixture Customers() {
  test::AccessTableFixture table;
  table.name = "Customers";
  table.columns = {{"ID", AccessType::long_integer}, {"Name", AccessType::text, 40},   {"Active", AccessType::boolean},
                   {"Balance", AccessType::double_},  {"Notes", AccessType::memo},     {"Picture", AccessType::ole},
                   {"Visits", AccessType::integer}};
  return table;
}

std::string Repeated(const std::string& text, std::size_t length) {
  std::string out;
  while (out.size() < length) out += text;
  out.resize(length);
  return out;
}

TEST(AccessRows, WrittenDatabaseReadsBackWhole) {
  const std::string page_memo = Repeated("single page memo ", 500);
  const std::string chained_ole = Repeated(std::string("\x01\x02\x03\xFF", 4), 7000);
  auto table = Customers();
  table.rows = {
      {test::AccessLittleEndian(1, 4), test::AccessText("Ada"), std::string(1, '\1'), test::AccessDouble(12.5),
       test::AccessText("short"), std::string("\x89PNG", 4), test::AccessLittleEndian(3, 2)},
      {test::AccessLittleEndian(2, 4), test::AccessText("Brian"), std::string(1, '\0'), test::AccessDouble(-0.25),
       test::AccessText(page_memo), chained_ole, test::AccessLittleEndian(0xFFFF, 2)},
      {test::AccessLittleEndian(3, 4), AccessValue(), AccessValue(), AccessValue(), AccessValue(), AccessValue(),
       AccessValue()},
  };
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    TempDirectory folder;
    const auto file = folder.Path() / "shop.mdb";
    WriteFileBytes(file, test::AccessDatabase(static_cast<std::uint8_t>(version), {table}));

    EXPECT_EQ(ListAccessTables(file), std::vector<std::string>{"Customers"});
    const auto structure = ReadAccessTable(file, "Customers");
    std::vector<std::pair<std::string, TFieldType>> fields;
    for (const auto& field : structure.fields) fields.emplace_back(field.Name, field.DataType);
    const std::vector<std::pair<std::string, TFieldType>> expected_fields = {
        {"ID", ftInteger}, {"Name", ftString},  {"Active", ftBoolean}, {"Balance", ftFloat},
        {"Notes", ftMemo}, {"Picture", ftBlob}, {"Visits", ftSmallint}};
    EXPECT_EQ(fields, expected_fields);

    const auto reader = OpenAccessRecords(file, "Customers");
    std::vector<FieldValue> values;
    ASSERT_TRUE(reader->Next());
    reader->ReadValues(values);
    EXPECT_EQ(values[0].integer, 1);
    EXPECT_EQ(values[1].text, "Ada");
    EXPECT_EQ(values[2].kind, FieldValue::Kind::boolean);
    EXPECT_EQ(values[2].integer, 1);
    EXPECT_EQ(values[3].number, 12.5);
    EXPECT_EQ(values[4].text, "short");
    EXPECT_EQ(values[5].text, std::string("\x89PNG", 4));
    EXPECT_EQ(values[6].integer, 3);

    ASSERT_TRUE(reader->Next());
    reader->ReadValues(values);
    EXPECT_EQ(values[1].text, "Brian");
    EXPECT_EQ(values[2].integer, 0);
    EXPECT_EQ(values[3].number, -0.25);
    EXPECT_EQ(values[4].text, page_memo);
    EXPECT_EQ(values[5].kind, FieldValue::Kind::bytes);
    EXPECT_EQ(values[5].text, chained_ole);
    EXPECT_EQ(values[6].integer, -1);

    ASSERT_TRUE(reader->Next());
    reader->ReadValues(values);
    EXPECT_EQ(values[0].integer, 3);
    for (std::size_t i = 1; i < values.size(); ++i) {
      // A boolean is never null: its only bit is its value.
      EXPECT_EQ(values[i].kind, i == 2 ? FieldValue::Kind::boolean : FieldValue::Kind::null) << i;
    }
    EXPECT_FALSE(reader->Next());
  }
}

// OLE values and memos on long-value pages are handed out in pieces of any size, page after page,
// which give the value read whole (a memo's text, plain or compressed); values in the row and
// null ones are read whole. A chain cut short by the file's end ends the pieces with the reason
// the value read whole is invalid for.
TEST(AccessRows, OleValuesOnLongValuePagesInPiecesAreTheValuesReadWhole) {
  const std::string page_ole = Repeated(std::string("\x00\x7F\x80\xFF", 4), 2000);
  const std::string chained_ole = Repeated(std::string("\x01\x02\x03\xFF", 4), 28000);
  auto table = Customers();
  // Characters beyond the basic plane at every offset of a page; runs of one-byte characters.
  const std::string plain_memo = Repeated(std::string("a\0\x3D\xD8\x00\xDE\xE9\0", 8), 9001);
  std::string compressed_memo = "\xFF\xFE";
  while (compressed_memo.size() < 12000) compressed_memo += Repeated("one byte ", 700) + '\0' + "\x3D\xD8\x01\xDE" + '\0';
  const auto row = [](int id, AccessValue notes, AccessValue picture) {
    return std::vector<AccessValue>{test::AccessLittleEndian(id, 4), AccessValue(), AccessValue(), AccessValue(),
                                    std::move(notes), std::move(picture), AccessValue()};
  };
  table.rows = {row(1, test::AccessText("short"), std::string("\x89PNG", 4)), row(2, plain_memo, page_ole),
                row(3, compressed_memo, chained_ole), row(4, AccessValue(), AccessValue())};
  constexpr int kNotes = 4;
  constexpr int kPicture = 5;
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    TempDirectory folder;
    const auto file = folder.Path() / "shop.mdb";
    WriteFileBytes(file, test::AccessDatabase(static_cast<std::uint8_t>(version), {table}));
    const auto reader = OpenAccessRecords(file, "Customers");
    for (const bool in_pieces : {false, true, true, false}) {
      ASSERT_TRUE(reader->Next());
      for (const int field : {kNotes, kPicture}) {
        SCOPED_TRACE(std::to_string(reader->RecordNumber()) + " " + std::to_string(field));
        FieldValue value;
        reader->ReadValue(field, value);
        const auto length = reader->PiecesLength(field);
        if (!in_pieces) {
          EXPECT_EQ(length, std::nullopt);
          continue;
        }
        const std::string& stored = table.rows[reader->RecordNumber() - 1][static_cast<std::size_t>(field)].value();
        ASSERT_EQ(length, stored.size());
        for (const std::size_t piece_size : {1, 7, 4096, 100000}) {
          SCOPED_TRACE(piece_size);
          const test::ValueInPieces read = test::ReadInPieces(*reader, field, piece_size);
          EXPECT_LE(read.longest_piece, piece_size);
          EXPECT_EQ(read.failure, "");
          EXPECT_EQ(read.bytes, value.text);
          if (field == kNotes) {
            EXPECT_EQ(read.text, value.text);
          }
        }
      }
    }
    // The chained value's last page gone.
    std::vector<std::uint8_t> bytes = ReadFileBytes(file);
    bytes.resize(bytes.size() - 4096);
    WriteFileBytes(file, bytes);
    const auto cut = OpenAccessRecords(file, "Customers");
    for (int record = 0; record < 3; ++record) ASSERT_TRUE(cut->Next());
    FieldValue value;
    cut->ReadValue(kPicture, value);
    ASSERT_EQ(value.kind, FieldValue::Kind::invalid);
    const auto pieces = cut->ReadPieces(kPicture);
    std::string piece;
    while (pieces->Next(piece, 4096)) {
    }
    EXPECT_EQ(pieces->Failure(), value.text);
    EXPECT_EQ(CanonicalPieces(*cut->ReadPieces(kPicture)), "!" + value.text);
  }
}

// The count of variable columns that ends a row, made far larger than the row: its offset table
// would start before the row, and before the page.
TEST(AccessRows, RowOffsetsOutsideTheRowAreAnError) {
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kCatalogDataPage = 5;  // the catalog's rows, then the table's
  constexpr std::size_t kTableDataPage = 6;
  auto table = Customers();
  table.rows = {{test::AccessLittleEndian(1, 4), test::AccessText("Ada"), std::string(1, '\1'), test::AccessDouble(1),
                 AccessValue(), AccessValue(), test::AccessLittleEndian(3, 2)}};
  // The first row of a page ends the page: its null mask, then the count before it.
  auto damage = [&](std::size_t page, std::size_t mask_size) {
    auto bytes = test::AccessDatabase(1, {table});
    bytes[(page + 1) * kPage - mask_size - 2] = 0xFF;
    bytes[(page + 1) * kPage - mask_size - 1] = 0xFF;
    return bytes;
  };
  TempDirectory folder;
  const auto file = folder.Path() / "shop.mdb";

  WriteFileBytes(file, damage(kTableDataPage, 1));
  const auto reader = OpenAccessRecords(file, "Customers");
  try {
    reader->Next();
    ADD_FAILURE() << "no error";
  } catch (const EDBEngineError& error) {
    EXPECT_NE(std::string(error.what()).find("row 0 of page 6 cannot be read"), std::string::npos) << error.what();
  }

  WriteFileBytes(file, damage(kCatalogDataPage, 2));
  try {
    ListAccessTables(file);
    ADD_FAILURE() << "no error";
  } catch (const EDBEngineError& error) {
    EXPECT_NE(std::string(error.what()).find("page 5: row 0 of the system catalog is damaged"), std::string::npos)
        << error.what();
  }
}

// A page whose row count is more than its slots can hold: the walk stops there with the count and
// the page's place in the file, for a table's own rows and for the catalog's.
TEST(AccessRows, ARowCountBeyondItsPageIsAnErrorNamingCountAndPlace) {
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kRowCountOffset = 12;
  auto table = Customers();
  table.rows = {{test::AccessLittleEndian(1, 4), test::AccessText("Ada"), std::string(1, '\1'), test::AccessDouble(1),
                 AccessValue(), AccessValue(), test::AccessLittleEndian(3, 2)}};
  const struct {
    const char* what;
    std::size_t page;
    const char* message;
  } cases[] = {
      {"the table's rows", 6, "offset 0x6000: data page 6 claims 65535 rows, more than the 2041 slots it can hold"},
      {"the catalog's rows", 5,
       "offset 0x5000: the system catalog's data page 5 claims 65535 rows, more than the 2041 slots it can hold"},
  };
  TempDirectory folder;
  const auto file = folder.Path() / "shop.mdb";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = test::AccessDatabase(1, {table});
    bytes[c.page * kPage + kRowCountOffset] = 0xFF;
    bytes[c.page * kPage + kRowCountOffset + 1] = 0xFF;
    WriteFileBytes(file, bytes);
    try {
      const auto reader = OpenAccessRecords(file, "Customers");
      reader->Next();
      ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.Context("File"), file.string());
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(AccessRows, UsageMapOfTheFirstKindMarksPagesWithinTheFile) {
  using Pages = std::optional<std::vector<std::uint32_t>>;
  const struct {
    const char* what;
    std::vector<std::uint8_t> map;
    Pages pages;
  } cases[] = {
      {"pages 10, 11 and 17 (25 is past the end)", {0, 10, 0, 0, 0, 0x83, 0x80}, std::vector<std::uint32_t>{10, 11, 17}},
      {"bits past the file's 20 pages", {0, 18, 0, 0, 0, 0xFF}, std::vector<std::uint32_t>{18, 19}},
      {"page 0 is never a data page", {0, 0, 0, 0, 0, 0x03}, std::vector<std::uint32_t>{1}},
      {"a first page far past the end", {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::vector<std::uint32_t>{}},
      {"cut short", {0, 10, 0}, std::nullopt},
      {"empty", {}, std::nullopt},
      {"unknown kind", {7, 10, 0, 0, 0, 0x01}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(access::UsageMapPages(c.map, 20, 4096, [](std::uint32_t) { return nullptr; }), c.pages) << c.what;
  }
}

}  // namespace
}  // namespace orvinel::testing
