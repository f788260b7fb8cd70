#pragma once

#include <QApplication>
#include <QCursor>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/user_dialogs.h"

namespace orvinel::testing {

// Answers the window's dialogs from queued answers and keeps every box it was shown. A dialog
// with no answer queued counts as cancelled and is recorded as unexpected.
class ScriptedDialogs final : public app::UserDialogs {
 public:
  enum class BoxKind { message, error_message, exception };
  struct Box {
    BoxKind kind;
    QString text;      // for an error box, the engine's text (the details) or the sentence without them
    QString sentence;  // an error box's plain sentence
    std::vector<Qt::CursorShape> cursors;  // the program's override cursors while it showed, top first
  };

  std::deque<QStringList> open_answers;
  std::deque<std::optional<QString>> save_answers;
  std::deque<bool> ask_answers;
  std::vector<QString> questions;                     // as Ask showed them
  std::vector<app::FileDialogSettings> open_dialogs;  // as they were shown
  std::vector<app::FileDialogSettings> save_dialogs;
  std::vector<Box> boxes;
  struct Table {
    QStringList headings;
    std::vector<QStringList> rows;
    QString text;
  };
  std::vector<Table> tables;  // as ShowTable showed them
  int unexpected_dialogs = 0;
  std::function<void()> on_box;  // runs while a box shows, as the user's doings meanwhile

  QStringList OpenFiles(QWidget*, const app::FileDialogSettings& settings) override {
    open_dialogs.push_back(settings);
    if (open_answers.empty()) {
      ++unexpected_dialogs;
      return {};
    }
    QStringList answer = open_answers.front();
    open_answers.pop_front();
    return answer;
  }

  std::optional<QString> SaveFile(QWidget*, const app::FileDialogSettings& settings) override {
    save_dialogs.push_back(settings);
    if (save_answers.empty()) {
      ++unexpected_dialogs;
      return std::nullopt;
    }
    std::optional<QString> answer = save_answers.front();
    save_answers.pop_front();
    return answer;
  }

  bool Ask(QWidget*, const QString& question) override {
    questions.push_back(question);
    if (ask_answers.empty()) {
      ++unexpected_dialogs;
      return false;
    }
    const bool answer = ask_answers.front();
    ask_answers.pop_front();
    return answer;
  }

  void ShowMessage(QWidget*, const QString& text) override { Show(BoxKind::message, text); }
  void ShowErrorMessage(QWidget*, const QString& text) override { Show(BoxKind::error_message, text); }
  void ShowException(QWidget*, const QString& sentence, const QString& details) override {
    Show(BoxKind::exception, details.isEmpty() ? sentence : details, sentence);
  }
  void ShowTable(QWidget*, const QString&, const QStringList& headings, const std::vector<QStringList>& rows,
                 const QString& text) override {
    tables.push_back({headings, rows, text});
  }

  void Show(BoxKind kind, const QString& text, const QString& sentence = {}) {
    boxes.push_back({kind, text, sentence, OverrideCursors()});
    if (on_box) on_box();
  }

  // Qt shows only the top of its override cursor stack; this takes the stack apart and puts it back.
  static std::vector<Qt::CursorShape> OverrideCursors() {
    std::vector<Qt::CursorShape> shapes;
    while (const QCursor* cursor = QApplication::overrideCursor()) {
      shapes.push_back(cursor->shape());
      QApplication::restoreOverrideCursor();
    }
    for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) QApplication::setOverrideCursor(*shape);
    return shapes;
  }

  // The plain sentences of the error boxes of failed commands.
  std::vector<QString> Sentences() const {
    std::vector<QString> texts;
    for (const Box& box : boxes) {
      if (box.kind == BoxKind::exception) texts.push_back(box.sentence);
    }
    return texts;
  }

  // The texts of the error boxes of failed commands.
  std::vector<QString> Errors() const {
    std::vector<QString> texts;
    for (const Box& box : boxes) {
      if (box.kind == BoxKind::exception) texts.push_back(box.text);
    }
    return texts;
  }
};

}  // namespace orvinel::testing
