#pragma once

#include <QComboBox>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/user_dialogs.h"
#include "common/notices.h"
#include "engine/session.h"
#include "shell/workspace.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace orvinel::app {

class DiagramView;

// A combo box that reports when its list is about to drop down.
class SettingsGrid;

class DropDownComboBox final : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void showPopup() override;
 signals:
  void droppingDown();
};

// The main window: the source choice, the Tables List with the structure view, and the Generate
// page with Process List, Save Code and Save DB Doc. Its state lives in the core's Workspace;
// each handler reads the controls, calls the core, and shows the outcome or the error.
class TMainFrm final : public QWidget {
  Q_OBJECT
 public:
  // `parameters` are the command-line words, applied when the window is first shown.
  TMainFrm(UserDialogs& dialogs, std::vector<std::string> parameters, QWidget* parent = nullptr);
  ~TMainFrm() override;

  shell::Workspace& workspace() { return m_workspace; }
  engine::TTable& Detail() { return m_workspace.Detail; }
  engine::TTable& Master() { return m_workspace.Master; }
  int CreateWidth() const { return m_create_width; }
  int CreatePathWidth() const { return m_create_path_width; }

  // Brings the Table List page to the front.
  void SetActiveTab();

  // Event handlers, named after the control and the event.
  void FormShow();
  void FormActivate();
  void FormResize();
  void FormClose();
  void Alias_cbDropDown();
  void Alias_cbChange();
  void SelectDbPath_bClick();
  // Enter in the Database Path box: the folder or table file typed there becomes the source.
  void DbPath_ebReturnPressed();
  void SpeedButton1Click();
  void TblsList_lbClick();
  // The search box shows the tables whose names hold its text; All and None (de)select those shown.
  void TableSearch_eChange(const QString& text);
  void SelectShownTables(bool select);
  void GenCode_sbClick();
  void SaveCode_bClick();
  void SaveDbDoc_bClick();
  void SaveData_bClick();
  // Whether a command runs in the background now.
  bool IsRunning() const { return m_running; }
  // Runs on the worker thread before each table a background command reads, once the window has
  // been told of it; tests hold a run there to act on the window meanwhile.
  void SetBeforeEachTable(std::function<void()> hook) { m_before_each_table = std::move(hook); }
  // How many lines of a text the code and documentation pages show at most.
  void SetShownLines(std::size_t lines) { m_shown_lines = lines; }
  // The summary dialog after Save Data: one row a table.
  void ShowDataSummary(const sqlgen::DataSummary& summary);
  // A click on a table of the diagram selects it (with Ctrl, adds it to the selection or takes it
  // out), as a click in the Tables List does.
  void Diagram_vTableClick(const QString& table_name, bool add);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The core's notices, shown as message boxes of this window. Notices of a background command
  // wait until it ends, as boxes belong to the interface thread.
  class DialogNotices final : public Notices {
   public:
    explicit DialogNotices(TMainFrm& window) : m_window(window) {}
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void ShowHeld();

   private:
    // False when the notice was kept for later.
    bool OnInterfaceThread(bool error, const std::string& text);
    TMainFrm& m_window;
    std::mutex m_mutex;
    std::vector<std::pair<bool, std::string>> m_held;
  };

  void CreateControls();
  QWidget* CreateTopStrip();
  QWidget* CreateTableListPage();
  QWidget* CreateGeneratePage();
  void FormCreate();
  void LoadServerList();

  // Runs one handler's work; an error stops it and is shown in the error box.
  void RunHandler(const std::function<void()>& work);
  // The same for long work: the hourglass meanwhile, and the clicks and keys that came in
  // meanwhile dropped.
  void RunBusyHandler(const std::function<void()>& work);
  // Runs `work` on a worker thread while the window repaints, shows the progress of the tables read
  // and offers Cancel; what cannot run meanwhile is disabled. Passes on what `work` throws, and
  // RunCancelled after Cancel.
  void RunInBackground(const QString& doing, const std::function<void()>& work);
  void SetRunning(bool running);
  void ShowProgress(const QString& doing, std::size_t number, std::size_t count, const QString& table);
  // The first size within the screen's available area, and the smallest size the layout allows.
  void FitToScreen();

  // Control contents to the core state, and back.
  void ReadSettings();
  void ReadTexts();
  void ShowSource();
  void ShowSettings();
  void ShowTables();
  void ShowTexts();
  // One page's text; `cut` tells whether the page shows only its start.
  void ShowText(const LineList& lines, QPlainTextEdit& page, bool& cut, const QString& save);
  // Gives back the memory of the texts the pages show.
  void ReleaseTexts();
  // After a change of source (also one that could not list its tables): the source, its tables,
  // and an empty structure view.
  void ShowNewSource();
  // Lists the tables of a new source; when that fails, the window is left without a source, as
  // at start, rather than showing one it cannot read.
  void ListNewSource(const std::function<void()>& list);
  // The code, documentation and diagram belong to the source they were made from.
  void ClearOutputs();
  // Which commands can run now: Process List and Save Data need tables, each Save its text.
  void UpdateActions();
  // The name boxes are for a Pascal unit, the bad-value rule for a server.
  void ShowTargetOptions();
  void ShowSelectionSummary();
  // The table's first rows, in the grid below its structure.
  void ShowPreview(const std::string& table_name);
  void ClearPreview();
  // A table's row count as its header states it, read once; none while a command runs or when
  // the table cannot be opened.
  std::optional<std::uint64_t> RowCount(const QString& table);
  // The tables selected in the list, highlighted in the diagram.
  void ShowDiagramSelection();
  // When the command line asks for nothing, the window opens on the source of the last run.
  void OpenLastSource();
  // The source of this run, kept for the next: an alias, or the files as chosen.
  static void RememberSource(const QString& alias, const QStringList& files);
  // The folder a save dialog opens in: where its kind of file went last, else where this run
  // saved last, else the user's documents.
  QString SaveFolder(const QString& key) const;
  static void RememberSaveFolder(const QString& key, const QString& file);
  // Asks before closing over code or documentation that was not saved.
  bool MayClose();
  // The status line: what the last command did; `logged`, kept in the Log too (not the passing
  // ones: progress, the table looked at).
  void ShowStatus(const QString& text, bool logged = true);
  void AddToLog(const QString& text);
  QString ProcessListStatus() const;

  // The dialogs leave the process's current directory at the chosen file's folder (or at the
  // chosen folder).
  static void EnterFolderOf(const QString& file);

  UserDialogs& m_dialogs;
  std::vector<std::string> m_parameters;
  DialogNotices m_notices{*this};
  engine::Session m_session;
  shell::Workspace m_workspace;
  int m_create_width = 0;
  int m_create_path_width = 0;
  int m_create_help_left = 0;   // Close and help keep their distance to the right edge
  int m_create_close_left = 0;
  bool m_shown = false;
  QString m_open_dialog_file_name;
  bool m_running = false;
  bool m_saving_data = false;
  std::size_t m_shown_lines = 20'000;
  bool m_code_cut = false;  // the page shows the start of its text, which the state keeps whole
  bool m_documentation_cut = false;
  bool m_unsaved_code = false;  // Process List's output, until it is saved
  bool m_unsaved_documentation = false;
  bool m_close_when_done = false;
  std::atomic<bool> m_cancel_requested = false;
  std::function<void()> m_before_each_table;
  std::map<QString, std::optional<std::uint64_t>> m_row_counts;  // of the tables listed

  // Controls, named as in the design.
  QFrame* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  DropDownComboBox* Alias_cb = nullptr;
  QPushButton* SelectDbPath_b = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* DbPath_eb = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget* TabTableList = nullptr;
  QWidget* TabGenerate = nullptr;
  QFrame* Panel3 = nullptr;
  QLabel* Panel6 = nullptr;
  QListWidget* TblsList_lb = nullptr;
  QSplitter* Splitter2 = nullptr;
  QFrame* Panel4 = nullptr;
  QLabel* Panel5 = nullptr;
  QPlainTextEdit* TblStructure_m = nullptr;
  QSplitter* Splitter3 = nullptr;
  QTableWidget* Preview_t = nullptr;
  QLineEdit* TableSearch_e = nullptr;
  QToolButton* SelectAll_b = nullptr;
  QToolButton* SelectNone_b = nullptr;
  QFrame* Panel7 = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* CBDBTypes = nullptr;
  QCheckBox* CodeCreateType = nullptr;
  QLabel* DLLName_l = nullptr;
  QLineEdit* DLLName_e = nullptr;
  QToolButton* GenCode_sb = nullptr;
  QLabel* ProcName_l = nullptr;
  QLineEdit* ProcName_e = nullptr;
  QPushButton* SaveCode_b = nullptr;
  QPushButton* SaveDbDoc_b = nullptr;
  QLabel* SelectedTables_l = nullptr;
  QPushButton* SaveData_b = nullptr;  // enabled for an SQL target
  QComboBox* BadValues_cb = nullptr;  // the server section's rule, then the policies in BadValues order
  QTabWidget* PageControl1 = nullptr;
  QWidget* CreationCode_ts = nullptr;
  QPlainTextEdit* DBCode_m = nullptr;
  QWidget* DbDoc_ts = nullptr;
  QPlainTextEdit* DbDoc_m = nullptr;
  QWidget* Diagram_ts = nullptr;
  DiagramView* Diagram_v = nullptr;
  QLabel* Status_l = nullptr;
  QPlainTextEdit* Log_m = nullptr;
  QProgressBar* Progress_pb = nullptr;
  QPushButton* Cancel_b = nullptr;
  SettingsGrid* Settings_g = nullptr;
};

}  // namespace orvinel::app
