#include "app/orvinel_mainfrm.h"

#include <malloc.h>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>

#include "app/diagram_view.h"
#include "app/error_sentence.h"
#include "app/row_count_delegate.h"
#include "app/source_file_test.h"
#include "app/table_preview.h"
#include "app/save_data.h"
#include "common/line_list.h"
#include "engine/drivers.h"
#include "engine/record_reader.h"
#include "report/doc_format.h"
#include "report/structure_report.h"
#include "shell/command_line.h"
#include "shell/commands.h"
#include "shell/map_file_places.h"
#include "app/settings_grid.h"

namespace orvinel::app {


namespace {

const char* const kHelpText =
    "Choose the source database: an alias from the Database Alias list, or Select DB Path for a folder (Whole "
    "Folder), some of its tables, or an Access or Visual FoxPro database file. A folder or file typed in the "
    "Database Path box opens when Enter is pressed.\n\n"
    "The Tables List shows the source's tables with their row counts; a click shows a table's structure and "
    "first rows beside it. The search box (Ctrl+F) shows only the tables whose names hold its text, and All and "
    "None select or deselect those shown. Select tables with Ctrl or Shift to work on some of them; with none "
    "selected every table is used.\n\n"
    "On the Generate page choose what to convert to. PARADOX makes a Pascal unit that creates the tables (with "
    "Create DLL Code, a library and its project; the Library and Unit boxes name them). An SQL server makes a "
    "table script, and Save Data writes the rows as a data script.\n\n"
    "Process List reads the tables into the code, documentation and diagram pages; it runs in the background, "
    "showing the table it has reached, and Cancel stops it. In the Diagram a click selects a table (Ctrl+click "
    "adds one), the wheel zooms, a drag moves the picture and Fit shows it whole.\n\n"
    "Save Code, Save DB Doc (text, Markdown or HTML, as the file type chosen) and Save Data ask before replacing "
    "a file. The line at the bottom says what the last command did; the Log page keeps all of it.";

constexpr int kWindowWidth = 573;
constexpr int kPreviewRows = 50;
constexpr int kWindowHeight = 455;
// Small enough for a 1280 x 800 screen at twice the scale; large enough that the Generate page's
// buttons and the top strip's controls stay whole.
constexpr int kMinimumWidth = 545;
constexpr int kMinimumHeight = 300;

// The choices of the bad-value box: the section's own rule, then sqlgen::BadValues in its order.
constexpr const char* kBadValueItems[] = {"Bad values: as the server's section says", "Bad values: set the row aside",
                                          "Bad values: write NULL", "Bad values: stop the data script"};

QFont SansSerifFont(int pixels) {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

QFont CourierFont() {
  QFont font;
  font.setFamilies({"Courier New", "Liberation Mono", "DejaVu Sans Mono"});
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(12);
  return font;
}

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// "1 table", "3 tables".
QString Count(std::uint64_t count, const char* singular, const char* plural) {
  return QString("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

const QString kNothingWritten = "Cancelled; nothing was written.";

// What the window keeps across runs (QSettings of the organisation and application).
const QString kGeometryKey = "Window/Geometry";
const QString kTargetKey = "Window/Target";
const QString kSourceAliasKey = "Source/Alias";
const QString kSourceFilesKey = "Source/Files";  // as chosen: a folder, an Access file, or table files
const QString kCodeFolderKey = "Save/CodeFolder";
const QString kDocumentationFolderKey = "Save/DocumentationFolder";
const QString kDataFolderKey = "Save/DataFolder";

// Where a save dialog opens before anything was saved: the user's documents, never the source's
// folder, so that outputs are not written among the legacy data.
QString FirstSaveFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString FormatName(report::DocFormat format) {
  switch (format) {
    case report::DocFormat::Markdown: return "Markdown";
    case report::DocFormat::Html: return "HTML";
    case report::DocFormat::Text: break;
  }
  return "text";
}
std::string ToUtf8(const QString& text) { return text.toStdString(); }
std::filesystem::path ToPath(const QString& file) { return std::filesystem::path(file.toStdString()); }

QString JoinLines(const LineList& lines, std::size_t most = std::numeric_limits<std::size_t>::max()) {
  QStringList text;
  const std::size_t shown = std::min(most, lines.size());
  text.reserve(static_cast<qsizetype>(shown));
  for (std::size_t i = 0; i < shown; ++i) text << ToQString(lines[i]);
  return text.join('\n');
}

LineList SplitLines(const QString& text) {
  LineList lines;
  if (text.isEmpty()) return lines;
  for (const QString& line : text.split('\n')) lines.push_back(ToUtf8(line));
  return lines;
}

// A multi-line text as the design has it: editable, fixed pitch, vertical scroll bar, no wrap.
// Lines longer than the box get a horizontal scroll bar; Tab moves the focus on, as in the
// platform's multi-line boxes, instead of typing a tab into the text.
QPlainTextEdit* CreateTextBox(const char* name, QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(name);
  box->setFont(CourierFont());
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  box->setTabChangesFocus(true);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Text, Qt::black);
  box->setPalette(palette);
  return box;
}

// A panel whose caption is its only content, centred as the platform draws panel captions.
QLabel* CreateHeadingPanel(const char* name, const QString& caption, QWidget* parent) {
  auto* panel = new QLabel(caption, parent);
  panel->setObjectName(name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setAlignment(Qt::AlignCenter);
  panel->setFixedHeight(20);
  return panel;
}

QFrame* CreatePanel(const char* name, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  return panel;
}

QLabel* CreateLabel(const char* name, const QString& caption, int left, int top, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->adjustSize();
  label->move(left, top);
  return label;
}

template <class Control>
Control* Place(Control* control, const char* name, QRect place) {
  control->setObjectName(name);
  control->setGeometry(place);
  return control;
}

// The hourglass while the engine is busy, restored however the work ends.
class HourglassCursor {
 public:
  HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
  HourglassCursor(const HourglassCursor&) = delete;
  HourglassCursor& operator=(const HourglassCursor&) = delete;
};

// The normal cursor over a box that a busy command shows.
class ArrowCursor {
 public:
  ArrowCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
  ~ArrowCursor() { QApplication::restoreOverrideCursor(); }
  ArrowCursor(const ArrowCursor&) = delete;
  ArrowCursor& operator=(const ArrowCursor&) = delete;
};

// Drops the clicks and keys that reach the program while a long command holds the event loop:
// they were aimed at a window that could not answer, and must not run afterwards.
class InputDiscarder final : public QObject {
 public:
  static void DiscardPendingInput() {
    InputDiscarder discarder;
    QCoreApplication::instance()->installEventFilter(&discarder);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&discarder);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::Shortcut:
        return true;
      default:
        return false;
    }
  }
};

// Thrown on the worker when the user has pressed Cancel.
struct RunCancelled final : std::exception {
  const char* what() const noexcept override { return "Cancelled."; }
};

// Runs an action when the scope ends, also when an error ends it.
template <class Action>
class OnScopeExit {
 public:
  explicit OnScopeExit(Action action) : m_action(std::move(action)) {}
  ~OnScopeExit() { m_action(); }
  OnScopeExit(const OnScopeExit&) = delete;
  OnScopeExit& operator=(const OnScopeExit&) = delete;

 private:
  Action m_action;
};

}  // namespace

void DropDownComboBox::showPopup() {
  emit droppingDown();
  QComboBox::showPopup();
}

bool TMainFrm::DialogNotices::OnInterfaceThread(bool error, const std::string& text) {
  if (QThread::currentThread() == m_window.thread()) return true;
  const std::lock_guard lock(m_mutex);
  m_held.emplace_back(error, text);
  return false;
}

void TMainFrm::DialogNotices::ShowMessage(const std::string& text) {
  if (!OnInterfaceThread(false, text)) return;
  m_window.AddToLog(ToQString(text));
  const ArrowCursor arrow;
  m_window.m_dialogs.ShowMessage(&m_window, ToQString(text));
}

void TMainFrm::DialogNotices::ShowError(const std::string& text) {
  if (!OnInterfaceThread(true, text)) return;
  m_window.AddToLog(ToQString(text));
  const ArrowCursor arrow;
  m_window.m_dialogs.ShowErrorMessage(&m_window, ToQString(text));
}

void TMainFrm::DialogNotices::ShowHeld() {
  std::vector<std::pair<bool, std::string>> held;
  {
    const std::lock_guard lock(m_mutex);
    held.swap(m_held);
  }
  for (const auto& [error, text] : held) error ? ShowError(text) : ShowMessage(text);
}

TMainFrm::TMainFrm(UserDialogs& dialogs, std::vector<std::string> parameters, QWidget* parent)
    : QWidget(parent),
      m_dialogs(dialogs),
      m_parameters(std::move(parameters)),
      m_workspace(m_session, m_notices, [] {
        std::error_code error;
        return std::filesystem::current_path(error);
      }()) {
  setObjectName("MainFrm");
  setWindowTitle(ToQString(m_workspace.state.Caption));
  setFont(SansSerifFont(11));
  resize(kWindowWidth, kWindowHeight);
  CreateControls();
  FormCreate();
  FitToScreen();
  restoreGeometry(QSettings().value(kGeometryKey).toByteArray());
}

TMainFrm::~TMainFrm() = default;

void TMainFrm::CreateControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateTopStrip());

  PageControl2 = new QTabWidget(this);
  PageControl2->setObjectName("PageControl2");
  PageControl2->addTab(CreateTableListPage(), "Table List");
  PageControl2->addTab(CreateGeneratePage(), "Generate");
  // Every notice, error and outcome since the window opened.
  Log_m = CreateTextBox("Log_m", PageControl2);
  Log_m->setReadOnly(true);
  Log_m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  PageControl2->addTab(Log_m, "Log");
  PageControl2->setCurrentWidget(TabGenerate);
  layout->addWidget(PageControl2);

  // What the last command did, in one line.
  Status_l = new QLabel(this);
  Status_l->setObjectName("Status_l");
  Status_l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  Status_l->setContentsMargins(4, 1, 4, 1);
  Status_l->setTextFormat(Qt::PlainText);
  Status_l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // Beside it while a command runs in the background: how far it is, and Cancel.
  auto* status_row = new QHBoxLayout;
  status_row->setContentsMargins(0, 0, 0, 0);
  status_row->setSpacing(4);
  status_row->addWidget(Status_l, 1);
  Progress_pb = new QProgressBar(this);
  Progress_pb->setObjectName("Progress_pb");
  Progress_pb->setMinimumWidth(Progress_pb->fontMetrics().horizontalAdvance("Table 00000 of 00000") + 24);
  Progress_pb->hide();
  status_row->addWidget(Progress_pb);
  Cancel_b = new QPushButton("Cancel", this);
  Cancel_b->setObjectName("Cancel_b");
  Cancel_b->setToolTip("Stop the command at the next table; nothing is written");
  Cancel_b->hide();
  connect(Cancel_b, &QPushButton::clicked, this, [this] {
    m_cancel_requested = true;
    Cancel_b->setEnabled(false);
    ShowStatus("Cancelling ...");
  });
  status_row->addWidget(Cancel_b);
  layout->addLayout(status_row);
}

void TMainFrm::ShowStatus(const QString& text, bool logged) {
  Status_l->setText(text);
  Status_l->setToolTip(text);
  if (logged) AddToLog(text);
}

void TMainFrm::AddToLog(const QString& text) {
  Log_m->appendPlainText(QTime::currentTime().toString("HH:mm:ss") + "  " +
                         QString(text).replace('\n', "\n          "));
}

QWidget* TMainFrm::CreateTopStrip() {
  Panel1 = CreatePanel("Panel1", this);
  Panel1->setFixedHeight(58);

  Label1 = CreateLabel("Label1", "Database Alias:", 8, 16, Panel1);
  Alias_cb = Place(new DropDownComboBox(Panel1), "Alias_cb", {8, 32, 129, 21});
  Alias_cb->setEditable(true);
  Alias_cb->setInsertPolicy(QComboBox::NoInsert);
  connect(Alias_cb, &DropDownComboBox::droppingDown, this, &TMainFrm::Alias_cbDropDown);
  connect(Alias_cb->lineEdit(), &QLineEdit::textEdited, this, &TMainFrm::Alias_cbChange);
  connect(Alias_cb, qOverload<int>(&QComboBox::activated), this, [this] {
    SetActiveTab();
    Alias_cbChange();
  });

  SelectDbPath_b = Place(new QPushButton("Select DB Path", Panel1), "SelectDbPath_b", {144, 29, 89, 25});
  connect(SelectDbPath_b, &QPushButton::clicked, this, &TMainFrm::SelectDbPath_bClick);

  Label2 = CreateLabel("Label2", "Database Path:", 244, 16, Panel1);
  DbPath_eb = Place(new QLineEdit(Panel1), "DbPath_eb", {243, 32, 310, 21});
  DbPath_eb->installEventFilter(this);
  DbPath_eb->setToolTip("A database folder or a table file; Enter opens it");
  connect(DbPath_eb, &QLineEdit::returnPressed, this, &TMainFrm::DbPath_ebReturnPressed);

  SpeedButton1 = Place(new QToolButton(Panel1), "SpeedButton1", {448, 4, 23, 22});
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
  connect(SpeedButton1, &QToolButton::clicked, this, &TMainFrm::SpeedButton1Click);

  BitBtn1 = Place(new QPushButton("&Close", Panel1), "BitBtn1", {472, 2, 75, 25});
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
  return Panel1;
}

QWidget* TMainFrm::CreateTableListPage() {
  TabTableList = new QWidget;
  TabTableList->setObjectName("TabTableList");
  auto* page_layout = new QHBoxLayout(TabTableList);
  page_layout->setContentsMargins(0, 0, 0, 0);

  Splitter2 = new QSplitter(Qt::Horizontal, TabTableList);
  Splitter2->setObjectName("Splitter2");
  Splitter2->setHandleWidth(3);
  Splitter2->setChildrenCollapsible(false);
  page_layout->addWidget(Splitter2);

  Panel3 = CreatePanel("Panel3", Splitter2);
  auto* list_layout = new QVBoxLayout(Panel3);
  list_layout->setContentsMargins(0, 0, 0, 0);
  list_layout->setSpacing(0);
  Panel6 = CreateHeadingPanel("Panel6", "Tables List", Panel3);
  list_layout->addWidget(Panel6);
  // Finding tables in a long list, and choosing many at once.
  auto* search_row = new QHBoxLayout;
  search_row->setContentsMargins(2, 2, 2, 2);
  search_row->setSpacing(2);
  TableSearch_e = new QLineEdit(Panel3);
  TableSearch_e->setObjectName("TableSearch_e");
  TableSearch_e->setPlaceholderText("Search");
  TableSearch_e->setClearButtonEnabled(true);
  TableSearch_e->setToolTip("Shows only the tables whose name holds this text (Ctrl+F)");
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] {
    SetActiveTab();
    TableSearch_e->setFocus();
    TableSearch_e->selectAll();
  });
  connect(TableSearch_e, &QLineEdit::textChanged, this, &TMainFrm::TableSearch_eChange);
  search_row->addWidget(TableSearch_e, 1);
  const auto selection_button = [&](const char* name, const QString& text, const QString& tip, bool select) {
    auto* button = new QToolButton(Panel3);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    connect(button, &QToolButton::clicked, this, [this, select] { SelectShownTables(select); });
    search_row->addWidget(button);
    return button;
  };
  SelectAll_b = selection_button("SelectAll_b", "All", "Select every table shown", true);
  SelectNone_b = selection_button("SelectNone_b", "None", "Select none of the tables shown", false);
  list_layout->addLayout(search_row);
  TblsList_lb = new QListWidget(Panel3);
  TblsList_lb->setObjectName("TblsList_lb");
  TblsList_lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TblsList_lb->setItemDelegate(
      new RowCountDelegate([this](const QString& table) { return RowCount(table); }, TblsList_lb));
  // Queued, so that a keyboard move has made its item current before the structure is read.
  connect(TblsList_lb, &QListWidget::itemSelectionChanged, this, &TMainFrm::TblsList_lbClick, Qt::QueuedConnection);
  connect(TblsList_lb, &QListWidget::itemSelectionChanged, this, &TMainFrm::ShowSelectionSummary);
  connect(TblsList_lb, &QListWidget::itemSelectionChanged, this, &TMainFrm::ShowDiagramSelection);
  list_layout->addWidget(TblsList_lb);

  Panel4 = CreatePanel("Panel4", Splitter2);
  auto* structure_layout = new QVBoxLayout(Panel4);
  structure_layout->setContentsMargins(0, 0, 0, 0);
  structure_layout->setSpacing(0);
  Panel5 = CreateHeadingPanel("Panel5", "Table Structure", Panel4);
  structure_layout->addWidget(Panel5);
  // The whole pane: the listing's flag columns need more than the design's 366 pixels, and a
  // wider window or a moved splitter should show more of it.
  // The structure above, the table's first rows below.
  Splitter3 = new QSplitter(Qt::Vertical, Panel4);
  Splitter3->setObjectName("Splitter3");
  Splitter3->setHandleWidth(3);
  Splitter3->setChildrenCollapsible(false);
  TblStructure_m = CreateTextBox("TblStructure_m", Splitter3);
  Splitter3->addWidget(TblStructure_m);
  Preview_t = new QTableWidget(Splitter3);
  Preview_t->setObjectName("Preview_t");
  Preview_t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Preview_t->verticalHeader()->setDefaultSectionSize(Preview_t->fontMetrics().height() + 6);
  Preview_t->setToolTip(QString("The first %1 rows of the table, as they are read").arg(kPreviewRows));
  Splitter3->addWidget(Preview_t);
  Splitter3->setSizes({300, 120});
  structure_layout->addWidget(Splitter3);

  Splitter2->addWidget(Panel3);
  Splitter2->addWidget(Panel4);
  Splitter2->setStretchFactor(0, 0);
  Splitter2->setStretchFactor(1, 1);
  Splitter2->setSizes({185, kWindowWidth - 185 - 3});
  return TabTableList;
}

QWidget* TMainFrm::CreateGeneratePage() {
  TabGenerate = new QWidget;
  TabGenerate->setObjectName("TabGenerate");
  auto* page_layout = new QVBoxLayout(TabGenerate);
  page_layout->setContentsMargins(0, 0, 0, 0);
  page_layout->setSpacing(0);

  Panel7 = CreatePanel("Panel7", TabGenerate);
  Panel7->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  page_layout->addWidget(Panel7);
  // Three rows: the target and what Process List reads; the names of a Pascal unit or the
  // bad-value rule of a server; the commands. Laid out, so that nothing is clipped at the
  // smallest window size or at a larger scale.
  auto* panel_layout = new QVBoxLayout(Panel7);
  panel_layout->setContentsMargins(8, 6, 8, 6);
  panel_layout->setSpacing(4);
  auto* target_row = new QHBoxLayout;
  auto* names_row = new QHBoxLayout;
  auto* command_row = new QHBoxLayout;
  for (auto* row : {target_row, names_row, command_row}) panel_layout->addLayout(row);

  Label3 = new QLabel("Convert To DB ", Panel7);
  Label3->setObjectName("Label3");
  QFont bold = SansSerifFont(13);
  bold.setBold(true);
  Label3->setFont(bold);
  QPalette green = Label3->palette();
  green.setColor(QPalette::WindowText, QColor(0, 128, 0));
  Label3->setPalette(green);
  target_row->addWidget(Label3);

  CBDBTypes = new QComboBox(Panel7);
  CBDBTypes->setObjectName("CBDBTypes");
  CBDBTypes->setMinimumWidth(161);
  CBDBTypes->setEditable(true);
  CBDBTypes->setInsertPolicy(QComboBox::NoInsert);
  CBDBTypes->addItem(shell::kParadoxTarget);
  CBDBTypes->setEditText(shell::kParadoxTarget);
  target_row->addWidget(CBDBTypes);
  // Which tables Process List reads: clicking a table to look at it also selects it.
  SelectedTables_l = new QLabel(Panel7);
  SelectedTables_l->setObjectName("SelectedTables_l");
  target_row->addSpacing(8);
  target_row->addWidget(SelectedTables_l, 1);

  CodeCreateType = new QCheckBox("Create DLL Code", Panel7);
  CodeCreateType->setObjectName("CodeCreateType");
  CodeCreateType->setToolTip("Write the unit for a library, with the library's project file beside it");
  names_row->addWidget(CodeCreateType);
  const auto name_box = [&](const char* label_name, const QString& caption, const char* box_name,
                            const std::string& text, const QString& tip) {
    auto* label = new QLabel(caption, Panel7);
    label->setObjectName(label_name);
    auto* box = new QLineEdit(ToQString(text), Panel7);
    box->setObjectName(box_name);
    box->setMinimumWidth(110);
    label->setBuddy(box);
    label->setToolTip(tip);
    box->setToolTip(tip);
    names_row->addSpacing(8);
    names_row->addWidget(label);
    names_row->addWidget(box, 1);
    return std::pair{label, box};
  };
  std::tie(DLLName_l, DLLName_e) =
      name_box("DLLName_l", "&Library:", "DLLName_e", m_workspace.state.DLLName,
               "The library's name: Save Code in library mode writes its project as <name>.dpr beside the unit");
  std::tie(ProcName_l, ProcName_e) =
      name_box("ProcName_l", "&Unit:", "ProcName_e", m_workspace.state.ProcName,
               "The unit's name, offered as the file name by Save Code; the unit takes the name of the file it "
               "is saved as");
  BadValues_cb = new QComboBox(Panel7);
  BadValues_cb->setObjectName("BadValues_cb");
  BadValues_cb->setToolTip("What Save Data does with a value the server cannot hold or nobody can read");
  for (const char* item : kBadValueItems) BadValues_cb->addItem(item);
  names_row->addWidget(BadValues_cb, 1);

  GenCode_sb = new QToolButton(Panel7);
  GenCode_sb->setObjectName("GenCode_sb");
  GenCode_sb->setText("Process List");
  GenCode_sb->setAutoRaise(true);
  GenCode_sb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  GenCode_sb->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  connect(GenCode_sb, &QToolButton::clicked, this, &TMainFrm::GenCode_sbClick);
  SaveCode_b = new QPushButton("Save Code", Panel7);
  SaveCode_b->setObjectName("SaveCode_b");
  connect(SaveCode_b, &QPushButton::clicked, this, &TMainFrm::SaveCode_bClick);
  SaveDbDoc_b = new QPushButton("Save DB Doc", Panel7);
  SaveDbDoc_b->setObjectName("SaveDbDoc_b");
  connect(SaveDbDoc_b, &QPushButton::clicked, this, &TMainFrm::SaveDbDoc_bClick);
  SaveData_b = new QPushButton("Save Data", Panel7);
  SaveData_b->setObjectName("SaveData_b");
  SaveData_b->setToolTip("Write the rows of the tables as a data script for the server");
  connect(SaveData_b, &QPushButton::clicked, this, &TMainFrm::SaveData_bClick);
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{GenCode_sb, SaveCode_b, SaveDbDoc_b, SaveData_b}) {
    command_row->addWidget(button);
  }
  command_row->addStretch(1);
  connect(CBDBTypes, &QComboBox::currentTextChanged, this, &TMainFrm::UpdateActions);
  connect(CBDBTypes, &QComboBox::currentTextChanged, this, &TMainFrm::ShowTargetOptions);
  ShowTargetOptions();

  PageControl1 = new QTabWidget(TabGenerate);
  PageControl1->setObjectName("PageControl1");
  CreationCode_ts = new QWidget;
  CreationCode_ts->setObjectName("CreationCode_ts");
  DBCode_m = CreateTextBox("DBCode_m", CreationCode_ts);
  auto* code_layout = new QVBoxLayout(CreationCode_ts);
  code_layout->setContentsMargins(0, 0, 0, 0);
  code_layout->addWidget(DBCode_m);
  DbDoc_ts = new QWidget;
  DbDoc_ts->setObjectName("DbDoc_ts");
  DbDoc_m = CreateTextBox("DbDoc_m", DbDoc_ts);
  auto* documentation_layout = new QVBoxLayout(DbDoc_ts);
  documentation_layout->setContentsMargins(0, 0, 0, 0);
  documentation_layout->addWidget(DbDoc_m);
  PageControl1->addTab(CreationCode_ts, "Code to Create New Database");
  PageControl1->addTab(DbDoc_ts, "Database Documentation");
  Diagram_ts = new QWidget;
  Diagram_ts->setObjectName("Diagram_ts");
  Diagram_v = new DiagramView(Diagram_ts);
  Diagram_v->setObjectName("Diagram_v");
  auto* diagram_layout = new QVBoxLayout(Diagram_ts);
  diagram_layout->setContentsMargins(0, 0, 0, 0);
  diagram_layout->addWidget(Diagram_v);
  connect(Diagram_v, &DiagramView::tableClicked, this, &TMainFrm::Diagram_vTableClick);
  PageControl1->addTab(Diagram_ts, "Diagram");
  Settings_g = new SettingsGrid(m_workspace, m_dialogs);
  Settings_g->setObjectName("Settings_ts");
  PageControl1->addTab(Settings_g, "Settings");
  // The grid shows the tables selected when it comes into view.
  const auto refresh_settings = [this] {
    if (PageControl2->currentWidget() != TabGenerate || PageControl1->currentWidget() != Settings_g) return;
    ReadSettings();
    Settings_g->Refresh();
  };
  connect(PageControl1, &QTabWidget::currentChanged, this, refresh_settings);
  connect(PageControl2, &QTabWidget::currentChanged, this, refresh_settings);
  connect(Settings_g, &SettingsGrid::settingsChanged, this,
          [this] { MarkSettingsInTableList(*TblsList_lb, m_workspace.Settings()); });
  PageControl1->setCurrentWidget(CreationCode_ts);
  page_layout->addWidget(PageControl1);

  connect(DBCode_m, &QPlainTextEdit::textChanged, this, &TMainFrm::UpdateActions);
  connect(DbDoc_m, &QPlainTextEdit::textChanged, this, &TMainFrm::UpdateActions);
  return TabGenerate;
}

void TMainFrm::FormCreate() {
  m_create_width = width();
  m_create_path_width = DbPath_eb->width();
  m_create_help_left = SpeedButton1->x();
  m_create_close_left = BitBtn1->x();
  // The line lists and the start-up directory belong to the workspace, created with it.
  LoadServerList();
  const QString target = QSettings().value(kTargetKey).toString();
  if (!target.isEmpty()) CBDBTypes->setEditText(target);
  ShowSelectionSummary();
  UpdateActions();
}

void TMainFrm::FitToScreen() {
  const QRect available = screen()->availableGeometry();
  const QSize laid_out = layout()->minimumSize();
  setMinimumSize(std::min(std::max(kMinimumWidth, laid_out.width()), available.width()),
                 std::min(std::max(kMinimumHeight, laid_out.height()), available.height()));
  // Before the window is first shown its frame is not known yet; a title bar and borders are allowed for.
  QSize frame_allowance = frameGeometry().size() - geometry().size();
  if (frame_allowance.isNull()) {
    const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    frame_allowance = {2 * border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border};
  }
  resize(size().boundedTo(available.size() - frame_allowance));
  FormResize();
}

void TMainFrm::LoadServerList() {
  std::error_code missing;
  if (std::filesystem::is_regular_file(m_workspace.MapFile(), missing)) {
    RunHandler([this] { m_workspace.LoadServerList(); });
  } else {
    // Nothing is wrong yet at start: PARADOX needs no map file. The status line says what follows,
    // the Log where the file was looked for; an SQL target asks for it when chosen.
    ShowStatus("Only PARADOX can be the target: no SQL Maps.txt was found (the Log says where it was looked for).");
    AddToLog(ToQString(shell::MissingSqlMapNotice(shell::MapFileDirectories(m_workspace.state.StartupDirectory))));
  }
  const QString target = CBDBTypes->currentText();
  CBDBTypes->clear();
  for (const auto& name : m_workspace.state.TargetTypes) CBDBTypes->addItem(ToQString(name));
  CBDBTypes->setEditText(target);
  // Which of the map file's places this run uses.
  std::error_code error;
  const std::filesystem::path map_path = m_workspace.MapFile();
  const QString map_file = std::filesystem::is_regular_file(map_path, error)
                               ? "SQL servers from " + ToQString(map_path.string())
                               : QString("No SQL Maps.txt found: only PARADOX is offered");
  CBDBTypes->setToolTip(map_file);
  CBDBTypes->setStatusTip(map_file);
}

void TMainFrm::RunHandler(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    const QString sentence = PlainSentence(error);
    const QString details = ToQString(shell::FailureText(error.what()));
    ShowStatus(sentence);
    if (details != sentence) AddToLog(details);
    m_dialogs.ShowException(this, sentence, details == sentence ? QString() : details);
  } catch (...) {
    ShowStatus("Unexpected error.");
    m_dialogs.ShowException(this, "Unexpected error.", {});
  }
}

void TMainFrm::RunBusyHandler(const std::function<void()>& work) {
  RunHandler([&] {
    const HourglassCursor hourglass;
    const OnScopeExit settle([] { InputDiscarder::DiscardPendingInput(); });
    work();
  });
}

void TMainFrm::RunInBackground(const QString& doing, const std::function<void()>& work) {
  m_cancel_requested = false;
  engine::Session& session = m_workspace.session();
  session.snapshot_progress = [this, doing](std::size_t number, std::size_t count, const std::string& table) {
    QMetaObject::invokeMethod(
        this, [this, doing, number, count, name = ToQString(table)] { ShowProgress(doing, number, count, name); },
        Qt::QueuedConnection);
    if (m_before_each_table) m_before_each_table();
    if (m_cancel_requested) throw RunCancelled();
  };
  SetRunning(true);
  ShowProgress(doing, 0, 0, {});
  std::exception_ptr failure;
  {
    const OnScopeExit stop([&] {
      session.snapshot_progress = nullptr;
      SetRunning(false);
      m_notices.ShowHeld();
      if (m_close_when_done) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    QEventLoop loop;
    // The progress posted before the end arrives before it: one queue, in order.
    std::thread worker([&] {
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
  }
  if (failure) std::rethrow_exception(failure);
}

void TMainFrm::SetRunning(bool running) {
  m_running = running;
  for (QWidget* control :
       std::initializer_list<QWidget*>{Alias_cb, SelectDbPath_b, DbPath_eb, TblsList_lb, Diagram_v, SelectAll_b,
                                       SelectNone_b, CBDBTypes, CodeCreateType, DLLName_e, ProcName_e, BadValues_cb}) {
    control->setEnabled(!running);
  }
  DBCode_m->setReadOnly(running || m_code_cut);
  DbDoc_m->setReadOnly(running || m_documentation_cut);
  Progress_pb->setVisible(running);
  Cancel_b->setVisible(running);
  Cancel_b->setEnabled(running);
  UpdateActions();
}

void TMainFrm::ShowProgress(const QString& doing, std::size_t number, std::size_t count, const QString& table) {
  if (!m_running) return;
  if (count == 0) {
    Progress_pb->setRange(0, 0);
    ShowStatus(doing + " ...", false);
    return;
  }
  ShowStatus(QString("%1: reading table %2 of %3, %4").arg(doing).arg(number).arg(count).arg(table), false);
  Progress_pb->setFormat(QString("Table %1 of %2").arg(number).arg(count));
  Progress_pb->setRange(0, static_cast<int>(count));
  Progress_pb->setValue(static_cast<int>(number));
}

void TMainFrm::SetActiveTab() { PageControl2->setCurrentWidget(TabTableList); }

void TMainFrm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_shown || event->spontaneous()) return;
  m_shown = true;
  FormShow();
  // The window is activated as it first appears. Qt reports activations only when a window
  // manager grants the focus, and again whenever a dialog or another program hands it back; the
  // page the user works on must stay in front then, so only this first one counts.
  FormActivate();
}

void TMainFrm::FormShow() {
  if (m_parameters.empty()) return OpenLastSource();
  bool ran_unattended = false;
  RunHandler([&] {
    // The parameters' effects stay in place, also those before a failing one.
    const OnScopeExit show([this] {
      ShowSource();
      ShowSettings();
      ShowTables();
      ShowTexts();
    });
    ran_unattended = shell::RunStartUp(m_workspace, m_parameters, true) != shell::StartUp::window_use;
  });
  // The window is about to appear; it closes as soon as the event loop runs, which ends the program.
  if (ran_unattended) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainFrm::FormActivate() { SetActiveTab(); }

void TMainFrm::OpenLastSource() {
  const QSettings settings;
  const QString alias = settings.value(kSourceAliasKey).toString();
  const QStringList files = settings.value(kSourceFilesKey).toStringList();
  if (alias.isEmpty() && files.isEmpty()) return;
  const QString source = alias.isEmpty() ? files.join(", ") : "alias " + alias;
  // Not an error the user caused now: the status line says it, no box.
  try {
    ListNewSource([&] {
      if (!alias.isEmpty()) {
        m_workspace.SetAlias(ToUtf8(alias));
        m_workspace.ListSourceTables();
        return;
      }
      std::vector<std::filesystem::path> paths;
      for (const QString& file : files) {
        if (!QFileInfo::exists(file)) throw std::runtime_error(ToUtf8(file) + " is not there any more");
        paths.push_back(ToPath(file));
      }
      shell::ChooseTableFiles(m_workspace, paths);
    });
  } catch (const std::exception& error) {
    ShowStatus("The last source, " + source + ", could not be opened: " + PlainSentence(error));
  }
}

void TMainFrm::RememberSource(const QString& alias, const QStringList& files) {
  QSettings settings;
  settings.setValue(kSourceAliasKey, alias);
  settings.setValue(kSourceFilesKey, files);
}

QString TMainFrm::SaveFolder(const QString& key) const {
  const QString remembered = QSettings().value(key).toString();
  if (!remembered.isEmpty()) return remembered;
  if (!m_workspace.state.SaveFolder.empty()) return ToQString(m_workspace.state.SaveFolder.string());
  return FirstSaveFolder();
}

void TMainFrm::RememberSaveFolder(const QString& key, const QString& file) {
  QSettings().setValue(key, QFileInfo(file).absolutePath());
}

void TMainFrm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TMainFrm::FormResize() {
  const int widened = width() - m_create_width;
  DbPath_eb->resize(m_create_path_width + widened, DbPath_eb->height());
  SpeedButton1->move(m_create_help_left + widened, SpeedButton1->y());
  BitBtn1->move(m_create_close_left + widened, BitBtn1->y());
}

void TMainFrm::closeEvent(QCloseEvent* event) {
  if (m_running) {
    // The worker ends at its next table; the window closes then.
    m_cancel_requested = true;
    m_close_when_done = true;
    event->ignore();
    return;
  }
  if (!MayClose()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

bool TMainFrm::MayClose() {
  QStringList unsaved;
  if (m_unsaved_code) unsaved << "the code";
  if (m_unsaved_documentation) unsaved << "the documentation";
  if (unsaved.isEmpty()) return true;
  const QString what = unsaved.join(" and ");
  return m_dialogs.Ask(this, what.left(1).toUpper() + what.mid(1) + " that Process List made " +
                                 (unsaved.size() == 1 ? "has" : "have") + " not been saved.\nClose anyway?");
}

void TMainFrm::FormClose() {
  QSettings().setValue(kGeometryKey, saveGeometry());
  m_workspace.state.BuildTablesText.clear();
  m_workspace.state.LibraryProjectText.clear();
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DbPath_eb && event->type() == QEvent::MouseButtonRelease) SetActiveTab();
  return QWidget::eventFilter(watched, event);
}

void TMainFrm::Alias_cbDropDown() {
  RunHandler([this] {
    const HourglassCursor hourglass;
    const std::vector<std::string> names = m_workspace.AliasNames();
    const QSignalBlocker quiet(Alias_cb);
    const QString text = Alias_cb->currentText();
    Alias_cb->clear();
    for (const auto& name : names) Alias_cb->addItem(ToQString(name));
    Alias_cb->setCurrentIndex(Alias_cb->findText(text));
    Alias_cb->setEditText(text);
  });
}

void TMainFrm::Alias_cbChange() {
  const std::string name = ToUtf8(Alias_cb->currentText());
  RunHandler([&] {
    // An unknown alias changes nothing.
    m_workspace.SetAlias(name);
    ListNewSource([this] { m_workspace.ListSourceTables(); });
    RememberSource(ToQString(name), {});
  });
}

void TMainFrm::SelectDbPath_bClick() {
  SetActiveTab();
  FileDialogSettings settings;
  settings.title = "Select database directory or data tables";
  const std::vector<engine::SourceFileFilter> filters = engine::SourceFileFilters();
  // Every kind at once first, so that no kind of source is hidden until the filter is switched.
  settings.filters.push_back({"All supported files", {}});
  for (const auto& filter : filters) {
    QStringList patterns;
    for (const auto& pattern : filter.patterns) patterns << ToQString(pattern);
    settings.filters.front().patterns << patterns;
    settings.filters.push_back({ToQString(filter.description), patterns});
  }
  settings.shows = SourceFileTest();
  settings.initial_directory = ToQString(m_workspace.state.SourcePath);
  settings.file_name = m_open_dialog_file_name;
  settings.folder_choice = true;
  const QStringList files = m_dialogs.OpenFiles(this, settings);
  if (files.isEmpty()) return;
  EnterFolderOf(files.front());
  m_open_dialog_file_name = ToQString(filters.front().patterns.front());
  std::vector<std::filesystem::path> paths;
  for (const QString& file : files) paths.push_back(ToPath(file));
  RunHandler([&] {
    ListNewSource([&] { shell::ChooseTableFiles(m_workspace, paths); });
    RememberSource({}, files);
  });
}

void TMainFrm::DbPath_ebReturnPressed() {
  const QString typed = DbPath_eb->text().trimmed();
  if (typed.isEmpty()) return;
  SetActiveTab();
  RunHandler([&] {
    ListNewSource([&] {
      if (!QFileInfo::exists(typed)) throw std::runtime_error("There is no folder or file " + ToUtf8(typed) + ".");
      shell::ChooseTableFiles(m_workspace, {ToPath(typed)});
    });
    RememberSource({}, {typed});
  });
}

void TMainFrm::ListNewSource(const std::function<void()>& list) {
  const OnScopeExit show([this] { ShowNewSource(); });
  try {
    list();
  } catch (...) {
    m_workspace.SetAlias("");
    m_workspace.state.Caption = shell::MainState{}.Caption;
    m_workspace.state.Tables = {};
    RememberSource({}, {});
    throw;
  }
}

void TMainFrm::SpeedButton1Click() { m_dialogs.ShowMessage(this, kHelpText); }

void TMainFrm::TblsList_lbClick() {
  const QListWidgetItem* item = TblsList_lb->currentItem();
  if (item == nullptr) return;
  const std::string table_name = ToUtf8(item->text());
  RunHandler([&] {
    const HourglassCursor hourglass;
    TblStructure_m->clear();
    ClearPreview();
    LineList lines;
    try {
      m_workspace.ListTableStructure(table_name, lines);
    } catch (const engine::EDBEngineError& error) {
      // Shown in the pane: stepping through a folder of damaged tables must not stop at a box
      // for each of them.
      const QString sentence = PlainSentence(error);
      TblStructure_m->setPlainText(sentence + "\n\n" + ToQString(shell::FailureText(error.what())));
      ShowStatus(ToQString(table_name) + " cannot be shown: " + sentence);
      AddToLog(ToQString(shell::FailureText(error.what())));
      m_workspace.session().TakeWarnings();
      return;
    }
    ShowPreview(table_name);
    // What the reads left out goes under the listing, as errors go into the pane: no box per table.
    const std::vector<std::string> warnings = m_workspace.session().TakeWarnings();
    lines.emplace_back();
    for (const auto& warning : warnings) lines.push_back(warning);
    TblStructure_m->setPlainText(JoinLines(lines));
    ShowStatus(ToQString(table_name), false);
    for (const auto& warning : warnings) AddToLog(ToQString(warning));
  });
}

void TMainFrm::GenCode_sbClick() {
  ReadSettings();
  ReadTexts();
  shell::MainState& state = m_workspace.state;
  // What Cancel puts back besides the pages, which keep their texts until the run has ended; a
  // page that shows only the start of its text has the whole of it here.
  const std::tuple before{state.LibraryProjectText, state.CodeTargetType};
  LineList code_before = m_code_cut ? std::move(state.CodeText) : LineList{};  // the run writes it afresh
  const LineList documentation_before = m_documentation_cut ? state.DocumentationText : LineList{};
  RunHandler([&] {
    // What a failing run wrote so far stays visible. Both branches replace the code text, so its
    // page comes to the front.
    bool cancelled = false;
    const OnScopeExit show([&] {
      if (cancelled) return;
      ShowTexts();
      PageControl1->setCurrentWidget(CreationCode_ts);
      ReleaseTexts();
    });
    shell::DiagramPage page;
    try {
      RunInBackground("Process List", [&] {
        m_workspace.GenCode();
        page = m_workspace.DrawDiagram();
      });
    } catch (const RunCancelled&) {
      cancelled = true;
      std::tie(state.LibraryProjectText, state.CodeTargetType) = before;
      state.CodeText = std::move(code_before);
      state.DocumentationText = documentation_before;
      ReadTexts();
      ReleaseTexts();
      ShowStatus("Process List cancelled; the pages are as they were.");
      return;
    }
    m_unsaved_code = !state.CodeText.empty();
    m_unsaved_documentation = !state.DocumentationText.empty();
    Diagram_v->Show(page.diagram, page.table_names, ToQString(page.note));
    ShowDiagramSelection();
    ShowStatus(ProcessListStatus());
  });
}

void TMainFrm::ReleaseTexts() {
  // The pages hold the texts now; a command that needs them reads them back (ReadTexts). Of a
  // large database they are hundreds of thousands of lines, kept once rather than twice.
  shell::MainState& state = m_workspace.state;
  if (!m_code_cut) LineList().swap(state.CodeText);
  if (!m_documentation_cut) LineList().swap(state.DocumentationText);
  LineList().swap(state.BuildTablesText);
  malloc_trim(0);
}

QString TMainFrm::ProcessListStatus() const {
  const shell::MainState& state = m_workspace.state;
  const std::size_t read = state.Tables.SelectedTables().size();
  const std::size_t left_out = m_workspace.outcome.LeftOut().size();
  QString text = QString("Made the code and documentation of %1 for %2")
                     .arg(Count(read, "table", "tables"), ToQString(state.CodeTargetType));
  if (left_out > 0) text += QString("; %1 left out (see the notice)").arg(left_out);
  return text + ".";
}

void TMainFrm::Diagram_vTableClick(const QString& table_name, bool add) {
  const auto found = TblsList_lb->findItems(table_name, Qt::MatchExactly);
  if (found.isEmpty()) return;
  QListWidgetItem* item = found.front();
  if (add) {
    TblsList_lb->setCurrentItem(item, QItemSelectionModel::Toggle);
  } else {
    TblsList_lb->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
  }
}

void TMainFrm::SaveCode_bClick() {
  ReadSettings();
  const shell::CodeFileType type = shell::CodeFileTypeOf(m_workspace.state);
  QStringList patterns;
  for (const auto& pattern : type.patterns) patterns << ToQString(pattern);
  FileDialogSettings settings;
  settings.filters = {{ToQString(type.description), patterns}, {"All files (*.*)", {"*"}}};
  settings.default_suffix = ToQString(type.default_suffix);
  settings.initial_directory = SaveFolder(kCodeFolderKey);
  settings.file_name = ProcName_e->text();
  const std::optional<QString> file = m_dialogs.SaveFile(this, settings);
  if (!file) return ShowStatus(kNothingWritten);
  // The dialog asked about the file chosen; the library project beside it is asked about here.
  const std::filesystem::path project = shell::LibraryProjectFile(m_workspace.state, ToPath(*file));
  std::error_code error;
  if (!project.empty() && std::filesystem::exists(project, error) &&
      !m_dialogs.Ask(this, ToQString(project.filename().string() + " already exists in " +
                                     project.parent_path().string() + ".\nDo you want to replace it?"))) {
    return ShowStatus(kNothingWritten);
  }
  EnterFolderOf(*file);
  RunBusyHandler([&] {
    ReadTexts();
    const OnScopeExit release([this] { ReleaseTexts(); });
    shell::SaveCode(m_workspace, ToPath(*file));
    // The unit now carries the file's name.
    ShowTexts();
    ProcName_e->setText(ToQString(m_workspace.state.ProcName));
    const bool pascal = shell::IsPascalCode(m_workspace.state);
    QString text = QString(pascal ? "Saved the unit to %1" : "Saved the script to %1").arg(*file);
    if (!project.empty()) text += " and its library project to " + ToQString(project.filename().string());
    ShowStatus(text + ".");
    RememberSaveFolder(kCodeFolderKey, *file);
    m_unsaved_code = false;
  });
}

void TMainFrm::SaveDbDoc_bClick() {
  FileDialogSettings settings;
  // The file's extension chooses the form: Markdown and HTML are made afresh from the tables.
  settings.filters = {{"Text (*.txt,*.doc)", {"*.txt", "*.doc"}},
                      {"Markdown (*.md)", {"*.md"}},
                      {"HTML (*.html,*.htm)", {"*.html", "*.htm"}},
                      {"All files (*.*)", {"*"}}};
  settings.default_suffix = "TXT";
  settings.initial_directory = SaveFolder(kDocumentationFolderKey);
  const std::optional<QString> file = m_dialogs.SaveFile(this, settings);
  if (!file) return ShowStatus(kNothingWritten);
  EnterFolderOf(*file);
  ReadTexts();
  const OnScopeExit release([this] { ReleaseTexts(); });
  RunHandler([&] {
    try {
      RunInBackground("Save DB Doc", [&] { shell::SaveDbDoc(m_workspace, ToPath(*file)); });
    } catch (const RunCancelled&) {
      return ShowStatus(kNothingWritten);
    }
    ShowStatus(
        QString("Saved the documentation (%1) to %2.").arg(FormatName(report::DocFormatOfFile(ToPath(*file))), *file));
    RememberSaveFolder(kDocumentationFolderKey, *file);
    m_unsaved_documentation = false;
  });
}

void TMainFrm::SaveData_bClick() {
  FileDialogSettings settings;
  settings.filters = {{"SQL (*.sql)", {"*.sql"}}, {"All files (*.*)", {"*"}}};
  settings.default_suffix = "sql";
  settings.initial_directory = SaveFolder(kDataFolderKey);
  const std::optional<QString> file = m_dialogs.SaveFile(this, settings);
  if (!file) return ShowStatus(kNothingWritten);
  EnterFolderOf(*file);
  RunHandler([&] {
    ReadSettings();
    try {
      // The worker has the engine meanwhile: the list draws no row counts.
      m_saving_data = true;
      const OnScopeExit saved([this] { m_saving_data = false; });
      const sqlgen::DataSummary summary = SaveDataWithProgress(this, m_workspace, ToPath(*file)).summary;
      std::uint64_t rows = 0;
      std::uint64_t set_aside = 0;
      for (const auto& table : summary.tables) {
        rows += table.rows_written;
        set_aside += table.rows_set_aside;
      }
      QString text = QString("Saved %1 (%2) to %3")
                         .arg(Count(summary.tables.size(), "table", "tables"), Count(rows, "row", "rows"), *file);
      if (set_aside > 0) text += QString("; %1 set aside").arg(Count(set_aside, "row", "rows"));
      ShowStatus(text + ".");
      RememberSaveFolder(kDataFolderKey, *file);
      ShowDataSummary(summary);
    } catch (const sqlgen::EDataCancelled&) {
      // The user's own choice: nothing more to say than that.
      ShowStatus(kNothingWritten);
    }
  });
}

void TMainFrm::ShowDataSummary(const sqlgen::DataSummary& summary) {
  std::vector<QStringList> rows;
  for (const auto& table : summary.tables) {
    QStringList reasons;
    for (const auto& [reason, count] : table.reasons) reasons << QString("%1 %2").arg(ToQString(reason)).arg(count);
    rows.push_back({ToQString(table.table), QString::number(table.rows_read), QString::number(table.rows_written),
                    QString::number(table.rows_set_aside), QString::number(table.values_nulled), reasons.join(", ")});
  }
  const QString text = summary.reject_file.empty()
                           ? QString("Every row went in.")
                           : QString("Rows and values set aside are in %1.").arg(ToQString(summary.reject_file));
  m_dialogs.ShowTable(this, "Save Data",
                      {"Table", "Rows read", "Written", "Set aside", "Values as NULL", "Reasons"}, rows, text);
}

void TMainFrm::EnterFolderOf(const QString& file) {
  const QFileInfo chosen(file);
  std::error_code ignored;
  std::filesystem::current_path(ToPath(chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath()), ignored);
}

void TMainFrm::ReadSettings() {
  shell::MainState& state = m_workspace.state;
  state.TargetType = ToUtf8(CBDBTypes->currentText());
  QSettings().setValue(kTargetKey, CBDBTypes->currentText());
  state.DLLName = ToUtf8(DLLName_e->text());
  state.ProcName = ToUtf8(ProcName_e->text());
  state.CodeCreateType = CodeCreateType->isChecked();
  state.BadValuePolicy = BadValues_cb->currentIndex() <= 0
                             ? std::nullopt
                             : std::optional(static_cast<sqlgen::BadValues>(BadValues_cb->currentIndex() - 1));
  state.Tables.selected.assign(state.Tables.items.size(), false);
  for (int row = 0; row < TblsList_lb->count() && static_cast<std::size_t>(row) < state.Tables.items.size(); ++row) {
    state.Tables.selected[static_cast<std::size_t>(row)] = TblsList_lb->item(row)->isSelected();
  }
}

void TMainFrm::ReadTexts() {
  // A page that shows only the start of its text has the whole of it in the state still.
  if (!m_code_cut) m_workspace.state.CodeText = SplitLines(DBCode_m->toPlainText());
  if (!m_documentation_cut) m_workspace.state.DocumentationText = SplitLines(DbDoc_m->toPlainText());
}

void TMainFrm::ShowSource() {
  const shell::MainState& state = m_workspace.state;
  setWindowTitle(ToQString(state.Caption));
  const QString alias = ToQString(state.AliasText);
  // Showing a text never counts as the user's change of the box.
  if (Alias_cb->currentText() != alias) {
    const QSignalBlocker quiet(Alias_cb);
    Alias_cb->setEditText(alias);
  }
  DbPath_eb->setText(ToQString(state.SourcePath));
}

void TMainFrm::ShowSettings() {
  const shell::MainState& state = m_workspace.state;
  if (CBDBTypes->currentText() != ToQString(state.TargetType)) CBDBTypes->setEditText(ToQString(state.TargetType));
  DLLName_e->setText(ToQString(state.DLLName));
  ProcName_e->setText(ToQString(state.ProcName));
  CodeCreateType->setChecked(state.CodeCreateType);
  BadValues_cb->setCurrentIndex(state.BadValuePolicy ? static_cast<int>(*state.BadValuePolicy) + 1 : 0);
}

void TMainFrm::ShowTables() {
  const TablesList& tables = m_workspace.state.Tables;
  m_row_counts.clear();
  {
    const QSignalBlocker quiet(TblsList_lb);
    TblsList_lb->clear();
    for (std::size_t i = 0; i < tables.items.size(); ++i) {
      auto* item = new QListWidgetItem(ToQString(tables.items[i]), TblsList_lb);
      item->setSelected(i < tables.selected.size() && tables.selected[i]);
    }
  }
  TableSearch_eChange(TableSearch_e->text());
  MarkSettingsInTableList(*TblsList_lb, m_workspace.Settings());
  ShowSelectionSummary();
  UpdateActions();
}

void TMainFrm::ShowNewSource() {
  ShowSource();
  ShowTables();
  // The structure and rows shown belonged to the previous source.
  m_workspace.Detail.TableName.clear();
  TblStructure_m->clear();
  ClearPreview();
  ClearOutputs();
  const shell::MainState& state = m_workspace.state;
  const QString source = ToQString(state.SourceName.empty() ? state.SourcePath : "alias " + state.SourceName);
  if (source.isEmpty()) {
    ShowStatus("No source database is open.");
  } else if (state.Tables.items.empty()) {
    ShowStatus(source + " holds no tables: no Paradox, dBASE, FoxPro, Access or described ASCII table is there.");
  } else {
    ShowStatus(QString("%1 in %2.").arg(Count(state.Tables.items.size(), "table", "tables"), source));
  }
}

void TMainFrm::ClearOutputs() {
  shell::MainState& state = m_workspace.state;
  state.CodeText.clear();
  state.DocumentationText.clear();
  state.BuildTablesText.clear();
  state.LibraryProjectText.clear();
  state.CodeTargetType.clear();
  m_workspace.outcome.Clear();
  m_code_cut = false;
  m_documentation_cut = false;
  DBCode_m->clear();
  DbDoc_m->clear();
  DBCode_m->setReadOnly(false);
  DbDoc_m->setReadOnly(false);
  Diagram_v->Clear();
  m_unsaved_code = false;
  m_unsaved_documentation = false;
  UpdateActions();
}

void TMainFrm::ShowTargetOptions() {
  const bool pascal = CBDBTypes->currentText() == shell::kParadoxTarget;
  for (QWidget* option :
       std::initializer_list<QWidget*>{CodeCreateType, DLLName_l, DLLName_e, ProcName_l, ProcName_e}) {
    option->setVisible(pascal);
  }
  BadValues_cb->setVisible(!pascal);
}

void TMainFrm::UpdateActions() {
  const bool idle = !m_running;
  const bool has_tables = TblsList_lb->count() > 0;
  const QString target = CBDBTypes->currentText();
  GenCode_sb->setEnabled(idle && has_tables);
  SaveData_b->setEnabled(idle && has_tables && !target.isEmpty() && target != shell::kParadoxTarget);
  SaveCode_b->setEnabled(idle && !DBCode_m->document()->isEmpty());
  SaveDbDoc_b->setEnabled(idle && !DbDoc_m->document()->isEmpty());
}

void TMainFrm::ClearPreview() { ClearTablePreview(*Preview_t); }

void TMainFrm::ShowPreview(const std::string& table_name) {
  ShowTablePreview(*Preview_t, m_workspace.session(), m_workspace.SourceDatabase(), table_name, kPreviewRows);
}

std::optional<std::uint64_t> TMainFrm::RowCount(const QString& table) {
  if (const auto known = m_row_counts.find(table); known != m_row_counts.end()) return known->second;
  // The engine belongs to a background command while it runs.
  if (m_running || m_saving_data) return std::nullopt;
  std::optional<std::uint64_t> rows;
  try {
    const auto database = m_workspace.session().OpenDatabase(m_workspace.SourceDatabase());
    rows = engine::OpenRecordReader(*database, ToUtf8(table), engine::ttDefault)->RecordCount();
  } catch (const engine::EDBEngineError&) {
    // A table that cannot be opened shows no count; its structure says why.
  }
  m_workspace.session().TakeWarnings();
  m_row_counts.emplace(table, rows);
  return rows;
}

void TMainFrm::TableSearch_eChange(const QString& text) {
  for (int row = 0; row < TblsList_lb->count(); ++row) {
    QListWidgetItem* item = TblsList_lb->item(row);
    item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
  }
}

void TMainFrm::SelectShownTables(bool select) {
  {
    const QSignalBlocker quiet(TblsList_lb);
    for (int row = 0; row < TblsList_lb->count(); ++row) {
      QListWidgetItem* item = TblsList_lb->item(row);
      if (!item->isHidden()) item->setSelected(select);
    }
  }
  ShowSelectionSummary();
  ShowDiagramSelection();
}

void TMainFrm::ShowDiagramSelection() {
  std::set<std::string> names;
  for (const QListWidgetItem* item : TblsList_lb->selectedItems()) names.insert(ToUtf8(item->text()));
  Diagram_v->SetSelection(std::move(names));
}

void TMainFrm::ShowSelectionSummary() {
  TablesList tables;
  for (int row = 0; row < TblsList_lb->count(); ++row) {
    tables.items.push_back(ToUtf8(TblsList_lb->item(row)->text()));
    tables.selected.push_back(TblsList_lb->item(row)->isSelected());
  }
  SelectedTables_l->setText(ToQString(shell::SelectionSummary(tables)));
}

void TMainFrm::ShowTexts() {
  ShowText(m_workspace.state.CodeText, *DBCode_m, m_code_cut, "Save Code");
  ShowText(m_workspace.state.DocumentationText, *DbDoc_m, m_documentation_cut, "Save DB Doc");
}

void TMainFrm::ShowText(const LineList& lines, QPlainTextEdit& page, bool& cut, const QString& save) {
  // A page of hundreds of thousands of lines would take several times their memory: it shows the
  // first lines, read-only, and the save writes them all.
  cut = lines.size() > m_shown_lines;
  QString text = JoinLines(lines, m_shown_lines);
  if (cut) {
    text += QString("\n\n... %1 more lines are not shown here; %2 writes all %3.")
                .arg(lines.size() - m_shown_lines)
                .arg(save)
                .arg(lines.size());
  }
  if (page.toPlainText() != text) page.setPlainText(text);
  page.setReadOnly(cut || m_running);
}

}  // namespace orvinel::app
