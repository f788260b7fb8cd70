#pragma once

#include <QWidget>
#include <vector>

#include "shell/settings_rows.h"
#include "shell/workspace.h"

class QListWidget;
class QPushButton;
class QTableWidget;

namespace orvinel::app {

class UserDialogs;

// The Generate page's grid of the selected tables' fields (source name, target name, type, skip),
// which edits the settings in use, with the buttons that open and save a settings file. A change
// the source cannot follow is told in a plain sentence and the grid shows the settings as they
// were.
class SettingsGrid final : public QWidget {
  Q_OBJECT
 public:
  SettingsGrid(shell::Workspace& workspace, UserDialogs& dialogs, QWidget* parent = nullptr);

  // Fills the grid from the selected tables and the settings in use.
  void Refresh();

 signals:
  // The settings in use changed: the Table List's marks follow.
  void settingsChanged();

 private:
  void CellChanged(int row, int column);
  void OpenClick();
  void SaveClick();

  shell::Workspace& m_workspace;
  UserDialogs& m_dialogs;
  std::vector<shell::FieldSettingRow> m_rows;
  QTableWidget* m_grid = nullptr;
  QPushButton* m_open = nullptr;
  QPushButton* m_save = nullptr;
};

// Marks the Table List's tables that the settings rename or skip: in italics, the mark as the
// tooltip; the others as they are.
void MarkSettingsInTableList(QListWidget& list, const engine::MigrationSettings& settings);

}  // namespace orvinel::app
