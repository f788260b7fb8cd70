#include <gtest/gtest.h>

#include <QApplication>

namespace {

// The offscreen platform warns about window features it lacks; the tests need none of them.
void QuietPlatformWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("This plugin does not support")) return;
  qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char* argv[]) {
  qInstallMessageHandler(QuietPlatformWarnings);
  // The window tests need no display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Orvinel");
  QApplication::setOrganizationName("Orvinel");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
