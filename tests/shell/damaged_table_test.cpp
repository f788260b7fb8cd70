/*
 * Runs the unattended export over a folder in which one table cannot be opened, once for each kind
 * of output. The source folder is built once from two good tables and three stray bytes, and the
 * cases share it. Each case turns its bare file names into paths in a fresh output folder, applies
 * the parameters and runs. It then checks the list of left-out tables kept by the workspace, the
 * number of files written and the text of those files taken together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/session.h"
#include "shell/command_line.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::shell {
namespace {

using testing::ReadFileText;
using testing::TempDirectory;

// A folder of good tables with one whose header is cut short: every output is written for the
// good ones and names the damaged one with its engine error; the link to it becomes a comment.
TEST(DamagedTable, EveryOutputIsWrittenForTheOthersAndNamesItWithItsError) {
  TempDirectory data;
  testing::ParadoxTableFixture orders;
  orders.file_name = "orders.db";
  orders.fields = {{"OrderNo", 'I'}, {"CustNo", 'I'}};
  // The link points at the table that is damaged below, so the outputs have to deal with a
  // reference whose target they cannot create.
  orders.constraints = {{"OrdersCust", {"CustNo"}, "customer.db", {1}}};
  // A row is needed here and in parts, since the data script case looks for an INSERT for both
  // tables.
  orders.rows = {{"1", "7"}};
  testing::WriteParadoxTable(data.Path(), orders);
  testing::DbfTable parts;
  parts.fields = {{"PARTNO", 'N', 5}};
  // The value is padded to the field's width of 5, as numbers are stored right-aligned in a DBF
  // record.
  parts.records = {{{"   42"}}};
  testing::WriteFileBytes(data.Path() / "parts.dbf", testing::DbfImage(parts));
  testing::WriteFileBytes(data.Path() / "customer.db", {0x01, 0x02, 0x03});  // too short for a header
  const std::string error = "Corrupt table/index header. The file ends inside the header.";

  struct Case {
    const char* name;
    std::vector<std::string> parameters;  // the output files are in the output folder
    std::vector<std::string> expected;    // what each output holds, in this order
  };
  // The scripts name SQL tables without the file extension but name the damaged source file in
  // full: the same table is customer.db in the note on the table and customer in the note on the
  // foreign key.
  const Case cases[] = {
      {"text documentation",
       {"DOCFILE=doc.txt"},
       {"Table: customer.db\r\n  Left out: " + error, "Table: orders.db\r\n", "Table: parts.dbf\r\n"}},
      {"Markdown documentation",
       {"DOCFILE=doc.md"},
       {"## customer.db\r\n\r\n**Left out:** " + error, "## orders.db", "## parts.dbf"}},
      {"HTML documentation",
       {"DOCFILE=doc.html"},
       {"<h2>customer.db</h2>\r\n<p><strong>Left out:</strong> " + error, "<h2>orders.db</h2>", "<h2>parts.dbf</h2>"}},
      {"Pascal unit",
       {"PROCFILE=unit.pas"},
       {"    { Table customer.db left out: " + error, "    TableName := 'orders.db';", "    TableName := 'parts.dbf';",
        "   { Constraint OrdersCust to table customer.db left out: that table is not created }"}},
      {"SQLite table and data scripts",
       {"TARGET=SQLite", "PROCFILE=tables.sql", "DATAFILE=data.sql"},
       {"/* Table customer.db left out: " + error, "CREATE TABLE \"orders\"",
        "/* Foreign key OrdersCust to table customer left out: that table is not in this script */",
        "CREATE TABLE \"parts\"", "/* Data of table customer.db left out: " + error, "INSERT INTO \"orders\"",
        "INSERT INTO \"parts\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory output;
    testing::SilentNotices notices;
    engine::Session session(data.Path() / "no-aliases.conf");
    Workspace workspace(session, notices, ORVINEL_SOURCE_DIR);
    std::vector<std::string> parameters{"DBPATH=" + data.PathWithSlash()};
    for (const auto& parameter : c.parameters) {
      const auto equals = parameter.find('=');
      // Only these three parameters carry a file name. TARGET has to pass through untouched, or
      // its value would become a path.
      const bool file =
          parameter.starts_with("DOCFILE") || parameter.starts_with("PROCFILE") || parameter.starts_with("DATAFILE");
      // For DOCFILE=doc.txt the equals sign is at index 7, so the first 8 characters, DOCFILE=,
      // are kept and the rest is joined to the output folder.
      parameters.push_back(
          file ? parameter.substr(0, equals + 1) + (output.Path() / parameter.substr(equals + 1)).string() : parameter);
    }
    ApplyParameters(workspace, parameters);
    RunUnattended(workspace);

    // ASSERT, because the next check reads element 0 and must not run on an empty list.
    ASSERT_EQ(workspace.outcome.LeftOut().size(), 1u);
    EXPECT_TRUE(workspace.outcome.LeftOut()[0].starts_with("Table customer.db is left out: " + error))
        << workspace.outcome.LeftOut()[0];
    // The files are joined in whatever order the directory iterator gives them, which is
    // unspecified, so the checks below may not depend on which file holds a text.
    std::string written;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(output.Path())) {
      written += ReadFileText(entry.path());
      ++files;
    }
    // Each parameter but TARGET yields one file: the SQLite case has 3 parameters and expects 2
    // files, the others have 1 and expect 1. Only the first parameter is looked at, so a TARGET
    // has to stand first in its case.
    EXPECT_EQ(files, c.parameters.size() - (c.parameters.front().starts_with("TARGET") ? 1 : 0))
        << "a temporary file was left behind";
    for (const auto& text : c.expected) EXPECT_NE(written.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace orvinel::shell
