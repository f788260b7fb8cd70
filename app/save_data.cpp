#include "app/save_data.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace orvinel::app {
namespace {

// Keeps the worker's notices until the window can show them.
class HeldNotices final : public Notices {
 public:
  void ShowMessage(const std::string& text) override { Hold({false, text}); }
  void ShowError(const std::string& text) override { Hold({true, text}); }
  void ShowTo(Notices& notices) {
    for (const auto& [error, text] : m_held) error ? notices.ShowError(text) : notices.ShowMessage(text);
  }

 private:
  void Hold(std::pair<bool, std::string> notice) {
    const std::lock_guard lock(m_mutex);
    m_held.push_back(std::move(notice));
  }
  std::mutex m_mutex;
  std::vector<std::pair<bool, std::string>> m_held;
};

constexpr int kProgressSteps = 1000;

}  // namespace

sqlgen::DataScriptCounts SaveDataWithProgress(QWidget* parent, shell::Workspace& workspace,
                                              const std::filesystem::path& file) {
  QProgressDialog dialog(parent);
  dialog.setObjectName("SaveDataProgress");
  dialog.setWindowTitle("Save Data");
  dialog.setLabelText("Reading the tables ...");
  dialog.setRange(0, kProgressSteps);
  dialog.setMinimumWidth(360);
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(0);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setValue(0);

  std::atomic<bool> cancelled = false;
  QObject::connect(&dialog, &QProgressDialog::canceled, [&] { cancelled = true; });
  HeldNotices notices;
  std::exception_ptr failure;
  sqlgen::DataScriptCounts counts;
  QEventLoop loop;
  const std::size_t tables = workspace.state.Tables.SelectedTables().size();
  std::string current_table;
  std::size_t table_number = 0;
  std::thread worker([&] {
    try {
      counts = workspace.SaveData(
          file,
          [&](const std::string& table, std::uint64_t done, std::uint64_t total) {
            if (table_number == 0 || table != current_table) {
              current_table = table;
              ++table_number;
            }
            const QString label = QString("Table %1 of %2, %3: %4 of %5 rows")
                                      .arg(table_number)
                                      .arg(tables)
                                      .arg(QString::fromStdString(table))
                                      .arg(done)
                                      .arg(total);
            const int value = total == 0 ? kProgressSteps
                                         : static_cast<int>(std::min<std::uint64_t>(done, total) * kProgressSteps / total);
            QMetaObject::invokeMethod(
                &dialog,
                [&dialog, label, value] {
                  dialog.setLabelText(label);
                  dialog.setValue(value);
                },
                Qt::QueuedConnection);
            return !cancelled;
          },
          &notices);
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  dialog.close();
  notices.ShowTo(workspace.notices());
  if (failure) std::rethrow_exception(failure);
  return counts;
}

}  // namespace orvinel::app
