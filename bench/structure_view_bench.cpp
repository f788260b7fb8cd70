// The structure view's cost must not depend on how many tables share the folder: times a click
// on a 255-field Paradox table (the handler and the repaint of the view) in a folder of 2 tables
// and in one of 5,000, in one run, on Qt's offscreen platform.
//   QT_QPA_PLATFORM=offscreen build/bench/orvinel_bench_structure_view [tables, default 5000]
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <ctime>
#include <cstdio>
#include <cstdlib>

#include "app/orvinel_mainfrm.h"
#include "app/user_dialogs.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace orvinel;
using testing::ParadoxTableFixture;

constexpr int kClicks = 50;

void WriteFolder(const std::filesystem::path& directory, int tables) {
  ParadoxTableFixture wide;
  wide.file_name = "WIDE.DB";
  for (int field = 1; field <= 255; ++field) wide.fields.push_back({"Field" + std::to_string(field), 'A', 10});
  wide.key_fields = 1;
  wide.block_size_kib = 4;  // a 2,550-byte record does not fit the default block
  testing::WriteParadoxTable(directory, wide);
  for (int number = 1; number < tables; ++number) {
    ParadoxTableFixture table;
    table.file_name = "T" + std::to_string(number) + ".DB";
    table.fields = {{"Id", 'I'}, {"Name", 'A', 20}};
    table.key_fields = 1;
    testing::WriteParadoxTable(directory, table);
  }
}

double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// CPU milliseconds per click on WIDE.DB: the handler and the view's repaint. CPU time rather
// than wall time, so that other work on the machine does not count.
double MillisecondsPerClick(const std::filesystem::path& directory) {
  app::QtUserDialogs dialogs;
  app::TMainFrm window(dialogs, {"DBPATH=" + directory.string() + "/"});
  window.show();
  QApplication::processEvents();
  auto* list = window.findChild<QListWidget*>("TblsList_lb");
  auto* view = window.findChild<QPlainTextEdit*>("TblStructure_m");
  list->setCurrentItem(list->findItems("WIDE.DB", Qt::MatchExactly).front());
  window.TblsList_lbClick();  // warms the caches
  const double start = ThreadCpuMilliseconds();
  for (int click = 0; click < kClicks; ++click) {
    window.TblsList_lbClick();
    view->viewport()->repaint();
  }
  return (ThreadCpuMilliseconds() - start) / kClicks;
}

}  // namespace

int main(int argc, char** argv) {
  const int many = argc > 1 ? std::atoi(argv[1]) : 5000;
  QApplication application(argc, argv);
  testing::TempDirectory few_tables, many_tables;
  WriteFolder(few_tables.Path(), 2);
  WriteFolder(many_tables.Path(), many);
  const double few = MillisecondsPerClick(few_tables.Path());
  const double lots = MillisecondsPerClick(many_tables.Path());
  std::printf("structure view of a 255-field table: %.2f ms among 2 tables, %.2f ms among %d (ratio %.2f)\n", few,
              lots, many, lots / few);
  return 0;
}
