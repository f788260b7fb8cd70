#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace orvinel::app {

// One filter line of a file dialog: what the user reads, and the patterns it stands for.
struct FileFilter {
  QString description;
  QStringList patterns;
};

// The presets of a file dialog.
struct FileDialogSettings {
  QString title;
  std::vector<FileFilter> filters;
  QString default_suffix;     // added to a typed name that has no extension
  QString initial_directory;  // empty: the dialog's own choice
  QString file_name;          // shown in the name box
  bool folder_choice = false;  // an open dialog may also take the folder shown, in place of files
  // Which of the files that match the filter an open dialog lists; empty: all of them.
  std::function<bool(const QString& file)> shows;
};

// Everything the window asks of the user or tells them. The window holds one of these, so tests
// can answer the dialogs and read the boxes.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // The files chosen in an open dialog (one or several), or the one folder chosen when the
  // settings allow a folder; empty when the user cancels.
  virtual QStringList OpenFiles(QWidget* parent, const FileDialogSettings& settings) = 0;
  // The file chosen in a save dialog, which asks before replacing an existing file; nothing when
  // cancelled.
  virtual std::optional<QString> SaveFile(QWidget* parent, const FileDialogSettings& settings) = 0;
  // A yes-or-no question; true for yes.
  virtual bool Ask(QWidget* parent, const QString& question) = 0;
  // A plain message box.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // A message box with an error icon.
  virtual void ShowErrorMessage(QWidget* parent, const QString& text) = 0;
  // The error box of a command that failed: the plain sentence, and the engine's text (when
  // there is one) under a button that shows the details.
  virtual void ShowException(QWidget* parent, const QString& sentence, const QString& details) = 0;
  // A table of rows under its column headings, with a text below it.
  virtual void ShowTable(QWidget* parent, const QString& title, const QStringList& headings,
                         const std::vector<QStringList>& rows, const QString& text) = 0;
};

// The real dialogs and message boxes, titled with the application's title.
class QtUserDialogs final : public UserDialogs {
 public:
  QStringList OpenFiles(QWidget* parent, const FileDialogSettings& settings) override;
  std::optional<QString> SaveFile(QWidget* parent, const FileDialogSettings& settings) override;
  bool Ask(QWidget* parent, const QString& question) override;
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowErrorMessage(QWidget* parent, const QString& text) override;
  void ShowException(QWidget* parent, const QString& sentence, const QString& details) override;
  void ShowTable(QWidget* parent, const QString& title, const QStringList& headings,
                 const std::vector<QStringList>& rows, const QString& text) override;
};

}  // namespace orvinel::app
