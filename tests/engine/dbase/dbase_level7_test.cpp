#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/dbase/dbase_table.h"
#include "engine/dbi_errors.h"
#include "engine/table_files.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

TableStructure ReadImage(const DbfTable& table) {
  TempDirectory directory;
  WriteFileBytes(directory.Path() / "T.DBF", DbfImage(table));
  return ReadDbaseTable(directory.Path() / "T.DBF", {});
}

TEST(DbaseLevel7, PropertyValuesComeBackAsAPersonTypesThem) {
  struct Case {
    const char* name;
    DbfField field;
    std::string minimum, maximum, default_value;  // record format
    std::string minimum_text, maximum_text, default_text;
  };
  const std::vector<Case> cases = {
      {"character", {"Code", 'C', 8}, "AA      ", "Zz & Co ", "Gr\xF6\xDF" "e   ", "AA", "Zz & Co", "Größe"},
      {"numeric", {"Weight", 'N', 10, 3}, "    -0.001", "  1900.000", "    12.500", "-0.001", "1900.000", "12.500"},
      {"float", {"Rate", 'F', 6, 2}, "  0.00", "100.00", "  1.50", "0.00", "100.00", "1.50"},
      {"date", {"Born", 'D', 8}, "19000101", "20991231", "20240229", "1900-01-01", "2099-12-31", "2024-02-29"},
      {"logical", {"Active", 'L', 1}, "F", "T", "t", "FALSE", "TRUE", "TRUE"},
      {"long", {"Qty", 'I', 4}, Level7Long(-2147483647), Level7Long(2147483647), Level7Long(0), "-2147483647",
       "2147483647", "0"},
      {"double", {"Ratio", 'O', 8}, Level7Double(-199.99), Level7Double(1e10), Level7Double(0.5), "-199.99",
       "10000000000", "0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DbfTable table;
    table.version = 0x04;
    table.language_name = "DBWINUS0";
    table.fields = {{"Other", 'C', 3}, c.field};
    table.properties = {{2, 2, c.minimum}, {2, 3, c.maximum}, {2, 4, c.default_value}};
    const TableStructure structure = ReadImage(table);
    ASSERT_EQ(structure.validity_checks.size(), 1u);
    const VCHKDesc& check = structure.validity_checks[0];
    EXPECT_EQ(check.iFldNum, 2);
    EXPECT_FALSE(check.bRequired);
    EXPECT_TRUE(check.bHasMinVal && check.bHasMaxVal && check.bHasDefVal);
    EXPECT_STREQ(check.aMinVal, c.minimum_text.c_str());
    EXPECT_STREQ(check.aMaxVal, c.maximum_text.c_str());
    EXPECT_STREQ(check.aDefVal, c.default_text.c_str());
    EXPECT_STREQ(check.szPict, "");
    EXPECT_EQ(check.elkupType, lkupNONE);
  }
}

TEST(DbaseLevel7, RequiredOnlyWithoutDefaultAndNeverForAutoincrement) {
  DbfTable table;
  table.version = 0x8C;
  table.fields = {{"Id", '+', 4}, {"Name", 'C', 10}, {"City", 'C', 10}, {"Notes", 'M', 10}, {"Free", 'C', 4}};
  table.properties = {
      {1, 1, ""},                                // autoincrement: never required
      {2, 1, ""},                                // required, no default
      {3, 1, ""}, {3, 4, "Paris     "},          // required with a default
      {4, 1, ""},                                // memo: required is kept
      {0, 6, std::string("Id > 0") + '\0'},      // a table constraint: no check record
  };
  const TableStructure structure = ReadImage(table);
  ASSERT_EQ(structure.validity_checks.size(), 4u);
  EXPECT_EQ(structure.validity_checks[0].iFldNum, 1);
  EXPECT_EQ(structure.validity_checks[3].iFldNum, 4);
  for (const auto& check : structure.validity_checks) EXPECT_TRUE(check.bRequired);
  EXPECT_FALSE(structure.fields[0].Required);
  EXPECT_TRUE(structure.fields[1].Required);
  EXPECT_FALSE(structure.fields[2].Required);
  EXPECT_TRUE(structure.fields[3].Required);
  EXPECT_FALSE(structure.fields[4].Required);
}

TEST(DbaseLevel7, HighestGenerationOfAPropertyIsCurrent) {
  DbfTable table;
  table.version = 0x04;
  table.fields = {{"Qty", 'N', 5}};
  table.properties = {{1, 2, "    1", 7}, {1, 2, "    5", 9}, {1, 2, "    3", 8}};
  const auto checks = ReadImage(table).validity_checks;
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_STREQ(checks[0].aMinVal, "5");
  EXPECT_FALSE(checks[0].bHasMaxVal);
}

TEST(DbaseLevel7, ReferentialIntegrityFromTheTagsOfBothTables) {
  TempDirectory directory;
  DbfTable customers;
  customers.version = 0x04;
  customers.production_index = true;
  customers.fields = {{"Name", 'C', 20}, {"Region", 'C', 2}, {"CustNo", 'N', 6}};
  customers.links = {{true, "CustOrders", "ORDERS.DBF", "BYNUM", "BYCUST", 1, true, false},
                     {true, "Dropped", "ORDERS.DBF", "BYNUM", "BYCUST", 1, false, false, 0}};
  DbfTable orders;
  orders.version = 0x04;
  orders.production_index = true;
  orders.fields = {{"OrderNo", 'N', 6}, {"Cust", 'N', 6}, {"Region", 'C', 2}};
  orders.links = {{false, "CustOrders", "customers", "BYCUST", "BYNUM", 1, true, false},
                  {false, "RegionCust", "customers", "BYREGCUST", "BYREGNUM", 2, false, true}};
  WriteFileBytes(directory.Path() / "customers.dbf", DbfImage(customers));
  WriteFileBytes(directory.Path() / "customers.mdx",
                 MdxImage("customers", {{"BYNUM", "CustNo", true, false, true, false, 'N'},
                                        {"BYREGNUM", "Region+STR(CustNo,6)", false},
                                        {"BYREGNUM2", "Region+CustNo", false}}));
  WriteFileBytes(directory.Path() / "ORDERS.DBF", DbfImage(orders));
  WriteFileBytes(directory.Path() / "ORDERS.MDX",
                 MdxImage("ORDERS", {{"BYCUST", "Cust", true, false, false, false, 'N'},
                                     {"BYREGCUST", "Region+Cust", false}}));

  const auto master = ReadDbaseTable(directory.Path() / "customers.dbf", {}).constraints;
  ASSERT_EQ(master.size(), 1u);  // the dropped rule is not listed
  EXPECT_EQ(master[0].iRintNum, 1);
  EXPECT_STREQ(master[0].szRintName, "CustOrders");
  EXPECT_EQ(master[0].eType, rintMASTER);
  EXPECT_STREQ(master[0].szTblName, (directory.Path() / "ORDERS.DBF").c_str());
  EXPECT_EQ(master[0].eModOp, rintCASCADE);
  EXPECT_EQ(master[0].eDelOp, rintRESTRICT);
  EXPECT_EQ(master[0].iFldCount, 1);
  EXPECT_EQ(master[0].aiThisTabFld[0], 3);
  EXPECT_EQ(master[0].aiOthTabFld[0], 2);

  // The second rule names a tag whose key is not a list of fields.
  try {
    ReadDbaseTable(directory.Path() / "ORDERS.DBF", {});
    ADD_FAILURE() << "no error";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), DBIERR_NOSUCHINDEX);
    EXPECT_EQ(error.Context("Index"), "BYREGNUM");
  }
  orders.links[1].other_tag = "BYREGNUM2";
  WriteFileBytes(directory.Path() / "ORDERS.DBF", DbfImage(orders));
  const auto dependent = ReadDbaseTable(directory.Path() / "ORDERS.DBF", {}).constraints;
  ASSERT_EQ(dependent.size(), 2u);
  EXPECT_EQ(dependent[0].eType, rintDEPENDENT);
  EXPECT_STREQ(dependent[0].szTblName, (directory.Path() / "customers.dbf").c_str());
  EXPECT_EQ(dependent[1].iRintNum, 2);
  EXPECT_EQ(dependent[1].eModOp, rintRESTRICT);
  EXPECT_EQ(dependent[1].eDelOp, rintCASCADE);
  EXPECT_EQ(dependent[1].iFldCount, 2);
  EXPECT_EQ(dependent[1].aiThisTabFld[0], 3);
  EXPECT_EQ(dependent[1].aiThisTabFld[1], 2);
  EXPECT_EQ(dependent[1].aiOthTabFld[0], 2);
  EXPECT_EQ(dependent[1].aiOthTabFld[1], 3);
}

// Tables linked in a row, each to the one before and the one after. Their keys sit at different
// field numbers, so parts taken for the wrong table show.
std::vector<std::filesystem::path> WriteLinkedRow(const std::filesystem::path& directory, std::size_t count) {
  std::vector<std::filesystem::path> files;
  const auto name_of = [](std::size_t number) { return "T" + std::to_string(number); };
  for (std::size_t number = 0; number < count; ++number) {
    DbfTable table;
    table.version = 0x04;
    table.production_index = true;
    for (std::size_t extra = 0; extra < number % 4; ++extra) table.fields.push_back({"Pad" + std::to_string(extra), 'C', 4});
    table.fields.push_back({"Id", 'N', 8});
    table.fields.push_back({"Parent", 'N', 8});
    if (number + 1 < count) table.links.push_back({true, "Up" + std::to_string(number + 1), name_of(number + 1) + ".DBF", "ID", "PARENT"});
    if (number > 0) table.links.push_back({false, "Up" + std::to_string(number), name_of(number - 1), "PARENT", "ID"});
    files.push_back(directory / (name_of(number) + ".DBF"));
    WriteFileBytes(files.back(), DbfImage(table));
    WriteFileBytes(directory / (name_of(number) + ".MDX"),
                   MdxImage(name_of(number), {{"ID", "Id", true, false, true, false, 'N'},
                                              {"PARENT", "Parent", true, false, false, false, 'N'}}));
  }
  return files;
}

void ExpectSameStructure(const TableStructure& shared, const TableStructure& fresh) {
  ASSERT_EQ(shared.fields.size(), fresh.fields.size());
  for (std::size_t field = 0; field < fresh.fields.size(); ++field) {
    EXPECT_EQ(shared.fields[field].Name, fresh.fields[field].Name);
    EXPECT_EQ(shared.fields[field].FieldNo, fresh.fields[field].FieldNo);
  }
  ASSERT_EQ(shared.indexes.size(), fresh.indexes.size());
  for (std::size_t index = 0; index < fresh.indexes.size(); ++index) {
    EXPECT_EQ(shared.indexes[index].Name, fresh.indexes[index].Name);
    EXPECT_EQ(shared.indexes[index].Fields, fresh.indexes[index].Fields);
  }
  ASSERT_EQ(shared.constraints.size(), fresh.constraints.size());
  for (std::size_t link = 0; link < fresh.constraints.size(); ++link) {
    const RINTDesc& a = shared.constraints[link];
    const RINTDesc& b = fresh.constraints[link];
    EXPECT_STREQ(a.szTblName, b.szTblName);
    EXPECT_EQ(a.eType, b.eType);
    EXPECT_EQ(a.aiThisTabFld[0], b.aiThisTabFld[0]);
    EXPECT_EQ(a.aiOthTabFld[0], b.aiOthTabFld[0]);
  }
}

// A run reads each table's linked neighbours again and again; kept parts must give exactly what a
// fresh read gives, whichever table was met first and in which role.
TEST(DbaseLevel7, ReadsSharingKeptPartsGiveWhatFreshReadsGive) {
  TempDirectory directory;
  const auto files = WriteLinkedRow(directory.Path(), 3);
  DbaseTableParts parts;
  for (const std::size_t table : {1, 0, 2, 1, 0}) {
    SCOPED_TRACE(table);
    ExpectSameStructure(ReadDbaseTable(files[table], {}, &parts), ReadDbaseTable(files[table], {}));
  }
}

// Each table's files are read once an operation, however many tables come between its read as a
// link's target and its own read, and however often links name it: with the files gone, the kept
// parts still serve.
TEST(DbaseLevel7, EachTablesFilesAreReadOnceWhicheverRoleMeetsItFirst) {
  TempDirectory directory;
  constexpr std::size_t kTables = 40;
  const auto files = WriteLinkedRow(directory.Path(), kTables);
  std::vector<TableStructure> fresh;
  for (const auto& file : files) fresh.push_back(ReadDbaseTable(file, {}));

  DirectoryListings listings;
  DriverOptions options;
  options.listings = &listings;
  const DirectoryListings::Hold folder(&listings, directory.Path());
  DbaseTableParts parts;
  // T0 meets T1 as a link's target; the others, read from the far end, meet it and T0 through links.
  ExpectSameStructure(ReadDbaseTable(files[0], options, &parts), fresh[0]);
  for (std::size_t table = kTables - 1; table >= 2; --table) {
    ExpectSameStructure(ReadDbaseTable(files[table], options, &parts), fresh[table]);
  }
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) std::filesystem::remove(entry.path());
  ExpectSameStructure(ReadDbaseTable(files[1], options, &parts), fresh[1]);
}

}  // namespace
}  // namespace orvinel::testing
