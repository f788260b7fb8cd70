#include <gtest/gtest.h>

#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_table.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using engine::TFieldType;

engine::TableStructure ReadTable(const TempDirectory& directory, const ParadoxTableFixture& table) {
  WriteParadoxTable(directory.Path(), table);
  return engine::ReadParadoxTable(directory.Path() / table.file_name, {});
}

struct ExpectedField {
  ParadoxFieldFixture description;
  TFieldType data_type;
  int size;
};

// Every type at the level that has it; Size follows the dataset layer's rules.
const std::vector<ExpectedField> kAllTypes = {
    {{"Name", 'A', 40}, engine::ftString, 40},       {{"Born", 'D'}, engine::ftDate, 0},
    {{"Count", 'S'}, engine::ftSmallint, 0},         {{"Total", 'I'}, engine::ftInteger, 0},
    {{"Price", '$'}, engine::ftCurrency, 0},         {{"Weight", 'N'}, engine::ftFloat, 0},
    {{"Active", 'L'}, engine::ftBoolean, 0},         {{"Notes", 'M', 50}, engine::ftMemo, 50},
    {{"Data", 'B', 0}, engine::ftBlob, 0},           {{"Letter", 'F', 20}, engine::ftFmtMemo, 20},
    {{"Sheet", 'O', 0}, engine::ftParadoxOle, 0},    {{"Photo", 'G', 240}, engine::ftGraphic, 240},
    {{"Opens", 'T'}, engine::ftTime, 0},             {{"Stamp", '@'}, engine::ftDateTime, 0},
    {{"Id", '+'}, engine::ftAutoInc, 0},             {{"Amount", '#', 4}, engine::ftBCD, 4},
    {{"Raw", 'Y', 16}, engine::ftBytes, 16},
};

TEST(ParadoxFields, EveryTypeReportsTheDatasetTypeAndSize) {
  for (const auto level : {ParadoxLevel::v5, ParadoxLevel::v7}) {
    SCOPED_TRACE(static_cast<int>(level));
    TempDirectory directory;
    ParadoxTableFixture table;
    table.file_name = "ALLTYPES.DB";
    table.level = level;
    for (const auto& field : kAllTypes) table.fields.push_back(field.description);
    const auto structure = ReadTable(directory, table);
    EXPECT_EQ(structure.table_type, "PARADOX");
    ASSERT_EQ(structure.fields.size(), kAllTypes.size());
    for (std::size_t i = 0; i < kAllTypes.size(); ++i) {
      SCOPED_TRACE(kAllTypes[i].description.name);
      EXPECT_EQ(structure.fields[i].Name, kAllTypes[i].description.name);
      EXPECT_EQ(structure.fields[i].DataType, kAllTypes[i].data_type);
      EXPECT_EQ(structure.fields[i].Size, kAllTypes[i].size);
      EXPECT_EQ(structure.fields[i].FieldNo, static_cast<int>(i + 1));
      EXPECT_FALSE(structure.fields[i].Required);
      EXPECT_EQ(structure.fields[i].Precision, kAllTypes[i].data_type == engine::ftBCD ? 32 : 0);
    }
    EXPECT_TRUE(structure.indexes.empty());
    EXPECT_TRUE(structure.validity_checks.empty());
    EXPECT_TRUE(structure.constraints.empty());
  }
}

TEST(ParadoxFields, EveryLevelReadsItsHeaderLayout) {
  // Level 3.0 headers end right after the names; 3.5 adds six bytes; 4+ carry the block at 0x58.
  for (const auto level : {ParadoxLevel::v3_0, ParadoxLevel::v3_5, ParadoxLevel::v4, ParadoxLevel::v5, ParadoxLevel::v7}) {
    SCOPED_TRACE(static_cast<int>(level));
    TempDirectory directory;
    ParadoxTableFixture table;
    table.file_name = "LEVEL.DB";
    table.level = level;
    table.code_page = 850;
    table.sort_order = 0x00;
    table.sort_order_name = "ascii";
    table.fields = {{"Code", 'A', 8}, {"Amount", 'N'}, {"Paid", '$'}, {"Due", 'D'}, {"Qty", 'S'}};
    table.key_fields = 1;
    const auto structure = ReadTable(directory, table);
    ASSERT_EQ(structure.fields.size(), 5u);
    EXPECT_EQ(structure.fields[0].Name, "Code");
    EXPECT_EQ(structure.fields[0].Size, 8);
    EXPECT_EQ(structure.fields[4].Name, "Qty");
    EXPECT_EQ(structure.fields[4].DataType, engine::ftSmallint);
    ASSERT_EQ(structure.indexes.size(), 1u);
    EXPECT_EQ(structure.indexes[0].Fields, "Code");
  }
}

TEST(ParadoxFields, BcdSizeIsItsDecimalsAndBlobSizeItsLeader) {
  TempDirectory directory;
  ParadoxTableFixture table;
  table.file_name = "SIZES.DB";
  table.fields = {{"NoDecimals", '#', 0}, {"AllDecimals", '#', 32}, {"ShortMemo", 'M', 1}, {"Graphic", 'G', 0}};
  const auto structure = ReadTable(directory, table);
  EXPECT_EQ(structure.fields[0].Size, 0);
  EXPECT_EQ(structure.fields[1].Size, 32);
  EXPECT_EQ(structure.fields[2].Size, 1);
  EXPECT_EQ(structure.fields[3].Size, 0);
}

TEST(ParadoxFields, NamesAreDecodedFromTheTablesCodePage) {
  struct Case {
    const char* name;
    ParadoxLevel level;
    int code_page;
    std::uint8_t sort_order;
    std::string field_name;
  };
  const std::vector<Case> cases = {
      {"level 7, Windows-1252", ParadoxLevel::v7, 1252, 0x4C, "Größe"},
      {"level 5, DOS 850", ParadoxLevel::v5, 850, 0x00, "Müller Straße"},
      {"level 4, Cyrillic 866", ParadoxLevel::v4, 866, 0x00, "Фамилия"},
      {"level 7, Simplified Chinese 936", ParadoxLevel::v7, 936, 0x03, "名称"},
      // Level-3.x headers have no code page; the sort-order byte names the driver.
      {"level 3.5, cyrr driver", ParadoxLevel::v3_5, 866, 0xC0, "Имя"},
      {"level 3.0, intl850 driver", ParadoxLevel::v3_0, 850, 0x54, "Décor"},
      {"level 3.5, turk driver", ParadoxLevel::v3_5, 857, 0xC6, "Şehir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    ParadoxTableFixture table;
    table.file_name = "NAMES.DB";
    table.level = c.level;
    table.code_page = c.code_page;
    table.sort_order = c.sort_order;
    table.fields = {{c.field_name, 'A', 10}};
    const auto structure = ReadTable(directory, table);
    EXPECT_EQ(structure.fields[0].Name, c.field_name);
  }
}

// A table that records no code page is read in its sort order's, else in Windows-1252: names as
// values, whatever a name's bytes would also read as.
TEST(ParadoxFields, NoCodePageMeansTheSortOrdersThenWindows1252) {
  TempDirectory directory;
  ParadoxTableFixture table;
  table.file_name = "NOPAGE.DB";
  table.code_page = 0;  // names stored as given
  table.fields = {{"Gr\xF6\xDF" "e", 'A', 10}, {"Größe", 'A', 10}};
  const auto unmarked = ReadTable(directory, table);
  EXPECT_EQ(unmarked.fields[0].Name, "Größe");
  EXPECT_EQ(unmarked.fields[1].Name, "GrÃ¶ÃŸe");
  EXPECT_EQ(unmarked.text_code_page.source, "the default for tables that name none");

  // Level 3: the sort order names the code page (0x00 "ascii": 850).
  table.level = ParadoxLevel::v3_5;
  table.sort_order = 0x00;
  table.fields = {{"Gr\x94\xE1" "e", 'A', 10}};
  const auto level3 = ReadTable(directory, table);
  EXPECT_EQ(level3.fields[0].Name, "Größe");
  EXPECT_EQ(level3.text_code_page.code_page, 850);
  EXPECT_EQ(level3.text_code_page.source, "the sort order byte 0x00");
}

TEST(ParadoxFields, EncryptedTablesKeepTheirHeaderReadable) {
  for (const auto level : {ParadoxLevel::v3_5, ParadoxLevel::v4, ParadoxLevel::v7}) {
    SCOPED_TRACE(static_cast<int>(level));
    TempDirectory directory;
    ParadoxTableFixture table;
    table.file_name = "SECRET.DB";
    table.level = level;
    table.encrypted = true;
    table.code_page = 850;
    table.sort_order = 0;
    table.fields = {{"Key", 'S'}, {"Value", 'A', 30}};
    table.key_fields = 1;
    const auto structure = ReadTable(directory, table);
    ASSERT_EQ(structure.fields.size(), 2u);
    EXPECT_EQ(structure.fields[1].Name, "Value");
    EXPECT_EQ(structure.indexes.size(), 1u);
  }
}

}  // namespace
}  // namespace orvinel::testing

namespace orvinel::testing {
namespace {

// Reading opens the family read-only: no file appears beside it and none changes.
TEST(ParadoxFields, ReadingLeavesTheFamilyUntouched) {
  TempDirectory directory;
  ParadoxTableFixture table;
  table.file_name = "ORDERS.DB";
  table.fields = {{"OrderNo", 'I'}, {"Customer", 'A', 20}, {"Notes", 'M', 10}};
  table.key_fields = 1;
  table.indexes = {{"", {"Customer"}}, {"CustomerCI", {"Customer"}, true}};
  table.checks = {{"Customer", true}};
  WriteParadoxTable(directory.Path(), table);
  std::map<std::string, std::pair<std::vector<std::uint8_t>, std::filesystem::file_time_type>> before;
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    before[entry.path().filename().string()] = {ReadFileBytes(entry.path()), entry.last_write_time()};
  }
  engine::ReadParadoxTable(directory.Path() / "ORDERS.DB", {});
  std::size_t after = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    ++after;
    const auto& [bytes, time] = before.at(entry.path().filename().string());
    EXPECT_TRUE(ReadFileBytes(entry.path()) == bytes) << entry.path();
    EXPECT_EQ(entry.last_write_time(), time) << entry.path();
  }
  EXPECT_EQ(after, before.size());
}

}  // namespace
}  // namespace orvinel::testing
