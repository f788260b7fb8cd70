/*
 * Runs the main window, and the same program without a window, against real files in temporary
 * folders. A typical test writes tables, opens the window, queues the answers of the file dialogs,
 * clicks, and then reads the controls, the recorded message boxes and the files on disk. The
 * scripted dialogs keep what they were shown, so a test that acts repeatedly clears them or counts
 * on from the earlier boxes. The current directory is shared by the whole process and moves when
 * files are chosen or saved; several tests set it back on purpose. RunHeadless gives the exit
 * status and error text that are compared with what the window shows.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/headless_run.h"
#include "common/text_file.h"
#include "shell/map_file_places.h"
#include "tests/app/main_window_fixture.h"
#include "tests/pascalgen/pascal_compiler.h"
#include "tests/support/dbase_writer.h"

namespace orvinel::testing {
namespace {

// The unattended run of the program with these parameters: its exit status, and in `printed` what
// it wrote to standard error.
int RunHeadless(std::vector<std::string> parameters, std::string& printed) {
  // The program name takes the first place, as in a real argument list, so the parameters proper
  // count from 1.
  parameters.insert(parameters.begin(), "orvinel");
  std::vector<char*> argv;
  // The pointers refer to the strings inside `parameters`, so that vector must not change from
  // here until the run has ended.
  for (auto& word : parameters) argv.push_back(word.data());
  std::ostringstream error;
  std::streambuf* const saved = std::cerr.rdbuf(error.rdbuf());
  const int status = app::RunHeadless(static_cast<int>(argv.size()), argv.data());
  // The stream gets its own buffer back before `error` goes out of scope; otherwise later output
  // to std::cerr would go to a buffer that no longer exists.
  std::cerr.rdbuf(saved);
  printed = error.str();
  return status;
}

// Pins the names, captions, places and start values of the controls. Other tests find the controls
// by these names and reckon from these sizes, so a change of layout shows here first.
TEST_F(MainWindowTest, OpensWithTheDesignedLayoutAndStartState) {
  Open();
  EXPECT_EQ(window->objectName(), "MainFrm");
  EXPECT_EQ(Caption(), "MainFrm");
  EXPECT_EQ(window->size(), QSize(573, 455));
  EXPECT_EQ(FrontPage(), Find<QWidget>("TabTableList"));
  EXPECT_TRUE(ListedTables().isEmpty());
  auto* targets = Find<QComboBox>("CBDBTypes");
  EXPECT_EQ(targets->currentText(), "PARADOX");
  QStringList target_items;
  // The whole list is compared, order included: PARADOX comes first and is the start value, and
  // the servers follow. The test without the map file shows that PARADOX alone remains when that
  // file is absent.
  for (int i = 0; i < targets->count(); ++i) target_items << targets->itemText(i);
  EXPECT_EQ(target_items,
            (QStringList{"PARADOX", "PostgreSQL", "SQLite", "MariaDB/MySQL", "Firebird", "SQL Server", "Oracle"}));
  EXPECT_EQ(Find<QComboBox>("Alias_cb")->currentText(), "");
  EXPECT_EQ(Find<QLineEdit>("DbPath_eb")->text(), "");
  EXPECT_EQ(Find<QLineEdit>("DLLName_e")->text(), "CreateDataBase");
  EXPECT_EQ(Find<QLineEdit>("ProcName_e")->text(), "Create_DataBase");
  EXPECT_FALSE(Find<QCheckBox>("CodeCreateType")->isChecked());
  EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentWidget(), Find<QWidget>("CreationCode_ts"));
  EXPECT_EQ(Text("TblStructure_m"), "");
  EXPECT_EQ(Text("DBCode_m"), "");
  EXPECT_EQ(Text("DbDoc_m"), "");
  EXPECT_TRUE(dialogs.boxes.empty());

  struct Placed {
    const char* name;
    QString text;
    QRect place;
  };
  // The places are relative to the parent of the control, not to the window. The width of 310 for
  // the path box belongs to the window width of 573, from which the resize test reckons.
  const Placed placed[] = {
      {"Alias_cb", "", {8, 32, 129, 21}},      {"SelectDbPath_b", "Select DB Path", {144, 29, 89, 25}},
      {"DbPath_eb", "", {243, 32, 310, 21}},   {"SpeedButton1", "", {448, 4, 23, 22}},
      {"BitBtn1", "&Close", {472, 2, 75, 25}},
  };
  for (const Placed& control : placed) {
    SCOPED_TRACE(control.name);
    auto* widget = Find<QWidget>(control.name);
    EXPECT_EQ(widget->geometry(), control.place);
    // Only buttons have their text compared here; for the two boxes the cast gives null and the
    // empty text in the table goes unused. Their contents were checked above.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(button->text(), control.text);
    }
  }
  const std::pair<const char*, QPoint> labels[] = {{"Label1", {8, 16}}, {"Label2", {244, 16}}};
  for (const auto& [name, place] : labels) EXPECT_EQ(Find<QWidget>(name)->pos(), place) << name;
  EXPECT_EQ(Find<QLabel>("Label1")->text(), "Database Alias:");
  EXPECT_EQ(Find<QLabel>("Label2")->text(), "Database Path:");
  EXPECT_EQ(Find<QLabel>("Label3")->text(), "Convert To DB ");
  const std::pair<const char*, QString> captions[] = {{"CodeCreateType", "Create DLL Code"},
                                                      {"GenCode_sb", "Process List"},
                                                      {"SaveCode_b", "Save Code"},
                                                      {"SaveDbDoc_b", "Save DB Doc"},
                                                      {"SaveData_b", "Save Data"}};
  for (const auto& [name, caption] : captions) EXPECT_EQ(Find<QAbstractButton>(name)->text(), caption) << name;
  EXPECT_EQ(Find<QLabel>("Panel6")->text(), "Tables List");
  EXPECT_EQ(Find<QLabel>("Panel5")->text(), "Table Structure");
  EXPECT_EQ(Find<QWidget>("Panel1")->height(), 58);
  EXPECT_EQ(Find<QWidget>("Panel3")->width(), 185);
  EXPECT_EQ(Find<QSplitter>("Splitter2")->handleWidth(), 3);
  EXPECT_EQ(Find<QListWidget>("TblsList_lb")->selectionMode(), QAbstractItemView::ExtendedSelection);

  auto* pages = Find<QTabWidget>("PageControl2");
  EXPECT_EQ(pages->tabText(pages->indexOf(Find<QWidget>("TabTableList"))), "Table List");
  EXPECT_EQ(pages->tabText(pages->indexOf(Find<QWidget>("TabGenerate"))), "Generate");
  auto* outputs = Find<QTabWidget>("PageControl1");
  EXPECT_EQ(outputs->tabText(outputs->indexOf(Find<QWidget>("CreationCode_ts"))), "Code to Create New Database");
  EXPECT_EQ(outputs->tabText(outputs->indexOf(Find<QWidget>("DbDoc_ts"))), "Database Documentation");
}

// PARADOX needs no map file: the start says what follows in the status line, where it looked in
// the Log, and shows no box.
TEST_F(MainWindowTest, WithoutTheMapFileTheTargetListHoldsOnlyParadox) {
  // The file must go before the window is created, because the fixture has already copied it to
  // the start-up folder.
  fs::remove(m_start.Path() / "SQL Maps.txt");
  Open();
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(Find<QLabel>("Status_l")->text(),
            "Only PARADOX can be the target: no SQL Maps.txt was found (the Log says where it was looked for).");
  // Only the first line of the notice is looked for in the Log.
  EXPECT_TRUE(Text("Log_m").contains(
      QString::fromStdString(shell::MissingSqlMapNotice(shell::MapFileDirectories(m_start.Path())))
          .section('\n', 0, 0)));
  auto* targets = Find<QComboBox>("CBDBTypes");
  EXPECT_EQ(targets->count(), 1);
  EXPECT_EQ(targets->currentText(), "PARADOX");
}

// The path box takes up the whole change in width, and the close button moves with the right edge.
// At 673 the window is 100 wider than at the start, so the box goes from 310 to 410 and the button
// from 472 to 572.
TEST_F(MainWindowTest, PathBoxFollowsTheWindowWidth) {
  Open();
  auto* path_box = Find<QLineEdit>("DbPath_eb");
  auto* close_button = Find<QWidget>("BitBtn1");
  window->resize(673, 455);
  EXPECT_EQ(path_box->width(), 410);
  EXPECT_EQ(close_button->geometry(), QRect(572, 2, 75, 25));
  window->resize(553, 455);
  // Narrower than at the start works the same way: 553 is 20 less than 573, so the box has 310 -
  // 20 = 290.
  EXPECT_EQ(path_box->width(), 290);
  // The two start widths stay as they were through both resizes; they are the fixed base of the
  // reckoning, not the present size.
  EXPECT_EQ(window->CreateWidth(), 573);
  EXPECT_EQ(window->CreatePathWidth(), 310);
}

// The help names what the window offers today, so that a first-time user finds each of them.
TEST_F(MainWindowTest, HelpButtonShowsTheHelpMessage) {
  Open();
  ClickButton("SpeedButton1");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, ScriptedDialogs::BoxKind::message);
  // The words are looked for singly, so the help may be reworded freely as long as it still
  // mentions each of these.
  for (const char* mention : {"Database Alias", "Select DB Path", "Whole Folder", "Access", "Enter", "Tables List",
                              "PARADOX", "SQL server", "Save Data", "Process List", "Cancel", "Diagram", "Ctrl+click",
                              "Save Code", "Save DB Doc", "Markdown", "HTML", "replacing", "search box", "Log"}) {
    EXPECT_TRUE(dialogs.boxes[0].text.contains(mention)) << mention;
  }
}

TEST_F(MainWindowTest, ChoosingAnAliasListsItsTables) {
  // Empty files are enough, because listing goes by name and does not open the tables; reading one
  // happens only when it is clicked or processed.
  for (const char* name : {"orders.db", "Customer.DB", "parts.dbf", "notes.txt"}) WriteText(m_data.Path() / name, "");
  // SHOP is added before ARCHIVE, yet the box lists ARCHIVE first, so the order shown is not that
  // of the alias file.
  AddAlias("SHOP", m_data.Path());
  AddAlias("ARCHIVE", m_output.Path());
  Open();
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));

  auto* alias_box = Find<QComboBox>("Alias_cb");
  alias_box->showPopup();
  alias_box->hidePopup();
  ASSERT_EQ(alias_box->count(), 2);
  EXPECT_EQ(alias_box->itemText(0), "ARCHIVE");
  EXPECT_EQ(alias_box->itemText(1), "SHOP");
  // A null override cursor means that the busy cursor, if one was set while the aliases were read,
  // has been taken off again.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  alias_box->setCurrentIndex(1);
  // Qt sends `activated` only for a choice made by the user, not for setCurrentIndex, so the test
  // has to send it itself.
  emit alias_box->activated(1);
  EXPECT_EQ(FrontPage(), Find<QWidget>("TabTableList"));
  EXPECT_EQ(Caption(), "Database -- SHOP");
  EXPECT_EQ(alias_box->currentText(), "SHOP");
  // With an alias the path is shown as the alias file has it, without a closing slash. Select DB
  // Path shows the folder with one.
  EXPECT_EQ(Find<QLineEdit>("DbPath_eb")->text(), Q(m_data.Path()));
  // A text file is a table only with a schema beside it.
  EXPECT_EQ(ListedTables(), (QStringList{"Customer.DB", "orders.db", "parts.dbf"}));
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MainWindowTest, TypingANameThatIsNoAliasKeepsTheSource) {
  WriteText(m_data.Path() / "ORDERS.DB", "");
  AddAlias("SHOP", m_data.Path());
  Open();
  auto* alias_box = Find<QComboBox>("Alias_cb");
  // Typing goes letter by letter, and the box tries the text after each: S, SH and SHO fail and
  // SHOP succeeds, which makes the three errors counted below.
  QTest::keyClicks(alias_box->lineEdit(), "SHOP");
  ASSERT_EQ(ListedTables(), QStringList{"ORDERS.DB"});
  // Each intermediate text was applied, and none of them is an alias.
  ASSERT_EQ(dialogs.Errors().size(), 3u);
  EXPECT_EQ(dialogs.Errors()[0], "Unknown database.\nAlias: S.");

  dialogs.boxes.clear();
  QTest::keyClicks(alias_box->lineEdit(), "X");
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  EXPECT_EQ(dialogs.Errors()[0], "Unknown database.\nAlias: SHOPX.");
  // The box keeps the text just typed while caption, path and list stay with SHOP, so the text in
  // the alias box does not always name the present source.
  EXPECT_EQ(alias_box->currentText(), "SHOPX");
  EXPECT_EQ(Caption(), "Database -- SHOP");
  EXPECT_EQ(Find<QLineEdit>("DbPath_eb")->text(), Q(m_data.Path()));
  EXPECT_EQ(ListedTables(), QStringList{"ORDERS.DB"});
}

TEST_F(MainWindowTest, SelectDbPathListsExactlyTheChosenFiles) {
  for (const char* name : {"ORDERS.DB", "CUSTOMER.DB", "PARTS.DBF"}) WriteText(m_data.Path() / name, "");
  Open();
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));

  ChooseFiles({Q(m_data.Path() / "ORDERS.DB")});
  ASSERT_EQ(dialogs.open_dialogs.size(), 1u);
  const app::FileDialogSettings& first = dialogs.open_dialogs[0];
  EXPECT_EQ(first.title, "Select database directory or data tables");
  // Every kind of source at once first, Access and Visual FoxPro databases included.
  ASSERT_EQ(first.filters.size(), 4u);
  EXPECT_EQ(first.filters[0].description, "All supported files");
  EXPECT_EQ(first.filters[0].patterns, (QStringList{"*.db", "*.dbf", "*.txt", "*.mdb", "*.accdb", "*.dbc"}));
  EXPECT_EQ(first.filters[1].description, "Pdox(*.db), dBase(*.dbf),Ascii(*.txt)");
  EXPECT_EQ(first.filters[1].patterns, (QStringList{"*.db", "*.dbf", "*.txt"}));
  EXPECT_EQ(first.filters[2].patterns, (QStringList{"*.mdb", "*.accdb"}));
  EXPECT_EQ(first.filters[3].patterns, QStringList{"*.dbc"});
  // Of the files the patterns match, only tables are listed: a text file needs its schema.
  ASSERT_TRUE(first.shows);
  WriteText(m_output.Path() / "readme.txt", "read me");
  WriteText(m_output.Path() / "NOTES.TXT", "");
  // The schema has the same base name as NOTES.TXT, and that makes the text file a table;
  // readme.txt has none and is hidden.
  WriteText(m_output.Path() / "NOTES.SCH",
            "[NOTES]\nFILETYPE=VARYING\nCHARSET=ascii\nDELIMITER=\"\nSEPARATOR=,\nFIELD1=TOPIC,CHAR,20,00,00\n");
  const std::pair<const char*, bool> shown[] = {{"readme.txt", false}, {"NOTES.TXT", true}};
  for (const auto& [name, expected] : shown) EXPECT_EQ(first.shows(Q(m_output.Path() / name)), expected) << name;
  EXPECT_TRUE(first.shows(Q(m_data.Path() / "ORDERS.DB")));
  // No source has been chosen yet, so the first dialog proposes neither folder nor file. The
  // second one, below, starts in the folder of the first choice.
  EXPECT_EQ(first.initial_directory, "");
  EXPECT_EQ(first.file_name, "");

  const QString folder = QString::fromStdString(m_data.PathWithSlash());
  EXPECT_EQ(FrontPage(), Find<QWidget>("TabTableList"));
  EXPECT_EQ(ListedTables(), QStringList{"ORDERS.DB"});
  EXPECT_EQ(Caption(), "Database -- " + folder);
  EXPECT_EQ(Find<QComboBox>("Alias_cb")->currentText(), "");
  EXPECT_EQ(Find<QLineEdit>("DbPath_eb")->text(), folder);
  // Choosing files also moves the current directory of the process to their folder.
  EXPECT_EQ(fs::current_path(), m_data.Path());

  ChooseFiles({Q(m_data.Path() / "PARTS.DBF"), Q(m_data.Path() / "CUSTOMER.DB")});
  EXPECT_EQ(dialogs.open_dialogs[1].initial_directory, folder);
  EXPECT_EQ(dialogs.open_dialogs[1].file_name, "*.db");
  // A new choice replaces the list instead of adding to it: ORDERS.DB is gone. The names are
  // sorted, though PARTS.DBF was given first.
  EXPECT_EQ(ListedTables(), (QStringList{"CUSTOMER.DB", "PARTS.DBF"}));

  // Cancelling changes nothing but the front page.
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  // Set away from the data folder so that a change of directory made by a cancelled dialog would
  // be seen.
  fs::current_path(m_start.Path());
  ClickButton("SelectDbPath_b");
  // No answer was queued, so the scripted dialog counts the call as unexpected and acts as
  // cancelled. Here that is the wanted case, hence the count of 1.
  EXPECT_EQ(dialogs.unexpected_dialogs, 1);
  EXPECT_EQ(FrontPage(), Find<QWidget>("TabTableList"));
  EXPECT_EQ(ListedTables(), (QStringList{"CUSTOMER.DB", "PARTS.DBF"}));
  EXPECT_EQ(Caption(), "Database -- " + folder);
  EXPECT_EQ(fs::current_path(), m_start.Path());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MainWindowTest, ABrokenTableShowsItsErrorInThePaneAndRestoresTheCursor) {
  WriteText(m_data.Path() / "BROKEN.DB", "not a table");
  // The length is given because the second byte is zero: taken as a plain C string, the text would
  // end before it and the file would have one byte.
  WriteText(m_data.Path() / "TORN.DB", std::string("\x20\x00", 2));
  Open();
  ChooseFiles({Q(m_data.Path() / "BROKEN.DB"), Q(m_data.Path() / "TORN.DB")});
  // Text is put in first, so that the check below also shows that an error replaces what stood in
  // the pane.
  Find<QPlainTextEdit>("TblStructure_m")->setPlainText("earlier listing");
  ClickTable("BROKEN.DB");
  // The plain sentence first, then the engine's text with the file.
  const QString pane = Text("TblStructure_m");
  EXPECT_TRUE(pane.startsWith("The table BROKEN.DB is damaged and cannot be read")) << pane.toStdString();
  EXPECT_TRUE(pane.contains("The other tables can still be converted.\n\nCorrupt table/index header.\n"));
  EXPECT_TRUE(pane.contains(Q(m_data.Path() / "BROKEN.DB")));
  EXPECT_TRUE(Find<QLabel>("Status_l")->text().startsWith("BROKEN.DB cannot be shown: The table BROKEN.DB is damaged"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Stepping on through damaged tables with the keys shows each in the pane, never a box.
  QTest::keyClick(Find<QListWidget>("TblsList_lb"), Qt::Key_Down);
  Settle();
  EXPECT_TRUE(Text("TblStructure_m").startsWith("The table TORN.DB is damaged"))
      << Text("TblStructure_m").toStdString();
  EXPECT_TRUE(dialogs.boxes.empty());

  // Process List leaves the tables out with their errors, named in notices, in the code and in
  // the documentation; the window goes on.
  ClickTable("BROKEN.DB", Qt::ControlModifier);
  Find<QPlainTextEdit>("DBCode_m")->setPlainText("earlier code");
  Find<QPlainTextEdit>("DbDoc_m")->setPlainText("earlier documentation");
  ClickButton("GenCode_sb");
  EXPECT_TRUE(dialogs.Errors().empty());
  // One notice for each table left out, and both count as messages, not as errors: the run itself
  // succeeded.
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith("Table BROKEN.DB is left out: Corrupt table/index header. "))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_TRUE(Text("DBCode_m").contains("{ Table BROKEN.DB left out: Corrupt table/index header. "));
  EXPECT_TRUE(Text("DbDoc_m").contains("Table: BROKEN.DB\n  Left out: Corrupt table/index header. "));
  // The first number counts the tables of the run, those left out included, so with both damaged
  // the line still says 2.
  EXPECT_EQ(Find<QLabel>("Status_l")->text(),
            "Made the code and documentation of 2 tables for PARADOX; 2 left out (see the notice).");
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainWindowTest, ClickingATableShowsItsStructureAndOneEmptyLine) {
  WriteShopTables();
  Open();
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB"), Q(m_data.Path() / "CUSTOMER.DB")});
  ClickTable("CUSTOMER.DB");
  // The expected text is made by the report code straight from the file, so this checks that the
  // window shows that listing and adds just one line end.
  EXPECT_EQ(Text("TblStructure_m"), Listing("CUSTOMER.DB") + "\n");
  EXPECT_TRUE(Text("TblStructure_m").startsWith("Table: CUSTOMER.DB\n"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Another table replaces it, also when reached with the keyboard.
  QTest::keyClick(Find<QListWidget>("TblsList_lb"), Qt::Key_Down);
  Settle();
  EXPECT_EQ(Text("TblStructure_m"), Listing("ORDERS.DB") + "\n");
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MainWindowTest, ProcessListReadsTheSelectedTablesOrAllOfThem) {
  WriteShopTables();
  Open();
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB"), Q(m_data.Path() / "CUSTOMER.DB")});
  const std::string folder = m_data.PathWithSlash();

  ClickTable("ORDERS.DB");
  ClickButton("GenCode_sb");
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
  QString documentation = Text("DbDoc_m");
  // The header names the current directory, then the chosen one.
  EXPECT_TRUE(documentation.startsWith(QString::fromStdString("DATABASE STRUCTURE -- " + m_data.Path().string() +
                                                              " (" + folder + ") ")))
      << documentation.toStdString();
  EXPECT_TRUE(documentation.endsWith("\n\n" + Listing("ORDERS.DB")));
  EXPECT_FALSE(documentation.contains("CUSTOMER.DB"));
  const QString code = Text("DBCode_m");
  EXPECT_TRUE(code.contains("ORDERS")) << code.toStdString();
  EXPECT_FALSE(code.contains("CUSTOMER"));

  // None selected: every table, in list order; the documentation grows, the code is replaced.
  ClickTable("ORDERS.DB", Qt::ControlModifier);
  ClickButton("GenCode_sb");
  documentation = Text("DbDoc_m");
  // The documentation box now holds both runs, while the code box below holds one procedure: text
  // the user may have edited in the documentation is kept, but the code is made anew.
  EXPECT_EQ(documentation.count("DATABASE STRUCTURE -- "), 2);
  EXPECT_TRUE(documentation.endsWith("\n\n" + Listing("CUSTOMER.DB") + "\n\n" + Listing("ORDERS.DB")));
  EXPECT_EQ(Text("DBCode_m").count("procedure BuildTables("), 1);
  EXPECT_TRUE(Text("DBCode_m").contains("CUSTOMER"));
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MainWindowTest, ProcessListWithAServerWritesTheScriptAndTheDocumentation) {
  WriteShopTables();
  Open();
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB"), Q(m_data.Path() / "CUSTOMER.DB")});
  Find<QPlainTextEdit>("DbDoc_m")->setPlainText("earlier documentation");
  auto* targets = Find<QComboBox>("CBDBTypes");
  // Looked up by name, since its position depends on the order of the list. An unknown name would
  // give -1, which the next check would catch.
  targets->setCurrentIndex(targets->findText("SQLite"));
  ASSERT_EQ(targets->currentText(), "SQLite");
  ClickButton("GenCode_sb");
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
  const QString script = Text("DBCode_m");
  EXPECT_TRUE(script.contains("CREATE TABLE")) << script.toStdString();
  EXPECT_TRUE(script.contains("CUSTOMER"));
  EXPECT_TRUE(script.contains("ORDERS"));
  // The documentation of the tables follows, as for PARADOX, and can be saved.
  QString documentation = Text("DbDoc_m");
  EXPECT_TRUE(documentation.startsWith("earlier documentation\nDATABASE STRUCTURE -- ")) << documentation.toStdString();
  EXPECT_TRUE(documentation.endsWith("\n\n" + Listing("CUSTOMER.DB") + "\n\n" + Listing("ORDERS.DB")));
  EXPECT_TRUE(Find<QPushButton>("SaveDbDoc_b")->isEnabled());

  // A second run replaces the script; a target typed in lower case is a server name too.
  ClickButton("GenCode_sb");
  // The scripts can be compared as whole texts because the fixture fixes the date stamp; with the
  // real time, two runs could differ.
  EXPECT_EQ(Text("DBCode_m"), script);
  targets->setEditText("paradox");
  ClickButton("GenCode_sb");
  EXPECT_FALSE(Text("DBCode_m").contains("unit ")) << Text("DBCode_m").toStdString();
  // Each of the three runs in this test added one report, the one with the typed target included.
  EXPECT_EQ(Text("DbDoc_m").count("DATABASE STRUCTURE -- "), 3);
}

TEST_F(MainWindowTest, SaveDataIsForAnSqlTargetAndLeavesOutATableItCannotRead) {
  WriteText(m_data.Path() / "BROKEN.DB", "not a table");
  Open();
  ChooseFiles({Q(m_data.Path() / "BROKEN.DB")});
  auto* targets = Find<QComboBox>("CBDBTypes");
  // PARADOX is the start target and has no data script, so the button is off until an SQL server
  // is chosen.
  EXPECT_FALSE(Find<QPushButton>("SaveData_b")->isEnabled());
  targets->setCurrentIndex(targets->findText("PostgreSQL"));
  ASSERT_TRUE(Find<QPushButton>("SaveData_b")->isEnabled());

  const fs::path file = m_output.Path() / "data.sql";
  // An earlier file is there so that the run has something to replace; the text read back below
  // comes from the new script.
  WriteText(file, "old data");
  dialogs.save_answers.push_back(Q(file));
  ClickButton("SaveData_b");
  EXPECT_TRUE(dialogs.Errors().empty());
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith("Table BROKEN.DB is left out: Corrupt table/index header. "))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_NE(ReadFileText(file).find("/* Data of table BROKEN.DB left out: Corrupt table/index header. "),
            std::string::npos);
  // Exactly one entry in the folder means that neither a temporary file nor a file of rejected
  // rows was left beside the script.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_output.Path()), {}), 1);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(window->findChild<QWidget*>("SaveDataProgress"), nullptr);

  // Typing the target switches the button just as choosing it from the list does.
  targets->setEditText("PARADOX");
  EXPECT_FALSE(Find<QPushButton>("SaveData_b")->isEnabled());
}

TEST_F(MainWindowTest, SaveDataSetsBadValuesAsideAsChosenAndShowsWhatEachTableCameTo) {
  DbfTable stock;
  stock.fields = {{"NAME", 'C', 6}, {"QTY", 'N', 5}};
  // Two rows: the first is good, and the second has asterisks in a numeric field, which is how
  // dBase marks a number too wide for it. The value cannot be read, while the name beside it can.
  stock.records = {{{"bolt", RightAligned("3", 5)}}, {{"nut", "*****"}}};
  WriteFileBytes(m_data.Path() / "STOCK.DBF", DbfImage(stock));
  Open();
  ChooseFiles({Q(m_data.Path() / "STOCK.DBF")});
  auto* targets = Find<QComboBox>("CBDBTypes");
  targets->setCurrentIndex(targets->findText("SQLite"));
  const struct {
    int choice;  // of BadValues_cb
    const char* rows_written;
    const char* values_nulled;
  } cases[] = {{0, "1", "0"}, {2, "2", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    Find<QComboBox>("BadValues_cb")->setCurrentIndex(c.choice);
    const fs::path file = m_output.Path() / "data.sql";
    dialogs.save_answers.push_back(Q(file));
    // Cleared so that tables[0] is the summary of this pass; otherwise the second pass would look
    // at the first one's figures.
    dialogs.tables.clear();
    ClickButton("SaveData_b");
    ASSERT_TRUE(dialogs.Errors().empty()) << dialogs.Errors()[0].toStdString();
    ASSERT_EQ(dialogs.tables.size(), 1u);
    const auto& shown = dialogs.tables[0];
    ASSERT_EQ(shown.rows.size(), 1u);
    // The columns are the table, the rows read, written and set aside, the values nulled, and the
    // reason with its count. For a case that loses no row, the fourth is 0 though the reason is
    // still given.
    EXPECT_EQ(shown.rows[0], (QStringList{"STOCK.DBF", "2", c.rows_written, c.choice == 0 ? "1" : "0", c.values_nulled,
                                          "unreadable value 1"}));
    // The name of the second file is taken from the script's: data.sql gives data.rejects.tsv in
    // the same folder. It is written in both cases, since a nulled value is recorded there too.
    EXPECT_EQ(shown.text, "Rows and values set aside are in " + Q(m_output.Path() / "data.rejects.tsv") + ".");
    EXPECT_TRUE(fs::exists(m_output.Path() / "data.rejects.tsv"));
  }
}

TEST_F(MainWindowTest, ProcessListReadsTheChosenFolderAfterASaveDialogMovedAway) {
  WriteShopTables();
  Open();
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB")});
  Find<QPlainTextEdit>("DbDoc_m")->setPlainText("notes");
  dialogs.save_answers.push_back(Q(m_output.Path() / "doc.txt"));
  ClickButton("SaveDbDoc_b");
  // The save served only to move the current directory to the output folder. Its text is removed
  // so that the new header stands at the very start of the box.
  Find<QPlainTextEdit>("DbDoc_m")->clear();
  ClickButton("GenCode_sb");
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
  // The header shows where the current directory was, the listing comes from the chosen folder.
  EXPECT_TRUE(Text("DbDoc_m").startsWith(QString::fromStdString(
      "DATABASE STRUCTURE -- " + m_output.Path().string() + " (" + m_data.PathWithSlash() + ") ")));
  EXPECT_TRUE(Text("DbDoc_m").endsWith(Listing("ORDERS.DB")));
}

TEST_F(MainWindowTest, SaveCodeAfterALibraryModeRunWritesTheUnitAndTheProject) {
  WriteShopTables();
  Open();
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB")});
  Find<QCheckBox>("CodeCreateType")->setChecked(true);
  // This name is used twice: for the project file, ShopLib.dpr, and for the library named inside
  // it.
  Find<QLineEdit>("DLLName_e")->setText("ShopLib");
  ClickButton("GenCode_sb");
  const QString code = Text("DBCode_m");
  dialogs.save_answers.push_back(Q(m_output.Path() / "Create_DataBase.pas"));
  ClickButton("SaveCode_b");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Created ShopLib.dpr in " + Q(m_output.Path()));
  // The box separates lines with a bare line feed; the file has carriage return and line feed, and
  // the last line is ended too.
  EXPECT_EQ(QString::fromStdString(ReadFileText(m_output.Path() / "Create_DataBase.pas")),
            QString(code).replace("\n", "\r\n") + "\r\n");
  const std::string project = ReadFileText(m_output.Path() / "ShopLib.dpr");
  EXPECT_EQ(project.rfind("library ShopLib;\r\n", 0), 0u) << project;
}

TEST_F(MainWindowTest, SaveDbDocWritesTheTextAsTheBoxHoldsIt) {
  Open();
  // The text does not come from a run at all: what is saved is the present content of the box,
  // edits included.
  Find<QPlainTextEdit>("DbDoc_m")->setPlainText("first line\nsecond, edited");
  const fs::path file = m_output.Path() / "doc.txt";
  dialogs.save_answers.push_back(Q(file));
  ClickButton("SaveDbDoc_b");
  ASSERT_EQ(dialogs.save_dialogs.size(), 1u);
  const app::FileDialogSettings& shown = dialogs.save_dialogs[0];
  EXPECT_EQ(shown.default_suffix, "TXT");
  EXPECT_EQ(shown.file_name, "");
  ASSERT_EQ(shown.filters.size(), 4u);
  EXPECT_EQ(shown.filters[0].description, "Text (*.txt,*.doc)");
  EXPECT_EQ(shown.filters[0].patterns, (QStringList{"*.txt", "*.doc"}));
  EXPECT_EQ(shown.filters[3].description, "All files (*.*)");
  EXPECT_EQ(ReadFileText(file), "first line\r\nsecond, edited\r\n");
  // Saving moves the current directory to the folder of the file, which later runs show in the
  // header of the documentation.
  EXPECT_EQ(fs::current_path(), m_output.Path());

  // Cancelling writes nothing.
  fs::remove(file);
  ClickButton("SaveDbDoc_b");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MainWindowTest, SaveCodeWritesTheLibraryProjectBesideTheCodeInLibraryMode) {
  Open();
  Find<QPlainTextEdit>("DBCode_m")->setPlainText("unit Create_DataBase;");
  const fs::path code_file = m_output.Path() / "Create_DataBase.pas";

  dialogs.save_answers.push_back(Q(code_file));
  ClickButton("SaveCode_b");
  ASSERT_EQ(dialogs.save_dialogs.size(), 1u);
  const app::FileDialogSettings& shown = dialogs.save_dialogs[0];
  // The proposed file name is the content of ProcName_e, here still its start value; after the
  // change to Unit7 the second dialog proposes that.
  EXPECT_EQ(shown.file_name, "Create_DataBase");
  EXPECT_EQ(shown.default_suffix, "pas");
  ASSERT_EQ(shown.filters.size(), 2u);
  EXPECT_EQ(shown.filters[0].description, "Include (*.pas;*.inc;*.txt)");
  EXPECT_EQ(shown.filters[0].patterns, (QStringList{"*.pas", "*.inc", "*.txt"}));
  EXPECT_EQ(ReadFileText(code_file), "unit Create_DataBase;\r\n");
  EXPECT_FALSE(fs::exists(m_output.Path() / "CreateDataBase.dpr"));
  EXPECT_TRUE(dialogs.boxes.empty());

  // Ticked now, without a library-mode Process List since start: an empty project file.
  Find<QCheckBox>("CodeCreateType")->setChecked(true);
  Find<QLineEdit>("ProcName_e")->setText("Unit7");
  // The first save moved the current directory to the output folder. It is set back so that the
  // test can tell a project written beside the unit from one written in the current directory.
  fs::current_path(m_start.Path());
  dialogs.save_answers.push_back(Q(code_file));
  ClickButton("SaveCode_b");
  EXPECT_EQ(dialogs.save_dialogs[1].file_name, "Unit7");
  EXPECT_EQ(ReadFileText(m_output.Path() / "CreateDataBase.dpr"), "");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, ScriptedDialogs::BoxKind::message);
  EXPECT_EQ(dialogs.boxes[0].text, "Created CreateDataBase.dpr in " + Q(m_output.Path()));
  EXPECT_FALSE(fs::exists(m_start.Path() / "CreateDataBase.dpr"));

  // Cancelling writes nothing.
  fs::remove(code_file);
  ClickButton("SaveCode_b");
  EXPECT_FALSE(fs::exists(code_file));
  // Still the one box from the save before: a cancelled save reports nothing.
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

// Free Pascal finds a unit only in a file of the unit's name: saved under another name, the unit
// takes that name, and the library project uses it.
TEST_F(MainWindowTest, TheUnitTakesTheNameOfItsFileAndTheLibraryCompiles) {
  WriteShopTables();
  Open();
  ChooseFiles({Q(m_data.Path() / "CUSTOMER.DB"), Q(m_data.Path() / "ORDERS.DB")});
  Find<QCheckBox>("CodeCreateType")->setChecked(true);
  Find<QLineEdit>("DLLName_e")->setText("ShopLib");
  ClickButton("GenCode_sb");

  // A name no unit can have is refused before anything is written.
  dialogs.save_answers.push_back(Q(m_output.Path() / "my shop.pas"));
  ClickButton("SaveCode_b");
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  EXPECT_TRUE(
      dialogs.Errors()[0].startsWith("A Pascal unit is saved under its own name, and my shop.pas cannot give one"))
      << dialogs.Errors()[0].toStdString();
  // The name is checked before either file is written, so the refusal leaves no project without
  // its unit.
  EXPECT_TRUE(fs::is_empty(m_output.Path()));

  dialogs.save_answers.push_back(Q(m_output.Path() / "ShopTables.pas"));
  ClickButton("SaveCode_b");
  // Still the one error from the refused name; the second save added none.
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  const std::string unit = ReadFileText(m_output.Path() / "ShopTables.pas");
  // Four places must agree on the new name: the unit line, the header comment, the `in` clause of
  // the project and, below, the name box. If one kept the old name, the project and its unit would
  // no longer fit together.
  EXPECT_NE(unit.find("\r\nunit ShopTables;\r\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("  Unit Name:      ShopTables\r\n"), std::string::npos);
  EXPECT_NE(ReadFileText(m_output.Path() / "ShopLib.dpr").find("  ShopTables in 'ShopTables.pas';\r\n"),
            std::string::npos);
  // The boxes show what was saved.
  EXPECT_TRUE(Text("DBCode_m").contains("\nunit ShopTables;\n"));
  EXPECT_EQ(Find<QLineEdit>("ProcName_e")->text(), "ShopTables");

  // The skip comes last so that the checks above run on every machine; only the compiling needs
  // Free Pascal.
  if (!FreePascalAvailable()) GTEST_SKIP() << "fpc is not installed";
  // A folder of its own keeps what the compiler writes away from the saved files.
  TempDirectory build;
  const CompileResult compiled =
      CompileGeneratedCode(build.Path(), "ShopTables", ReadTextFile(m_output.Path() / "ShopTables.pas"), "ShopLib",
                           ReadTextFile(m_output.Path() / "ShopLib.dpr"));
  EXPECT_TRUE(compiled.ok) << compiled.output;
}

TEST_F(MainWindowTest, SaveCodeAsksBeforeReplacingTheLibraryProjectBesideTheUnit) {
  Open();
  Find<QPlainTextEdit>("DBCode_m")->setPlainText("unit Create_DataBase;");
  Find<QCheckBox>("CodeCreateType")->setChecked(true);
  const fs::path code_file = m_output.Path() / "Create_DataBase.pas";
  const fs::path project_file = m_output.Path() / "CreateDataBase.dpr";
  WriteText(project_file, "another library");
  // Keeping has to come first: the pass that replaces overwrites the other library's text, which
  // the first pass expects to find unchanged.
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "keep");
    dialogs.questions.clear();
    dialogs.save_answers.push_back(Q(code_file));
    dialogs.ask_answers.push_back(replace);
    ClickButton("SaveCode_b");
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0],
              "CreateDataBase.dpr already exists in " + Q(m_output.Path()) + ".\nDo you want to replace it?");
    // Kept: neither file is written, so the unit never parts from its project.
    EXPECT_EQ(fs::exists(code_file), replace);
    // The replaced project is empty because no Process List ran in library mode in this window, so
    // there is no project text to write.
    EXPECT_EQ(ReadFileText(project_file), replace ? "" : "another library");
  }
  // Every dialog and question of both passes met a queued answer, so the question was asked once
  // per save and nowhere else.
  EXPECT_EQ(dialogs.unexpected_dialogs, 0);
}

TEST_F(MainWindowTest, ASaveThatCannotWriteShowsTheErrorAndTheWindowGoesOn) {
  Open();
  Find<QPlainTextEdit>("DBCode_m")->setPlainText("text");
  Find<QCheckBox>("CodeCreateType")->setChecked(true);
  // The folder does not exist, so the file cannot be created there, whatever rights the test has.
  const fs::path code_file = m_output.Path() / "missing folder" / "x.pas";
  dialogs.save_answers.push_back(Q(code_file));
  ClickButton("SaveCode_b");
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  EXPECT_TRUE(dialogs.Errors()[0].contains("x.pas")) << dialogs.Errors()[0].toStdString();
  EXPECT_FALSE(fs::exists(m_output.Path() / "CreateDataBase.dpr"));
  // The failed save leaves the code in its box, so the user can try again elsewhere without making
  // it anew.
  EXPECT_EQ(Text("DBCode_m"), "text");
  EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, ProcessListAppendsOneDocumentationReportPerRun) {
  Open();
  ChooseFiles({});  // cancelled: still no source, nothing to process
  EXPECT_FALSE(Find<QAbstractButton>("GenCode_sb")->isEnabled());
  // The tables are written only now, since the part above is about a window that has no source.
  WriteShopTables();
  ChooseFiles({Q(m_data.Path() / "ORDERS.DB")});
  ClickButton("GenCode_sb");
  ClickButton("GenCode_sb");
  const QString documentation = Text("DbDoc_m");
  EXPECT_EQ(documentation.count("DATABASE STRUCTURE -- "), 2) << documentation.toStdString();
  // Each run brings its own copy of the listing, so counting only the headers would not be enough
  // to show that both reports are whole.
  EXPECT_EQ(documentation.count(Listing("ORDERS.DB")), 2);
  EXPECT_TRUE(dialogs.Errors().empty());
}

// The command line, applied when the window is first shown.
TEST_F(MainWindowTest, ParametersWithoutAnOutputFileOpenTheWindowOnTheSource) {
  WriteShopTables();
  // One name is in capitals and the other in small letters: the case of a parameter name does not
  // matter. Neither names an output file, so nothing runs and the window stays.
  Open({"PROCNAME=Unit1", "dbpath=" + m_data.PathWithSlash()});
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(FrontPage(), Find<QWidget>("TabTableList"));
  // Given a folder by DBPATH, the window lists all its tables, unlike a choice of single files.
  EXPECT_EQ(ListedTables(), (QStringList{"CUSTOMER.DB", "ORDERS.DB"}));
  EXPECT_EQ(Find<QLineEdit>("ProcName_e")->text(), "Unit1");
  EXPECT_EQ(Find<QLineEdit>("DbPath_eb")->text(), QString::fromStdString(m_data.PathWithSlash()));
  EXPECT_EQ(Caption(), QString::fromStdString("Database -- " + m_data.PathWithSlash()));
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MainWindowTest, AnUnattendedRunWritesItsFilesAndClosesTheWindow) {
  // Create is used and not Open, which waits for the window to appear and would fail on one that
  // closes itself. The values test the reading of parameters: a comma after the folder is
  // accepted, and only the first equals sign divides, so the file is named doc=1.txt.
  Create({"DBPATH=" + m_data.PathWithSlash() + ",", "DOCFILE=doc=1.txt"});
  Settle();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(dialogs.boxes.empty());
  // The file name has no folder, so it is written to the start-up directory.
  const std::string documentation = ReadFileText(m_start.Path() / "doc=1.txt");
  EXPECT_EQ(documentation.rfind("DATABASE STRUCTURE -- ", 0), 0u) << documentation;
}

TEST_F(MainWindowTest, ABadParameterIsShownAndTheWindowOpensWithTheEarlierEffects) {
  Open({"PROCNAME=Unit1", "/data", "DOCFILE=doc.txt"});
  Settle();
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  // The number is the place of the parameter, counted from 1. Those before it have taken effect,
  // as the name below shows, but the output asked for after it is not made.
  EXPECT_EQ(dialogs.Errors()[0], "Program parameter(2) /data cannot be interpreted.");
  EXPECT_EQ(Find<QLineEdit>("ProcName_e")->text(), "Unit1");
  EXPECT_FALSE(fs::exists(m_start.Path() / "doc.txt"));
}

TEST_F(MainWindowTest, AnUnknownAliasParameterIsShownAndNothingRuns) {
  Open({"DBPATH=" + m_data.PathWithSlash(), "ALIAS=NOPE", "DOCFILE=doc.txt"});
  Settle();
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  EXPECT_EQ(dialogs.Errors()[0], "Unknown database.\nAlias: NOPE.");
  // DBPATH came before the unknown alias and stays in force; the failure does not take the source
  // back.
  EXPECT_EQ(Find<QLineEdit>("DbPath_eb")->text(), QString::fromStdString(m_data.PathWithSlash()));
  EXPECT_FALSE(fs::exists(m_start.Path() / "doc.txt"));
}

// A failure of the start-up run reads the same in the error box as on the command line's
// standard error, and the command line ends with the status of its kind.
TEST_F(MainWindowTest, AStartUpFailureReadsTheSameInTheWindowAndOnTheCommandLine) {
  WriteShopTables();
  const std::string data = m_data.PathWithSlash();
  struct Case {
    std::vector<std::string> parameters;
    int status;
  };
  // Status 2 stands for a command that cannot be accepted: a parameter that says nothing, or an
  // output file that is one of the source tables. Status 1 is for a run that fails on what it is
  // given, such as an alias or a server that is not known.
  const Case cases[] = {
      {{"DBPATH=" + data, "/data", "DOCFILE=doc.txt"}, 2},
      {{"DBPATH=" + data, "DOCFILE=" + data + "CUSTOMER.DB"}, 2},
      {{"ALIAS=NOPE", "DOCFILE=doc.txt"}, 1},
      {{"DBPATH=" + data, "TARGET=NoSuchServer", "PROCFILE=s.sql"}, 1},
  };
  for (const Case& c : cases) {
    dialogs.boxes.clear();
    Open(c.parameters);
    Settle();
    // The messages are taken before the window is destroyed, and the window is gone before the
    // same parameters run without one, so the two runs do not overlap.
    const std::vector<QString> shown = dialogs.Errors();
    window.reset();

    std::string printed;
    const int status = RunHeadless(c.parameters, printed);

    ASSERT_EQ(shown.size(), 1u) << c.parameters.front();
    EXPECT_EQ(status, c.status) << shown[0].toStdString();
    // The command line prints the text of the box unchanged and adds one line end.
    EXPECT_EQ(printed, shown[0].toStdString() + "\n");
    EXPECT_FALSE(fs::exists(m_start.Path() / "doc.txt"));
  }
}

// The exit status of an unattended data script: 0 when every row went in, 3 when some were set
// aside, 1 when STOP refuses them, 2 for a policy that names nothing.
TEST_F(MainWindowTest, TheExitStatusSaysWhetherEveryRowWentIn) {
  DbfTable good;
  good.fields = {{"QTY", 'N', 5}};
  good.records = {{{RightAligned("3", 5)}}};
  const fs::path clean = m_data.Path() / "clean";
  fs::create_directory(clean);
  WriteFileBytes(clean / "GOOD.DBF", DbfImage(good));
  // A copy of the good table with one row more, whose number cannot be read, so the sources differ
  // in just that.
  DbfTable overflow = good;
  overflow.records.push_back({{"*****"}});
  WriteFileBytes(m_data.Path() / "STOCK.DBF", DbfImage(overflow));
  const struct {
    fs::path source;
    const char* policy;
    // The NULL policy gives 3 as well, although it writes every row: a value was still lost on the
    // way. MAYBE is refused as a parameter, with the same status as other unusable ones.
    int status;
  } cases[] = {{clean, "BADVALUES=SKIP", 0}, {m_data.Path(), "BADVALUES=SKIP", 3}, {m_data.Path(), "BADVALUES=NULL", 3},
               {m_data.Path(), "BADVALUES=STOP", 1}, {m_data.Path(), "BADVALUES=MAYBE", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.string() + " " + c.policy);
    std::string printed;
    // The folder gets its closing slash here, since DBPATH is given a folder in that form
    // throughout these tests.
    const int status = RunHeadless({"DBPATH=" + c.source.string() + "/", "TARGET=SQLite",
                                    "DATAFILE=" + (m_output.Path() / "data.sql").string(), c.policy},
                                   printed);
    EXPECT_EQ(status, c.status) << printed;
  }
}

// A table left out is no failure: the outputs are written, standard error names the table with
// its error, and the status is 3.
TEST(HeadlessRun, ADamagedTableEndsWithStatusThree) {
  TempDirectory data;
  TempDirectory output;
  // Four bytes are far too few for a table header, so the reading fails at once.
  WriteFileBytes(data.Path() / "BROKEN.DB", {0x20, 0x00, 0x00, 0x08});
  const fs::path doc = output.Path() / "doc.txt";
  std::string printed;
  EXPECT_EQ(RunHeadless({"DBPATH=" + data.PathWithSlash(), "DOCFILE=" + doc.string()}, printed), 3);
  EXPECT_TRUE(printed.starts_with("Table BROKEN.DB is left out: Corrupt table/index header. ")) << printed;
  // The same words as in the documentation box of the window, but with the line ends of a saved
  // file.
  EXPECT_NE(ReadFileText(doc).find("Table: BROKEN.DB\r\n  Left out: Corrupt table/index header. "), std::string::npos);
}

}  // namespace
}  // namespace orvinel::testing
