// Access databases as Access lets names and keys be: every output of a run writes what the
// servers take.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <tuple>

#include "shell/command_line.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// Reads in binary and drops one trailing CR per line, so files that end lines in CR LF or in LF
// alone compare equal: "a\r\nb" gives "a" and "b". A file that cannot be opened yields an empty
// list, not an error, and shows up later as missing expected lines.
LineList FileLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  LineList lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The outputs of one source, as a user's unattended runs write them.
struct Outputs {
  LineList text_documentation;
  LineList markdown_documentation;
  LineList html_documentation;
  LineList table_script;
  LineList data_script;
};

// Each call of run builds a new workspace over the one session, so parameters set for one output
// do not linger into the next. The database path goes in ahead of the run's own parameters.
Outputs RunOn(const std::filesystem::path& source, const std::filesystem::path& work) {
  engine::Session session(work / "no-aliases.conf");
  SilentNotices notices;
  auto run = [&](const std::vector<std::string>& parameters) {
    shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
    std::vector<std::string> all = {"DBPATH=" + source.string()};
    all.insert(all.end(), parameters.begin(), parameters.end());
    shell::ApplyParameters(workspace, all);
    shell::RunUnattended(workspace);
  };
  // These three runs differ in nothing but the file's extension, so the extension is what selects
  // text, Markdown or HTML.
  run({"DOCFILE=" + (work / "doc.txt").string()});
  run({"DOCFILE=" + (work / "doc.md").string()});
  run({"DOCFILE=" + (work / "doc.html").string()});
  // One run writes both scripts for the same target, which is why the expected lines use
  // PostgreSQL's forms: BIGINT for a Large Number, and tab-separated data without quotes.
  run({"TARGET=PostgreSQL", "PROCFILE=" + (work / "tables.sql").string(), "DATAFILE=" + (work / "data.sql").string()});
  // The values fill Outputs by position. Its five members share one type, so a swapped pair would
  // compile and compare expectations with the wrong file.
  return {FileLines(work / "doc.txt"), FileLines(work / "doc.md"), FileLines(work / "doc.html"),
          FileLines(work / "tables.sql"), FileLines(work / "data.sql")};
}

// What each output shows of a quirk; empty where it shows nothing of it.
struct Case {
  std::string name;
  // An expectation is one whole line, matched exactly, with its leading and trailing blanks.
  std::string text_documentation;
  std::string markdown_documentation;
  std::string html_documentation;
  std::string table_script;
  std::string data_script;
};

// The order counts: the test picks entries 1 and 3 by index, so a new case belongs at the end. The
// Large Number value 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992,
// so a detour through floating point fails that case.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a relationship's index naming its column in another letter case",
       "    CategoriesProducts: CategoryId                []", "| CategoriesProducts | CategoryId |  |",
       "<tr><td>CategoriesProducts<td>CategoryId<td>",
       "      CREATE INDEX \"Products_CategoriesProducts\" ON \"Products\" (\"CategoryId\");", ""},
      {"a relationship naming its columns in another letter case", "",
       "| CategoriesProducts | CategoryId | [Categories](#categories) | CategoryId | Restrict |",
       "<tr><td>CategoriesProducts<td>CategoryId<td><a href=\"#table-1\">Categories</a><td>CategoryId<td>Restrict",
       "      CONSTRAINT \"CategoriesProducts\" FOREIGN KEY (\"CategoryId\") REFERENCES \"Categories\" "
       "(\"CategoryId\") ON DELETE RESTRICT ON UPDATE RESTRICT",
       ""},
      {"a Large Number column", "    Stock                     Largeint     No ",
       "| Stock | Largeint | No |  |  |  |  |  |", "<tr><td>Stock<td>Largeint<td>No<td><td><td><td><td>", "      \"Stock\" BIGINT NULL ,",
       "10\t1\tHardware\t9007199254740993"},
      {"a relationship to fields that are not the master's key",
       "    Relationship ShelvesProducts: Products (Shelf) references Categories (Section); those fields are not the "
       "primary key of Categories, the one key its table script declares: the script keeps it as a comment",
       "- Relationship ShelvesProducts: Products (Shelf) references Categories (Section); those fields are not the "
       "primary key of Categories, the one key its table script declares: the script keeps it as a comment",
       "<li>Relationship ShelvesProducts: Products (Shelf) references Categories (Section); those fields are not "
       "the primary key of Categories, the one key its table script declares: the script keeps it as a comment</li>",
       "      /* Foreign key ShelvesProducts (Shelf) references Categories (Section): left out, as those fields are "
       "not the primary key of Categories, the one key it is given here */",
       ""},
      {"a linked table", "  Suppliers: C:\\Shop\\Suppliers.mdb, table SupplierList",
       "- Suppliers: C:\\\\Shop\\\\Suppliers.mdb, table SupplierList",  // Markdown escapes "\\"
       "<li>Suppliers: C:\\Shop\\Suppliers.mdb, table SupplierList</li>", "", ""},
  };
  return cases;
}

TEST(AccessQuirks, EveryOutputWritesWhatTheServersTake) {
  TempDirectory work;
  const auto source = work.Path() / "quirks.accdb";
  WriteAccessQuirksDatabase(source);
  const Outputs outputs = RunOn(source, work.Path());
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Pairs each expectation with the lines of its own output; pointers spare copying whole
    // documents into the tuples.
    for (const auto& [label, expected, lines] :
         {std::tuple{"text documentation", c.text_documentation, &outputs.text_documentation},
          std::tuple{"Markdown documentation", c.markdown_documentation, &outputs.markdown_documentation},
          std::tuple{"HTML documentation", c.html_documentation, &outputs.html_documentation},
          std::tuple{"table script", c.table_script, &outputs.table_script},
          std::tuple{"data script", c.data_script, &outputs.data_script}}) {
      if (expected.empty()) continue;
      // A non-fatal check, so one missing line does not hide what the other outputs lack.
      EXPECT_NE(std::find(lines->begin(), lines->end(), expected), lines->end())
          << label << " lacks:\n" << expected << "\nit has:\n" << ::testing::PrintToString(*lines);
    }
  }
  // The comment comes before the kept foreign key, which ends the table's items.
  const auto comment = std::find(outputs.table_script.begin(), outputs.table_script.end(), Cases()[3].table_script);
  // Fatal, since the next line steps on from this iterator and must not start at the end.
  ASSERT_NE(comment, outputs.table_script.end());
  // The exact match also shows that the constraint has no trailing comma, as the last item of a
  // table must not.
  EXPECT_EQ(*std::next(comment), Cases()[1].table_script);
}

}  // namespace
}  // namespace orvinel::testing
