// The window as people use it: the keyboard, resizing, feedback during long work, and no state
// left over from an earlier source or run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <future>

#include "app/row_count_delegate.h"
#include "shell/map_file_places.h"
#include "tests/app/main_window_fixture.h"
#include "common/text_file.h"
#include "tests/support/dbase_writer.h"

namespace orvinel::testing {
namespace {

using BoxKind = ScriptedDialogs::BoxKind;

class WindowUseTest : public MainWindowTest {
 protected:
  // Three tables in the data folder, listed by choosing them in Select DB Path.
  void OpenOnThreeTables() {
    WriteShopTables();
    ParadoxTableFixture parts;
    parts.file_name = "PARTS.DB";
    parts.fields = {{"PartNo", 'I'}};
    WriteParadoxTable(m_data.Path(), parts);
    Open();
    ChooseFiles({Q(m_data.Path() / "ORDERS.DB"), Q(m_data.Path() / "CUSTOMER.DB"), Q(m_data.Path() / "PARTS.DB")});
  }

  // Chooses an alias from the drop-down list, as a click on it does.
  void ChooseAlias(const QString& name) {
    auto* alias_box = Find<QComboBox>("Alias_cb");
    alias_box->showPopup();
    alias_box->hidePopup();
    const int index = alias_box->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    alias_box->setCurrentIndex(index);
    emit alias_box->activated(index);
    Settle();
  }

  void ChooseTarget(const QString& target) { Find<QComboBox>("CBDBTypes")->setEditText(target); }

  bool SaveEnabled(const char* button) { return Find<QPushButton>(button)->isEnabled(); }
  QString SelectionLabel() { return Find<QLabel>("SelectedTables_l")->text(); }
};

TEST_F(WindowUseTest, TabAndShiftTabLeaveEachTextBoxWithoutTypingATab) {
  WriteShopTables();
  Open();
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB")});
  auto* pages = Find<QTabWidget>("PageControl2");
  auto* outputs = Find<QTabWidget>("PageControl1");
  struct Box {
    const char* name;
    QWidget* page;
    QWidget* output_page;
  };
  const Box boxes[] = {
      {"TblStructure_m", Find<QWidget>("TabTableList"), nullptr},
      {"DBCode_m", Find<QWidget>("TabGenerate"), Find<QWidget>("CreationCode_ts")},
      {"DbDoc_m", Find<QWidget>("TabGenerate"), Find<QWidget>("DbDoc_ts")},
  };
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.name);
    pages->setCurrentWidget(box.page);
    if (box.output_page != nullptr) outputs->setCurrentWidget(box.output_page);
    auto* text_box = Find<QPlainTextEdit>(box.name);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
      text_box->setFocus();
      ASSERT_TRUE(text_box->hasFocus());
      QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      EXPECT_FALSE(text_box->hasFocus()) << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
    }
    EXPECT_FALSE(text_box->toPlainText().contains('\t'));
    // Still a box to type into.
    text_box->setFocus();
    QTest::keyClicks(text_box, "typed");
    EXPECT_TRUE(text_box->toPlainText().contains("typed"));
  }

  // Ctrl+Tab still turns the pages.
  pages->setCurrentWidget(Find<QWidget>("TabGenerate"));
  outputs->setCurrentWidget(Find<QWidget>("CreationCode_ts"));
  Find<QPlainTextEdit>("DBCode_m")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(outputs->currentWidget(), Find<QWidget>("DbDoc_ts"));
  EXPECT_FALSE(Text("DBCode_m").contains('\t'));
}

TEST_F(WindowUseTest, AnAliasWhoseFolderIsGoneLeavesTheWindowWithoutASource) {
  WriteShopTables();
  AddAlias("SHOP", m_data.Path());
  AddAlias("GONE", m_output.Path() / "no such folder");
  Open();
  ChooseAlias("SHOP");
  ClickTable("CUSTOMER.DB");
  ASSERT_FALSE(Text("TblStructure_m").isEmpty());
  ClickButton("GenCode_sb");
  ASSERT_TRUE(SaveEnabled("SaveCode_b"));

  ChooseAlias("GONE");
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  EXPECT_TRUE(dialogs.Errors()[0].startsWith("Invalid directory.")) << dialogs.Errors()[0].toStdString();
  // Title, boxes, list and commands agree: there is no source, as at start.
  EXPECT_EQ(Caption(), "MainFrm");
  EXPECT_EQ(Find<QComboBox>("Alias_cb")->currentText(), "");
  EXPECT_EQ(Find<QLineEdit>("DbPath_eb")->text(), "");
  EXPECT_TRUE(ListedTables().isEmpty());
  EXPECT_EQ(SelectionLabel(), "no tables");
  EXPECT_EQ(Text("TblStructure_m"), "");
  EXPECT_EQ(Text("DBCode_m"), "");
  EXPECT_FALSE(Find<QAbstractButton>("GenCode_sb")->isEnabled());
  EXPECT_FALSE(SaveEnabled("SaveCode_b"));

  // A change of source that works clears the structure view too.
  ChooseAlias("SHOP");
  ClickTable("ORDERS.DB");
  ChooseFiles({Q(m_data.Path() / "CUSTOMER.DB")});
  EXPECT_EQ(ListedTables(), QStringList{"CUSTOMER.DB"});
  EXPECT_EQ(Text("TblStructure_m"), "");
  EXPECT_EQ(dialogs.Errors().size(), 1u);
}

TEST_F(WindowUseTest, SelectDbPathTakesAWholeFolderOrFails) {
  WriteShopTables();
  WriteText(m_data.Path() / "notes.txt", "");
  Open();
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB")});
  ASSERT_EQ(dialogs.open_dialogs.size(), 1u);
  EXPECT_TRUE(dialogs.open_dialogs[0].folder_choice);
  ClickTable("ORDERS.DB");

  // A folder: every table in it, as for an alias.
  fs::current_path(m_start.Path());
  ChooseFiles({Q(m_data.Path())});
  const QString folder = QString::fromStdString(m_data.PathWithSlash());
  EXPECT_EQ(ListedTables(), (QStringList{"CUSTOMER.DB", "ORDERS.DB"}));
  EXPECT_EQ(Caption(), "Database -- " + folder);
  EXPECT_EQ(Find<QLineEdit>("DbPath_eb")->text(), folder);
  EXPECT_EQ(Text("TblStructure_m"), "");
  EXPECT_EQ(fs::current_path(), m_data.Path());
  EXPECT_TRUE(dialogs.boxes.empty());

  // Process List reads that folder.
  ClickButton("GenCode_sb");
  EXPECT_TRUE(Text("DbDoc_m").contains("CUSTOMER.DB"));
  EXPECT_TRUE(Text("DbDoc_m").contains("ORDERS.DB"));

  // A folder that is gone by the time it is read: that folder, with nothing listed.
  ClickTable("CUSTOMER.DB");
  const QString gone = Q(m_output.Path() / "gone") + "/";
  ChooseFiles({gone});
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  EXPECT_EQ(Caption(), "MainFrm");
  EXPECT_EQ(Find<QLineEdit>("DbPath_eb")->text(), "");
  EXPECT_TRUE(ListedTables().isEmpty());
  EXPECT_EQ(Text("TblStructure_m"), "");
  EXPECT_FALSE(Find<QAbstractButton>("GenCode_sb")->isEnabled());
}

// Code, documentation and diagram of one source must never be saved as another's.
TEST_F(WindowUseTest, ChangingTheSourceClearsTheOutputsOfTheLastOne) {
  WriteShopTables();
  const fs::path other = m_output.Path() / "other";
  fs::create_directory(other);
  ParadoxTableFixture parts;
  parts.file_name = "PARTS.DB";
  parts.fields = {{"PartNo", 'I'}};
  WriteParadoxTable(other, parts);
  AddAlias("OTHER", other);
  Open();
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"Select DB Path", [&] { ChooseFiles({Q(other / "PARTS.DB")}); }},
      {"alias", [&] { ChooseAlias("OTHER"); }},
      {"typed path",
       [&] {
         auto* path_box = Find<QLineEdit>("DbPath_eb");
         path_box->setText(Q(other));
         QTest::keyClick(path_box, Qt::Key_Return);
         Settle();
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    ChooseFiles({Q(m_data.Path() / "CUSTOMER.DB"), Q(m_data.Path() / "ORDERS.DB")});
    ClickButton("GenCode_sb");
    ASSERT_TRUE(SaveEnabled("SaveCode_b"));
    ASSERT_TRUE(SaveEnabled("SaveDbDoc_b"));
    c.change();
    EXPECT_EQ(ListedTables(), QStringList{"PARTS.DB"});
    EXPECT_EQ(Text("DBCode_m"), "");
    EXPECT_EQ(Text("DbDoc_m"), "");
    EXPECT_FALSE(SaveEnabled("SaveCode_b"));
    EXPECT_FALSE(SaveEnabled("SaveDbDoc_b"));
    EXPECT_EQ(Find<QLabel>("DiagramNote_l")->text(), "Process List draws the links between the tables here.");
  }
  EXPECT_TRUE(dialogs.Errors().empty());
}

TEST_F(WindowUseTest, TheDatabasePathBoxOpensWhatIsTypedOnEnter) {
  WriteShopTables();
  Open();
  auto* path_box = Find<QLineEdit>("DbPath_eb");
  const auto type = [&](const QString& path) {
    path_box->setText(path);
    QTest::keyClick(path_box, Qt::Key_Return);
    Settle();
  };
  const QString folder = QString::fromStdString(m_data.PathWithSlash());
  type(Q(m_data.Path()));
  EXPECT_EQ(ListedTables(), (QStringList{"CUSTOMER.DB", "ORDERS.DB"}));
  EXPECT_EQ(Caption(), "Database -- " + folder);
  EXPECT_EQ(path_box->text(), folder);

  type(Q(m_data.Path() / "ORDERS.DB"));
  EXPECT_EQ(ListedTables(), QStringList{"ORDERS.DB"});
  EXPECT_EQ(path_box->text(), folder);
  EXPECT_TRUE(dialogs.Errors().empty());

  // A path that names nothing leaves no source behind, rather than the last one under another name.
  type(Q(m_data.Path() / "NOSUCH.DB"));
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  EXPECT_EQ(dialogs.Errors()[0], "There is no folder or file " + Q(m_data.Path() / "NOSUCH.DB") + ".");
  EXPECT_TRUE(ListedTables().isEmpty());
  EXPECT_EQ(Caption(), "MainFrm");
  EXPECT_EQ(path_box->text(), "");
}

TEST_F(WindowUseTest, WithoutTheMapFileProcessListSaysOnceWhereItLookedAndWritesNoScript) {
  fs::remove(m_start.Path() / "SQL Maps.txt");
  OpenOnThreeTables();
  EXPECT_TRUE(dialogs.boxes.empty());  // the start says it in the status line
  const QString notice = QString::fromStdString(shell::MissingSqlMapNotice(shell::MapFileDirectories(m_start.Path())));

  ChooseTarget("SQLite");
  ClickButton("GenCode_sb");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::message);
  EXPECT_EQ(dialogs.boxes[0].text, notice);
  // The run went on in the background: no busy cursor under the box.
  EXPECT_EQ(dialogs.boxes[0].cursors, std::vector<Qt::CursorShape>{Qt::ArrowCursor});
  EXPECT_EQ(Text("DBCode_m"), "");
  EXPECT_FALSE(SaveEnabled("SaveCode_b"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  ClickButton("GenCode_sb");
  EXPECT_EQ(dialogs.boxes.size(), 2u);
}

TEST_F(WindowUseTest, ProcessListBringsTheCodePageForwardAndSavesShowTheBusyCursor) {
  OpenOnThreeTables();
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  auto* outputs = Find<QTabWidget>("PageControl1");
  outputs->setCurrentWidget(Find<QWidget>("DbDoc_ts"));
  ChooseTarget("SQLite");
  ClickButton("GenCode_sb");
  EXPECT_EQ(outputs->currentWidget(), Find<QWidget>("CreationCode_ts"));
  EXPECT_TRUE(Text("DBCode_m").contains("CREATE TABLE"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The message of a library-mode save comes while the save holds the hourglass.
  Find<QCheckBox>("CodeCreateType")->setChecked(true);
  dialogs.save_answers.push_back(Q(m_output.Path() / "script.sql"));
  ClickButton("SaveCode_b");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].cursors, (std::vector<Qt::CursorShape>{Qt::ArrowCursor, Qt::WaitCursor}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowUseTest, ClicksMadeWhileACommandIsBusyAreDropped) {
  OpenOnThreeTables();
  ClickButton("GenCode_sb");
  const QString documentation = Text("DbDoc_m");
  Find<QCheckBox>("CodeCreateType")->setChecked(true);
  auto* process_list = Find<QAbstractButton>("GenCode_sb");
  // A click on Process List while the save holds the window, queued as the window system does.
  dialogs.on_box = [process_list] {
    const QPointF centre = process_list->rect().center();
    const QPointF global = process_list->mapToGlobal(centre);
    QCoreApplication::postEvent(process_list, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                              Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(process_list, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  };
  dialogs.save_answers.push_back(Q(m_output.Path() / "unit.pas"));
  ClickButton("SaveCode_b");
  dialogs.on_box = nullptr;
  Settle();
  ASSERT_EQ(dialogs.boxes.size(), 1u);  // "Created ..."
  EXPECT_EQ(Text("DbDoc_m"), documentation);
}

TEST_F(WindowUseTest, SaveButtonsWorkOnlyWhileThereIsSomethingToSave) {
  WriteText(m_data.Path() / "BROKEN.DB", "not a table");
  OpenOnThreeTables();
  EXPECT_FALSE(SaveEnabled("SaveCode_b"));
  EXPECT_FALSE(SaveEnabled("SaveDbDoc_b"));

  ClickButton("GenCode_sb");
  EXPECT_TRUE(SaveEnabled("SaveCode_b"));
  EXPECT_TRUE(SaveEnabled("SaveDbDoc_b"));

  // A run that leaves its one table out still has code and documentation to save.
  ChooseFiles({Q(m_data.Path() / "BROKEN.DB")});
  ClickButton("GenCode_sb");
  EXPECT_TRUE(dialogs.Errors().empty());
  EXPECT_TRUE(Text("DBCode_m").contains("{ Table BROKEN.DB left out: "));
  EXPECT_TRUE(SaveEnabled("SaveCode_b"));
  EXPECT_TRUE(SaveEnabled("SaveDbDoc_b"));

  // An emptied code box has nothing to save: no dialog.
  Find<QPlainTextEdit>("DBCode_m")->clear();
  EXPECT_FALSE(SaveEnabled("SaveCode_b"));
  ClickButton("SaveCode_b");
  EXPECT_TRUE(dialogs.save_dialogs.empty());

  // Typed text can be saved; an emptied box cannot.
  auto* code_box = Find<QPlainTextEdit>("DBCode_m");
  code_box->setFocus();
  QTest::keyClicks(code_box, "x");
  EXPECT_TRUE(SaveEnabled("SaveCode_b"));
  Find<QPlainTextEdit>("DbDoc_m")->clear();
  EXPECT_FALSE(SaveEnabled("SaveDbDoc_b"));
}

TEST_F(WindowUseTest, SaveCodeOffersTheFileTypeOfTheCodeAndBothDialogsStartWhereTheLastFileWent) {
  OpenOnThreeTables();
  struct Step {
    const char* target_at_run;    // empty: no Process List before the save
    const char* target_at_save;
    QString description;
    QStringList patterns;
    QString suffix;
  };
  const Step steps[] = {
      {"SQLite", "SQLite", "SQL script (*.sql)", {"*.sql"}, "sql"},
      // The code still is the script, whatever the box says now.
      {"", "PARADOX", "SQL script (*.sql)", {"*.sql"}, "sql"},
      {"PARADOX", "PARADOX", "Include (*.pas;*.inc;*.txt)", {"*.pas", "*.inc", "*.txt"}, "pas"},
      {"", "Firebird", "Include (*.pas;*.inc;*.txt)", {"*.pas", "*.inc", "*.txt"}, "pas"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.target_at_run) + " then " + step.target_at_save);
    if (step.target_at_run[0] != '\0') {
      ChooseTarget(step.target_at_run);
      ClickButton("GenCode_sb");
    }
    ChooseTarget(step.target_at_save);
    const std::size_t shown = dialogs.save_dialogs.size();
    ClickButton("SaveCode_b");  // cancelled
    ASSERT_EQ(dialogs.save_dialogs.size(), shown + 1);
    const app::FileDialogSettings& dialog = dialogs.save_dialogs.back();
    ASSERT_EQ(dialog.filters.size(), 2u);
    EXPECT_EQ(dialog.filters[0].description, step.description);
    EXPECT_EQ(dialog.filters[0].patterns, step.patterns);
    EXPECT_EQ(dialog.filters[1].description, "All files (*.*)");
    EXPECT_EQ(dialog.default_suffix, step.suffix);
  }
  // Before the first save: the user's documents (or home), never the source's folder.
  const QString first = dialogs.save_dialogs.front().initial_directory;
  EXPECT_TRUE(first == QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) || first == QDir::homePath())
      << first.toStdString();
  EXPECT_NE(first, Q(m_data.Path()));

  // Saved once: both dialogs open in that folder, not in the current directory.
  dialogs.save_answers.push_back(Q(m_output.Path() / "doc.txt"));
  ClickButton("SaveDbDoc_b");
  fs::current_path(m_start.Path());
  ClickButton("SaveCode_b");
  ClickButton("SaveDbDoc_b");
  ASSERT_GE(dialogs.save_dialogs.size(), 2u);
  EXPECT_EQ(dialogs.save_dialogs[dialogs.save_dialogs.size() - 2].initial_directory, Q(m_output.Path()));
  EXPECT_EQ(dialogs.save_dialogs.back().initial_directory, Q(m_output.Path()));
}

TEST_F(WindowUseTest, TheGeneratePageSaysHowManyTablesProcessListReads) {
  Open();
  EXPECT_EQ(SelectionLabel(), "no tables");
  WriteShopTables();
  ParadoxTableFixture parts;
  parts.file_name = "PARTS.DB";
  parts.fields = {{"PartNo", 'I'}};
  WriteParadoxTable(m_data.Path(), parts);
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB")});
  EXPECT_EQ(SelectionLabel(), "1 table");
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB"), Q(m_data.Path() / "CUSTOMER.DB"), Q(m_data.Path() / "PARTS.DB")});
  EXPECT_EQ(SelectionLabel(), "all 3 tables");
  ClickTable("ORDERS.DB");
  EXPECT_EQ(SelectionLabel(), "1 of 3 tables selected");
  ClickTable("PARTS.DB", Qt::ControlModifier);
  EXPECT_EQ(SelectionLabel(), "2 of 3 tables selected");
  ClickTable("CUSTOMER.DB", Qt::ControlModifier);
  EXPECT_EQ(SelectionLabel(), "all 3 tables");
}

TEST_F(WindowUseTest, TheStructureViewFillsItsPaneAndTheTopStripFollowsTheRightEdge) {
  WriteShopTables();
  Open();
  ChooseFiles({Q(m_data.Path() / "CUSTOMER.DB")});
  ClickTable("CUSTOMER.DB");
  auto* structure = Find<QPlainTextEdit>("TblStructure_m");
  auto* pane = Find<QWidget>("Panel4");
  const int margin = pane->width() - structure->width();
  EXPECT_LE(margin, 4);  // the panel's frame
  EXPECT_GT(structure->width(), 366);

  window->resize(873, 455);
  Settle();
  EXPECT_EQ(pane->width() - structure->width(), margin);
  auto* splitter = Find<QSplitter>("Splitter2");
  splitter->setSizes({100, splitter->width() - 100 - splitter->handleWidth()});
  Settle();
  EXPECT_EQ(pane->width() - structure->width(), margin);
  EXPECT_EQ(Find<QWidget>("DbPath_eb")->width(), 610);
  EXPECT_EQ(Find<QWidget>("SpeedButton1")->geometry(), QRect(748, 4, 23, 22));
  EXPECT_EQ(Find<QWidget>("BitBtn1")->geometry(), QRect(772, 2, 75, 25));

  // Long lines get a horizontal scroll bar.
  for (const char* name : {"TblStructure_m", "DBCode_m", "DbDoc_m"}) {
    EXPECT_EQ(Find<QPlainTextEdit>(name)->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded) << name;
  }
  structure->setPlainText(QString(300, 'x'));
  Settle();
  EXPECT_TRUE(structure->horizontalScrollBar()->isVisible());
}

TEST_F(WindowUseTest, TheWindowShrinksNoFurtherThanItsControlsNeed) {
  Open();
  window->resize(100, 100);
  Settle();
  EXPECT_GE(window->width(), 537 + 8);
  EXPECT_GE(window->height(), 250);
  EXPECT_LE(window->minimumWidth(), 573);
  EXPECT_LE(window->minimumHeight(), 400);  // fits a 1280 x 800 screen at twice the scale
  // The top strip's controls stay whole and apart.
  const QRect help = Find<QWidget>("SpeedButton1")->geometry();
  const QRect close = Find<QWidget>("BitBtn1")->geometry();
  EXPECT_LE(close.right(), window->width());
  EXPECT_GT(help.left(), Find<QWidget>("Label2")->geometry().right());
  EXPECT_FALSE(help.intersects(close));
}

// At the smallest size the window allows, every control of the Generate page shows whole: none
// is cut by the panel's edge or by its neighbour, for either kind of target.
TEST_F(WindowUseTest, TheGeneratePageShowsEveryControlWholeAtTheSmallestSize) {
  Open();
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  window->resize(window->minimumSize());
  auto* panel = Find<QWidget>("Panel7");
  const char* const controls[] = {"Label3",     "CBDBTypes",   "SelectedTables_l", "CodeCreateType", "DLLName_l",
                                  "DLLName_e",  "ProcName_l",  "ProcName_e",       "BadValues_cb",   "GenCode_sb",
                                  "SaveCode_b", "SaveDbDoc_b", "SaveData_b"};
  for (const char* target : {"PARADOX", "PostgreSQL"}) {
    SCOPED_TRACE(target);
    ChooseTarget(target);
    Settle();
    std::vector<std::pair<const char*, QRect>> shown;
    for (const char* name : controls) {
      auto* control = Find<QWidget>(name);
      if (!control->isVisible()) continue;
      const QRect place = control->geometry();
      EXPECT_TRUE(panel->rect().contains(place)) << name;
      if (qobject_cast<QAbstractButton*>(control) != nullptr) {
        EXPECT_GE(place.width(), control->sizeHint().width()) << name;
        EXPECT_GE(place.height(), control->sizeHint().height()) << name;
      }
      for (const auto& [other, other_place] : shown)
        EXPECT_FALSE(place.intersects(other_place)) << name << " " << other;
      shown.emplace_back(name, place);
    }
  }
}

// The name boxes belong to a Pascal unit: labelled and explained there, not offered for a server.
TEST_F(WindowUseTest, TheNameBoxesAreLabelledAndOnlyForAPascalUnit) {
  Open();
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  const std::pair<const char*, const char*> boxes[] = {{"DLLName_l", "DLLName_e"}, {"ProcName_l", "ProcName_e"}};
  for (const auto& [label_name, box_name] : boxes) {
    SCOPED_TRACE(box_name);
    auto* label = Find<QLabel>(label_name);
    auto* box = Find<QLineEdit>(box_name);
    EXPECT_EQ(label->buddy(), box);
    EXPECT_FALSE(box->toolTip().isEmpty());
    EXPECT_TRUE(box->isVisible());
    ChooseTarget("SQLite");
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(Find<QWidget>("CodeCreateType")->isVisible());
    EXPECT_TRUE(Find<QWidget>("BadValues_cb")->isVisible());
    ChooseTarget("PARADOX");
  }
  EXPECT_EQ(Find<QLabel>("DLLName_l")->text(), "&Library:");
  EXPECT_EQ(Find<QLabel>("ProcName_l")->text(), "&Unit:");
}

// Every command ends with a line that says what it did, or that it did nothing.
TEST_F(WindowUseTest, TheStatusLineSaysWhatEachCommandDid) {
  WriteShopTables();
  const fs::path empty = m_output.Path() / "empty";
  fs::create_directory(empty);
  AddAlias("GONE", m_output.Path() / "gone");
  Open();
  const QString folder = QString::fromStdString(m_data.PathWithSlash());
  const QString saved = Q(m_output.Path());
  const struct {
    const char* name;
    std::function<void()> act;
    QString status;
  } steps[] = {
      {"folder", [&] { ChooseFiles({Q(m_data.Path())}); }, "2 tables in " + folder + "."},
      {"Process List", [&] { ClickButton("GenCode_sb"); }, "Made the code and documentation of 2 tables for PARADOX."},
      {"Save Code cancelled", [&] { ClickButton("SaveCode_b"); }, "Cancelled; nothing was written."},
      {"Save Code",
       [&] {
         dialogs.save_answers.push_back(saved + "/shop.pas");
         ClickButton("SaveCode_b");
       },
       "Saved the unit to " + saved + "/shop.pas."},
      {"Save DB Doc",
       [&] {
         dialogs.save_answers.push_back(saved + "/shop.md");
         ClickButton("SaveDbDoc_b");
       },
       "Saved the documentation (Markdown) to " + saved + "/shop.md."},
      {"Save Data",
       [&] {
         ChooseTarget("SQLite");
         dialogs.save_answers.push_back(saved + "/shop.sql");
         ClickButton("SaveData_b");
       },
       "Saved 2 tables (0 rows) to " + saved + "/shop.sql."},
      {"Save Data cancelled", [&] { ClickButton("SaveData_b"); }, "Cancelled; nothing was written."},
      {"empty folder", [&] { ChooseFiles({Q(empty)}); },
       Q(empty) + "/ holds no tables: no Paradox, dBASE, FoxPro, Access or described ASCII table is there."},
      {"failed alias", [&] { ChooseAlias("GONE"); },
       "The folder cannot be read: it may have been moved or removed. Choose it again with Select DB Path."},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(Find<QLabel>("Status_l")->text(), step.status);
  }
  ASSERT_EQ(dialogs.Sentences().size(), 1u);
  EXPECT_EQ(dialogs.Sentences()[0], Find<QLabel>("Status_l")->text());
  EXPECT_TRUE(dialogs.Errors()[0].startsWith("Invalid directory.")) << dialogs.Errors()[0].toStdString();
}

// An error box opens with what happened and what to do; the engine's words are its details.
TEST_F(WindowUseTest, AnErrorSaysWhatHappenedAndWhatToDoFirst) {
  WriteShopTables();
  Open();
  auto* alias_box = Find<QComboBox>("Alias_cb");
  QTest::keyClicks(alias_box->lineEdit(), "Q");
  ASSERT_EQ(dialogs.Sentences().size(), 1u);
  EXPECT_EQ(dialogs.Sentences()[0],
            "There is no alias Q. Choose one from the list, or choose a folder with Select DB Path.");
  EXPECT_EQ(dialogs.Errors()[0], "Unknown database.\nAlias: Q.");

  // Our own errors are plain already and have no details.
  Find<QPlainTextEdit>("DBCode_m")->setPlainText("text");
  dialogs.save_answers.push_back(Q(m_output.Path() / "missing folder" / "x.pas"));
  ClickButton("SaveCode_b");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].sentence, dialogs.boxes[1].text);
  EXPECT_TRUE(dialogs.boxes[1].sentence.contains("x.pas")) << dialogs.boxes[1].sentence.toStdString();
}

// Process List reads on a worker: the window shows which table it is at, takes input, keeps what
// cannot run meanwhile disabled, and Cancel leaves the pages as they were.
TEST_F(WindowUseTest, ProcessListRunsInTheBackgroundAndCancelLeavesThePagesAsTheyWere) {
  OpenOnThreeTables();
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  ClickButton("GenCode_sb");  // the pages that Cancel must keep
  const QString code = Text("DBCode_m");
  const QString documentation = Text("DbDoc_m");
  auto* progress = Find<QProgressBar>("Progress_pb");
  EXPECT_FALSE(progress->isVisible());

  // The worker waits at the second table until the window has been looked at and Cancel pressed.
  std::promise<void> looked;
  const std::shared_future<void> done_looking = looked.get_future().share();
  std::atomic<int> tables = 0;
  window->SetBeforeEachTable([&] {
    if (++tables == 2) done_looking.wait();
  });
  bool seen = false;
  const auto connection = QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
    if (value != 2 || seen) return;
    seen = true;
    EXPECT_TRUE(window->IsRunning());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->maximum(), 3);
    EXPECT_TRUE(Find<QLabel>("Status_l")->text().startsWith("Process List: reading table 2 of 3, "))
        << Find<QLabel>("Status_l")->text().toStdString();
    for (const char* name : {"GenCode_sb", "SaveCode_b", "SaveDbDoc_b", "SelectDbPath_b", "TblsList_lb", "CBDBTypes"}) {
      EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    }
    ClickButton("Cancel_b");
    looked.set_value();
  });
  ClickButton("GenCode_sb");
  QObject::disconnect(connection);
  window->SetBeforeEachTable(nullptr);
  ASSERT_TRUE(seen);
  EXPECT_FALSE(window->IsRunning());
  EXPECT_EQ(Text("DBCode_m"), code);
  EXPECT_EQ(Text("DbDoc_m"), documentation);
  EXPECT_EQ(Find<QLabel>("Status_l")->text(), "Process List cancelled; the pages are as they were.");
  EXPECT_FALSE(progress->isVisible());
  EXPECT_TRUE(Find<QWidget>("GenCode_sb")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("TblsList_lb")->isEnabled());
  EXPECT_TRUE(dialogs.boxes.empty());

  // Closed while it runs: the run stops at its next table, then the window closes (once the
  // user agrees to leave the first run's pages unsaved).
  dialogs.ask_answers.push_back(true);
  std::promise<void> closed;
  const std::shared_future<void> done_closing = closed.get_future().share();
  tables = 0;
  window->SetBeforeEachTable([&] {
    if (++tables == 1) done_closing.wait();
  });
  const auto closing = QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
    if (value != 1) return;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    closed.set_value();
  });
  ClickButton("GenCode_sb");
  QObject::disconnect(closing);
  window->SetBeforeEachTable(nullptr);
  Settle();
  EXPECT_FALSE(window->isVisible());
}

// What one run of the window chose is where the next one starts: size and place, source, target,
// the folders files were saved to.
TEST_F(WindowUseTest, TheNextRunStartsWhereThisOneLeftOff) {
  WriteShopTables();
  Open();
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB")});
  ChooseTarget("SQLite");
  ClickButton("GenCode_sb");
  dialogs.save_answers.push_back(Q(m_output.Path() / "shop.sql"));
  ClickButton("SaveCode_b");
  window->resize(700, 500);
  dialogs.ask_answers.push_back(true);  // the documentation was not saved
  ASSERT_TRUE(window->close());
  window.reset();

  // The program starts again where it started before.
  fs::current_path(m_start.Path());
  Open();
  EXPECT_EQ(window->size(), QSize(700, 500));
  EXPECT_EQ(ListedTables(), QStringList{"ORDERS.DB"});
  EXPECT_EQ(Caption(), QString::fromStdString("Database -- " + m_data.PathWithSlash()));
  EXPECT_EQ(Find<QComboBox>("CBDBTypes")->currentText(), "SQLite");
  ClickButton("GenCode_sb");
  ClickButton("SaveCode_b");  // cancelled
  EXPECT_EQ(dialogs.save_dialogs.back().initial_directory, Q(m_output.Path()));
  ClickButton("SaveData_b");  // cancelled: no data file was saved yet, and never among the tables
  EXPECT_NE(dialogs.save_dialogs.back().initial_directory, Q(m_data.Path()));
  EXPECT_TRUE(dialogs.boxes.empty());

  // A source that is gone by the next run is named in the status line, with no box.
  window.reset();
  fs::remove_all(m_data.Path());
  fs::current_path(m_start.Path());
  Open();
  EXPECT_TRUE(ListedTables().isEmpty());
  EXPECT_EQ(Caption(), "MainFrm");
  EXPECT_TRUE(Find<QLabel>("Status_l")
                  ->text()
                  .startsWith("The last source, " + Q(m_data.Path() / "ORDERS.DB") + ", could not be opened: "))
      << Find<QLabel>("Status_l")->text().toStdString();
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(WindowUseTest, CloseAsksWhileTheOutputOfProcessListIsUnsaved) {
  OpenOnThreeTables();
  EXPECT_TRUE(window->close());  // nothing made yet: no question
  ASSERT_TRUE(dialogs.questions.empty());
  window->show();
  ClickButton("GenCode_sb");
  dialogs.ask_answers.push_back(false);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0],
            "The code and the documentation that Process List made have not been saved.\nClose anyway?");

  dialogs.save_answers.push_back(Q(m_output.Path() / "Create_DataBase.pas"));
  ClickButton("SaveCode_b");
  dialogs.ask_answers.push_back(false);
  EXPECT_FALSE(window->close());
  EXPECT_EQ(dialogs.questions.back(), "The documentation that Process List made has not been saved.\nClose anyway?");
  dialogs.save_answers.push_back(Q(m_output.Path() / "doc.txt"));
  ClickButton("SaveDbDoc_b");
  EXPECT_TRUE(window->close());
  EXPECT_EQ(dialogs.questions.size(), 2u);
}

// The Log keeps what the boxes and the status line said, in order, after they are gone.
TEST_F(WindowUseTest, TheLogKeepsEveryNoticeErrorAndOutcome) {
  WriteText(m_data.Path() / "BROKEN.DB", "not a table");
  AddAlias("GONE", m_output.Path() / "gone");
  OpenOnThreeTables();
  ChooseFiles({Q(m_data.Path() / "BROKEN.DB"), Q(m_data.Path() / "ORDERS.DB")});
  ClickButton("GenCode_sb");
  ClickButton("SaveCode_b");  // cancelled
  ChooseAlias("GONE");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  const QStringList expected = {
      "2 tables in " + QString::fromStdString(m_data.PathWithSlash()) + ".",
      dialogs.boxes[0].text,  // the notice of the table left out
      "Made the code and documentation of 2 tables for PARADOX; 1 left out (see the notice).",
      "Cancelled; nothing was written.",
      "No source database is open.",
      dialogs.Sentences()[0],
      dialogs.Errors()[0],
  };
  const QString log = Text("Log_m");
  qsizetype from = 0;
  for (const QString& entry : expected) {
    const QString first_line = entry.section('\n', 0, 0);
    const qsizetype at = log.indexOf(first_line, from);
    EXPECT_GE(at, 0) << first_line.toStdString() << "\nin\n" << log.toStdString();
    if (at >= 0) from = at + first_line.size();
  }
  // What only passes (the table reached, the table looked at) is not kept.
  EXPECT_FALSE(log.contains("reading table"));
}

// In a long list: a search that shows only matching tables, All and None for those shown, and
// each table's row count.
TEST_F(WindowUseTest, TheTablesListSearchesSelectsAllOrNoneAndCountsRows) {
  WriteShopTables();
  ParadoxTableFixture parts;
  parts.file_name = "PARTS.DB";
  parts.fields = {{"PartNo", 'I'}};
  parts.rows = {{"1"}, {"2"}, {"3"}};
  WriteParadoxTable(m_data.Path(), parts);
  Open();
  ChooseFiles({Q(m_data.Path())});
  auto* list = Find<QListWidget>("TblsList_lb");
  const auto shown = [&] {
    QStringList names;
    for (int row = 0; row < list->count(); ++row) {
      if (!list->item(row)->isHidden()) names << list->item(row)->text();
    }
    return names;
  };
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  QTest::keySequence(window.get(), QKeySequence::Find);  // brings the search forward
  EXPECT_EQ(FrontPage(), Find<QWidget>("TabTableList"));
  EXPECT_TRUE(Find<QLineEdit>("TableSearch_e")->hasFocus());
  QTest::keyClicks(Find<QLineEdit>("TableSearch_e"), "or");
  EXPECT_EQ(shown(), (QStringList{"ORDERS.DB"}));
  ClickButton("SelectAll_b");
  EXPECT_EQ(SelectionLabel(), "1 of 3 tables selected");
  Find<QLineEdit>("TableSearch_e")->clear();
  EXPECT_EQ(shown(), (QStringList{"CUSTOMER.DB", "ORDERS.DB", "PARTS.DB"}));
  ClickButton("SelectAll_b");
  EXPECT_EQ(SelectionLabel(), "all 3 tables");
  EXPECT_EQ(list->selectedItems().size(), 3);
  ClickButton("SelectNone_b");
  EXPECT_TRUE(list->selectedItems().isEmpty());
  // A new source keeps the search: the list shows what matches it.
  QTest::keyClicks(Find<QLineEdit>("TableSearch_e"), "PART");
  ChooseFiles({Q(m_data.Path() / "PARTS.DB"), Q(m_data.Path() / "ORDERS.DB")});
  EXPECT_EQ(shown(), QStringList{"PARTS.DB"});

  // The count is drawn beside the name.
  const QModelIndex parts_row =
      list->model()->index(list->row(list->findItems("PARTS.DB", Qt::MatchExactly).front()), 0);
  const QImage drawn = list->viewport()->grab(list->visualRect(parts_row)).toImage();
  QStyleOptionViewItem option;
  option.initFrom(list);
  EXPECT_GT(list->itemDelegate()->sizeHint(option, parts_row).width(),
            list->fontMetrics().horizontalAdvance("PARTS.DB 1000000 rows"));
  bool right_part_drawn = false;
  for (int x = drawn.width() * 3 / 4; x < drawn.width(); ++x) {
    for (int y = 0; y < drawn.height(); ++y) right_part_drawn |= drawn.pixelColor(x, y) != drawn.pixelColor(0, 0);
  }
  EXPECT_TRUE(right_part_drawn);
  EXPECT_EQ(app::RowCountDelegate::CountText(3), "3 rows");
  EXPECT_EQ(app::RowCountDelegate::CountText(1), "1 row");
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Beside the structure, the first rows of the table; rows that cannot be read say why there.
TEST_F(WindowUseTest, ATableShowsItsFirstRowsBelowItsStructure) {
  ParadoxTableFixture customer;
  customer.file_name = "CUSTOMER.DB";
  customer.fields = {{"CustNo", 'I'}, {"Company", 'A', 30}};
  customer.rows = {{"1", "Kauai Dive Shoppe"}, {"2", ""}};
  WriteParadoxTable(m_data.Path(), customer);
  DbfTable notes;
  notes.version = 0x83;
  notes.fields = {{"TOPIC", 'C', 10}, {"BODY", 'M', 10}};
  notes.records = {{{"first", RightAligned("1", 10)}}};
  WriteFileBytes(m_data.Path() / "NOTES.DBF", DbfImage(notes));  // its .DBT is missing
  Open();
  ChooseFiles({Q(m_data.Path())});
  ClickTable("CUSTOMER.DB");
  auto* grid = Find<QTableWidget>("Preview_t");
  ASSERT_EQ(grid->columnCount(), 2);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "CustNo");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Company");
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(0, 0)->text(), "1");
  EXPECT_EQ(grid->item(0, 1)->text(), "Kauai Dive Shoppe");
  EXPECT_EQ(grid->item(1, 1)->text(), "");
  EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  // Another source's rows are never shown beside this one's tables.
  ChooseFiles({Q(m_data.Path() / "NOTES.DBF")});
  EXPECT_EQ(grid->rowCount(), 0);
  EXPECT_EQ(grid->columnCount(), 0);
  ChooseFiles({Q(m_data.Path())});

  ClickTable("NOTES.DBF");
  const QString shown = Text("TblStructure_m") + "\n" +
                        (grid->rowCount() > 0 && grid->item(grid->rowCount() - 1, 0) != nullptr
                             ? grid->item(grid->rowCount() - 1, 0)->text()
                             : QString());
  EXPECT_TRUE(shown.contains("The memo file")) << shown.toStdString();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
}

// Markdown and HTML are made afresh from the tables: also in the background, also cancelled
// without a file.
TEST_F(WindowUseTest, SaveDbDocReadsInTheBackgroundAndCancelWritesNothing) {
  OpenOnThreeTables();
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  ClickButton("GenCode_sb");
  std::promise<void> looked;
  const std::shared_future<void> done_looking = looked.get_future().share();
  std::atomic<int> tables = 0;
  window->SetBeforeEachTable([&] {
    if (++tables == 1) done_looking.wait();
  });
  QString status;
  auto* progress = Find<QProgressBar>("Progress_pb");
  const auto connection = QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
    if (value != 1 || !status.isEmpty()) return;
    status = Find<QLabel>("Status_l")->text();
    EXPECT_FALSE(Find<QWidget>("SaveDbDoc_b")->isEnabled());
    ClickButton("Cancel_b");
    looked.set_value();
  });
  const fs::path file = m_output.Path() / "shop.md";
  dialogs.save_answers.push_back(Q(file));
  ClickButton("SaveDbDoc_b");
  QObject::disconnect(connection);
  window->SetBeforeEachTable(nullptr);
  EXPECT_TRUE(status.startsWith("Save DB Doc: reading table 1 of 3, ")) << status.toStdString();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Find<QLabel>("Status_l")->text(), "Cancelled; nothing was written.");

  dialogs.save_answers.push_back(Q(file));
  ClickButton("SaveDbDoc_b");
  EXPECT_EQ(ReadFileText(file).rfind("# ", 0), 0u) << ReadFileText(file).substr(0, 80);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// A page of a very large text shows its start, read-only; the save writes the whole text, also
// after a cancelled run.
TEST_F(WindowUseTest, AVeryLargeTextShowsItsStartAndIsSavedWhole) {
  OpenOnThreeTables();
  window->SetShownLines(5);
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  ClickButton("GenCode_sb");
  const QStringList shown = Text("DBCode_m").split('\n');
  ASSERT_EQ(shown.size(), 7);
  EXPECT_TRUE(shown[6].startsWith("... ")) << shown[6].toStdString();
  EXPECT_TRUE(shown[6].endsWith(" more lines are not shown here; Save Code writes all " +
                                QString::number(shown[6].section(' ', 1, 1).toInt() + 5) + "."));
  EXPECT_TRUE(Find<QPlainTextEdit>("DBCode_m")->isReadOnly());
  EXPECT_TRUE(Find<QPlainTextEdit>("DbDoc_m")->isReadOnly());

  // Cancelled: the whole earlier text is what a save writes.
  std::promise<void> looked;
  const std::shared_future<void> done_looking = looked.get_future().share();
  window->SetBeforeEachTable([&] { done_looking.wait(); });
  bool cancelled = false;
  const auto connection = QObject::connect(Find<QProgressBar>("Progress_pb"), &QProgressBar::valueChanged, [&](int) {
    if (cancelled) return;
    cancelled = true;
    ClickButton("Cancel_b");
    looked.set_value();
  });
  ClickButton("GenCode_sb");
  QObject::disconnect(connection);
  window->SetBeforeEachTable(nullptr);
  ASSERT_TRUE(cancelled);
  dialogs.save_answers.push_back(Q(m_output.Path() / "Create_DataBase.pas"));
  ClickButton("SaveCode_b");
  const LineList saved = ReadTextFile(m_output.Path() / "Create_DataBase.pas");
  EXPECT_EQ(saved.size(), static_cast<std::size_t>(shown[6].section(' ', 1, 1).toInt() + 5));
  EXPECT_NE(std::find(saved.begin(), saved.end(), "end."), saved.end());
  EXPECT_TRUE(dialogs.Errors().empty());

  // A new source gives the pages back to the user.
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB")});
  EXPECT_FALSE(Find<QPlainTextEdit>("DBCode_m")->isReadOnly());
}

}  // namespace
}  // namespace orvinel::testing
