// Takes the pictures of the window that docs/ shows: the Table List page with one table's
// structure, the pages of the Generate page after Process List (code, documentation, diagram,
// settings),
// and Save Data's progress over a table of a million rows. Run it on a real display with a window
// manager (scripts/screenshots.sh starts both): each picture is of the screen where the window
// stands, its frame included. With --maximised the window fills the screen's available area, as
// a maximised window does. With --big=<folder>, Process List of that folder is pictured part way
// and the program's memory is printed after it.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <iostream>
#include <string>

#include "app/orvinel_mainfrm.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/support/paradox_writer.h"

namespace {

bool Save(QWidget& window, const QString& file) {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  const QRect frame = window.frameGeometry();
  if (window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file)) {
    std::cout << "Wrote " << file.toStdString() << '\n';
    return true;
  }
  std::cerr << "Cannot write " << file.toStdString() << '\n';
  return false;
}

void Click(QWidget& window, const char* button) {
  QTest::mouseClick(window.findChild<QAbstractButton*>(button), Qt::LeftButton);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A line of /proc/self/status, such as "VmHWM:   123456 kB".
std::string ProcessStatus(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return line;
  }
  return field + ": unknown";
}

// Process List of a large folder: a picture while it runs, and the memory after it.
bool PictureProcessList(QWidget& window, orvinel::testing::ScriptedDialogs& dialogs, const QString& folder,
                        const QString& file) {
  dialogs.open_answers.push_back({folder});
  Click(window, "SelectDbPath_b");
  window.findChild<QTabWidget*>("PageControl2")->setCurrentWidget(window.findChild<QWidget*>("TabGenerate"));
  window.findChild<QComboBox*>("CBDBTypes")->setCurrentText("PARADOX");
  window.findChild<QTabWidget*>("PageControl1")->setCurrentWidget(window.findChild<QWidget*>("CreationCode_ts"));
  auto* progress = window.findChild<QProgressBar*>("Progress_pb");
  bool written = false;
  QTimer watch;
  QElapsedTimer clock;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (written || !progress->isVisible() || progress->maximum() == 0 ||
        progress->value() * 5 < progress->maximum() * 2) {
      return;
    }
    watch.stop();
    written = Save(window, file);
    std::cout << "Table " << progress->value() << " of " << progress->maximum() << " after " << clock.elapsed()
              << " ms\n";
  });
  watch.start(20);
  clock.start();
  Click(window, "GenCode_sb");
  std::cout << "Process List of " << folder.toStdString() << " took " << clock.elapsed() << " ms; "
            << ProcessStatus("VmRSS") << "; " << ProcessStatus("VmHWM") << '\n';
  return written;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Orvinel");
  QApplication::setOrganizationName("Orvinel");
  // The pictures start from a window that remembers nothing, and leave nothing remembered.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  if (argc < 4) {
    std::cerr << "usage: make_screenshots <database folder> <table to show> <picture folder> [<name prefix>]"
                 " [--maximised] [--big=<folder>]\n";
    return 2;
  }
  QString prefix = "window-";
  bool maximised = false;
  QString big_folder;
  for (int i = 4; i < argc; ++i) {
    const QString option = argv[i];
    if (option == "--maximised") {
      maximised = true;
    } else if (option.startsWith("--big=")) {
      big_folder = QDir(option.mid(6)).absolutePath();
    } else {
      prefix = option;
    }
  }
  // Absolute: choosing the tables moves the current directory.
  const QDir database(QDir(argv[1]).absolutePath());
  const QString table = argv[2];
  const QDir pictures(QDir(argv[3]).absolutePath());

  orvinel::testing::ScriptedDialogs dialogs;
  orvinel::app::TMainFrm window(dialogs, {});
  if (maximised) {
    window.showMaximized();
    // Without a window manager nobody maximises it; the window takes the area itself.
    window.setGeometry(window.screen()->availableGeometry());
  } else {
    window.show();
  }
  if (!QTest::qWaitForWindowExposed(&window)) return 1;

  QStringList files;
  for (const QString& name : database.entryList({"*.db", "*.DB", "*.dbf", "*.DBF"}, QDir::Files, QDir::Name)) {
    files << database.absoluteFilePath(name);
  }
  dialogs.open_answers.push_back(files);
  Click(window, "SelectDbPath_b");
  auto* list = window.findChild<QListWidget*>("TblsList_lb");
  const auto found = list->findItems(table, Qt::MatchExactly);
  if (found.isEmpty()) {
    std::cerr << "No table " << table.toStdString() << " in " << argv[1] << '\n';
    return 1;
  }
  const QPoint table_place = list->visualItemRect(found.front()).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, table_place);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  bool written = Save(window, pictures.filePath(prefix + "table-list.png"));

  // Process List takes every table when none is selected.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, table_place);
  auto* pages = window.findChild<QTabWidget*>("PageControl2");
  pages->setCurrentWidget(window.findChild<QWidget*>("TabGenerate"));
  Click(window, "GenCode_sb");
  auto* outputs = window.findChild<QTabWidget*>("PageControl1");
  outputs->setCurrentWidget(window.findChild<QWidget*>("CreationCode_ts"));
  written = Save(window, pictures.filePath(prefix + "code.png")) && written;
  outputs->setCurrentWidget(window.findChild<QWidget*>("DbDoc_ts"));
  written = Save(window, pictures.filePath(prefix + "documentation.png")) && written;
  outputs->setCurrentWidget(window.findChild<QWidget*>("Diagram_ts"));
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  Click(window, "DiagramFit_sb");
  written = Save(window, pictures.filePath(prefix + "diagram.png")) && written;
  // The Settings page with one field renamed, then named as before again, so that Save Data below
  // reads its table with no settings.
  outputs->setCurrentWidget(window.findChild<QWidget*>("Settings_ts"));
  auto* grid = window.findChild<QTableWidget*>("Settings_g");
  const QString own_name = grid->item(0, 2)->text();
  grid->item(0, 2)->setText(own_name.toLower() + "_renamed");
  written = Save(window, pictures.filePath(prefix + "settings.png")) && written;
  grid->item(0, 2)->setText(own_name);

  // Save Data of a table large enough for the progress to be seen part way, then cancelled.
  QTemporaryDir work;
  orvinel::testing::ParadoxTableFixture readings;
  readings.file_name = "readings.db";
  readings.fields = {{"ID", '+'}, {"Station", 'A', 20}, {"Taken", '@'}, {"Value", 'N'}};
  readings.rows = {{"1", "North quay", "2024-03-07 14:05:00", "12.5"}, {"2", "Harbour mouth", "2024-03-07 14:10:00", "-3.25"}};
  const auto big_table = orvinel::testing::WriteLargeParadoxTable(work.path().toStdString(), readings, 1'000'000);
  dialogs.open_answers.push_back({QString::fromStdString(big_table.string())});
  Click(window, "SelectDbPath_b");
  window.findChild<QComboBox*>("CBDBTypes")->setCurrentText("SQLite");
  dialogs.save_answers.push_back(work.filePath("readings.sql"));
  bool progress_written = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* progress = window.findChild<QProgressDialog*>("SaveDataProgress");
    if (progress == nullptr || !progress->isVisible() || progress->value() < 250) return;
    watch.stop();
    // The dialog is a window of its own: the picture is of the screen where both stand.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QString file = pictures.filePath(prefix + "save-data-progress.png");
    const QRect frame = window.frameGeometry();
    progress_written = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file);
    std::cout << (progress_written ? "Wrote " : "Cannot write ") << file.toStdString() << '\n';
    progress->cancel();
  });
  watch.start(20);
  Click(window, "SaveData_b");
  written = progress_written && written;

  if (!big_folder.isEmpty()) {
    written =
        PictureProcessList(window, dialogs, big_folder, pictures.filePath(prefix + "process-list-progress.png")) &&
        written;
  }

  for (const auto& box : dialogs.boxes) std::cerr << "Box: " << box.text.toStdString() << '\n';
  return written && dialogs.boxes.empty() ? 0 : 1;
}
