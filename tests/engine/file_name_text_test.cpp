#include <gtest/gtest.h>

#include "common/utf8.h"
#include "engine/dbi_errors.h"
#include "engine/session.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

ParadoxTableFixture OneFieldTable(const std::string& file_name) {
  ParadoxTableFixture table;
  table.file_name = file_name;
  table.fields = {{"Id", 'I'}};
  return table;
}

// A file name in a legacy code page's bytes cannot be written into any output: the listing names
// the table file, its stray bytes shown as \xNN, instead of leaving the table out unseen.
TEST(TableFileNames, ATableWhoseNameIsNotUtf8IsRefusedByName) {
  TempDirectory directory;
  Session session(directory.Path() / "no-aliases.conf");
  WriteParadoxDatabase(directory.Path(), {OneFieldTable("CAF\xC9.DB"), OneFieldTable("ORDERS.DB")});
  // Other files with such names are none of the listing's business.
  WriteFileBytes(directory.Path() / "r\xE9sum\xE9.doc", {'x'});
  std::vector<std::string> names;
  try {
    session.GetTableNames(directory.PathWithSlash(), "*.*", true, false, names);
    FAIL() << "listed " << names.size() << " tables";
  } catch (const EDBEngineError& error) {
    const std::string message = error.what();
    EXPECT_TRUE(IsValidUtf8(message)) << message;
    EXPECT_NE(message.find("File: " + directory.PathWithSlash() + "CAF\\xC9.DB"), std::string::npos) << message;
    EXPECT_NE(message.find("not UTF-8"), std::string::npos) << message;
  }

  std::filesystem::remove(directory.Path() / "CAF\xC9.DB");
  session.GetTableNames(directory.PathWithSlash(), "*.*", true, false, names);
  EXPECT_EQ(names, std::vector<std::string>{"ORDERS.DB"});
}

}  // namespace
}  // namespace orvinel::testing
