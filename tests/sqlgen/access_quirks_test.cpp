// Access databases as Access lets names and keys be: every output of a run writes what the
// servers take.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/command_line.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AccessQuirks, Dump) {
  TempDirectory work;
  const auto source = work.Path() / "quirks.accdb";
  WriteAccessQuirksDatabase(source);
  engine::Session session(work.Path() / "no-aliases.conf");
  SilentNotices notices;
  for (const char* format : {"TEXT", "MARKDOWN"}) {
    shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
    shell::ApplyParameters(workspace, {"DBPATH=" + source.string(), "TARGET=PostgreSQL",
                                       "PROCFILE=" + (work.Path() / "tables.sql").string(),
                                       "DATAFILE=" + (work.Path() / "data.sql").string(),
                                       "DOCFILE=" + (work.Path() / "doc").string(), std::string("DOCFORMAT=") + format});
    shell::RunUnattended(workspace);
    std::cout << FileText(work.Path() / "doc");
  }
  std::cout << FileText(work.Path() / "tables.sql") << FileText(work.Path() / "data.sql");
}

}  // namespace
}  // namespace orvinel::testing
