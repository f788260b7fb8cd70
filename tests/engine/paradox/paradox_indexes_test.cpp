#include <gtest/gtest.h>

#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_table.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

ParadoxTableFixture Customers(ParadoxLevel level) {
  ParadoxTableFixture table;
  table.file_name = "CUSTOMER.DB";
  table.level = level;
  table.fields = {{"Region", 'A', 4}, {"CustNo", 'I'},  {"Name", 'A', 30}, {"City", 'A', 20},
                  {"Zip", 'A', 10},   {"Since", 'D'},   {"Rating", 'S'},   {"Balance", '$'},
                  {"Phone", 'A', 15}, {"Email", 'A', 40}, {"Notes", 'M', 20}};
  table.key_fields = 2;
  return table;
}

TEST(ParadoxIndexes, PrimaryThenSingleFieldByFieldNumberThenCompositeByNumber) {
  TempDirectory directory;
  ParadoxTableFixture table = Customers(ParadoxLevel::v7);
  // Listed out of order on purpose: the reader orders them, not the directory.
  table.indexes = {
      {"ByCityName", {"City", "Name"}, true},
      {"", {"Email"}},  // field 10: extension X0A
      {"", {"City"}},
      {"NameCI", {"Name"}, true},
      {"ZipDown", {"Zip"}, false, true, true, false},
  };
  WriteParadoxTable(directory.Path(), table);
  const TableStructure structure = ReadParadoxTable(directory.Path() / "CUSTOMER.DB", {});

  struct Expected {
    std::string name, fields;
    TIndexOptions options;
  };
  const std::vector<Expected> expected = {
      {"", "Region;CustNo", {ixPrimary, ixUnique}},
      {"City", "City", {}},
      {"Email", "Email", {}},
      {"ByCityName", "City;Name", {ixCaseInsensitive}},
      {"NameCI", "Name", {ixCaseInsensitive}},
      {"ZipDown", "Zip", {ixUnique, ixDescending, ixNonMaintained}},
  };
  ASSERT_EQ(structure.indexes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(structure.indexes[i].Name, expected[i].name);
    EXPECT_EQ(structure.indexes[i].Fields, expected[i].fields);
    EXPECT_TRUE(structure.indexes[i].Options == expected[i].options);
    EXPECT_TRUE(structure.indexes[i].Expression.empty());
  }
}

TEST(ParadoxIndexes, UnkeyedTablesIndexRecordsCarryLocatorFields) {
  // An unkeyed table's index record ends in three locator fields, two of them counted as keys.
  for (const auto level : {ParadoxLevel::v4, ParadoxLevel::v5, ParadoxLevel::v7}) {
    SCOPED_TRACE(static_cast<int>(level));
    TempDirectory directory;
    ParadoxTableFixture table = Customers(level);
    table.key_fields = 0;
    table.indexes = {{"", {"Name"}, false, false, false, false}, {"CityZip", {"City", "Zip"}, false, false, false, false}};
    WriteParadoxTable(directory.Path(), table);
    const TableStructure structure = ReadParadoxTable(directory.Path() / "CUSTOMER.DB", {});
    ASSERT_EQ(structure.indexes.size(), 2u);
    EXPECT_EQ(structure.indexes[0].Name, "Name");
    EXPECT_TRUE(structure.indexes[0].Options == TIndexOptions{ixNonMaintained});
    EXPECT_EQ(structure.indexes[1].Fields, "City;Zip");
  }
}

TEST(ParadoxIndexes, LevelThreeSingleFieldIndexesNameTheirFieldInTheFixedHeader) {
  for (const auto level : {ParadoxLevel::v3_0, ParadoxLevel::v3_5}) {
    SCOPED_TRACE(static_cast<int>(level));
    TempDirectory directory;
    ParadoxTableFixture table = Customers(level);
    table.code_page = 850;
    table.sort_order = 0;
    table.fields.pop_back();  // no memo fields before level 4
    table.indexes = {{"", {"Zip"}}, {"", {"Name"}}};
    WriteParadoxTable(directory.Path(), table);
    const TableStructure structure = ReadParadoxTable(directory.Path() / "CUSTOMER.DB", {});
    ASSERT_EQ(structure.indexes.size(), 3u);
    EXPECT_EQ(structure.indexes[1].Name, "Name");
    EXPECT_EQ(structure.indexes[2].Name, "Zip");
  }
}

TEST(ParadoxIndexes, FamilyFilesAreFoundWhateverTheirLetterCase) {
  TempDirectory directory;
  ParadoxTableFixture table = Customers(ParadoxLevel::v5);
  table.indexes = {{"", {"City"}}, {"CityName", {"City", "Name"}}};
  for (const auto& path : WriteParadoxTable(directory.Path(), table)) {
    std::string name = path.filename().string();
    if (name != "CUSTOMER.DB") {
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::filesystem::rename(path, directory.Path() / name);
    }
  }
  // Not indexes: another extension starting with X, and another table's index.
  WriteFileBytes(directory.Path() / "CUSTOMER.XLS", {1, 2, 3});
  WriteFileBytes(directory.Path() / "CUSTOMERS.X04", {1, 2, 3});
  const TableStructure structure = ReadParadoxTable(directory.Path() / "CUSTOMER.DB", {});
  ASSERT_EQ(structure.indexes.size(), 3u);
  EXPECT_EQ(structure.indexes[1].Name, "City");
  EXPECT_EQ(structure.indexes[2].Name, "CityName");
}

TEST(ParadoxIndexes, KeyedTableWithoutItsPrimaryIndexFileStillHasItsKey) {
  TempDirectory directory;
  ParadoxTableFixture table = Customers(ParadoxLevel::v7);
  table.write_primary_index = false;
  WriteParadoxTable(directory.Path(), table);
  const TableStructure structure = ReadParadoxTable(directory.Path() / "CUSTOMER.DB", {});
  ASSERT_EQ(structure.indexes.size(), 1u);
  EXPECT_EQ(structure.indexes[0].Fields, "Region;CustNo");
}

TEST(ParadoxIndexes, IndexThatDoesNotFitItsTableIsAnEngineError) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::pair<std::size_t, std::uint8_t>> patches;
    std::string detail;
  };
  // Header offsets: record size 0x00, file type 0x04, field count 0x21, key field count 0x23.
  const std::vector<Case> cases = {
      {"primary index over the first key field only", "CUSTOMER.PX", {{0x00, 10}, {0x21, 1}},
       "primary index holds 1 fields"},
      {"index file of the wrong kind", "CUSTOMER.X04", {{0x04, 8}}, "does not belong in a .Xnn file"},
      {"no indexed field left", "CUSTOMER.X04", {{0x23, 2}}, "leaves no indexed field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    ParadoxTableFixture table = Customers(ParadoxLevel::v7);
    table.indexes = {{"", {"City"}}};
    ParadoxImages images = BuildParadoxTable(table);
    for (const auto& [offset, value] : c.patches) images.at(c.file)[offset] = value;
    for (const auto& [name, bytes] : images) WriteFileBytes(directory.Path() / name, bytes);
    try {
      ReadParadoxTable(directory.Path() / "CUSTOMER.DB", {});
      FAIL() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT);
      EXPECT_EQ(std::filesystem::path(error.Context("File")).filename(), c.file);
      EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.Detail();
    }
  }
}

TEST(ParadoxIndexes, IndexedFieldNumberPastTheTableIsAnEngineError) {
  TempDirectory directory;
  ParadoxTableFixture table = Customers(ParadoxLevel::v7);
  table.indexes = {{"Pair", {"City", "Name"}}};
  ParadoxImages images = BuildParadoxTable(table);
  auto& index = images.at("CUSTOMER.XG0");
  // The field-number list follows the names; find City's entry (4) followed by Name's (3).
  bool patched = false;
  for (std::size_t i = 0x78; i + 3 < index.size() && !patched; ++i) {
    if (index[i] == 4 && index[i + 1] == 0 && index[i + 2] == 3 && index[i + 3] == 0) {
      index[i] = 99;
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  for (const auto& [name, bytes] : images) WriteFileBytes(directory.Path() / name, bytes);
  try {
    ReadParadoxTable(directory.Path() / "CUSTOMER.DB", {});
    FAIL() << "no error";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT);
    EXPECT_NE(error.Detail().find("indexed field number 99"), std::string::npos) << error.Detail();
  }
}

}  // namespace
}  // namespace orvinel::testing
