#include "pascalgen/creation_unit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pascalgen/build_tables.h"
#include "pascalgen/library_project.h"
#include "tests/support/golden_file.h"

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

TEST(CreationUnit, EngineErrorLeavesCodeAndProjectTextUntouched) {
  engine::DatabaseSnapshot snapshot;
  snapshot.tables.resize(1);
  snapshot.tables[0].name = "missing.db";
  snapshot.tables[0].error = std::make_exception_ptr(engine::EDBEngineError(engine::DBIERR_NOSUCHTABLE));
  LineList build_tables;
  EXPECT_THROW(GenerateBuildTables(snapshot, build_tables, kStamp), engine::EDBEngineError);
  // The head and the failing table's comment line stay; nothing of its block or the tail.
  ASSERT_EQ(build_tables.size(), 8u);
  EXPECT_EQ(build_tables.back(), "{ Code to create table missing.db.}");

  LineList code, project = {"left from an earlier run"};
  try {
    GenerateCreationUnit(snapshot, code, build_tables, {"CreateDataBase", "Create_DataBase", true, kStamp}, project);
    ADD_FAILURE() << "a table that could not be read must raise its error";
  } catch (const engine::EDBEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), engine::DBIERR_NOSUCHTABLE);
  }
  EXPECT_TRUE(code.empty());
  EXPECT_EQ(project, LineList{"left from an earlier run"});
}

}  // namespace
}  // namespace orvinel::pascalgen
