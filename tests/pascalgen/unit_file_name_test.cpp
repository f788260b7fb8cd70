#include <gtest/gtest.h>

#include "pascalgen/unit_file_name.h"

namespace orvinel::pascalgen {
namespace {

// Free Pascal accepts a unit only from a file of the unit's name, and a name only if it is an
// identifier.
TEST(UnitFileName, IsTheFileNameWhenThatCanBeAnIdentifier) {
  const struct {
    const char* file;
    const char* unit;
  } cases[] = {
      {"shop.pas", "shop"},       {"Shop_2.inc", "Shop_2"}, {"_tables.txt", "_tables"}, {"noextension", "noextension"},
      {"my shop.pas", ""},        {"1shop.pas", ""},        {"shop.v2.pas", ""},        {"\xc3\xa4rger.pas", ""},
      {"shop-tables.pas", ""},    {".pas", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitNameOfFile(c.file), c.unit) << c.file;
}

TEST(UnitFileName, RenamesTheUnitItsHeaderAndTheProjectsUsesLine) {
  LineList unit = {"{####", "  DLL Name:       ShopLib", "  Unit Name:      Create_DataBase", " ####}", "",
                   "unit Create_DataBase;", "", "interface"};
  LineList project = {"library ShopLib;", "", "{ ShareMem must be the first unit in the uses clause }", "uses",
                      "  SysUtils,", "  Classes,", "  Create_DataBase in 'Create_DataBase.pas';", "", "exports"};
  NameUnitAfterFile(unit, project, "ShopTables.pas");
  EXPECT_EQ(unit[2], "  Unit Name:      ShopTables");
  EXPECT_EQ(unit[5], "unit ShopTables;");
  EXPECT_EQ(unit[1], "  DLL Name:       ShopLib");
  EXPECT_EQ(project[6], "  ShopTables in 'ShopTables.pas';");
  EXPECT_EQ(project[2], "{ ShareMem must be the first unit in the uses clause }");

  // An edited unit without its lines, and no project, stay as they are.
  LineList edited = {"// my own code"};
  LineList none;
  NameUnitAfterFile(edited, none, "Other.pas");
  EXPECT_EQ(edited, LineList{"// my own code"});
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace orvinel::pascalgen
