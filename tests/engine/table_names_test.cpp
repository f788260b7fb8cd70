// Which files of a folder are its tables: the names a pattern lists, and the names a table may be
// opened by (never a path that leads out of the folder).
#include <gtest/gtest.h>

#include "engine/dbi_errors.h"
#include "engine/session.h"
#include "engine/table_reader.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

// Tables of three families beside files that are no table. Listing and locating never read a
// file, so a byte stands for each.
void WriteFolder(const std::filesystem::path& directory) {
  for (const char* name : {"customer.db", "Orders.DB", "parts.dbf", "Stock.DBF", "Export.TXT", "Export.SCH",
                           "readme.txt", "parts.mdx", "customer.px", "Orders.VAL"}) {
    WriteFileBytes(directory / name, {0});
  }
  std::filesystem::create_directory(directory / "archive.db");  // a folder, not a table
}

TEST(TableNames, EachPatternListsTheTablesItMatches) {
  struct Case {
    const char* pattern;
    bool extensions;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"*.*", true, {"Export.TXT", "Orders.DB", "Stock.DBF", "customer.db", "parts.dbf"}},
      {"*.*", false, {"Export", "Orders", "Stock", "customer", "parts"}},
      {"*", true, {"Export.TXT", "Orders.DB", "Stock.DBF", "customer.db", "parts.dbf"}},
      {"*.db", true, {"Orders.DB", "customer.db"}},  // letter case ignored; .dbf is another extension
      {"*.DBF", false, {"Stock", "parts"}},
      {"c*", true, {"customer.db"}},
      {"?????.*", true, {"Stock.DBF", "parts.dbf"}},
      {"*s.d*", true, {"Orders.DB", "parts.dbf"}},
      {"ORDERS.db", true, {"Orders.DB"}},
      {"*.txt", true, {"Export.TXT"}},  // readme.txt has no schema beside it
      {"parts.mdx", true, {}},
      {"*.px", true, {}},
      {"archive*", true, {}},
      {"", true, {}},
  };
  TempDirectory directory;
  WriteFolder(directory.Path());
  Session session(directory.Path() / "no-aliases.conf");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("pattern \"") + c.pattern + "\"" + (c.extensions ? " with extensions" : ""));
    std::vector<std::string> names = {"left from before"};
    session.GetTableNames(directory.PathWithSlash(), c.pattern, c.extensions, false, names);
    EXPECT_EQ(names, c.names);
  }
}

TEST(TableNames, ANameIsAFileOfTheFolderNeverAPathLeadingElsewhere) {
  TempDirectory root;
  const std::filesystem::path folder = root.Path() / "data";
  std::filesystem::create_directories(folder / "sub");
  WriteFileBytes(folder / "inside.db", {0});
  WriteFileBytes(folder / "sub" / "deep.db", {0});
  WriteFileBytes(root.Path() / "outside.db", {0});
  std::filesystem::create_directory_symlink(root.Path(), folder / "up");
  const DriverRegistry drivers = StandardDrivers();
  DriverStates kept(&Driver::NewSessionState);
  DbiDatabase database;
  database.drivers = &drivers;
  database.session_states = &kept;
  database.directory = folder;

  const std::vector<std::string> refused = {
      "../outside.db", "../outside", (root.Path() / "outside.db").string(), "sub/deep.db", "./inside.db",
      "up/outside.db", "..\\outside.db", "..", ""};
  for (const auto& name : refused) {
    SCOPED_TRACE("\"" + name + "\"");
    try {
      const auto file = LocateTable(database, name, ttDefault);
      ADD_FAILURE() << "located as " << file;
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_NOSUCHTABLE);
    }
  }

  // A link placed in the folder is one of its files, like any other the user put there.
  std::filesystem::create_symlink(root.Path() / "outside.db", folder / "linked.db");
  const std::vector<std::pair<std::string, std::string>> located = {
      {"inside", "inside.db"}, {"INSIDE.DB", "inside.db"}, {"linked", "linked.db"}};
  for (const auto& [name, file] : located) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LocateTable(database, name, ttDefault), folder / file);
  }
}

}  // namespace
}  // namespace orvinel::testing
