// The unattended run over every folder of real dBASE and FoxPro tables, compiled.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text_file.h"
#include "shell/command_line.h"
#include "tests/pascalgen/pascal_compiler.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

TEST(RealWorldDbase, EveryFolderGivesAUnitThatCompiles) {
  const auto root = RealWorldDirectory("dbase");
  if (root.empty()) GTEST_SKIP() << "no real-world dBASE samples under ORVINEL_SHARED_DIR";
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
    const auto unit_file = output.Path() / "unit.pas";
    engine::Session session(output.Path() / "no-aliases.conf");
    RecordingNotices notices;
    shell::Workspace workspace(session, notices, output.Path());
    shell::ApplyParameters(workspace, {"DBPATH=" + folder.string() + "/", "PROCFILE=" + unit_file.string()});
    shell::RunUnattended(workspace);
    if (folder.filename() == "ruby-dbf") {
      // Three of its tables flag a production index that the samples do not include: they are
      // still written, and the run's one notice names each missing file.
      ASSERT_EQ(notices.shown.size(), 1u);
      for (const char* missing : {"/cp1251.CDX is missing", "/dbase_30.CDX is missing", "/dbase_8c.MDX is missing"}) {
        EXPECT_NE(notices.shown[0].find(missing), std::string::npos) << missing << " in " << notices.shown[0];
      }
    }
    const LineList unit = ReadTextFile(unit_file);
    ASSERT_FALSE(unit.empty());
    const auto result = CompileGeneratedCode(output.Path(), "Create_DataBase", unit);
    EXPECT_TRUE(result.ok) << result.output;
  }
}

}  // namespace
}  // namespace orvinel::testing
