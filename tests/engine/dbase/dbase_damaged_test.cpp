// Valid fixtures with a few bytes changed: each must give the engine error naming the damaged
// file and saying where, never a crash and never a quietly shorter structure.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "engine/dbase/cdx_reader.h"
#include "engine/dbase/dbase_table.h"
#include "engine/dbi_errors.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;
using namespace engine::dbase;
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
  std::uint64_t offset;  // where in the damaged file the detail says the fault is
  std::string detail;    // a part of the error's detail
};

// How a detail names a file offset.
std::string OffsetText(std::uint64_t offset) {
  char text[32];
  std::snprintf(text, sizeof text, "offset 0x%04llX: ", static_cast<unsigned long long>(offset));
  return text;
}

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
  // Level-7 header: descriptors of 48 bytes from 68, the end mark, then the properties block with
  // its 16-byte header, two 15-byte properties and one 22-byte rule.
  constexpr std::size_t kBlock = 68 + 3 * 48 + 1;
  constexpr std::size_t kFirstProperty = kBlock + 16;
  constexpr std::size_t kFirstRule = kFirstProperty + 2 * 15;
  constexpr std::size_t kMdxTagTable = 512 + 32;
  constexpr std::size_t kCdxLeaf = 1024;
  constexpr std::size_t kCdxFirstTag = 1536;
  const std::vector<Case> cases = {
      {"header length past the end of the file", "T.DBF", [](Bytes& b) { PutU16(b, 8, 4000); }, 8,
       "header length 4000 runs past the end"},
      {"header length shorter than the fixed part", "T.DBF", [](Bytes& b) { PutU16(b, 8, 40); }, 8,
       "header length 40 is shorter"},
      {"record length shorter than the sum of the widths", "T.DBF", [](Bytes& b) { PutU16(b, 10, 20); }, 10,
       "record length 20 is shorter"},
      {"version byte of no table", "T.DBF", [](Bytes& b) { b[0] = 0x99; }, 0, "version byte 0x99"},
      // The end mark's byte and the properties block are read as descriptors 4 and 5; the block
      // holds no sixth.
      {"descriptor end missing", "T.DBF", [](Bytes& b) { b[68 + 3 * 48] = 'X'; }, 68 + 5 * 48,
       "field descriptor 6 runs past the header length"},
      {"properties block larger than the header", "T.DBF", [](Bytes& b) { PutU16(b, kBlock + 14, 2000); },
       kBlock + 14, "properties block size 2000 runs past the header"},
      {"property of a field the table does not have", "T.DBF", [](Bytes& b) { PutU16(b, kFirstProperty + 2, 9); },
       kFirstProperty, "property for field 9, the table has 3 fields"},
      {"property array past the block", "T.DBF", [](Bytes& b) { PutU16(b, kBlock, 300); }, kBlock,
       "300 standard properties of 15 bytes"},
      {"default date that is not a date", "T.DBF", [](Bytes& b) { b[Find(b, "20240101") + 4] = 'X'; },
       kFirstProperty, "default of field BORN \"2024X101\" is not a date"},
      {"rule linking no fields", "T.DBF", [](Bytes& b) { PutU16(b, kFirstRule + 12, 0); }, kFirstRule + 12,
       "links 0 fields; 1 to 16"},
      {"rule of an unknown role", "T.DBF", [](Bytes& b) { b[kFirstRule] = 0x09; }, kFirstRule,
       "referential-integrity role 9"},
      {"more tags in use than slots", "T.MDX", [](Bytes& b) { PutU16(b, 28, 60); }, 28,
       "60 tags in use, but the tag table has 48 slots"},
      {"tag-table entry length of no known layout", "T.MDX", [](Bytes& b) { b[26] = 20; }, 26,
       "tag-table entry length 20"},
      {"tag header past the end of the file", "T.MDX", [](Bytes& b) { PutU32(b, kMdxTagTable, 9999); },
       9999 * 512, "header of tag NAME needs 244 bytes"},
      {"tag header on the file header's page", "T.MDX", [](Bytes& b) { PutU32(b, kMdxTagTable + 32, 0); },
       kMdxTagTable + 32, "tag BYQTY has its header on page 0"},
      // BYQTY's header, the second tag's, is on page 8 (tag headers take two pages from page 6);
      // its expression starts at 24.
      {"key expression that is not text", "T.MDX", [](Bytes& b) { b[Find(b, "STR(QTY") + 3] = 0x01; },
       8 * 512 + 24, "key expression of tag BYQTY is not text"},
      {"tag name that is not text", "T.MDX", [](Bytes& b) { b[kMdxTagTable + 4] = 0x07; }, kMdxTagTable + 4,
       "tag name is not text"},
      {"key expression outside its pool", "T.CDX", [](Bytes& b) { PutU16(b, kCdxFirstTag + 508, 700); },
       kCdxFirstTag + 508, "lies outside the 512-byte expression pool"},
      {"more leaf entries than fit in a node", "T.CDX", [](Bytes& b) { PutU16(b, kCdxLeaf + 2, 200); },
       kCdxLeaf + 2, "200 leaf entries of 4 bytes do not fit"},
      {"leaf entry sharing more than the key before", "T.CDX", [](Bytes& b) { b[kCdxLeaf + 24 + 2] = 5; },
       kCdxLeaf + 24, "leaf entry shares 5"},
      {"directory node that points at itself", "T.CDX",
       [](Bytes& b) {
         PutU16(b, kCdxLeaf, 0);
         PutU16(b, kCdxLeaf + 2, 1);
         const std::size_t child = kCdxLeaf + 12 + 10 + 4;
         b[child] = 0, b[child + 1] = 0, b[child + 2] = 0x04, b[child + 3] = 0x00;  // 1024, big-endian
       },
       kCdxLeaf, "tag directory node is reached twice"},
      {"tag header offset past the end", "T.CDX", [](Bytes& b) { b[kCdxLeaf + 24 + 1] = 0x7F; }, 0x7F00,
       "needs 1024 bytes"},
  };
  for (const char* file : {"T.DBF", "T.CDX"}) {
    SCOPED_TRACE(std::string("undamaged fixture for ") + file);
    TempDirectory directory;
    WriteFixture(directory.Path(), {"undamaged", file, [](Bytes&) {}, 0, ""});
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
      EXPECT_EQ(error.Detail().rfind(OffsetText(c.offset), 0), 0u) << error.Detail();
      EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.Detail();
    }
  }
}

// A .CDX whose tag directory hangs below a chain of `levels` interior nodes, each with one key,
// appended after the tag headers. The last node points at `last_child` (1024 is the real root
// leaf; a node of the chain makes a loop).
Bytes ChainedDirectory(std::size_t levels, std::function<std::uint32_t(std::uint32_t first)> last_child) {
  constexpr std::size_t kNode = 512;
  constexpr std::size_t kKeyLength = 10;
  Bytes image = CdxImage({{"NAME", "NAME"}, {"BYQTY", "STR(QTY,5)+NAME", false}});
  const auto first = static_cast<std::uint32_t>(image.size());
  image.resize(image.size() + levels * kNode);
  for (std::size_t level = 0; level < levels; ++level) {
    const std::size_t node = first + level * kNode;
    PutU16(image, node, 0);  // interior
    PutU16(image, node + 2, 1);
    const auto child = level + 1 < levels ? static_cast<std::uint32_t>(node + kNode) : last_child(first);
    const std::size_t entry = node + 12 + kKeyLength + 4;  // after the key and the record number
    for (int i = 0; i < 4; ++i) image[entry + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(child >> (24 - 8 * i));
  }
  PutU32(image, 0, first);  // the root
  return image;
}

// Each node is read once, at most 16 levels below the root: a loop or a deeper chain is damage,
// reported where it is found, never a hang or a stack overflow.
TEST(DbaseDamaged, CdxDirectoryDepthIsCapped) {
  const auto to_root_leaf = [](std::uint32_t) { return std::uint32_t{1024}; };
  const auto to_first = [](std::uint32_t first) { return first; };
  const Bytes at_cap = ChainedDirectory(16, to_root_leaf);
  TempDirectory directory;
  WriteFileBytes(directory.Path() / "T.CDX", at_cap);
  EXPECT_EQ(ReadCdxTags(directory.Path() / "T.CDX", 0).size(), 2u);

  struct DepthCase {
    const char* name;
    Bytes image;
    std::uint64_t offset;
    const char* detail;
  };
  const std::size_t first = CdxImage({{"NAME", "NAME"}, {"BYQTY", "STR(QTY,5)+NAME", false}}).size();
  const std::vector<DepthCase> cases = {
      {"one level past the cap", ChainedDirectory(17, to_root_leaf), 1024, "tag directory is deeper than any real file"},
      {"a chain of a thousand nodes", ChainedDirectory(1000, to_root_leaf), first + 17 * 512,
       "tag directory is deeper than any real file"},
      {"two nodes pointing at each other", ChainedDirectory(2, to_first), first, "tag directory node is reached twice"},
      {"a node pointing at itself", ChainedDirectory(1, to_first), first, "tag directory node is reached twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(directory.Path() / "T.CDX", c.image);
    try {
      const auto tags = ReadCdxTags(directory.Path() / "T.CDX", 0);
      ADD_FAILURE() << "read " << tags.size() << " tags without error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT);
      EXPECT_EQ(error.Context("File"), (directory.Path() / "T.CDX").string());
      EXPECT_EQ(error.Detail(), OffsetText(c.offset) + c.detail);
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
