// Takes the pictures of the window that docs/ shows: the Table List page with one table's
// structure, the pages of the Generate page after Process List (code, documentation, diagram,
// settings),
// and Save Data's progress over a table of a million rows. Run it on a real display
// (scripts/screenshots.sh starts one with Xvfb). With --maximised the window fills the screen's
// available area, as a maximised window does.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <iostream>

#include "app/orvinel_mainfrm.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/support/paradox_writer.h"

namespace {

bool Save(QWidget& window, const QString& file) {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  if (window.grab().save(file)) {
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

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Orvinel");
  if (argc < 4 || argc > 6) {
    std::cerr << "usage: make_screenshots <database folder> <table to show> <picture folder> [<name prefix>]"
                 " [--maximised]\n";
    return 2;
  }
  const QString prefix = argc >= 5 ? argv[4] : "window-";
  const bool maximised = argc == 6 && QString(argv[5]) == "--maximised";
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
    progress_written = window.screen()->grabWindow(0, window.x(), window.y(), window.width(), window.height()).save(file);
    std::cout << (progress_written ? "Wrote " : "Cannot write ") << file.toStdString() << '\n';
    progress->cancel();
  });
  watch.start(20);
  Click(window, "SaveData_b");
  written = progress_written && written;

  for (const auto& box : dialogs.boxes) std::cerr << "Box: " << box.text.toStdString() << '\n';
  return written && dialogs.boxes.empty() ? 0 : 1;
}
