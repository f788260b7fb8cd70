#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/user_dialogs.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// Looks at the dialog the next call opens, then closes it as the user would.
void WhenModal(std::function<void(QWidget*)> inspect) {
  QTimer::singleShot(0, [inspect = std::move(inspect)] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    inspect(modal);
  });
}

app::FileDialogSettings CodeFileSettings() {
  app::FileDialogSettings settings;
  settings.filters = {{"Include (*.pas;*.inc;*.txt)", {"*.pas", "*.inc", "*.txt"}}, {"All files (*.*)", {"*"}}};
  settings.default_suffix = "pas";
  settings.file_name = "Create_DataBase";
  return settings;
}

TEST(QtUserDialogsTest, SaveDialogFiltersByThePatterns) {
  app::QtUserDialogs dialogs;
  WhenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"Include (*.pas;*.inc;*.txt) (*.pas *.inc *.txt)", "All files (*.*) (*)"}));
    EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
    EXPECT_EQ(dialog->defaultSuffix(), "pas");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->reject();
  });
  EXPECT_EQ(dialogs.SaveFile(nullptr, CodeFileSettings()), std::nullopt);
}

// Losing a file the user did not mean to replace is the one harm a save dialog must prevent.
TEST(QtUserDialogsTest, SaveDialogAsksBeforeReplacingAnExistingFile) {
  TempDirectory folder;
  const QString existing = QString::fromStdString((folder.Path() / "Create_DataBase.pas").string());
  WriteFileBytes(folder.Path() / "Create_DataBase.pas", {'x'});
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::Yes ? "yes" : "no");
    app::QtUserDialogs dialogs;
    QString question;
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(existing);
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        question = box->text();
        box->button(answer)->click();
      });
      QMetaObject::invokeMethod(dialog, "accept");
      // "No" goes back to the dialog, to choose another name or cancel.
      if (answer == QMessageBox::No) {
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
      }
    });
    const std::optional<QString> chosen = dialogs.SaveFile(nullptr, CodeFileSettings());
    EXPECT_TRUE(question.contains("already exists")) << question.toStdString();
    EXPECT_EQ(chosen, answer == QMessageBox::Yes ? std::optional(existing) : std::nullopt);
  }
}

// Choosing Markdown and typing "shop" must not give a text document named shop.TXT.
TEST(QtUserDialogsTest, TheChosenFileTypeGivesATypedNameItsExtension) {
  TempDirectory folder;
  app::FileDialogSettings settings;
  settings.filters = {{"Text (*.txt,*.doc)", {"*.txt", "*.doc"}},
                      {"Markdown (*.md)", {"*.md"}},
                      {"HTML (*.html,*.htm)", {"*.html", "*.htm"}},
                      {"All files (*.*)", {"*"}}};
  settings.default_suffix = "TXT";
  settings.initial_directory = QString::fromStdString(folder.Path().string());
  const struct {
    int filter;
    const char* suffix;
  } cases[] = {{1, "md"}, {2, "html"}, {3, "TXT"}, {0, "TXT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    app::QtUserDialogs dialogs;
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
      ASSERT_NE(types, nullptr);
      // Away and back with the keys, as a user who looks at the choices does.
      for (const int index : {1, 0, c.filter}) {
        QTest::keyClick(types, Qt::Key_Home);
        for (int step = 0; step < index; ++step) QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(types->currentIndex(), index);
      }
      EXPECT_EQ(dialog->defaultSuffix(), c.suffix);
      dialog->selectFile("shop");
      QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(dialogs.SaveFile(nullptr, settings),
              QString::fromStdString((folder.Path() / ("shop." + std::string(c.suffix))).string()));
  }
}

TEST(QtUserDialogsTest, OpenDialogTakesSeveralExistingFiles) {
  app::QtUserDialogs dialogs;
  app::FileDialogSettings settings;
  settings.title = "Select database directory or data tables";
  settings.filters = {{"Pdox(*.db), dBase(*.dbf),Ascii(*.txt)", {"*.db", "*.dbf", "*.txt"}}};
  WhenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Select database directory or data tables");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Pdox(*.db), dBase(*.dbf),Ascii(*.txt) (*.db *.dbf *.txt)"});
    dialog->reject();
  });
  EXPECT_TRUE(dialogs.OpenFiles(nullptr, settings).isEmpty());
}

TEST(QtUserDialogsTest, AnOpenDialogListsOnlyTheFilesItsTestShows) {
  TempDirectory folder;
  for (const char* name : {"ORDERS.DB", "readme.txt", "NOTES.TXT"}) WriteFileBytes(folder.Path() / name, {});
  app::FileDialogSettings settings;
  settings.filters = {{"All supported files", {"*.db", "*.txt"}}};
  settings.initial_directory = QString::fromStdString(folder.Path().string());
  settings.shows = [](const QString& file) { return !file.endsWith("readme.txt"); };
  QStringList listed;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    QAbstractProxyModel* proxy = dialog->proxyModel();
    ASSERT_NE(proxy, nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    ASSERT_NE(files, nullptr);
    auto* view = dialog->findChild<QListView*>("listView");
    ASSERT_NE(view, nullptr);
    // The folder is read in the background.
    QTest::qWaitFor([&] { return proxy->rowCount(view->rootIndex()) >= 2; }, 5000);
    const QModelIndex root = view->rootIndex();
    EXPECT_EQ(files->filePath(proxy->mapToSource(root)), settings.initial_directory);
    for (int row = 0; row < proxy->rowCount(root); ++row) listed << proxy->index(row, 0, root).data().toString();
    dialog->reject();
  });
  app::QtUserDialogs dialogs;
  EXPECT_TRUE(dialogs.OpenFiles(nullptr, settings).isEmpty());
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"NOTES.TXT", "ORDERS.DB"}));
}

TEST(QtUserDialogsTest, OpenDialogCanTakeTheFolderItShows) {
  app::QtUserDialogs dialogs;
  app::FileDialogSettings settings;
  settings.title = "Select database directory or data tables";
  settings.filters = {{"Pdox(*.db), dBase(*.dbf),Ascii(*.txt)", {"*.db", "*.dbf", "*.txt"}}};
  settings.folder_choice = true;
  const QString folder = QDir(QDir::tempPath()).canonicalPath();
  WhenModal([&folder](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->setDirectory(folder);
    auto* button = dialog->findChild<QPushButton*>("ChooseFolder_b");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Whole &Folder");
    button->click();
  });
  EXPECT_EQ(dialogs.OpenFiles(nullptr, settings), QStringList{folder});
}

TEST(QtUserDialogsTest, AnErrorBoxSaysThePlainSentenceAndKeepsTheEngineTextUnderDetails) {
  app::QtUserDialogs dialogs;
  WhenModal([](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Orvinel");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), "The table ORDERS.DB is not there any more.");
    EXPECT_EQ(box->detailedText(), "Table does not exist.\nTable: ORDERS.DB.");
    bool details_button = false;
    for (QAbstractButton* button : box->buttons()) details_button |= button->text().contains("Details");
    EXPECT_TRUE(details_button);
    box->accept();
  });
  dialogs.ShowException(nullptr, "The table ORDERS.DB is not there any more.",
                        "Table does not exist.\nTable: ORDERS.DB.");
  // Without details, no button for them.
  WhenModal([](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->detailedText(), "");
    EXPECT_EQ(box->buttons().size(), 1);
    box->accept();
  });
  dialogs.ShowException(nullptr, "Cannot write x.pas: No such file or directory.", "");
}

}  // namespace
}  // namespace orvinel::testing
