/*
 * Shows the workspace's field settings as an editable table and writes edits back to the
 * workspace. The workspace stays the authority: an edit or an opened file goes there first, then
 * Refresh rebuilds the grid from it and settingsChanged is emitted, even when the change was
 * refused. Grid row i stands for m_rows[i], so the two are rebuilt together. A separate function
 * marks the tables that have settings in a table list.
 */
#include "app/settings_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/user_dialogs.h"
#include "engine/migration_settings.h"

namespace orvinel::app {
namespace {

// The order must match the header labels set in the constructor; kColumnCount is the number of
// columns.
enum Column { kTable, kField, kTarget, kType, kSkip, kColumnCount };

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

QTableWidgetItem* FixedItem(const std::string& text) {
  auto* item = new QTableWidgetItem(ToQString(text));
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

const std::vector<FileFilter> kSettingsFilters = {{"Settings (*.conf,*.ini,*.txt)", {"*.conf", "*.ini", "*.txt"}},
                                                  {"All files (*.*)", {"*"}}};

}  // namespace

SettingsGrid::SettingsGrid(shell::Workspace& workspace, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_dialogs(dialogs) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  m_open = new QPushButton("Open Settings...", this);
  m_open->setObjectName("OpenSettings_b");
  m_save = new QPushButton("Save Settings...", this);
  m_save->setObjectName("SaveSettings_b");
  buttons->addWidget(m_open);
  buttons->addWidget(m_save);
  buttons->addStretch();
  layout->addLayout(buttons);
  m_grid = new QTableWidget(0, kColumnCount, this);
  m_grid->setObjectName("Settings_g");
  m_grid->setHorizontalHeaderLabels({"Table", "Field", "Target name", "Type", "Skip"});
  m_grid->horizontalHeader()->setStretchLastSection(true);
  m_grid->verticalHeader()->hide();
  layout->addWidget(m_grid);
  connect(m_grid, &QTableWidget::cellChanged, this, &SettingsGrid::CellChanged);
  connect(m_open, &QPushButton::clicked, this, &SettingsGrid::OpenClick);
  connect(m_save, &QPushButton::clicked, this, &SettingsGrid::SaveClick);
}

void SettingsGrid::Refresh() {
  try {
    m_rows = shell::FieldSettingRows(m_workspace);
  } catch (const std::exception& error) {
    // With the rows cleared, a failed read leaves an empty grid instead of settings that may no
    // longer hold.
    m_rows.clear();
    m_dialogs.ShowException(this, ToQString(error.what()), {});
  }
  // Filling cells would otherwise emit cellChanged, and CellChanged calls Refresh again.
  const QSignalBlocker quiet(m_grid);
  m_grid->setRowCount(static_cast<int>(m_rows.size()));
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const auto row = static_cast<int>(i);
    const shell::FieldSettingRow& field = m_rows[i];
    m_grid->setItem(row, kTable, FixedItem(field.table));
    m_grid->setItem(row, kField, FixedItem(field.field));
    m_grid->setItem(row, kTarget, new QTableWidgetItem(ToQString(field.target)));
    m_grid->setItem(row, kType, new QTableWidgetItem(ToQString(field.type)));
    auto* skip = new QTableWidgetItem;
    // Only the check box can be changed here; toggling it reaches CellChanged through cellChanged,
    // like a text edit.
    skip->setFlags((skip->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    skip->setCheckState(field.skip ? Qt::Checked : Qt::Unchecked);
    m_grid->setItem(row, kSkip, skip);
  }
  m_grid->resizeColumnsToContents();
}

void SettingsGrid::CellChanged(int row, int column) {
  // The edit goes into a copy, and the full list is handed to the workspace; m_rows changes only
  // when Refresh reads the result back.
  std::vector<shell::FieldSettingRow> rows = m_rows;
  shell::FieldSettingRow& field = rows.at(static_cast<std::size_t>(row));
  const QTableWidgetItem* item = m_grid->item(row, column);
  // Surrounding blanks are dropped, so " ID " is stored as "ID" and a cell of blanks as empty
  // text.
  if (column == kTarget) field.target = item->text().trimmed().toStdString();
  if (column == kType) field.type = item->text().trimmed().toStdString();
  if (column == kSkip) field.skip = item->checkState() == Qt::Checked;
  try {
    shell::SetFieldSettings(m_workspace, rows);
  } catch (const std::exception& error) {
    m_dialogs.ShowErrorMessage(this, ToQString(error.what()));
  }
  // Runs after a failure too, replacing the refused text with what the workspace holds. It also
  // deletes the old cell items, so the item pointer must not be used past this point.
  Refresh();
  emit settingsChanged();
}

void SettingsGrid::OpenClick() {
  FileDialogSettings settings;
  settings.title = "Open Settings";
  settings.filters = kSettingsFilters;
  const QStringList files = m_dialogs.OpenFiles(this, settings);
  if (files.isEmpty()) return;
  try {
    // The file is read into a local first, so a read error leaves the workspace's settings
    // untouched. The file name is recorded only after the settings are accepted, and SaveClick
    // later offers it as the default.
    engine::MigrationSettings opened = engine::ReadMigrationSettings(files.front().toStdString());
    m_workspace.SetSettings(std::move(opened));
    m_workspace.state.SettingsFileName = files.front().toStdString();
  } catch (const std::exception& error) {
    m_dialogs.ShowErrorMessage(this, ToQString(error.what()));
  }
  Refresh();
  emit settingsChanged();
}

void SettingsGrid::SaveClick() {
  FileDialogSettings settings;
  settings.title = "Save Settings";
  settings.filters = kSettingsFilters;
  settings.default_suffix = "conf";
  settings.file_name = ToQString(m_workspace.state.SettingsFileName);
  const std::optional<QString> file = m_dialogs.SaveFile(this, settings);
  // No value means the dialog was cancelled, and nothing is written.
  if (!file) return;
  try {
    m_workspace.SaveSettingsFile(file->toStdString());
  } catch (const std::exception& error) {
    m_dialogs.ShowException(this, ToQString(error.what()), {});
  }
}

// Matches rows by their text, so the list items must hold the bare table names. Font and tooltip
// are set in both cases, so calling this again after a change also removes marks that no longer
// apply.
void MarkSettingsInTableList(QListWidget& list, const engine::MigrationSettings& settings) {
  for (int row = 0; row < list.count(); ++row) {
    QListWidgetItem* item = list.item(row);
    const std::string mark = shell::TableSettingMark(settings, item->text().toStdString());
    QFont font = item->font();
    font.setItalic(!mark.empty());
    item->setFont(font);
    item->setToolTip(mark.empty() ? QString() : "Settings: " + ToQString(mark));
  }
}

}  // namespace orvinel::app
