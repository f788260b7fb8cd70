#include "app/headless_run.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "common/notices.h"
#include "engine/migration_settings.h"
#include "engine/session.h"
#include "shell/command_line.h"

namespace orvinel::app {
namespace {

// Exit statuses: 0 done, 1 the run failed, 2 the command line cannot be used, 3 (see
// shell::kExitSomethingLeftOut) done with something left out.
constexpr int kRunFailed = 1;
constexpr int kUsageError = 2;

class StandardErrorNotices final : public Notices {
 public:
  void ShowMessage(const std::string& text) override { std::cerr << text << '\n'; }
  void ShowError(const std::string& text) override { std::cerr << text << '\n'; }
};

}  // namespace

int RunHeadless(int argc, char* argv[]) {
  StandardErrorNotices notices;
  engine::Session session;
  std::error_code error;
  shell::Workspace workspace(session, notices, std::filesystem::current_path(error));
  try {
    sqlgen::DataProgress progress;
    // Progress only for a person watching: a log or a pipe gets the errors alone.
    if (::isatty(STDERR_FILENO)) {
      progress = [](const std::string& table, std::uint64_t done, std::uint64_t total) {
        std::cerr << "\r" << table << ": " << done << " of " << total << " rows" << (done == total ? "\n" : "")
                  << std::flush;
        return true;
      };
    }
    const shell::StartUp start_up = shell::RunStartUp(workspace, shell::ProgramParameters(argc, argv), false, progress);
    if (start_up == shell::StartUp::window_use) {
      std::cerr << "Orvinel: nothing to do without a window. Give a source (DBPATH= or ALIAS=) and an output file "
                   "(DOCFILE=, PROCFILE= or DATAFILE=); orvinel --help tells more.\n";
      return kUsageError;
    }
  } catch (const shell::EParameterError& failure) {
    std::cerr << shell::FailureText(failure.what()) << '\n';
    return kUsageError;
  } catch (const engine::ESettingsError& failure) {
    // A settings line that names what the source does not have shows only once the tables are read.
    std::cerr << shell::FailureText(failure.what()) << '\n';
    return kUsageError;
  } catch (const std::exception& failure) {
    std::cerr << shell::FailureText(failure.what()) << '\n';
    return kRunFailed;
  }
  return workspace.outcome.Complete() ? 0 : shell::kExitSomethingLeftOut;
}

}  // namespace orvinel::app
