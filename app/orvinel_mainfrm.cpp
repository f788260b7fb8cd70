#include "app/orvinel_mainfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "common/line_list.h"
#include "engine/drivers.h"
#include "report/structure_report.h"
#include "shell/command_line.h"
#include "shell/commands.h"
#include "app/diagram_view.h"
#include "app/save_data.h"
#include "app/settings_grid.h"

namespace orvinel::app {


namespace {

const char* const kHelpText =
    "The source database may be selected by either alias or path.  With the Select DB Path dialog, either a "
    "single database directory or multiple files w/in a directory may be selected.  The selected tables will "
    "show in the Tables List. Multiple files may be selected in the Tables List.  If none are selected, then "
    "when Process List is pressed all tables will be processed into the Procedure and Documentation tabs at "
    "bottom of form.";

constexpr int kWindowWidth = 573;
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
std::string ToUtf8(const QString& text) { return text.toStdString(); }
std::filesystem::path ToPath(const QString& file) { return std::filesystem::path(file.toStdString()); }

QString JoinLines(const LineList& lines) {
  QStringList text;
  text.reserve(static_cast<qsizetype>(lines.size()));
  for (const auto& line : lines) text << ToQString(line);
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

void TMainFrm::DialogNotices::ShowMessage(const std::string& text) {
  const ArrowCursor arrow;
  m_window.m_dialogs.ShowMessage(&m_window, ToQString(text));
}

void TMainFrm::DialogNotices::ShowError(const std::string& text) {
  const ArrowCursor arrow;
  m_window.m_dialogs.ShowErrorMessage(&m_window, ToQString(text));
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
  PageControl2->setCurrentWidget(TabGenerate);
  layout->addWidget(PageControl2);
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
  TblsList_lb = new QListWidget(Panel3);
  TblsList_lb->setObjectName("TblsList_lb");
  TblsList_lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Queued, so that a keyboard move has made its item current before the structure is read.
  connect(TblsList_lb, &QListWidget::itemSelectionChanged, this, &TMainFrm::TblsList_lbClick, Qt::QueuedConnection);
  connect(TblsList_lb, &QListWidget::itemSelectionChanged, this, &TMainFrm::ShowSelectionSummary);
  list_layout->addWidget(TblsList_lb);

  Panel4 = CreatePanel("Panel4", Splitter2);
  auto* structure_layout = new QVBoxLayout(Panel4);
  structure_layout->setContentsMargins(0, 0, 0, 0);
  structure_layout->setSpacing(0);
  Panel5 = CreateHeadingPanel("Panel5", "Table Structure", Panel4);
  structure_layout->addWidget(Panel5);
  // The whole pane: the listing's flag columns need more than the design's 366 pixels, and a
  // wider window or a moved splitter should show more of it.
  TblStructure_m = CreateTextBox("TblStructure_m", Panel4);
  structure_layout->addWidget(TblStructure_m);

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
  Panel7->setFixedHeight(85);
  page_layout->addWidget(Panel7);

  Label3 = new QLabel("Convert To DB ", Panel7);
  Label3->setObjectName("Label3");
  QFont bold = SansSerifFont(13);
  bold.setBold(true);
  Label3->setFont(bold);
  QPalette green = Label3->palette();
  green.setColor(QPalette::WindowText, QColor(0, 128, 0));
  Label3->setPalette(green);
  Label3->adjustSize();
  Label3->move(8, 12);

  CBDBTypes = Place(new QComboBox(Panel7), "CBDBTypes", {120, 8, 161, 21});
  CBDBTypes->setEditable(true);
  CBDBTypes->setInsertPolicy(QComboBox::NoInsert);
  CBDBTypes->addItem(shell::kParadoxTarget);
  CBDBTypes->setEditText(shell::kParadoxTarget);

  CodeCreateType = Place(new QCheckBox("Create DLL Code", Panel7), "CodeCreateType", {8, 32, 105, 17});
  DLLName_e = Place(new QLineEdit(ToQString(m_workspace.state.DLLName), Panel7), "DLLName_e", {120, 32, 161, 21});

  GenCode_sb = Place(new QToolButton(Panel7), "GenCode_sb", {8, 52, 97, 25});
  GenCode_sb->setText("Process List");
  GenCode_sb->setAutoRaise(true);
  GenCode_sb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  GenCode_sb->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  connect(GenCode_sb, &QToolButton::clicked, this, &TMainFrm::GenCode_sbClick);

  ProcName_e = Place(new QLineEdit(ToQString(m_workspace.state.ProcName), Panel7), "ProcName_e", {120, 56, 161, 21});
  SaveCode_b = Place(new QPushButton("Save Code", Panel7), "SaveCode_b", {296, 52, 97, 25});
  connect(SaveCode_b, &QPushButton::clicked, this, &TMainFrm::SaveCode_bClick);
  SaveDbDoc_b = Place(new QPushButton("Save DB Doc", Panel7), "SaveDbDoc_b", {448, 52, 89, 25});
  connect(SaveDbDoc_b, &QPushButton::clicked, this, &TMainFrm::SaveDbDoc_bClick);
  // Which tables Process List reads: clicking a table to look at it also selects it.
  SelectedTables_l = Place(new QLabel(Panel7), "SelectedTables_l", {296, 12, 241, 17});
  BadValues_cb = Place(new QComboBox(Panel7), "BadValues_cb", {296, 30, 241, 21});
  BadValues_cb->setToolTip("What Save Data does with a value the server cannot hold or nobody can read");
  for (const char* item : kBadValueItems) BadValues_cb->addItem(item);
  SaveData_b = Place(new QPushButton("Save Data", Panel7), "SaveData_b", {544, 52, 81, 25});
  SaveData_b->setEnabled(false);
  connect(SaveData_b, &QPushButton::clicked, this, &TMainFrm::SaveData_bClick);
  connect(CBDBTypes, &QComboBox::currentTextChanged, this,
          [this](const QString& target) { SaveData_b->setEnabled(!target.isEmpty() && target != shell::kParadoxTarget); });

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

  // A save button is usable while its box holds something to save.
  const auto follow_text = [](QPlainTextEdit* box, QPushButton* button) {
    button->setEnabled(false);
    connect(box, &QPlainTextEdit::textChanged, button,
            [box, button] { button->setEnabled(!box->document()->isEmpty()); });
  };
  follow_text(DBCode_m, SaveCode_b);
  follow_text(DbDoc_m, SaveDbDoc_b);
  return TabGenerate;
}

void TMainFrm::FormCreate() {
  m_create_width = width();
  m_create_path_width = DbPath_eb->width();
  m_create_help_left = SpeedButton1->x();
  m_create_close_left = BitBtn1->x();
  // The line lists and the start-up directory belong to the workspace, created with it.
  LoadServerList();
  ShowSelectionSummary();
}

void TMainFrm::FitToScreen() {
  const QRect available = screen()->availableGeometry();
  setMinimumSize(std::min(kMinimumWidth, available.width()), std::min(kMinimumHeight, available.height()));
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
  RunHandler([this] { m_workspace.LoadServerList(); });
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
  QString failure;
  try {
    work();
    return;
  } catch (const std::exception& error) {
    failure = ToQString(shell::FailureText(error.what()));
  } catch (...) {
    failure = "Unexpected error.";
  }
  m_dialogs.ShowException(this, failure);
}

void TMainFrm::RunBusyHandler(const std::function<void()>& work) {
  RunHandler([&] {
    const HourglassCursor hourglass;
    const OnScopeExit settle([] { InputDiscarder::DiscardPendingInput(); });
    work();
  });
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
  if (m_parameters.empty()) return;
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
  FormClose();
  event->accept();
}

void TMainFrm::FormClose() {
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
    // An unknown alias changes nothing; an alias whose tables cannot be listed is the source
    // with an empty list.
    m_workspace.SetAlias(name);
    const OnScopeExit show([this] { ShowNewSource(); });
    m_workspace.ListSourceTables();
  });
}

void TMainFrm::SelectDbPath_bClick() {
  SetActiveTab();
  FileDialogSettings settings;
  settings.title = "Select database directory or data tables";
  const std::vector<engine::SourceFileFilter> filters = engine::SourceFileFilters();
  for (const auto& filter : filters) {
    QStringList patterns;
    for (const auto& pattern : filter.patterns) patterns << ToQString(pattern);
    settings.filters.push_back({ToQString(filter.description), patterns});
  }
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
    const OnScopeExit show([this] { ShowNewSource(); });
    shell::ChooseTableFiles(m_workspace, paths);
  });
}

void TMainFrm::SpeedButton1Click() { m_dialogs.ShowMessage(this, kHelpText); }

void TMainFrm::TblsList_lbClick() {
  const QListWidgetItem* item = TblsList_lb->currentItem();
  if (item == nullptr) return;
  const std::string table_name = ToUtf8(item->text());
  RunHandler([&] {
    const HourglassCursor hourglass;
    TblStructure_m->clear();
    LineList lines;
    m_workspace.ListTableStructure(table_name, lines);
    lines.emplace_back();
    TblStructure_m->setPlainText(JoinLines(lines));
    m_workspace.ReportEngineWarnings();
  });
}

void TMainFrm::GenCode_sbClick() {
  RunBusyHandler([this] {
    ReadSettings();
    ReadTexts();
    // What a failing run wrote so far stays visible. Both branches replace the code text, so its
    // page comes to the front.
    const OnScopeExit show([this] {
      ShowTexts();
      PageControl1->setCurrentWidget(CreationCode_ts);
    });
    m_workspace.GenCode();
    const shell::DiagramPage page = m_workspace.DrawDiagram();
    Diagram_v->Show(page.diagram, page.table_names, ToQString(page.note));
  });
}

void TMainFrm::Diagram_vTableClick(const QString& table_name) {
  const auto found = TblsList_lb->findItems(table_name, Qt::MatchExactly);
  if (found.isEmpty()) return;
  TblsList_lb->clearSelection();
  TblsList_lb->setCurrentItem(found.front());
  found.front()->setSelected(true);
  ShowSelectionSummary();
  TblsList_lbClick();
}

void TMainFrm::SaveCode_bClick() {
  ReadSettings();
  const shell::CodeFileType type = shell::CodeFileTypeOf(m_workspace.state);
  QStringList patterns;
  for (const auto& pattern : type.patterns) patterns << ToQString(pattern);
  FileDialogSettings settings;
  settings.filters = {{ToQString(type.description), patterns}, {"All files (*.*)", {"*"}}};
  settings.default_suffix = ToQString(type.default_suffix);
  settings.initial_directory = ToQString(m_workspace.state.SaveFolder.string());
  settings.file_name = ProcName_e->text();
  const std::optional<QString> file = m_dialogs.SaveFile(this, settings);
  if (!file) return;
  EnterFolderOf(*file);
  RunBusyHandler([&] {
    ReadTexts();
    shell::SaveCode(m_workspace, ToPath(*file));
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
  settings.initial_directory = ToQString(m_workspace.state.SaveFolder.string());
  const std::optional<QString> file = m_dialogs.SaveFile(this, settings);
  if (!file) return;
  EnterFolderOf(*file);
  RunBusyHandler([&] {
    ReadTexts();
    shell::SaveDbDoc(m_workspace, ToPath(*file));
  });
}

void TMainFrm::SaveData_bClick() {
  FileDialogSettings settings;
  settings.filters = {{"SQL (*.sql)", {"*.sql"}}, {"All files (*.*)", {"*"}}};
  settings.default_suffix = "sql";
  const std::optional<QString> file = m_dialogs.SaveFile(this, settings);
  if (!file) return;
  EnterFolderOf(*file);
  RunHandler([&] {
    ReadSettings();
    try {
      ShowDataSummary(SaveDataWithProgress(this, m_workspace, ToPath(*file)).summary);
    } catch (const sqlgen::EDataCancelled&) {
      // The user's own choice: nothing was written and nothing more to say.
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
  m_workspace.state.CodeText = SplitLines(DBCode_m->toPlainText());
  m_workspace.state.DocumentationText = SplitLines(DbDoc_m->toPlainText());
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
  {
    const QSignalBlocker quiet(TblsList_lb);
    TblsList_lb->clear();
    for (std::size_t i = 0; i < tables.items.size(); ++i) {
      auto* item = new QListWidgetItem(ToQString(tables.items[i]), TblsList_lb);
      item->setSelected(i < tables.selected.size() && tables.selected[i]);
    }
  }
  MarkSettingsInTableList(*TblsList_lb, m_workspace.Settings());
  ShowSelectionSummary();
}

void TMainFrm::ShowNewSource() {
  ShowSource();
  ShowTables();
  // The structure shown belonged to the previous source.
  m_workspace.Detail.TableName.clear();
  TblStructure_m->clear();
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
  const QString code = JoinLines(m_workspace.state.CodeText);
  if (DBCode_m->toPlainText() != code) DBCode_m->setPlainText(code);
  const QString documentation = JoinLines(m_workspace.state.DocumentationText);
  if (DbDoc_m->toPlainText() != documentation) DbDoc_m->setPlainText(documentation);
}

}  // namespace orvinel::app
