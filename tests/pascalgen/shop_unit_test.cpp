#include <gtest/gtest.h>

#include <algorithm>

#include "pascalgen/creation_unit_state.h"
#include "pascalgen/vc_procedure.h"
#include "tests/pascalgen/shop_database.h"
#include "tests/support/golden_file.h"
#include "tests/support/snapshot_values.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

bool Holds(const LineList& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(CreationUnitGolden, ShopDatabase) {
  TempDirectory directory;
  WriteShopDatabase(directory.Path());
  ExpectMatchesGolden(GenerateCode(directory.Path(), ListTables(directory.Path()), false).unit, "pascalgen",
                      "shop_unit.pas");
}

TEST(CreationUnitGolden, NamesHoldingQuotesBracesAndControlCharacters) {
  TempDirectory directory;
  WriteQuotedNamesDatabase(directory.Path());
  ExpectMatchesGolden(GenerateCode(directory.Path(), ListTables(directory.Path()), true).unit, "pascalgen",
                      "quoted_names_library_unit.pas");
}

// A database of one table.
engine::DatabaseSnapshot Alone(engine::TableSnapshot table) {
  engine::DatabaseSnapshot snapshot;
  snapshot.tables = {std::move(table)};
  return snapshot;
}

TEST(CreationUnit, MasterOnlyTableNeedsAddRiButCallsNothing) {
  engine::TableSnapshot customer = Table("customer.db", {Field("CustNo", engine::ftInteger)});
  customer.links = {DependentLink("OrderCustomer", "/data/orders.db", {1}, {2})};
  customer.links[0].side = engine::rintMASTER;
  const LineList unit = GenerateCode(Alone(customer), false).unit;
  EXPECT_TRUE(Holds(unit, "procedure AddRI(Master, Detail: TTable; vRINT: pRINTDesc);"));
  EXPECT_FALSE(Holds(unit, "procedure AddVC(Detail: TTable; vChk: pVChkDesc; NumVChks : word);"));
  EXPECT_FALSE(Holds(unit, "   //There are no referential integrity checks on table: customer.db"));
  const auto call = std::find(unit.begin(), unit.end(), "   BuildTables(DstAliasOrDir);");
  ASSERT_NE(call, unit.end());
  EXPECT_EQ(*(call + 1), "");
  EXPECT_EQ(*(call + 2), "   // end create procedures");
}

TEST(CreationUnit, TableWithNeitherConstraintsNorChecksGetsOnlyTheCommentLine) {
  const LineList unit = GenerateCode(Alone(Table("notes.db", {Field("Topic", engine::ftString, 20)})), false).unit;
  EXPECT_TRUE(Holds(unit, "   //There are no referential integrity checks on table: notes.db"));
  EXPECT_FALSE(Holds(unit, "   // end create procedures"));
  EXPECT_EQ(std::count_if(unit.begin(), unit.end(), [](const std::string& line) { return line.starts_with("procedure "); }),
            3) << "CreateTableStructs twice and BuildTables, no AddRI or AddVC";
}

TEST(ValidityCheckProcedure, OtherDriverTypesLeaveOutPictureAndLookup) {
  engine::TableSnapshot detail = Table("orders.db", {Field("SaleDate", engine::ftDate), Field("Terms", engine::ftString, 6)});
  engine::FieldCheck sale_date;
  sale_date.field_number = 1;
  sale_date.minimum = "2000-01-01";
  engine::FieldCheck terms;
  terms.field_number = 2;
  terms.default_value = "Net 30";
  terms.picture = "&&&&&&";
  terms.lookup_type = engine::lkupHELP;
  terms.lookup_table = "/data/terms.db";
  detail.checks = {sale_date, terms};
  pascalgen::CreationUnitState paradox, dbase;
  pascalgen::GenerateVcProcedure(detail, paradox, "PARADOX");
  pascalgen::GenerateVcProcedure(detail, dbase, "paradox");
  const auto is_lookup_or_picture = [](const std::string& line) {
    return line.find("szPict") != std::string::npos || line.find("elkupType") != std::string::npos ||
           line.find("szLkupTblName") != std::string::npos;
  };
  const LineList& with = paradox.ProcedureTextList;
  const LineList& without = dbase.ProcedureTextList;
  EXPECT_EQ(std::count_if(with.begin(), with.end(), is_lookup_or_picture), 6);
  EXPECT_EQ(std::count_if(without.begin(), without.end(), is_lookup_or_picture), 0);
  EXPECT_EQ(with.size(), without.size() + 6);
  EXPECT_TRUE(dbase.NeedAddVC);
}

}  // namespace
}  // namespace orvinel::testing
