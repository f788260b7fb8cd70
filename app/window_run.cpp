#include "app/window_run.h"

#include <QApplication>
#include <cstdlib>

#include "app/orvinel_mainfrm.h"
#include "app/user_dialogs.h"
#include "shell/command_line.h"

namespace orvinel::app {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"); }

int RunWindow(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Orvinel");
  QApplication::setOrganizationName("Orvinel");
  // Qt has taken its own options (such as -platform) out of argv by now.
  const auto parameters = shell::ProgramParameters(argc, argv);
  QtUserDialogs dialogs;
  TMainFrm window(dialogs, parameters);
  window.show();
  return QApplication::exec();
}

}  // namespace orvinel::app
