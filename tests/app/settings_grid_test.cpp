/*
 * Runs the main window's Settings grid through whole round trips: edits in the grid, generated
 * code, a saved settings file and that file opened in a new window. The fixture writes two small
 * Paradox tables, opens the window on them and shows the Settings page. Rows and Code then turn
 * the grid and the script into text that the tests compare. Dialogs are answered from queues, so
 * an answer must be queued before the click that asks for it. Settle runs after interface actions,
 * before their results are read.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTableWidget>

#include "tests/app/main_window_fixture.h"

namespace orvinel::testing {
namespace {

class SettingsGridTest : public MainWindowTest {
 protected:
  // The shop tables chosen, PostgreSQL as the target, the Settings page shown.
  void OpenShop() {
    ParadoxTableFixture customer;
    customer.file_name = "CUSTOMER.DB";
    customer.fields = {{"CustNo", 'N'}, {"Company", 'A', 30}, {"Fax", 'A', 20}};
    customer.key_fields = 1;
    ParadoxTableFixture orders;
    orders.file_name = "ORDERS.DB";
    orders.fields = {{"OrderNo", 'I'}};
    // The tables must be on disk before ChooseFiles is given their folder.
    WriteParadoxDatabase(m_data.Path(), {customer, orders});
    Open();
    ChooseFiles({Q(m_data.Path())});
    Find<QComboBox>("CBDBTypes")->setEditText("PostgreSQL");
    ShowSettingsPage();
  }
  void ShowSettingsPage() {
    Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
    // Setting a tab that is already current emits no change signal. Going to the code page first
    // makes Settings come into view even when it was showing before.
    auto* pages = Find<QTabWidget>("PageControl1");
    pages->setCurrentWidget(Find<QWidget>("CreationCode_ts"));
    pages->setCurrentWidget(Find<QWidget>("Settings_ts"));
    Settle();
  }
  // Looked up at each use, because a test may replace the window and the old pointer would dangle.
  QTableWidget* Grid() { return Find<QTableWidget>("Settings_g"); }
  // The grid's rows as "table field target type skip".
  QStringList Rows() {
    QStringList rows;
    for (int row = 0; row < Grid()->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < 4; ++column) cells << Grid()->item(row, column)->text();
      // Column 4 holds a check box, so its state is read instead of its text.
      cells << (Grid()->item(row, 4)->checkState() == Qt::Checked ? "skip" : "-");
      rows << cells.join(' ');
    }
    return rows;
  }
  QString Code() {
    ClickButton("GenCode_sb");
    Settle();
    return Text("DBCode_m");
  }
};

TEST_F(SettingsGridTest, RenameAndRetypeInTheGridSaveOpenAgainAndTheScriptsAreTheSame) {
  OpenShop();
  ASSERT_EQ(Rows(), (QStringList{"CUSTOMER.DB CustNo CustNo ftFloat -", "CUSTOMER.DB Company Company ftString -",
                                 "CUSTOMER.DB Fax Fax ftString -", "ORDERS.DB OrderNo OrderNo ftInteger -"}));
  // Rows follow table and field order: row 1 is Company, row 0 CustNo and row 2 Fax. Column 2 is
  // the target name, 3 the type and 4 the skip mark.
  Grid()->item(1, 2)->setText("Firm");
  Grid()->item(0, 3)->setText("ftLargeint");
  Grid()->item(2, 4)->setCheckState(Qt::Checked);
  Settle();
  EXPECT_EQ(Rows(), (QStringList{"CUSTOMER.DB CustNo CustNo ftLargeint -", "CUSTOMER.DB Company Firm ftString -",
                                 "CUSTOMER.DB Fax Fax ftString skip", "ORDERS.DB OrderNo OrderNo ftInteger -"}));
  // A type the map file does not know: a plain sentence, the settings as they were.
  Grid()->item(0, 3)->setText("ftNumber");
  Settle();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            "Settings: table CUSTOMER.DB, field CustNo: ftNumber is no field type of the map file's {FieldTypes}.");
  EXPECT_EQ(Grid()->item(0, 3)->text(), "ftLargeint");
  // Cleared so that the check for no boxes after opening the file sees only new ones.
  dialogs.boxes.clear();

  const QString code = Code();
  EXPECT_TRUE(code.contains("\"CustNo\" BIGINT")) << code.toStdString();
  EXPECT_TRUE(code.contains("\"Firm\" VARCHAR(30)")) << code.toStdString();
  // The old name must be gone altogether: the column appears as Firm only.
  EXPECT_FALSE(code.contains("Company"));
  EXPECT_FALSE(code.contains("Fax"));
  EXPECT_TRUE(code.contains("\"OrderNo\" INTEGER")) << code.toStdString();

  const fs::path file = m_output.Path() / "shop.conf";
  dialogs.save_answers.push_back(Q(file));
  ShowSettingsPage();
  ClickButton("SaveSettings_b");
  // Only what differs from the defaults is written, so ORDERS.DB has no section and CustNo has
  // just its TYPE. The lines end in CR LF.
  EXPECT_EQ(ReadFileText(file), "[CUSTOMER.DB]\r\nCompany.TARGET=Firm\r\nCustNo.TYPE=ftLargeint\r\nFax.SKIP=TRUE\r\n");

  // A new window knows no settings until the file is opened again.
  window.reset();
  fs::current_path(m_start.Path());  // where the program starts, with the map file
  OpenShop();
  // Shows that the edits did not outlive the window. Otherwise the equal code at the end would
  // prove nothing about the file.
  EXPECT_NE(Code(), code);
  dialogs.open_answers.push_back({Q(file)});
  ShowSettingsPage();
  ClickButton("OpenSettings_b");
  Settle();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(Rows()[2], "CUSTOMER.DB Fax Fax ftString skip");
  EXPECT_EQ(Code(), code);
}

TEST_F(SettingsGridTest, TheGridFollowsTheSelectionWhenItComesIntoView) {
  OpenShop();
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabTableList"));
  ClickTable("ORDERS.DB");
  // The inner page stays on Settings throughout, so this outer tab change alone must refill the
  // grid, from four rows to one.
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  Settle();
  EXPECT_EQ(Rows(), QStringList{"ORDERS.DB OrderNo OrderNo ftInteger -"});
}

TEST_F(SettingsGridTest, TheTableListMarksTablesTheSettingsRenameOrSkip) {
  OpenShop();
  const fs::path file = m_output.Path() / "tables.conf";
  // The first section leaves out the extension and must still match CUSTOMER.DB.
  WriteText(file, "[CUSTOMER]\nTARGET=clients\n[ORDERS.DB]\nSKIP=TRUE\n");
  dialogs.open_answers.push_back({Q(file)});
  ClickButton("OpenSettings_b");
  Settle();
  // The streamed text is evaluated only when the check fails, so boxes[0] is not touched while the
  // list is empty.
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
  auto* list = Find<QListWidget>("TblsList_lb");
  EXPECT_EQ(list->item(0)->toolTip(), "Settings: as clients");
  EXPECT_TRUE(list->item(0)->font().italic());
  EXPECT_EQ(list->item(1)->toolTip(), "Settings: skipped");
  // A file naming a table the source does not have: a plain sentence, the settings kept.
  const fs::path wrong = m_output.Path() / "wrong.conf";
  WriteText(wrong, "[INVOICES.DB]\nSKIP=TRUE\n");
  dialogs.open_answers.push_back({Q(wrong)});
  ClickButton("OpenSettings_b");
  Settle();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Settings file " + Q(wrong) + ", line 1: the source has no table INVOICES.DB.");
  // Still skipped by the first file: a refused file must not clear the settings already in force.
  EXPECT_EQ(list->item(1)->toolTip(), "Settings: skipped");
}

}  // namespace
}  // namespace orvinel::testing
