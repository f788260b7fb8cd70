#include "app/user_dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvinel::app {
namespace {

constexpr const char* kFolderButtonText = "Whole &Folder";

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

void PrepareFileDialog(QFileDialog& dialog, const FileDialogSettings& settings) {
  if (!settings.title.isEmpty()) dialog.setWindowTitle(settings.title);
  QStringList filters;
  for (const FileFilter& filter : settings.filters) {
    // The pattern list in parentheses is what the dialog filters by; it is hidden from view, so
    // the user reads the description as written.
    filters << filter.description + " (" + filter.patterns.join(' ') + ")";
  }
  dialog.setNameFilters(filters);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setDefaultSuffix(settings.default_suffix);
  if (!settings.initial_directory.isEmpty()) dialog.setDirectory(settings.initial_directory);
  if (!settings.file_name.isEmpty()) dialog.selectFile(settings.file_name);
}

// The extension a typed name gets under a filter: its first pattern's, or the settings' own for
// a filter of every file.
QString DefaultSuffixOf(const FileFilter& filter, const QString& default_suffix) {
  for (const QString& pattern : filter.patterns) {
    if (pattern.compare("*." + default_suffix, Qt::CaseInsensitive) == 0) return default_suffix;
  }
  const QString first = filter.patterns.value(0);
  return first.startsWith("*.") ? first.mid(2) : default_suffix;
}

// Lists the folders, and of the files only those the settings' test shows.
class ShownFiles final : public QSortFilterProxyModel {
 public:
  ShownFiles(std::function<bool(const QString&)> shows, QObject* parent)
      : QSortFilterProxyModel(parent), m_shows(std::move(shows)) {}

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr) return true;
    const QModelIndex index = files->index(row, 0, parent);
    return files->isDir(index) || m_shows(files->filePath(index));
  }

 private:
  std::function<bool(const QString&)> m_shows;
};

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

QStringList QtUserDialogs::OpenFiles(QWidget* parent, const FileDialogSettings& settings) {
  QFileDialog dialog(parent);
  PrepareFileDialog(dialog, settings);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  QString chosen_folder;
  // The platform's own dialogs take no extra button and no file test; Qt's dialog does.
  if (settings.folder_choice || settings.shows) dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (settings.shows) dialog.setProxyModel(new ShownFiles(settings.shows, &dialog));
  if (settings.folder_choice) {
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
      QPushButton* folder_button = buttons->addButton(kFolderButtonText, QDialogButtonBox::ActionRole);
      folder_button->setObjectName("ChooseFolder_b");
      folder_button->setToolTip("Take every table of the folder shown");
      QObject::connect(folder_button, &QPushButton::clicked, &dialog, [&dialog, &chosen_folder] {
        chosen_folder = dialog.directory().absolutePath();
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
      });
    }
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  if (!chosen_folder.isEmpty()) return {chosen_folder};
  return dialog.selectedFiles();
}

std::optional<QString> QtUserDialogs::SaveFile(QWidget* parent, const FileDialogSettings& settings) {
  QFileDialog dialog(parent);
  PrepareFileDialog(dialog, settings);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // A name typed without an extension gets the chosen file type's, so the type chosen is the
  // type written.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &settings](const QString& chosen) {
    // The filter comes as shown: its description, the patterns hidden.
    for (const FileFilter& filter : settings.filters) {
      if (chosen == filter.description || chosen.startsWith(filter.description + " (")) {
        dialog.setDefaultSuffix(DefaultSuffixOf(filter, settings.default_suffix));
        return;
      }
    }
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

bool QtUserDialogs::Ask(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), question, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void QtUserDialogs::ShowMessage(QWidget* parent, const QString& text) { ShowBox(parent, QMessageBox::NoIcon, text); }

void QtUserDialogs::ShowErrorMessage(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Critical, text);
}

void QtUserDialogs::ShowException(QWidget* parent, const QString& sentence, const QString& details) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), sentence, QMessageBox::Ok, parent);
  if (!details.isEmpty()) box.setDetailedText(details);
  box.exec();
}

void QtUserDialogs::ShowTable(QWidget* parent, const QString& title, const QStringList& headings,
                              const std::vector<QStringList>& rows, const QString& text) {
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* table = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headings.size()), &dialog);
  table->setObjectName("SummaryTable");
  table->setHorizontalHeaderLabels(headings);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  for (int row = 0; row < table->rowCount(); ++row) {
    for (int column = 0; column < table->columnCount() && column < rows[static_cast<std::size_t>(row)].size(); ++column) {
      table->setItem(row, column, new QTableWidgetItem(rows[static_cast<std::size_t>(row)][column]));
    }
  }
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table);
  auto* label = new QLabel(text, &dialog);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.resize(640, 320);
  dialog.exec();
}

}  // namespace orvinel::app
