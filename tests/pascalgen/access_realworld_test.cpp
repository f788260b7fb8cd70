#include <gtest/gtest.h>

#include <algorithm>

#include "common/text_file.h"
#include "shell/command_line.h"
#include "tests/pascalgen/pascal_compiler.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// The unattended run with an Access database as DBPATH, the documentation beside the unit.
LineList RunOver(const std::filesystem::path& database, const std::filesystem::path& unit_file,
                 const std::filesystem::path& documentation_file) {
  engine::Session session(unit_file.parent_path() / "no-aliases.conf");
  SilentNotices notices;
  shell::Workspace workspace(session, notices, unit_file.parent_path());
  shell::ApplyParameters(workspace, {"DBPATH=" + database.string(), "PROCFILE=" + unit_file.string(),
                                     "DOCFILE=" + documentation_file.string()});
  shell::RunUnattended(workspace);
  return ReadTextFile(unit_file);
}

TEST(RealWorldAccess, EveryDatabaseGivesAUnitThatCompiles) {
  const auto root = RealWorldDirectory("access");
  if (root.empty()) GTEST_SKIP() << "no real-world Access samples under ORVINEL_SHARED_DIR";
  if (!FreePascalAvailable()) GTEST_SKIP() << "fpc (Debian fp-compiler) is not installed";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const auto extension = entry.path().extension();
    if (extension == ".mdb" || extension == ".accdb") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    TempDirectory output;
    const LineList unit = RunOver(file, output.Path() / "unit.pas", output.Path() / "doc.txt");
    ASSERT_FALSE(unit.empty());
    EXPECT_GT(std::count(unit.begin(), unit.end(), "    CreateTable;"), 0);
    const LineList documentation = ReadTextFile(output.Path() / "doc.txt");
    EXPECT_TRUE(std::any_of(documentation.begin(), documentation.end(),
                            [](const std::string& line) { return line.starts_with("Table: "); }));
    const auto result = CompileGeneratedCode(output.Path(), "Create_DataBase", unit);
    EXPECT_TRUE(result.ok) << result.output;
  }
}

}  // namespace
}  // namespace orvinel::testing
