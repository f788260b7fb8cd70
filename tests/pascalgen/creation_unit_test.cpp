#include "pascalgen/creation_unit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/dbi_errors.h"
#include "pascalgen/build_tables.h"
#include "pascalgen/library_project.h"
#include "tests/support/golden_file.h"
#include "tests/support/snapshot_values.h"

namespace orvinel::pascalgen {
namespace {

constexpr const char* kStamp = "12/13/2026 04:52";

bool Holds(const LineList& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(CreationUnit, EmptyTableListGivesTheFrameInBothModes) {
  struct Case {
    const char* name;
    bool library_mode;
    const char* unit_golden;
  };
  for (const Case& c : {Case{"unit mode", false, "empty_unit.pas"}, Case{"library mode", true, "empty_library_unit.pas"}}) {
    SCOPED_TRACE(c.name);
    LineList build_tables, code, project = {"left from an earlier run"};
    GenerateBuildTables({}, build_tables, kStamp);
    GenerateCreationUnit({}, code, build_tables, {"CreateDataBase", "Create_DataBase", c.library_mode, kStamp},
                         project);
    testing::ExpectMatchesGolden(code, "pascalgen", c.unit_golden);
    if (c.library_mode) {
      testing::ExpectMatchesGolden(project, "pascalgen", "CreateDataBase.dpr");
    } else {
      EXPECT_EQ(project, LineList{"left from an earlier run"});  // unit mode leaves it alone
    }
  }
}

TEST(CreationUnit, UnitAndLibraryNamesAreCutAtTheFirstDot) {
  LineList code, project;
  GenerateCreationUnit({}, code, {}, {"Lib.dll", "My.Unit.pas", true, kStamp}, project);
  EXPECT_TRUE(Holds(code, "unit My;"));
  EXPECT_TRUE(Holds(code, "  Unit Name:      My"));
  EXPECT_TRUE(Holds(code, "  DLL Name:       Lib"));
  EXPECT_EQ(project.front(), "library Lib;");
  EXPECT_TRUE(Holds(project, "  My in 'My.pas';"));
  EXPECT_TRUE(Holds(project, "   hDB := loadLibrary(Lib'.dll');"));

  GenerateCreationUnit({}, code = {}, {}, {"", "", true, kStamp}, project);
  EXPECT_TRUE(Holds(code, "unit ;"));
  EXPECT_EQ(project.front(), "library ;");
  EXPECT_TRUE(Holds(project, "   hDB := loadLibrary('.dll');"));
  EXPECT_EQ(std::count(project.begin(), project.end(), "end."), 1) << "a second run replaces the project text";
}

// A table that cannot be read is left out with its error; the constraints that point to it become
// comments, and the tables around it are written.
TEST(CreationUnit, AnUnreadTableIsLeftOutAndConstraintsToItBecomeComments) {
  engine::DatabaseSnapshot snapshot;
  engine::TableSnapshot missing;
  missing.name = "missing.db";
  missing.error =
      std::make_exception_ptr(engine::EDBEngineError(engine::DBIERR_HEADERCORRUPT, {{"Table", "/src/missing.db"}}));
  engine::TableSnapshot orders =
      testing::Table("orders.db", {testing::Field("Id", engine::ftInteger), testing::Field("Part", engine::ftInteger)});
  orders.links = {testing::DependentLink("PartLink", "/src/missing.db", {2}, {1}),
                  testing::DependentLink("KeptLink", "/src/parts.db", {2}, {1})};
  snapshot.tables = {missing, orders};
  LineList build_tables, code, project;
  GenerateBuildTables(snapshot, build_tables, kStamp);
  EXPECT_TRUE(Holds(build_tables, "{ Code to create table missing.db.}"));
  EXPECT_TRUE(
      Holds(build_tables, "    { Table missing.db left out: " + engine::EngineMessage(engine::DBIERR_HEADERCORRUPT) +
                              " Table: /src/missing.db }"));
  EXPECT_FALSE(Holds(build_tables, "    TableName := 'missing.db';"));
  EXPECT_TRUE(Holds(build_tables, "    TableName := 'orders.db';"));
  EXPECT_EQ(build_tables.back(), "end {BuildTables};");

  GenerateCreationUnit(snapshot, code, build_tables, {"CreateDataBase", "Create_DataBase", false, kStamp}, project);
  EXPECT_TRUE(Holds(code, "   { Constraint PartLink to table missing.db left out: that table is not created }"));
  EXPECT_FALSE(Holds(code, "   Master.TableName := 'missing.db';"));
  EXPECT_TRUE(Holds(code, "   Master.TableName := 'parts.db';"));
  EXPECT_EQ(std::count(code.begin(), code.end(), "end."), 1);
}

// Fields that share a name (letter case aside) are created under distinct names, each said.
TEST(CreationUnit, FieldsSharingANameAreCreatedUnderDistinctNames) {
  engine::DatabaseSnapshot snapshot;
  snapshot.tables = {testing::Table(
      "points.db", {testing::Field("Point_ID", engine::ftInteger), testing::Field("POINT_ID", engine::ftInteger)},
      {testing::Index("ByPoint", {"POINT_ID"})})};
  LineList build_tables;
  GenerateBuildTables(snapshot, build_tables, kStamp);
  EXPECT_TRUE(Holds(build_tables,
                    "    { Field 2 POINT_ID is column POINT_ID_2: an earlier field has the same name (letter case "
                    "aside). }"));
  EXPECT_TRUE(Holds(build_tables, "      Add('Point_ID',ftInteger,0,false);"));
  EXPECT_TRUE(Holds(build_tables, "      Add('POINT_ID_2',ftInteger,0,false);"));
  EXPECT_TRUE(Holds(build_tables, "      Add('ByPoint','POINT_ID_2',[]);"));
}

}  // namespace
}  // namespace orvinel::pascalgen
