// Valid fixtures with a few bytes changed: each must give the engine error naming the damaged
// file and saying where, never a crash and never a quietly shorter structure.
#include <gtest/gtest.h>

#include <functional>

#include "engine/dbase/dbase_table.h"
#include "engine/dbi_errors.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;
using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::size_t Find(const Bytes& bytes, const std::string& text) {
  for (std::size_t i = 0; i + text.size() <= bytes.size(); ++i) {
    if (std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) return i;
  }
  ADD_FAILURE() << text << " is not in the image";
  return 0;
}

struct Case {
  const char* name;
  const char* damaged_file;  // T.DBF, T.MDX or T.CDX
  std::function<void(Bytes&)> damage;
  std::string detail;  // a part of the error's detail
};

// A level-7 table with properties and a production index, or a FoxPro table with a structural
// index when the case damages the .CDX.
void WriteFixture(const std::filesystem::path& directory, const Case& c) {
  const bool foxpro = std::string(c.damaged_file) == "T.CDX";
  DbfTable table;
  table.version = foxpro ? 0xF5 : 0x04;
  table.production_index = true;
  table.fields = {{"NAME", 'C', 20}, {"BORN", 'D', 8}, {"QTY", 'N', 5}};
  if (!foxpro) {
    table.properties = {{2, 4, "20240101"}, {3, 1, ""}};
    table.links = {{true, "SELF", "T.DBF", "NAME", "NAME", 1}};
  }
  const std::vector<IndexTagFixture> tags = {{"NAME", "NAME"}, {"BYQTY", "STR(QTY,5)+NAME", false}};
  Bytes dbf = DbfImage(table);
  Bytes index = foxpro ? CdxImage(tags) : MdxImage("T", tags);
  c.damage(std::string(c.damaged_file) == "T.DBF" ? dbf : index);
  WriteFileBytes(directory / "T.DBF", dbf);
  WriteFileBytes(directory / (foxpro ? "T.CDX" : "T.MDX"), index);
}

TEST(DbaseDamaged, EachFaultIsAnEngineErrorSayingWhere) {
  constexpr std::size_t kMdxTagTable = 512 + 32;
  constexpr std::size_t kCdxLeaf = 1024;
  constexpr std::size_t kCdxFirstTag = 1536;
  const std::vector<Case> cases = {
      {"header length past the end of the file", "T.DBF", [](Bytes& b) { PutU16(b, 8, 4000); },
       "offset 0x0008: header length 4000 runs past the end"},
      {"header length shorter than the fixed part", "T.DBF", [](Bytes& b) { PutU16(b, 8, 40); },
       "offset 0x0008: header length 40 is shorter"},
      {"record length that is not the sum of the widths", "T.DBF", [](Bytes& b) { PutU16(b, 10, 99); },
       "offset 0x000A: record length 99 differs"},
      {"version byte of no table", "T.DBF", [](Bytes& b) { b[0] = 0x99; }, "offset 0x0000: version byte 0x99"},
      {"unknown field type", "T.DBF", [](Bytes& b) { b[68 + 48 + 32] = 'Z'; },
       "offset 0x0074: field BORN has the unknown type letter 90"},
      {"descriptor end missing", "T.DBF", [](Bytes& b) { b[68 + 3 * 48] = 'X'; }, "runs past the header length"},
      {"properties block larger than the header", "T.DBF",
       [](Bytes& b) { PutU16(b, 68 + 3 * 48 + 1 + 14, 2000); }, "properties block size 2000 runs past the header"},
      {"property of a field the table does not have", "T.DBF",
       [](Bytes& b) { PutU16(b, 68 + 3 * 48 + 1 + 16 + 2, 9); }, "property for field 9, the table has 3 fields"},
      {"property array past the block", "T.DBF", [](Bytes& b) { PutU16(b, 68 + 3 * 48 + 1, 300); },
       "300 standard properties of 15 bytes"},
      {"default date that is not a date", "T.DBF", [](Bytes& b) { b[Find(b, "20240101") + 4] = 'X'; },
       "default of field BORN \"2024X101\" is not a date"},
      {"rule linking no fields", "T.DBF", [](Bytes& b) { PutU16(b, 68 + 3 * 48 + 1 + 16 + 30 + 12, 0); },
       "links 0 fields; 1 to 16"},
      {"rule of an unknown role", "T.DBF", [](Bytes& b) { b[68 + 3 * 48 + 1 + 16 + 30] = 0x09; },
       "referential-integrity role 9"},
      {"more tags in use than slots", "T.MDX", [](Bytes& b) { PutU16(b, 28, 60); },
       "offset 0x001C: 60 tags in use, but the tag table has 48 slots"},
      {"tag-table entry length of no known layout", "T.MDX", [](Bytes& b) { b[26] = 20; },
       "offset 0x001A: tag-table entry length 20"},
      {"tag header past the end of the file", "T.MDX", [](Bytes& b) { PutU32(b, kMdxTagTable, 9999); },
       "header of tag NAME needs 244 bytes"},
      {"tag header on the file header's page", "T.MDX", [](Bytes& b) { PutU32(b, kMdxTagTable + 32, 0); },
       "tag BYQTY has its header on page 0"},
      {"key expression that is not text", "T.MDX", [](Bytes& b) { b[Find(b, "STR(QTY") + 3] = 0x01; },
       "key expression of tag BYQTY is not text"},
      {"tag name that is not text", "T.MDX", [](Bytes& b) { b[kMdxTagTable + 4] = 0x07; }, "tag name is not text"},
      {"key expression outside its pool", "T.CDX", [](Bytes& b) { PutU16(b, kCdxFirstTag + 508, 700); },
       "lies outside the 512-byte expression pool"},
      {"more leaf entries than fit in a node", "T.CDX", [](Bytes& b) { PutU16(b, kCdxLeaf + 2, 200); },
       "200 leaf entries of 4 bytes do not fit"},
      {"leaf entry sharing more than the key before", "T.CDX", [](Bytes& b) { b[kCdxLeaf + 24 + 2] = 5; },
       "leaf entry shares 5"},
      {"directory node that points at itself", "T.CDX",
       [](Bytes& b) {
         PutU16(b, kCdxLeaf, 0);
         PutU16(b, kCdxLeaf + 2, 1);
         const std::size_t child = kCdxLeaf + 12 + 10 + 4;
         b[child] = 0, b[child + 1] = 0, b[child + 2] = 0x04, b[child + 3] = 0x00;  // 1024, big-endian
       },
       "tag directory node is reached twice"},
      {"tag header offset past the end", "T.CDX", [](Bytes& b) { b[kCdxLeaf + 24 + 1] = 0x7F; },
       "needs 1024 bytes"},
  };
  for (const char* file : {"T.DBF", "T.CDX"}) {
    SCOPED_TRACE(std::string("undamaged fixture for ") + file);
    TempDirectory directory;
    WriteFixture(directory.Path(), {"undamaged", file, [](Bytes&) {}, ""});
    const TableStructure structure = ReadDbaseTable(directory.Path() / "T.DBF", {});
    EXPECT_EQ(structure.indexes.size(), 2u);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    WriteFixture(directory.Path(), c);
    try {
      const TableStructure structure = ReadDbaseTable(directory.Path() / "T.DBF", {});
      ADD_FAILURE() << "read without error: " << structure.fields.size() << " fields";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT) << error.what();
      EXPECT_EQ(error.Context("File"), (directory.Path() / c.damaged_file).string());
      EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.Detail();
    }
  }
}

TEST(DbaseDamaged, TableCutAtEveryByteGivesEngineErrorsOnly) {
  DbfTable table;
  table.version = 0x8C;
  table.language_name = "DB437US0";
  table.fields = {{"Id", '+', 4}, {"Name", 'C', 20}, {"Price", 'N', 9, 2}, {"Born", 'D', 8}};
  table.properties = {{2, 1, ""}, {3, 2, "     0.00"}, {4, 4, "20000101"}};
  table.links = {{true, "SELF", "CUT.DBF", "ID", "ID", 1}};
  const Bytes image = DbfImage(table);
  TempDirectory directory;
  for (std::size_t size = 0; size + 1 < image.size(); ++size) {
    WriteFileBytes(directory.Path() / "CUT.DBF", Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size)));
    EXPECT_THROW(ReadDbaseTable(directory.Path() / "CUT.DBF", {}), EDBEngineError) << "cut at " << size;
  }
}

}  // namespace
}  // namespace orvinel::testing
