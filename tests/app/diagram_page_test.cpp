/*
 * Clicks through the main window to check the table diagram and the export of the database
 * documentation. Both tests write the same three linked and unlinked tables, choose their folder
 * and run Process List, which has to come first because it supplies what the diagram draws and
 * what the save writes. From there one test follows clicks from the diagram into the table list,
 * and the other saves the documentation once per file type.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "app/diagram_view.h"
#include "tests/app/main_window_fixture.h"

namespace orvinel::testing {
namespace {

class DiagramPageTest : public MainWindowTest {
 protected:
  // customer.db is the master of orders.db; notes.db has no link.
  void WriteLinkedTables() {
    ParadoxTableFixture customer;
    customer.file_name = "customer.db";
    customer.fields = {{"CustNo", 'I'}, {"Company", 'A', 30}};
    customer.key_fields = 1;
    ParadoxTableFixture orders;
    orders.file_name = "orders.db";
    orders.fields = {{"OrderNo", 'I'}, {"CustNo", 'I'}};
    orders.key_fields = 1;
    orders.constraints = {{"OrderCustomer", {"CustNo"}, "customer.db", {1}, true}};
    ParadoxTableFixture notes;
    notes.file_name = "notes.db";
    notes.fields = {{"Topic", 'A', 20}};
    WriteParadoxDatabase(m_data.Path(), {customer, orders, notes});
  }

  QStringList SelectedTables() {
    QStringList names;
    for (const auto* item : Find<QListWidget>("TblsList_lb")->selectedItems()) names << item->text();
    return names;
  }
};

TEST_F(DiagramPageTest, ProcessListDrawsTheLinkedTablesAndAClickSelectsOne) {
  WriteLinkedTables();
  Open();
  ChooseFiles({Q(m_data.Path())});
  // The folder itself was chosen, so its tables are listed, and in name order rather than the
  // order in which they were written.
  ASSERT_EQ(ListedTables(), (QStringList{"customer.db", "notes.db", "orders.db"}));
  ClickButton("GenCode_sb");
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();

  auto* pages = Find<QTabWidget>("PageControl1");
  pages->setCurrentWidget(Find<QWidget>("Diagram_ts"));
  Settle();
  auto* view = Find<app::DiagramView>("Diagram_v");
  EXPECT_EQ(Find<QLabel>("DiagramNote_l")->text(), "Tables without links: notes.db");
  EXPECT_TRUE(view->TableRect("notes.db").isEmpty());
  // The rectangles are in the canvas's own coordinates, which is why their centres can be used
  // below both as pixels of the grabbed picture and as click positions.
  const QRect orders = view->TableRect("orders.db");
  const QRect customer = view->TableRect("customer.db");
  ASSERT_FALSE(orders.isEmpty());
  ASSERT_FALSE(customer.isEmpty());
  EXPECT_FALSE(orders.intersects(customer));

  // The box is where the picture draws it: its centre is not the white background.
  const QImage picture = view->Canvas()->grab().toImage();
  EXPECT_NE(picture.pixelColor(orders.center()), QColor(Qt::white));

  QTest::mouseClick(view->Canvas(), Qt::LeftButton, {}, orders.center());
  Settle();
  EXPECT_EQ(SelectedTables(), QStringList{"orders.db"});
  EXPECT_TRUE(Text("TblStructure_m").startsWith("Table: orders.db"));
  // A click beside every box changes nothing.
  QTest::mouseClick(view->Canvas(), Qt::LeftButton, {}, QPoint(1, 1));
  Settle();
  EXPECT_EQ(SelectedTables(), QStringList{"orders.db"});

  // Zoom doubles the boxes as a whole; fitting never enlarges a picture that fits.
  ClickButton("DiagramZoomIn_sb");
  EXPECT_DOUBLE_EQ(view->Scale(), 1.25);
  // The rectangle has to be read again because zooming moves and resizes it. A box 100 wide
  // becomes about 125, and the tolerance of 2 leaves room for rounding to whole pixels.
  const QRect zoomed = view->TableRect("customer.db");
  EXPECT_NEAR(zoomed.width(), customer.width() * 1.25, 2);
  QTest::mouseClick(view->Canvas(), Qt::LeftButton, {}, zoomed.center());
  Settle();
  EXPECT_EQ(SelectedTables(), QStringList{"customer.db"});
  ClickButton("DiagramFit_sb");
  EXPECT_LE(view->Scale(), 1.0);
  EXPECT_LE(view->Canvas()->width(), Find<QScrollArea>("Diagram_scroll")->viewport()->width());
}

TEST_F(DiagramPageTest, SaveDbDocWritesMarkdownOrHtmlByTheFileType) {
  WriteLinkedTables();
  Open();
  ChooseFiles({Q(m_data.Path())});
  ClickButton("GenCode_sb");
  struct Case {
    const char* file;
    const char* starts_with;
  };
  for (const Case& c : {Case{"doc.txt", "DATABASE STRUCTURE -- "}, Case{"doc.md", "# Database structure: "},
                        Case{"doc.html", "<!DOCTYPE html>"}}) {
    SCOPED_TRACE(c.file);
    const fs::path file = m_output.Path() / c.file;
    // The answer is queued before the click, since the save dialog takes it while the click is
    // still being handled.
    dialogs.save_answers.push_back(Q(file));
    ClickButton("SaveDbDoc_b");
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
    const std::string text = ReadFileText(file);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind(c.starts_with, 0), 0u) << text.substr(0, 60);
    EXPECT_NE(text.find("orders.db"), std::string::npos);
  }
  const app::FileDialogSettings& shown = dialogs.save_dialogs.at(0);
  ASSERT_EQ(shown.filters.size(), 4u);
  EXPECT_EQ(shown.filters[1].patterns, QStringList{"*.md"});
  EXPECT_EQ(shown.filters[2].patterns, (QStringList{"*.html", "*.htm"}));
}

}  // namespace
}  // namespace orvinel::testing
