#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/orvinel_mainfrm.h"
#include "engine/session.h"
#include "engine/database_snapshot.h"
#include "report/structure_report.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

// The main window in a fresh start-up folder with the shipped map file, an empty alias file and a
// fixed date stamp; helpers to find its controls and to act as the user.

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvinel::testing {

namespace fs = std::filesystem;
using app::TMainFrm;

inline QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Runs the queued work of the event loop (the structure view, a pending close).
inline void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved_directory = fs::current_path();
    fs::current_path(m_start.Path());
    fs::copy_file(fs::path(ORVINEL_SOURCE_DIR) / "SQL Maps.txt", m_start.Path() / "SQL Maps.txt");
    m_alias_file = m_config.Path() / "aliases.conf";
    WriteText(m_alias_file, "");
    setenv("ORVINEL_ALIASES", m_alias_file.c_str(), 1);
    setenv("SOURCE_DATE_EPOCH", "1709820300", 1);  // 2024-03-07 14:05 UTC
    // What the window remembers goes to this test's own folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(m_config.Path()));
  }

  void TearDown() override {
    window.reset();
    fs::current_path(m_saved_directory);
    unsetenv("ORVINEL_ALIASES");
    unsetenv("SOURCE_DATE_EPOCH");
  }

  static void WriteText(const fs::path& path, const std::string& text) {
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  void AddAlias(const std::string& name, const fs::path& directory) {
    std::string text = ReadFileText(m_alias_file);
    text += "[" + name + "]\nTYPE=STANDARD\nPATH=" + directory.string() + "\nDEFAULT DRIVER=PARADOX\n";
    WriteText(m_alias_file, text);
  }

  void Open(std::vector<std::string> parameters = {}) {
    Create(std::move(parameters));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Settle();
  }

  // Creates and shows the window without waiting for it to appear.
  void Create(std::vector<std::string> parameters) {
    window = std::make_unique<TMainFrm>(dialogs, std::move(parameters));
    window->show();
  }

  template <class Control>
  Control* Find(const char* name) {
    auto* control = window->findChild<Control*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  QStringList ListedTables() {
    QStringList names;
    auto* list = Find<QListWidget>("TblsList_lb");
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    return names;
  }

  QWidget* FrontPage() { return Find<QTabWidget>("PageControl2")->currentWidget(); }
  QString Text(const char* memo) { return Find<QPlainTextEdit>(memo)->toPlainText(); }
  QString Caption() { return window->windowTitle(); }

  void ClickButton(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }

  void ClickTable(const QString& name, Qt::KeyboardModifiers modifiers = {}) {
    auto* list = Find<QListWidget>("TblsList_lb");
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(found.front()).center());
    Settle();
  }

  // Chooses files in Select DB Path.
  void ChooseFiles(const QStringList& files) {
    dialogs.open_answers.push_back(files);
    ClickButton("SelectDbPath_b");
  }

  // CUSTOMER.DB (keyed, two fields) and ORDERS.DB (unkeyed, one field) in the data folder.
  void WriteShopTables() {
    ParadoxTableFixture customer;
    customer.file_name = "CUSTOMER.DB";
    customer.fields = {{"CustNo", 'N'}, {"Company", 'A', 30}};
    customer.key_fields = 1;
    ParadoxTableFixture orders;
    orders.file_name = "ORDERS.DB";
    orders.fields = {{"OrderNo", 'I'}};
    WriteParadoxDatabase(m_data.Path(), {customer, orders});
  }

  // The structure listing of a table of the data folder as the report writes it.
  QString Listing(const std::string& table_name) {
    engine::Session session;
    LineList lines;
    report::ListTableStructure(engine::ReadTableSnapshot(session, m_data.PathWithSlash(), table_name), lines);
    QStringList text;
    for (const auto& line : lines) text << QString::fromStdString(line);
    return text.join('\n');
  }

  ScriptedDialogs dialogs;
  std::unique_ptr<TMainFrm> window;
  TempDirectory m_start;   // the start-up directory
  TempDirectory m_data;    // a source database
  TempDirectory m_output;  // where files are saved
  TempDirectory m_config;
  fs::path m_alias_file;
  fs::path m_saved_directory;
};

}  // namespace orvinel::testing
