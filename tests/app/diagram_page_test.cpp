/*
 * Drives the main window as a user would and checks the diagram page and the saved documentation.
 * The first test is one long session: select by click, zoom, wheel and drag all act on the same
 * window, so a later step relies on the selection, scale and scroll position that the earlier ones
 * left. Positions come from the view's own TableRect, in canvas coordinates, and are compared with
 * grabbed pixels, the table list and the scroll bar. The second test saves the same documentation
 * under three file types. Dialog answers are queued before the click that needs them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <set>

#include "app/diagram_view.h"
#include "tests/app/main_window_fixture.h"

namespace orvinel::testing {
namespace {

// Adds to the window fixture a database with one link and the reading of the list's selection. The
// tables are written to the data folder, so WriteLinkedTables must run before the files are
// chosen.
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
    // This constraint is the only link in the database: CustNo of orders.db refers to customer.db.
    // Without it the diagram would have no pair of linked tables to draw, and the note would have
    // more than notes.db to name.
    orders.constraints = {{"OrderCustomer", {"CustNo"}, "customer.db", {1}, true}};
    ParadoxTableFixture notes;
    notes.file_name = "notes.db";
    notes.fields = {{"Topic", 'A', 20}};
    WriteParadoxDatabase(m_data.Path(), {customer, orders, notes});
  }

  // Reads the selection from the list widget, not from the diagram, so that comparing it with the
  // view's Selection() shows whether the two agree.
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
  ASSERT_EQ(ListedTables(), (QStringList{"customer.db", "notes.db", "orders.db"}));
  ClickButton("GenCode_sb");
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();

  auto* pages = Find<QTabWidget>("PageControl1");
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  pages->setCurrentWidget(Find<QWidget>("Diagram_ts"));
  // The page change must be worked off before positions are read: the rectangles and the viewport
  // size below depend on the finished layout.
  Settle();
  auto* view = Find<app::DiagramView>("Diagram_v");
  EXPECT_EQ(Find<QLabel>("DiagramNote_l")->text(), "Tables without links: notes.db");
  // A table the diagram leaves out has an empty rectangle, which is how the test tells it from a
  // drawn one.
  EXPECT_TRUE(view->TableRect("notes.db").isEmpty());
  const QRect orders = view->TableRect("orders.db");
  const QRect customer = view->TableRect("customer.db");
  ASSERT_FALSE(orders.isEmpty());
  ASSERT_FALSE(customer.isEmpty());
  EXPECT_FALSE(orders.intersects(customer));

  // The box is where the picture draws it: its centre is not the white background.
  const QImage picture = view->Canvas()->grab().toImage();
  EXPECT_NE(picture.pixelColor(orders.center()), QColor(Qt::white));

  // It opens fitted: whole, and as large as the view allows.
  auto* scroll = Find<QScrollArea>("Diagram_scroll");
  const QSize room = scroll->viewport()->size();
  EXPECT_LE(view->Canvas()->width(), room.width());
  EXPECT_LE(view->Canvas()->height(), room.height());
  // The picture keeps its proportions, so only one direction needs to fill the view; two pixels
  // are allowed for rounding. In a room of 500x300, a canvas of 499x210 passes and one of 450x210
  // does not.
  EXPECT_TRUE(view->Canvas()->width() >= room.width() - 2 || view->Canvas()->height() >= room.height() - 2)
      << view->Canvas()->width() << "x" << view->Canvas()->height() << " in " << room.width() << "x" << room.height();

  // A click selects the table in both views; the diagram highlights it.
  QTest::mouseClick(view->Canvas(), Qt::LeftButton, {}, orders.center());
  Settle();
  EXPECT_EQ(SelectedTables(), QStringList{"orders.db"});
  EXPECT_EQ(view->Selection(), std::set<std::string>{"orders.db"});
  EXPECT_TRUE(Text("TblStructure_m").startsWith("Table: orders.db"));
  const QColor highlight = view->palette().color(QPalette::Highlight);
  const QImage marked = view->Canvas()->grab().toImage();
  // The highlight is painted outside the box, so the pixel is taken two above its top edge. The
  // same spot above customer.db shows that the colour marks the selection and not every box.
  EXPECT_EQ(marked.pixelColor(QPoint(orders.center().x(), orders.top() - 2)), highlight);
  EXPECT_NE(marked.pixelColor(QPoint(customer.center().x(), customer.top() - 2)), highlight);
  // Ctrl+click adds to the selection, as in the list; a click beside every box changes nothing.
  QTest::mouseClick(view->Canvas(), Qt::LeftButton, Qt::ControlModifier, customer.center());
  Settle();
  EXPECT_EQ(SelectedTables().size(), 2);
  EXPECT_EQ(view->Selection(), (std::set<std::string>{"customer.db", "orders.db"}));
  // The click has no Ctrl, so on a box it would have replaced the selection of two; the corner
  // point hits none.
  QTest::mouseClick(view->Canvas(), Qt::LeftButton, {}, QPoint(1, 1));
  Settle();
  EXPECT_EQ(SelectedTables().size(), 2);
  // A selection made in the list shows in the diagram.
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabTableList"));
  ClickTable("notes.db");
  EXPECT_EQ(view->Selection(), std::set<std::string>{"notes.db"});
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("TabGenerate"));
  Settle();

  // The buttons zoom the boxes as a whole; Fit brings back the fitted scale, enlarging too.
  const double fitted = view->Scale();
  ClickButton("DiagramZoomOut_sb");
  ClickButton("DiagramZoomOut_sb");
  EXPECT_DOUBLE_EQ(view->Scale(), fitted / 1.25 / 1.25);
  // Two steps of 1.25 make 1.5625: a box 150 wide when fitted becomes 96. The tolerance of 2
  // absorbs the rounding to whole pixels.
  EXPECT_NEAR(view->TableRect("customer.db").width(), customer.width() / 1.5625, 2);
  ClickButton("DiagramFit_sb");
  EXPECT_DOUBLE_EQ(view->Scale(), fitted);

  // The wheel zooms about the point under it; a drag pans and selects nothing.
  const QPoint anchor = view->TableRect("orders.db").center();
  // The point is kept in viewport coordinates, because its canvas coordinates change with the
  // scale while its place on the screen should not.
  const QPoint anchor_in_view = view->Canvas()->mapTo(scroll->viewport(), anchor);
  // A wheel notch is 120 units, so 240 is two notches and enlarges by 1.25 twice, as two clicks on
  // a zoom button would.
  QWheelEvent wheel(anchor, view->Canvas()->mapToGlobal(QPointF(anchor)), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->Canvas(), &wheel);
  EXPECT_DOUBLE_EQ(view->Scale(), fitted * 1.25 * 1.25);
  const QPoint moved = view->Canvas()->mapTo(scroll->viewport(), view->TableRect("orders.db").center());
  // Across, where the zoomed picture can scroll, the point stays put.
  EXPECT_NEAR(moved.x(), anchor_in_view.x(), 2);
  auto* across = scroll->horizontalScrollBar();
  ASSERT_GT(across->maximum(), 0);
  // Starting from the middle leaves room to scroll either way. The value is read back, since the
  // expected position is reckoned from it.
  across->setValue(across->maximum() / 2);
  const int before = across->value();
  const QPoint start = view->TableRect("orders.db").center();
  QTest::mousePress(view->Canvas(), Qt::LeftButton, {}, start);
  // The event is built by hand so that it states the left button as held during the move, which is
  // what makes it a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(40, 0)),
                   view->Canvas()->mapToGlobal(QPointF(start + QPoint(40, 0))), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view->Canvas(), &move);
  QTest::mouseRelease(view->Canvas(), Qt::LeftButton, {}, start + QPoint(40, 0));
  Settle();
  // Dragging 40 to the right pulls the picture along, so the bar goes back by 40 but not below its
  // start: from 100 to 60, from 25 to 0.
  EXPECT_EQ(across->value(), std::max(0, before - 40));
  // The drag began on orders.db, yet the selection is still the one made in the list: a press that
  // turns into a drag does not count as a click.
  EXPECT_EQ(SelectedTables(), QStringList{"notes.db"});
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
  // The three runs differ only in the extension of the chosen file, so the extension alone decides
  // the format.
  for (const Case& c : {Case{"doc.txt", "DATABASE STRUCTURE -- "}, Case{"doc.md", "# Database structure: "},
                        Case{"doc.html", "<!DOCTYPE html>"}}) {
    SCOPED_TRACE(c.file);
    const fs::path file = m_output.Path() / c.file;
    dialogs.save_answers.push_back(Q(file));
    ClickButton("SaveDbDoc_b");
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
    const std::string text = ReadFileText(file);
    // rfind with position 0 can match only at the start of the text, so a result of 0 means that
    // the file begins with these words.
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
