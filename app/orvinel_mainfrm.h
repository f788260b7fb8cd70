#pragma once

#include <QComboBox>
#include <QWidget>
#include <functional>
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
class QPushButton;
class QSplitter;
class QTabWidget;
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
  void SpeedButton1Click();
  void TblsList_lbClick();
  void GenCode_sbClick();
  void SaveCode_bClick();
  void SaveDbDoc_bClick();
  void SaveData_bClick();
  // The summary dialog after Save Data: one row a table.
  void ShowDataSummary(const sqlgen::DataSummary& summary);
  void Diagram_vTableClick(const QString& table_name);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The core's notices, shown as message boxes of this window.
  class DialogNotices final : public Notices {
   public:
    explicit DialogNotices(TMainFrm& window) : m_window(window) {}
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;

   private:
    TMainFrm& m_window;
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
  // The first size within the screen's available area, and the smallest size the layout allows.
  void FitToScreen();

  // Control contents to the core state, and back.
  void ReadSettings();
  void ReadTexts();
  void ShowSource();
  void ShowSettings();
  void ShowTables();
  void ShowTexts();
  // After a change of source (also one that could not list its tables): the source, its tables,
  // and an empty structure view.
  void ShowNewSource();
  void ShowSelectionSummary();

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
  QFrame* Panel7 = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* CBDBTypes = nullptr;
  QCheckBox* CodeCreateType = nullptr;
  QLineEdit* DLLName_e = nullptr;
  QToolButton* GenCode_sb = nullptr;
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
  SettingsGrid* Settings_g = nullptr;
};

}  // namespace orvinel::app
