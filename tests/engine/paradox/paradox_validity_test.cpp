#include <gtest/gtest.h>

#include <functional>

#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_table.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

TableStructure Read(const TempDirectory& directory, const std::string& file_name) {
  return ReadParadoxTable(directory.Path() / file_name, {});
}

TEST(ParadoxChecks, ValuesComeBackAsAPersonTypesThem) {
  struct Case {
    const char* name;
    ParadoxFieldFixture field;
    std::string minimum, maximum, default_value;
  };
  const std::vector<Case> cases = {
      {"alpha", {"Code", 'A', 12}, "AA", "Zz & Co", "Größe"},
      {"short", {"Qty", 'S'}, "-12", "32767", "0"},
      // The lowest 32-bit value would encode as all zero bytes, which means blank.
      {"long", {"Total", 'I'}, "-2147483647", "2147483647", "100000"},
      {"autoincrement", {"Id", '+'}, "1", "999999", ""},
      {"number", {"Weight", 'N'}, "-0.001", "1900", "12.5"},
      {"money", {"Price", '$'}, "0", "99999.99", "19.95"},
      {"date", {"Born", 'D'}, "0001-01-01", "2099-12-31", "2024-02-29"},
      {"time", {"Opens", 'T'}, "00:00:00", "23:59:59", "08:30:15"},
      {"timestamp", {"Stamp", '@'}, "1899-12-30 00:00:00", "2100-01-01 23:59:59", "2024-01-31 13:45:00"},
      {"logical", {"Active", 'L'}, "FALSE", "TRUE", "TRUE"},
      {"bcd, 4 decimals", {"Amount", '#', 4}, "-1234.5678", "99999999.9999", "0.0001"},
      {"bcd, 0 decimals", {"Whole", '#', 0}, "-5", "12345678901234567890123456789012", "7"},
      {"bcd, 32 decimals", {"Tiny", '#', 32}, "-0.5", "0.99999999999999999999999999999999", "0.123"},
  };
  for (const auto level : {ParadoxLevel::v5, ParadoxLevel::v7}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      TempDirectory directory;
      ParadoxTableFixture table;
      table.file_name = "VALUES.DB";
      table.level = level;
      table.fields = {{"Other", 'A', 3}, c.field};
      ParadoxCheckFixture check{c.field.name};
      check.minimum = c.minimum;
      check.maximum = c.maximum;
      if (!c.default_value.empty()) check.default_value = c.default_value;
      table.checks = {check};
      WriteParadoxTable(directory.Path(), table);
      const TableStructure structure = Read(directory, "VALUES.DB");
      ASSERT_EQ(structure.validity_checks.size(), 1u);
      const VCHKDesc& read = structure.validity_checks[0];
      EXPECT_EQ(read.iFldNum, 2);
      EXPECT_TRUE(read.bHasMinVal);
      EXPECT_TRUE(read.bHasMaxVal);
      EXPECT_EQ(read.bHasDefVal != 0, !c.default_value.empty());
      EXPECT_STREQ(read.aMinVal, c.minimum.c_str());
      EXPECT_STREQ(read.aMaxVal, c.maximum.c_str());
      EXPECT_STREQ(read.aDefVal, c.default_value.c_str());
    }
  }
}

TEST(ParadoxChecks, RequiredMeansRequiredWithoutDefaultAndNeverAutoincrement) {
  TempDirectory directory;
  ParadoxTableFixture table;
  table.file_name = "REQUIRED.DB";
  table.fields = {{"Id", '+'}, {"Name", 'A', 20}, {"Country", 'A', 20}, {"Notes", 'A', 20}};
  ParadoxCheckFixture country{"Country", true};
  country.default_value = "USA";
  table.checks = {{"Id", true}, {"Name", true}, country, {"Notes", false}};
  WriteParadoxTable(directory.Path(), table);
  const TableStructure structure = Read(directory, "REQUIRED.DB");
  EXPECT_FALSE(structure.fields[0].Required);
  EXPECT_TRUE(structure.fields[1].Required);
  EXPECT_FALSE(structure.fields[2].Required);
  EXPECT_FALSE(structure.fields[3].Required);
  ASSERT_EQ(structure.validity_checks.size(), 4u);
  EXPECT_TRUE(structure.validity_checks[0].bRequired);  // the check itself still says so
  EXPECT_TRUE(structure.validity_checks[2].bRequired);
}

TEST(ParadoxChecks, PicturesLookupsAndFileOrder) {
  for (const auto level : {ParadoxLevel::v3_5, ParadoxLevel::v4, ParadoxLevel::v7}) {
    SCOPED_TRACE(static_cast<int>(level));
    TempDirectory directory;
    ParadoxTableFixture table;
    table.file_name = "ORDERS.DB";
    table.level = level;
    table.code_page = 850;
    table.sort_order = 0;
    table.fields = {{"OrderNo", 'N'}, {"Customer", 'N'}, {"Phone", 'A', 15}, {"Terms", 'A', 6}, {"Part", 'A', 8}};
    ParadoxCheckFixture customer{"Customer"};
    customer.lookup = ParadoxLookup::all_corresponding_help;
    customer.lookup_table = "customer.db";
    ParadoxCheckFixture phone{"Phone"};
    phone.picture = "(###)###-####";
    ParadoxCheckFixture terms{"Terms"};
    terms.picture = "{Net 30,COD,Prepaid}";
    terms.lookup = ParadoxLookup::current_field;
    terms.lookup_table = "terms.db";
    ParadoxCheckFixture part{"Part"};
    part.lookup = ParadoxLookup::help;
    part.lookup_table = "a_rather_long_lookup_table_name_of_forty.db";
    table.checks = {phone, customer, terms, part, {"OrderNo", true}};
    WriteParadoxTable(directory.Path(), table);
    const TableStructure structure = Read(directory, "ORDERS.DB");
    const auto& checks = structure.validity_checks;
    ASSERT_EQ(checks.size(), 5u);
    EXPECT_EQ(checks[0].iFldNum, 3);
    EXPECT_STREQ(checks[0].szPict, "(###)###-####");
    EXPECT_EQ(checks[0].elkupType, lkupNONE);
    EXPECT_EQ(checks[1].iFldNum, 2);
    EXPECT_EQ(checks[1].elkupType, lkupALLCORRESPHELP);
    EXPECT_STREQ(checks[1].szLkupTblName, "customer.db");
    EXPECT_STREQ(checks[2].szPict, "{Net 30,COD,Prepaid}");
    EXPECT_EQ(checks[2].elkupType, lkupPRIVATE);
    EXPECT_STREQ(checks[2].szLkupTblName, "terms.db");
    EXPECT_EQ(checks[3].elkupType, lkupHELP);
    EXPECT_STREQ(checks[3].szLkupTblName, "a_rather_long_lookup_table_name_of_forty.db");
    EXPECT_EQ(checks[4].iFldNum, 1);
    EXPECT_TRUE(checks[4].bRequired);
    EXPECT_TRUE(structure.fields[0].Required);
    EXPECT_TRUE(structure.constraints.empty());
  }
}

// customer <- orders (cascade, one field); orders + part <- items (prohibit, two fields).
std::vector<ParadoxTableFixture> OrderEntry() {
  ParadoxTableFixture customers;
  customers.file_name = "customer.db";
  customers.fields = {{"CustNo", 'I'}, {"Name", 'A', 30}};
  customers.key_fields = 1;

  ParadoxTableFixture orders;
  orders.file_name = "orders.db";
  orders.fields = {{"OrderNo", 'I'}, {"LineNo", 'S'}, {"CustNo", 'I'}};
  orders.key_fields = 2;
  orders.constraints = {{"OrderCustomer", {"CustNo"}, "customer.db", {1}, true}};
  orders.checks = {{"CustNo", true}};

  ParadoxTableFixture items;
  items.file_name = "items.db";
  items.fields = {{"ItemNo", 'I'}, {"Order", 'I'}, {"Line", 'S'}};
  items.key_fields = 1;
  items.constraints = {{"ItemOrderLine", {"Order", "Line"}, "orders.db", {1, 2}, false}};
  return {customers, orders, items};
}

TEST(ParadoxConstraints, BothSidesWithBothUpdateRules) {
  TempDirectory directory;
  WriteParadoxDatabase(directory.Path(), OrderEntry());
  const std::filesystem::path folder = std::filesystem::absolute(directory.Path());

  const TableStructure orders = Read(directory, "orders.db");
  ASSERT_EQ(orders.constraints.size(), 2u);
  ASSERT_EQ(orders.validity_checks.size(), 1u);
  const RINTDesc& dependent = orders.constraints[0];
  EXPECT_EQ(dependent.iRintNum, 1);
  EXPECT_STREQ(dependent.szRintName, "OrderCustomer");
  EXPECT_EQ(dependent.eType, rintDEPENDENT);
  EXPECT_EQ(std::string(dependent.szTblName), (folder / "customer.db").string());
  EXPECT_EQ(dependent.eModOp, rintCASCADE);
  EXPECT_EQ(dependent.eDelOp, rintRESTRICT);
  EXPECT_EQ(dependent.iFldCount, 1);
  EXPECT_EQ(dependent.aiThisTabFld[0], 3);
  EXPECT_EQ(dependent.aiOthTabFld[0], 1);
  const RINTDesc& master = orders.constraints[1];
  EXPECT_EQ(master.iRintNum, 2);
  EXPECT_STREQ(master.szRintName, "ItemOrderLine");
  EXPECT_EQ(master.eType, rintMASTER);
  EXPECT_EQ(std::string(master.szTblName), (folder / "items.db").string());
  EXPECT_EQ(master.eModOp, rintRESTRICT);
  EXPECT_EQ(master.iFldCount, 2);
  EXPECT_EQ(master.aiThisTabFld[0], 1);
  EXPECT_EQ(master.aiThisTabFld[1], 2);
  EXPECT_EQ(master.aiOthTabFld[0], 2);
  EXPECT_EQ(master.aiOthTabFld[1], 3);

  const TableStructure customers = Read(directory, "customer.db");
  ASSERT_EQ(customers.constraints.size(), 1u);
  EXPECT_EQ(customers.constraints[0].eType, rintMASTER);
  EXPECT_EQ(customers.constraints[0].eModOp, rintCASCADE);
  EXPECT_EQ(customers.constraints[0].aiOthTabFld[0], 3);
  EXPECT_TRUE(customers.validity_checks.empty());

  const TableStructure items = Read(directory, "items.db");
  ASSERT_EQ(items.constraints.size(), 1u);
  EXPECT_EQ(items.constraints[0].eModOp, rintRESTRICT);
  EXPECT_EQ(items.constraints[0].aiThisTabFld[1], 3);
  EXPECT_EQ(items.constraints[0].aiOthTabFld[1], 2);
}

TEST(ParadoxConstraints, LongNamesAreCutToTheRecordsRoom) {
  TempDirectory directory;
  auto tables = OrderEntry();
  tables[1].constraints[0].name = "A_constraint_name_of_well_over_thirty_two_bytes";
  WriteParadoxDatabase(directory.Path(), tables);
  EXPECT_STREQ(Read(directory, "orders.db").constraints[0].szRintName, "A_constraint_name_of_well_over_");
}

// A .VAL that belongs to another structure than the table's is an engine error naming the .VAL.
TEST(ParadoxValidityFile, ThatDoesNotFitItsTableIsAnEngineError) {
  struct Case {
    const char* name;
    std::function<void(ParadoxTableFixture& val_table)> change;  // the structure the .VAL is written for
    std::function<void(std::vector<std::uint8_t>& val)> damage;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"written for more fields", [](ParadoxTableFixture& t) { t.fields.push_back({"Extra", 'I'}); }, nullptr,
       "the checks were written for 4 fields; the table has 3"},
      {"written for another type", [](ParadoxTableFixture& t) { t.fields[1].type = 'N'; }, nullptr,
       "field 2 has type 6 size 8 here but type 3 size 2 in the table"},
      {"check for a field past the table", nullptr, [](std::vector<std::uint8_t>& v) { v[0x35] = 7; },
       "check for field 8 of a table with 3 fields"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    ParadoxTableFixture table = OrderEntry()[1];
    ParadoxTableFixture val_table = table;
    if (c.change) c.change(val_table);
    ParadoxImages images = BuildParadoxTable(table);
    images["orders.VAL"] = BuildParadoxTable(val_table).at("orders.VAL");
    if (c.damage) c.damage(images["orders.VAL"]);
    for (const auto& [name, bytes] : images) WriteFileBytes(directory.Path() / name, bytes);
    try {
      Read(directory, "orders.db");
      FAIL() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT);
      EXPECT_EQ(std::filesystem::path(error.Context("File")).filename(), "orders.VAL");
      EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.Detail();
    }
  }
}

TEST(ParadoxValidityFile, LargerThanAnyRealOneIsTooLarge) {
  TempDirectory directory;
  WriteParadoxDatabase(directory.Path(), OrderEntry());
  std::filesystem::resize_file(directory.Path() / "orders.VAL", 5 << 20);
  try {
    Read(directory, "orders.db");
    FAIL() << "no error";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.Summary(), "The validity file is too large.");
    EXPECT_NE(error.Detail().find("the file holds 5242880 bytes"), std::string::npos) << error.Detail();
  }
}

TEST(ParadoxValidityFile, ConstraintFieldsOutsideTheirRangeAreAnEngineError) {
  // The dependent record starts after the header (0x35), one check record (0x1C) and the count word.
  constexpr std::size_t kRecord = 0x35 + 0x1C + 2;
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"no link fields", kRecord + 0x19E, 0, "link field count 0 is outside 1 to 16"},
      {"seventeen link fields", kRecord + 0x19E, 17, "link field count 17 is outside 1 to 16"},
      {"this field past the table", kRecord + 0x1A0, 4, "link field number 4 is outside 1 to 3"},
      {"master field zero", kRecord + 0x1C0, 0, "link field number 0"},
      {"unknown update rule", kRecord + 0x19A, 2, "update rule 2"},
      {"no master table name", kRecord + 0xD4, 0, "master table name is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    ParadoxImages images = BuildParadoxTable(OrderEntry()[1]);
    images.at("orders.VAL")[c.offset] = c.value;
    for (const auto& [name, bytes] : images) WriteFileBytes(directory.Path() / name, bytes);
    try {
      Read(directory, "orders.db");
      FAIL() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT);
      EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.Detail();
    }
  }
}

}  // namespace
}  // namespace orvinel::testing
