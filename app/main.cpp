#include <filesystem>
#include <iostream>

#include "app/ending_signals.h"
#include "app/headless_run.h"
#include "app/window_run.h"
#include "shell/command_line.h"
#include "shell/usage.h"

int main(int argc, char* argv[]) {
  using namespace orvinel;
  app::RemoveTempFilesOnEndingSignals();
  const auto parameters = shell::ProgramParameters(argc, argv);
  switch (shell::FindProgramOption(parameters)) {
    case shell::ProgramOption::help: {
      std::error_code error;
      std::cout << shell::UsageText(std::filesystem::current_path(error).string());
      return 0;
    }
    case shell::ProgramOption::version: std::cout << shell::VersionText(); return 0;
    case shell::ProgramOption::none: break;
  }
  // An unattended run never opens the window, so no message box can stop it and wait for a click.
  if (!app::HasDisplay() || shell::AsksForUnattendedRun(parameters)) return app::RunHeadless(argc, argv);
  return app::RunWindow(argc, argv);
}
