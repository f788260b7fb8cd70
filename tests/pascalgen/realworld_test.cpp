#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/text_file.h"
#include "shell/command_line.h"
#include "tests/pascalgen/pascal_compiler.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// The unattended run over a folder of real tables: the unit file as written, and the notices.
LineList RunOver(const std::filesystem::path& folder, const std::filesystem::path& unit_file,
                 std::vector<std::string>* shown = nullptr) {
  engine::Session session(unit_file.parent_path() / "no-aliases.conf");
  RecordingNotices notices;
  shell::Workspace workspace(session, notices, unit_file.parent_path());
  shell::ApplyParameters(workspace, {"DBPATH=" + folder.string() + "/", "PROCFILE=" + unit_file.string()});
  shell::RunUnattended(workspace);
  if (shown != nullptr) *shown = notices.shown;
  return ReadTextFile(unit_file);
}

// True when `block` stands in `lines` as consecutive lines.
bool HoldsBlock(const LineList& lines, const LineList& block) {
  return std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end();
}

struct RealWorldFamily {
  const char* folder;  // under the shared real-world samples
  // Parts of the one notice a folder's run gives, by folder name; other folders give none.
  std::map<std::string, std::vector<std::string>> notices;
};

class RealWorldUnit : public ::testing::TestWithParam<RealWorldFamily> {};

// Every folder of real tables, at any depth, gives a unit that compiles, with one CreateTable
// call per table written.
TEST_P(RealWorldUnit, EveryFolderGivesAUnitThatCompiles) {
  const RealWorldFamily& family = GetParam();
  const auto root = RealWorldDirectory(family.folder);
  if (root.empty()) GTEST_SKIP() << "no real-world " << family.folder << " samples under ORVINEL_SHARED_DIR";
  if (!FreePascalAvailable()) GTEST_SKIP() << "fpc (Debian fp-compiler) is not installed";
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  ASSERT_FALSE(folders.empty());
  for (const auto& folder : folders) {
    SCOPED_TRACE(folder.string());
    TempDirectory output;
    std::vector<std::string> shown;
    const LineList unit = RunOver(folder, output.Path() / "unit.pas", &shown);
    const auto expected = family.notices.find(folder.filename().string());
    if (expected == family.notices.end()) {
      EXPECT_TRUE(shown.empty()) << shown.front();
    } else {
      ASSERT_EQ(shown.size(), 1u);
      for (const auto& part : expected->second) {
        EXPECT_NE(shown[0].find(part), std::string::npos) << part << " in " << shown[0];
      }
    }
    ASSERT_FALSE(unit.empty());
    EXPECT_EQ(std::count(unit.begin(), unit.end(), "    CreateTable;"),
              std::count_if(unit.begin(), unit.end(),
                            [](const std::string& line) { return line.starts_with("{ Code to create table "); }));
    const auto result = CompileGeneratedCode(output.Path(), "Create_DataBase", unit);
    EXPECT_TRUE(result.ok) << result.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Families, RealWorldUnit,
    ::testing::Values(RealWorldFamily{"paradox", {}},
                      // Three of ruby-dbf's tables flag a production index that the samples do not
                      // include: they are still written, and the run's one notice names each missing file.
                      RealWorldFamily{"dbase",
                                      {{"ruby-dbf",
                                        {"/cp1251.CDX is missing", "/dbase_30.CDX is missing",
                                         "/dbase_8c.MDX is missing"}}}}),
    [](const ::testing::TestParamInfo<RealWorldFamily>& param) { return std::string(param.param.folder); });

// The constraint lines of one dependent constraint.
LineList ConstraintBlock(const std::string& master, int number, const std::string& name, bool cascade,
                         const std::vector<int>& this_fields, const std::vector<int>& master_fields) {
  LineList block = {"   Master.TableName := '" + master + "';",
                    "   Master.exclusive := TRUE;",
                    "   Master.open;",
                    "   rInt.iRintNum := " + std::to_string(number) + ";",
                    "   rInt.szRintName := '" + name + "';",
                    "   rInt.eType := rintDEPENDENT;",
                    "   rInt.szTblName := '" + master + "';",
                    std::string("   rInt.eModOp := ") + (cascade ? "rintCASCADE;" : "rintRESTRICT;"),
                    "   rInt.eDelOp := rintRESTRICT;",
                    "   rInt.iFldCount := " + std::to_string(this_fields.size()) + ";"};
  for (std::size_t i = 0; i < this_fields.size(); ++i) {
    block.push_back("   RInt.aiThisTabFld[" + std::to_string(i) + "] := " + std::to_string(this_fields[i]) + ";");
  }
  for (std::size_t i = 0; i < master_fields.size(); ++i) {
    block.push_back("   RInt.aiOthTabFld[" + std::to_string(i) + "] := " + std::to_string(master_fields[i]) + ";");
  }
  block.insert(block.end(), {"   AddRI(Master, Detail, @RINT);", "   Master.close;", "   Master.exclusive := FALSE;"});
  return block;
}

LineList ProcedureOpening(const std::string& head, const std::string& table, bool constraints) {
  LineList opening = {"procedure " + head + ";", "var", constraints ? "   RInt: RINTDesc;" : "   VCheck: VCHKDesc;",
                      "begin", "   Detail.TableName := '" + table + "';", "   Detail.exclusive := TRUE;"};
  if (constraints) opening.insert(opening.end(), {"   Detail.open;", ""});
  return opening;
}

// A check without values: the lines from the field number to the AddVC call.
LineList CheckBlock(int field, bool required, const std::string& picture, const std::string& lookup,
                    const std::string& lookup_table) {
  return {"   FillChar(VCheck, sizeof(VCHKDesc), #0);",
          "   VCheck.ifldNum := " + std::to_string(field) + ";",
          std::string("   VCheck.bRequired := ") + (required ? "TRUE;" : "FALSE;"),
          "   VCheck.bHasMinVal := FALSE;",
          "   VCheck.bHasMaxVal := FALSE;",
          "   VCheck.bHasDefVal := FALSE;",
          "   VCheck.szPict := '" + picture + "';",
          "   VCheck.elkupType := " + lookup + ";",
          "   VCheck.szLkupTblName := '" + lookup_table + "';",
          "   AddVC(Detail, @VCheck, 1);",
          ""};
}

TEST(RealWorldParadox, JoinsUnitRestoresEveryConstraintAndCheck) {
  const auto root = RealWorldDirectory("paradox");
  if (root.empty()) GTEST_SKIP() << "no real-world Paradox samples under ORVINEL_SHARED_DIR";
  TempDirectory output;
  const LineList unit = RunOver(root / "joins", output.Path() / "unit.pas");

  struct Dependent {
    std::string table;
    std::string procedure;
    std::vector<LineList> constraints;
  };
  const std::vector<Dependent> dependents = {
      {"C.DB", "Rint_C", {ConstraintBlock("A.db", 1, "Reference A", true, {2}, {1}),
                          ConstraintBlock("B.db", 2, "Reference B", true, {3}, {1})}},
      {"fk1.db", "Rint_fk1", {ConstraintBlock("primary.db", 1, "reference", true, {2}, {1})}},
      {"fk2.db", "Rint_fk2", {ConstraintBlock("primary.db", 1, "reference", false, {2}, {1})}},
      {"fk3.db", "Rint_fk3", {ConstraintBlock("primary.db", 1, "reference", false, {3}, {1})}},
      {"fk4.db", "Rint_fk4", {ConstraintBlock("two.db", 1, "reference", true, {2, 4}, {1, 2})}},
      {"multiple.db", "Rint_multiple", {ConstraintBlock("primary.db", 1, "fk2", true, {4}, {1}),
                                        ConstraintBlock("primary.db", 2, "fk_multiple_primary", true, {2}, {1})}},
      {"to_multiple.db", "Rint_to_multiple", {ConstraintBlock("multiple.DB", 1, "to_multiple", true, {2}, {1})}},
  };
  for (const auto& dependent : dependents) {
    SCOPED_TRACE(dependent.table);
    LineList procedure = ProcedureOpening(dependent.procedure + "(Master, Detail : ttable)", dependent.table, true);
    for (const auto& block : dependent.constraints) procedure.insert(procedure.end(), block.begin(), block.end());
    procedure.insert(procedure.end(), {"   Detail.close;", "   Detail.exclusive := FALSE;", "", "end;"});
    EXPECT_TRUE(HoldsBlock(unit, procedure));
    EXPECT_TRUE(HoldsBlock(unit, {"   " + dependent.procedure + "(Master, Detail );"}));
  }
  // Masters only: AddRI is needed, but nothing is written for them.
  for (const char* master : {"A", "B", "primary", "two"}) {
    SCOPED_TRACE(master);
    EXPECT_FALSE(HoldsBlock(unit, {std::string("procedure Rint_") + master + "(Master, Detail : ttable);"}));
  }
  EXPECT_TRUE(HoldsBlock(unit, {"procedure AddRI(Master, Detail: TTable; vRINT: pRINTDesc);",
                                "procedure AddVC(Detail: TTable; vChk: pVChkDesc; NumVChks : word);"}));
  EXPECT_TRUE(HoldsBlock(unit, {"   //There are no referential integrity checks on table: case.db"}));

  struct Checked {
    std::string table;
    std::string procedure;
    std::vector<LineList> checks;
  };
  const std::vector<Checked> checked = {
      {"C.DB", "ValChk_C", {CheckBlock(1, true, "", "lkupNONE", ""), CheckBlock(2, true, "", "lkupNONE", "")}},
      {"joinb.db", "ValChk_joinb", {CheckBlock(1, false, "", "lkupHELP", "joina.db")}},
      {"multiple.db", "ValChk_multiple", {CheckBlock(2, true, "", "lkupNONE", ""),
                                          CheckBlock(3, false, "[(*3{#}) ]*3{#}-*4{#}", "lkupNONE", "")}},
      {"origin.db", "ValChk_origin", {CheckBlock(2, false, "", "lkupHELP", "destination.db")}},
      {"paradox-ascii.db", "ValChk_paradox_ascii", {CheckBlock(1, true, "", "lkupNONE", "")}},
  };
  for (const auto& table : checked) {
    SCOPED_TRACE(table.table);
    LineList procedure = ProcedureOpening(table.procedure + "(Detail : ttable)", table.table, false);
    for (const auto& block : table.checks) procedure.insert(procedure.end(), block.begin(), block.end());
    procedure.insert(procedure.end(), {"   Detail.close;", "   Detail.exclusive := FALSE;", "", "end;"});
    EXPECT_TRUE(HoldsBlock(unit, procedure));
    EXPECT_TRUE(HoldsBlock(unit, {"   " + table.procedure + "(Detail );"}));
  }
}

}  // namespace
}  // namespace orvinel::testing
