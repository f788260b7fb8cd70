#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_table.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

// Damaged headers: every failure is an engine error naming the file, never a crash, a hang or an
// allocation sized by the damage.
namespace orvinel::testing {
namespace {

using namespace engine;

std::string Upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The cuts to try, highest first: every byte of a .VAL; every byte of a table or index header up to
// the end of the part in use (word 0x51, with a margin), then every 61st byte up to the header
// size, where the remaining cuts all meet the same check. Data blocks are never read.
std::vector<std::size_t> Cuts(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  const std::string extension = Upper(file.extension().string());
  std::size_t header = bytes.size();
  std::size_t every_byte = bytes.size();
  if (extension != ".VAL" && bytes.size() >= 0x53) {
    header = std::min<std::size_t>(bytes.size(), bytes[2] | (bytes[3] << 8));
    const std::size_t used = bytes[0x51] | (bytes[0x52] << 8);
    every_byte = std::min(header, (used == 0 ? header : used) + 64);
  }
  std::vector<std::size_t> cuts;
  for (std::size_t cut = 0; cut < every_byte; ++cut) cuts.push_back(cut);
  for (std::size_t cut = every_byte; cut < header; cut += 61) cuts.push_back(cut);
  if (header > 0 && cuts.back() != header - 1) cuts.push_back(header - 1);
  std::reverse(cuts.begin(), cuts.end());
  return cuts;
}

// Copies the family of `db_file` into `directory`; then, for every member that the reader opens,
// cuts it at every byte of its header and expects an engine error naming that member.
void CutEveryHeaderAtEveryByte(const std::filesystem::path& db_file, const std::map<std::string, std::vector<std::uint8_t>>& family) {
  TempDirectory directory;
  for (const auto& [name, bytes] : family) WriteFileBytes(directory.Path() / name, bytes);
  const std::filesystem::path table = directory.Path() / db_file.filename();
  ASSERT_NO_THROW(ReadParadoxTable(table, {}));
  for (const auto& [name, bytes] : family) {
    const std::string extension = Upper(std::filesystem::path(name).extension().string());
    if (extension == ".MB" || extension.rfind(".Y", 0) == 0) continue;  // never opened
    SCOPED_TRACE(name);
    // Shrinking in place keeps the prefix without rewriting the file for every cut.
    for (const std::size_t cut : Cuts(name, bytes)) {
      std::filesystem::resize_file(directory.Path() / name, cut);
      try {
        ReadParadoxTable(table, {});
        ADD_FAILURE() << "cut at " << cut << " bytes was read without an error";
        break;
      } catch (const EDBEngineError& error) {
        if (std::filesystem::path(error.Context("File")).filename() != name) {
          ADD_FAILURE() << "cut at " << cut << ": error names " << error.Context("File");
          break;
        }
      }
    }
    WriteFileBytes(directory.Path() / name, bytes);
  }
}

std::map<std::string, std::vector<std::uint8_t>> RealFamily(const std::filesystem::path& db_file) {
  std::map<std::string, std::vector<std::uint8_t>> family;
  const std::string base = Upper(db_file.stem().string());
  for (const auto& entry : std::filesystem::directory_iterator(db_file.parent_path())) {
    if (Upper(entry.path().stem().string()) == base) {
      family[entry.path().filename().string()] = ReadFileBytes(entry.path());
    }
  }
  return family;
}

TEST(ParadoxDamage, RealHeadersCutAtEveryByte) {
  const auto root = RealWorldDirectory("paradox");
  if (root.empty()) GTEST_SKIP() << "the shared real-world samples are not present";
  for (const char* folder : {"db", "fields", "joins"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      if (Upper(entry.path().extension().string()) != ".DB") continue;
      SCOPED_TRACE(entry.path().string());
      CutEveryHeaderAtEveryByte(entry.path(), RealFamily(entry.path()));
    }
  }
}

TEST(ParadoxDamage, FixtureFamiliesCutAtEveryByte) {
  for (const auto level : {ParadoxLevel::v3_0, ParadoxLevel::v3_5, ParadoxLevel::v4, ParadoxLevel::v5, ParadoxLevel::v7}) {
    SCOPED_TRACE(static_cast<int>(level));
    const bool level3 = level == ParadoxLevel::v3_0 || level == ParadoxLevel::v3_5;
    ParadoxTableFixture table;
    table.file_name = "ORDERS.DB";
    table.level = level;
    table.code_page = 850;
    table.sort_order = 0;
    table.sort_order_name = "ascii";
    table.fields = {{"OrderNo", 'I'}, {"Customer", 'A', 20}, {"Amount", '$'}, {"Shipped", 'D'}, {"Code", 'A', 4}};
    table.key_fields = 1;
    table.indexes = {{"", {"Customer"}}};
    if (!level3) table.indexes.push_back({"ByCustomerDate", {"Customer", "Shipped"}, true});
    ParadoxCheckFixture amount{"Amount", true};
    amount.minimum = "0";
    amount.maximum = "10000";
    amount.default_value = "1.5";
    amount.picture = "#####.##";
    ParadoxCheckFixture code{"Code"};
    code.lookup = ParadoxLookup::help;
    code.lookup_table = "codes.db";
    table.checks = {amount, code};
    if (!level3) {
      table.constraints = {{"OrderCustomer", {"Customer"}, "customer.db", {1}, true}};
      table.dependents = {{"LineOrder", "lines.db", {2}, {1}, false}};
    }
    CutEveryHeaderAtEveryByte(table.file_name, BuildParadoxTable(table));
  }
}

// How a detail names a file offset.
std::string OffsetText(std::uint64_t offset) {
  char text[32];
  std::snprintf(text, sizeof text, "offset 0x%04llX: ", static_cast<unsigned long long>(offset));
  return text;
}

struct Patch {
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
};

struct DamageCase {
  const char* name;
  std::string file;
  std::vector<Patch> patches;
  std::size_t offset;  // where in the damaged file the detail says the fault is
  std::string detail;
};

// Sizes and counts raised past what the file holds: each is caught where it is read.
TEST(ParadoxDamage, CountsAndOffsetsPastTheFile) {
  const std::vector<DamageCase> cases = {
      {"field count of 65535", "T.DB", {{0x21, {0xFF, 0xFF}}}, 0x21, "field count 65535 is outside 1 to 255"},
      {"no fields", "T.DB", {{0x21, {0, 0}}}, 0x21, "field count 0"},
      {"more key fields than fields", "T.DB", {{0x23, {9, 0}}}, 0x23, "key field count 9 exceeds the field count 3"},
      {"header larger than the file", "T.DB", {{0x02, {0xFF, 0xFF}}}, 0x02, "header size 65535"},
      {"header smaller than its fixed part", "T.DB", {{0x02, {0x10, 0}}}, 0x02, "header size 16"},
      {"unknown level", "T.DB", {{0x39, {0x0D}}}, 0x39, "version id 13"},
      {"not a table", "T.DB", {{0x04, {1}}}, 0x04, "file type 1 is not a Paradox table"},
      {"record size off", "T.DB", {{0x00, {0x7F, 0}}}, 0x00, "record size 127 differs"},
      {"logical field of two bytes", "T.DB", {{0x78 + 5, {2}}}, 0x78 + 4, "has size byte 2; expected 1"},
      // Level 7, three fields: the names start at 0x193 and the XG0's index name at 0x1B2.
      {"no end to the names", "T.DB", {{0x02, {0x95, 0x01}}}, 0x193, "field name has no terminating zero"},
      {"index name past the header", "T.XG0", {{0x02, {0xB6, 0x01}}}, 0x1B2, "index name has no terminating zero"},
      // The one real check (0x35 to 0x51) is followed by the constraint area, read as checks until
      // one names a field the table does not have.
      {"check count past the file", "T.VAL", {{0x02, {0xFF}}}, 0x241, "check for field 5"},
      // A move past the end is reported where the cursor stands: after the two offsets at 0x09.
      {"footer past the file", "T.VAL", {{0x09, {0xFF, 0xFF, 0xFF, 0x7F}}}, 0x11, "footer"},
      {"constraint area past the file", "T.VAL", {{0x0D, {0xFF, 0xFF, 0xFF, 0xFF}}}, 0x35 + 0x1C,
       "referential-integrity area"},
      // The count at 0x51, the one real record from 0x53, the second cut short.
      {"65535 dependent records", "T.VAL", {{0x35 + 0x1C, {0xFF, 0xFF}}}, 0x53 + 0x1E0,
       "dependent constraint needs 480 bytes"},
      {"unknown .VAL version", "T.VAL", {{0x01, {0x05}}}, 0x01, "version 5 is neither 1"},
  };
  ParadoxTableFixture table;
  table.file_name = "T.DB";
  table.fields = {{"Id", 'I'}, {"Name", 'A', 20}, {"Ok", 'L'}};
  table.key_fields = 1;
  table.indexes = {{"ByName", {"Name"}, true}};
  ParadoxCheckFixture name{"Name", true};
  table.checks = {name};
  table.constraints = {{"Master", {"Id"}, "M.DB", {1}, false}};
  const ParadoxImages valid = BuildParadoxTable(table);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    ParadoxImages images = valid;
    for (const auto& patch : c.patches) {
      std::copy(patch.bytes.begin(), patch.bytes.end(), images.at(c.file).begin() + static_cast<std::ptrdiff_t>(patch.offset));
    }
    for (const auto& [file, bytes] : images) WriteFileBytes(directory.Path() / file, bytes);
    try {
      ReadParadoxTable(directory.Path() / "T.DB", {});
      ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT);
      EXPECT_EQ(std::filesystem::path(error.Context("File")).filename(), c.file);
      EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.Detail();
      EXPECT_EQ(error.Detail().rfind(OffsetText(c.offset), 0), 0u) << error.Detail();
    }
  }
}

TEST(ParadoxDamage, FilesThatAreNoParadoxTable) {
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"empty file", {}},
      {"a line of text", {'I', 'D', ',', 'N', 'a', 'm', 'e', '\n', '1', ',', 'x', '\n'}},
      {"a dBASE header", {0x03, 0x7C, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x41, 0x00, 0x0B, 0x00}},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TempDirectory directory;
    WriteFileBytes(directory.Path() / "NOTPDOX.DB", bytes);
    try {
      ReadParadoxTable(directory.Path() / "NOTPDOX.DB", {});
      ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT);
      EXPECT_EQ(std::filesystem::path(error.Context("File")).filename(), "NOTPDOX.DB");
    }
  }
}

}  // namespace
}  // namespace orvinel::testing
