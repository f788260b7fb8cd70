// Unattended runs with a migration settings file: what every output holds, and the settings lines
// that stop a run before anything is written.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/migration_settings.h"
#include "shell/command_line.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::shell {
namespace {

using testing::ReadFileText;
using testing::TempDirectory;

// A table of people: ID, NAME, FAX and NOTE, with the given names and notes.
void WritePeople(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& rows,
                 std::uint16_t name_width = 20) {
  // The numbers start at 1 in each file, so rows from two files may share an ID. FAX holds one
  // fixed value, which makes it easy to prove that the field is absent from an output.
  testing::DbfTable table;
  table.fields = {{"ID", 'N', 8}, {"NAME", 'C', name_width}, {"FAX", 'C', 12}, {"NOTE", 'C', 20}};
  int id = 0;
  for (const auto& [name, note] : rows) {
    table.records.push_back({{std::to_string(++id), name, "555-0199", note}});
  }
  testing::WriteFileBytes(file, testing::DbfImage(table));
}

// The folders last for the whole test, so a test may call Run several times over the same source.
// Each call rewrites the settings file and the outputs that it names; tables added to the source
// stay there for later runs.
class MigrationSettingsRunTest : public ::testing::Test {
 protected:
  // One unattended run on the source folder with the settings and the outputs.
  void Run(const std::string& settings, const std::vector<std::string>& outputs,
           const std::string& target = "PostgreSQL") {
    // The settings lie in the alias folder, outside the source folder, so they are not among the
    // files the run takes as its source. The temporary stream closes at the end of the statement,
    // so the file is complete when the run reads it.
    std::ofstream(SettingsFile(), std::ios::binary) << settings;
    engine::Session session(m_aliases.Path() / "none.conf");
    Workspace workspace(session, m_notices, ORVINEL_SOURCE_DIR);
    std::vector<std::string> parameters = {"DBPATH=" + m_source.PathWithSlash(), "TARGET=" + target,
                                           "SETTINGS=" + SettingsFile().string()};
    parameters.insert(parameters.end(), outputs.begin(), outputs.end());
    // Nothing is caught here: an error from the parameters or from the run reaches the test, and
    // the test of unusable settings relies on that.
    ApplyParameters(workspace, parameters);
    RunUnattended(workspace);
  }
  std::filesystem::path SettingsFile() const { return m_aliases.Path() / "settings.conf"; }
  std::filesystem::path Output(const std::string& name) const { return m_output.Path() / name; }
  // The rows the data script gives a table, as its COPY lines hold them.
  std::vector<std::string> CopyLines(const std::string& table) const {
    // Works only after a run for PostgreSQL whose DATAFILE was data.sql, since it looks for COPY
    // blocks in that file.
    const std::string script = ReadFileText(Output("data.sql"));
    // The closing quote belongs to the search, so asking for people does not find a block for
    // people2.
    const auto start = script.find("COPY \"" + table + "\"");
    // A table without a COPY block gives an empty list, the same result as a block without rows.
    if (start == std::string::npos) return {};
    std::vector<std::string> lines;
    // The first row begins after the line end of the COPY line, which is two characters long.
    std::size_t at = script.find("\r\n", start) + 2;
    // The block ends at the line \. by which COPY marks the end of its data, or at the last line
    // end of the script. Two characters are compared, so a row that begins with the NULL mark \N
    // is not taken for the end.
    for (std::size_t end; (end = script.find("\r\n", at)) != std::string::npos && script.compare(at, 2, "\\.") != 0;
         at = end + 2) {
      lines.push_back(script.substr(at, end - at));
    }
    return lines;
  }

  const testing::ScopedEnvironment m_stamp{"SOURCE_DATE_EPOCH", "1709820300"};
  TempDirectory m_aliases;
  TempDirectory m_source;
  TempDirectory m_output;
  testing::SilentNotices m_notices;
};

TEST_F(MigrationSettingsRunTest, FromLoadsTheRowsOfSameShapedTablesIntoOneInOrder) {
  WritePeople(m_source.Path() / "people.dbf", {{"Ann", "a"}, {"Bob", "b"}});
  WritePeople(m_source.Path() / "people2.dbf", {{"Cid", "c"}, {"Dee", "d"}, {"Eve", "e"}});
  // The table heads its own list, and its rows come first because of that place. The second entry
  // shows that a table may be named in other letter case and without its extension.
  Run("[people.dbf]\nFROM=people.dbf, PEOPLE2\n",
      {"PROCFILE=" + Output("tables.sql").string(), "DATAFILE=" + Output("data.sql").string()});
  // The IDs run 1, 2, 1, 2, 3: the rows are appended as they are, with no renumbering and no check
  // for duplicates.
  EXPECT_EQ(CopyLines("people"),
            (std::vector<std::string>{"1\tAnn\t555-0199\ta", "2\tBob\t555-0199\tb", "1\tCid\t555-0199\tc",
                                      "2\tDee\t555-0199\td", "3\tEve\t555-0199\te"}));
  // The other tables of the list are no tables of their own.
  EXPECT_EQ(ReadFileText(Output("tables.sql")).find("people2"), std::string::npos);
  EXPECT_EQ(ReadFileText(Output("data.sql")).find("people2"), std::string::npos);
  // A row set aside is named by its number in the rows of the whole list.
  WritePeople(m_source.Path() / "people2.dbf", {{"Cid", "3"}, {"Dee", "x"}});
  // Ann's a, Bob's b and Dee's x spell no whole number, so only Cid's 3 gets through.
  Run("[people.dbf]\nFROM=people.dbf, PEOPLE2\nNOTE.TYPE=ftInteger\n", {"DATAFILE=" + Output("data.sql").string()});
  EXPECT_EQ(CopyLines("people"), std::vector<std::string>{"1\tCid\t555-0199\t3"});
  // Dee is the second row of people2 but the fourth of the list, after Ann, Bob and Cid, hence the
  // 4. The reject file takes its name from the data script: data.sql gives data.rejects.tsv.
  EXPECT_NE(ReadFileText(Output("data.rejects.tsv")).find("people.dbf\t4\tNOTE\t"), std::string::npos);
}

TEST_F(MigrationSettingsRunTest, TextIsTrimmedBlankTextMadeNullOrEmptyAndDeletedRecordsBroughtBack) {
  testing::DbfTable table;
  table.fields = {{"ID", 'N', 4}, {"NAME", 'C', 10}, {"NOTE", 'C', 6}, {"CITY", 'C', 6}};
  // The flag after the values marks Bob's record as deleted, so it appears only in the case that
  // asks for deleted records.
  table.records = {{{"1", "  Ann", "", ""}}, {{"2", "Bob", "   ", "Perth"}, true}, {{"3", " Cid ", "x", ""}}};
  testing::WriteFileBytes(m_source.Path() / "t.dbf", testing::DbfImage(table));
  // The expected rows show what happens without settings too: leading spaces stay, spaces at the
  // end go (" Cid " becomes " Cid"), and blank text becomes NULL, written \N. With BLANK=EMPTY the
  // NOTE column holds nothing between its two tabs instead. Bob's NOTE of three spaces counts as
  // blank just like an empty one.
  const struct {
    const char* name;
    const char* settings;
    std::vector<std::string> rows;
  } cases[] = {
      {"as read", "[t.dbf]\n", {"1\t  Ann\t\\N\t\\N", "3\t Cid\tx\t\\N"}},
      {"trimmed, blank as empty or NULL, deleted records too",
       "[t.dbf]\nNAME.TRIM=BOTH\nNOTE.BLANK=EMPTY\nCITY.BLANK=NULL\nDELETED=TRUE\n",
       {"1\tAnn\t\t\\N", "2\tBob\t\tPerth", "3\tCid\tx\t\\N"}},
      {"trimmed at the left", "[t.dbf]\nNAME.TRIM=LEFT\n", {"1\tAnn\t\\N\t\\N", "3\tCid\tx\t\\N"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the settings and data.sql, so the rows compared are those of this case.
    Run(c.settings, {"DATAFILE=" + Output("data.sql").string()});
    EXPECT_EQ(CopyLines("t"), c.rows);
  }
}

TEST_F(MigrationSettingsRunTest, TextTreatedAsANumberIsTheNumberItSpellsOrABadValue) {
  testing::DbfTable table;
  table.fields = {{"ID", 'N', 4}, {"CODE", 'C', 6}, {"PRICE", 'C', 8}};
  // Row 2 shows that spaces around a number are ignored and row 3 that blank text is no bad value
  // but NULL. Row 4 is bad only in CODE. Row 5 is bad only in PRICE, where a comma is not accepted
  // as the decimal point.
  table.records = {
      {{"1", "12", "3.50"}}, {{"2", " -7 ", "-0.5"}}, {{"3", "", ""}}, {{"4", "x1", "1"}}, {{"5", "1", "1,5"}}};
  testing::WriteFileBytes(m_source.Path() / "t.dbf", testing::DbfImage(table));
  Run("[t.dbf]\nCODE.TYPE=ftLargeint\nPRICE.TYPE=ftBCD\n",
      {"PROCFILE=" + Output("tables.sql").string(), "DATAFILE=" + Output("data.sql").string()});
  // Text of 8 characters holds at most 8 digits on either side of its point.
  const std::string script = ReadFileText(Output("tables.sql"));
  EXPECT_NE(script.find("\"CODE\" BIGINT"), std::string::npos) << script;
  // PRICE is 8 characters wide, so it gets 8 digits before the point and 8 after it, 16 in all.
  // This leaves room for whatever number such a text can spell.
  EXPECT_NE(script.find("\"PRICE\" NUMERIC(16,8)"), std::string::npos) << script;
  // Rows 4 and 5 are missing because one bad value sets the whole row aside when no other policy
  // is given. The price 3.50 keeps its last zero, so the digits are passed on as they were
  // written.
  EXPECT_EQ(CopyLines("t"), (std::vector<std::string>{"1\t12\t3.50", "2\t-7\t-0.5", "3\t\\N\t\\N"}));
  // The rows whose text spells no number are set aside, their text kept in the reject file.
  const std::string rejects = ReadFileText(Output("data.rejects.tsv"));
  EXPECT_NE(rejects.find("the text is no whole number: x1"), std::string::npos) << rejects;
  EXPECT_NE(rejects.find("the text is no number: 1,5"), std::string::npos) << rejects;
  // The table's own policy writes them as NULL; another table keeps the run's.
  std::filesystem::copy_file(m_source.Path() / "t.dbf", m_source.Path() / "u.dbf");
  // The second table is a copy of the first, so any difference between the two results comes from
  // the settings alone. It has no BADVALUES line and treats only CODE as a number.
  Run("[t.dbf]\nCODE.TYPE=ftLargeint\nPRICE.TYPE=ftBCD\nBADVALUES=NULL\n[u.dbf]\nCODE.TYPE=ftLargeint\n",
      {"DATAFILE=" + Output("data.sql").string()});
  // Only the bad value becomes NULL: row 4 keeps its price of 1 and row 5 its code of 1.
  EXPECT_EQ(CopyLines("t"),
            (std::vector<std::string>{"1\t12\t3.50", "2\t-7\t-0.5", "3\t\\N\t\\N", "4\t\\N\t1", "5\t1\t\\N"}));
  // Four of the five rows remain. The text x1 still sets row 4 aside, while 1,5 is no problem here
  // because PRICE is left as text.
  EXPECT_EQ(CopyLines("u").size(), 4u);
}

TEST_F(MigrationSettingsRunTest, ASkippedTableAndFieldAreAbsentFromEveryOutput) {
  WritePeople(m_source.Path() / "people.dbf", {{"Ann", "a"}});
  WritePeople(m_source.Path() / "scratch.dbf", {{"Tmp", "t"}});
  // The section [scratch] stands for scratch.dbf, so the extension may be left out. One SKIP
  // removes a field and the other a whole table.
  const std::string settings = "[people.dbf]\nFAX.SKIP=TRUE\n[scratch]\nSKIP=TRUE\n";
  Run(settings, {"PROCFILE=" + Output("tables.sql").string(), "DATAFILE=" + Output("data.sql").string(),
                 "DOCFILE=" + Output("doc.txt").string()});
  // A run writes one documentation file, so the two other formats need runs of their own.
  Run(settings, {"DOCFILE=" + Output("doc.md").string()});
  Run(settings, {"DOCFILE=" + Output("doc.html").string()});
  // PROCFILE gives SQL or Pascal depending on the target, so the unit needs a run with another
  // target than the scripts.
  Run(settings, {"PROCFILE=" + Output("unit.pas").string()}, "PARADOX");
  for (const char* output : {"tables.sql", "data.sql", "doc.txt", "doc.md", "doc.html", "unit.pas"}) {
    SCOPED_TRACE(output);
    const std::string text = ReadFileText(Output(output));
    // NOTE has to be there, or the checks for absence below would also pass on an empty or missing
    // file.
    EXPECT_NE(text.find("NOTE"), std::string::npos);
    // Looks for the names as well as for the data: the field and its value, the table and the text
    // of its row.
    for (const char* absent : {"FAX", "555-0199", "scratch", "Tmp"})
      EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
  EXPECT_EQ(CopyLines("people"), std::vector<std::string>{"1\tAnn\ta"});
}

TEST_F(MigrationSettingsRunTest, RenamesAndTypesReachTheUnitAndTheDocumentationShowsBothNames) {
  testing::DbfTable table;
  table.version = 0x83;
  table.fields = {{"NAME", 'C', 20}, {"PHOTO", 'M', 10}};
  testing::WriteFileBytes(m_source.Path() / "people.dbf", testing::DbfImage(table));
  // Covers a renamed table, a renamed field and a field that changes only its type. The new table
  // name has no extension.
  const std::string settings = "[people.dbf]\nTARGET=heroes\nNAME.TARGET=HeroName\nPHOTO.TYPE=ftBlob\n";
  Run(settings, {"PROCFILE=" + Output("unit.pas").string(), "DOCFILE=" + Output("doc.txt").string()}, "PARADOX");
  const std::string unit = ReadFileText(Output("unit.pas"));
  // The unit adds the extension of the source file to the new name, giving heroes.dbf.
  EXPECT_NE(unit.find("'heroes.dbf'"), std::string::npos) << unit;
  EXPECT_NE(unit.find("Add('HeroName',ftString,20,false);"), std::string::npos) << unit;
  // PHOTO has no TARGET line and so keeps its name while its type changes to ftBlob.
  EXPECT_NE(unit.find("Add('PHOTO',ftBlob,0,false);"), std::string::npos) << unit;
  // The old table name may not appear anywhere in the unit, not even in a comment. The
  // documentation below is the opposite case, since its reader needs both names.
  EXPECT_EQ(unit.find("people"), std::string::npos) << unit;
  Run(settings, {"DOCFILE=" + Output("doc.md").string()});
  Run(settings, {"DOCFILE=" + Output("doc.html").string()});
  for (const char* output : {"doc.txt", "doc.md", "doc.html"}) {
    SCOPED_TRACE(output);
    const std::string text = ReadFileText(Output(output));
    // The notes count the fields from 1, in the order of the source table.
    for (const char* shown : {"heroes.dbf", "Table people.dbf is heroes in the target.",
                              "Field 1 NAME is HeroName in the target.", "Field 2 PHOTO is treated as ftBlob."}) {
      EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    }
  }
}

TEST_F(MigrationSettingsRunTest, ATableOfItsOwnCodePage) {
  testing::DbfTable table;
  table.fields = {{"NAME", 'C', 10}};
  table.records = {{{"\xCC\xE8\xF0"}}};  // "Мир" in code page 1251
  // The two files are identical byte for byte, so only the CODEPAGE line can make their rows
  // differ.
  testing::WriteFileBytes(m_source.Path() / "t.dbf", testing::DbfImage(table));
  testing::WriteFileBytes(m_source.Path() / "u.dbf", testing::DbfImage(table));
  Run("[t.dbf]\nCODEPAGE=1251\n", {"DATAFILE=" + Output("data.sql").string()});
  // Three bytes become three Cyrillic letters of two bytes each in UTF-8. The byte CC, for
  // example, is U+041C in code page 1251 and is written D0 9C.
  EXPECT_EQ(CopyLines("t"), std::vector<std::string>{"\xD0\x9C\xD0\xB8\xD1\x80"});
  // Without a setting of its own, a table is read as its header says (code page 437).
  EXPECT_EQ(CopyLines("u"), std::vector<std::string>{"\xE2\x95\xA0\xCE\xA6\xE2\x89\xA1"});
}

// A settings line that cannot be followed stops the run before any output is written, naming the
// file and the line; on the command line that is exit status 2 (a parameter error).
TEST_F(MigrationSettingsRunTest, ASettingsLineTheSourceCannotFollowStopsTheRun) {
  WritePeople(m_source.Path() / "people.dbf", {{"Ann", "a"}});
  WritePeople(m_source.Path() / "people2.dbf", {{"Bob", "b"}});
  // A NAME of 30 characters instead of 20 is the only difference in shape from people.dbf, which
  // is what the FROM case for another shape needs.
  WritePeople(m_source.Path() / "wide.dbf", {{"Cid", "c"}}, 30);
  testing::ParadoxTableFixture paradox;
  paradox.file_name = "stock.db";
  paradox.fields = {{"Item", 'A', 10}};
  testing::WriteParadoxTable(m_source.Path(), paradox);
  const struct {
    const char* name;
    const char* settings;
    const char* error;  // after "Settings file <file>, "
  } cases[] = {
      {"a table the source does not have", "\n[orders.dbf]\nSKIP=TRUE\n",
       "line 2: the source has no table orders.dbf."},
      {"a field the table does not have", "[people]\nTARGET=folk\nPHONE.SKIP=TRUE\n",
       "line 3: table people.dbf has no field PHONE."},
      {"a FROM table the source does not have", "[people.dbf]\nFROM=people.dbf, people3.dbf\n",
       "line 2: FROM: the source has no table people3.dbf."},
      {"a FROM table of another shape", "[people.dbf]\nFROM=people.dbf,people2.dbf,wide.dbf\n",
       "line 2: FROM: wide.dbf has another shape than people.dbf: field 2 is NAME ftString(30) in wide.dbf, NAME "
       "ftString(20) in people.dbf."},
      {"two tables of one name", "[people2.dbf]\n; the old one\nTARGET=PEOPLE\n",
       "line 3: tables people.dbf and people2.dbf both become the table PEOPLE in the target."},
      {"two fields of one name", "[people.dbf]\nNOTE.TARGET=remark\nFAX.TARGET=Remark\n",
       "line 3: table people.dbf: fields FAX and NOTE both become Remark in the target (letter case aside)."},
      {"a field renamed as another field is named", "[people.dbf]\nFAX.TARGET=note\n",
       "line 2: table people.dbf: fields FAX and NOTE both become note in the target (letter case aside)."},
      {"deleted records of a family that keeps none", "[stock.db]\nDELETED=TRUE\n",
       "line 2: DELETED: table stock.db is a PARADOX table, which keeps no deleted records to read; only dBASE and "
       "FoxPro tables do."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Run(c.settings, {"PROCFILE=" + Output("tables.sql").string(), "DATAFILE=" + Output("data.sql").string()});
      // Reached only if the run went through. ADD_FAILURE records the failure and lets the
      // remaining cases go on.
      ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
      // The whole message is compared, so a wrong line number fails as surely as a wrong reason.
      // The comparison is by content because one side is a std::string.
      EXPECT_EQ(error.what(), "Settings file " + SettingsFile().string() + ", " + c.error);
    }
    // The cases share this folder and none may write to it, so it has to be empty after each of
    // them.
    EXPECT_TRUE(testing::FolderEntries(m_output.Path()).empty());
  }
}

TEST_F(MigrationSettingsRunTest, AnAliasNamesItsSettingsFileAndSettingsOnTheCommandLineWin) {
  WritePeople(m_source.Path() / "people.dbf", {{"Ann", "a"}});
  const auto alias_settings = m_aliases.Path() / "alias-settings.conf";
  // The two settings files differ only in the new table name, so the name in the script tells
  // which file was followed.
  std::ofstream(alias_settings, std::ios::binary) << "[people.dbf]\nTARGET=from_alias\n";
  std::ofstream(SettingsFile(), std::ios::binary) << "[people.dbf]\nTARGET=from_line\n";
  const auto aliases = m_aliases.Path() / "aliases.conf";
  // The alias supplies the folder, the driver and a settings file, so ALIAS=PEOPLE alone is enough
  // to name a source and its settings.
  std::ofstream(aliases, std::ios::binary) << "[PEOPLE]\nPATH=" << m_source.Path().string()
                                           << "\nDEFAULT DRIVER=DBASE\nSETTINGS=" << alias_settings.string() << "\n";
  // The command line's file is given once after the alias and once before it. The second order
  // matters because an alias applied later must not replace a settings file already named.
  const struct {
    const char* name;
    std::vector<std::string> parameters;
    const char* table;
  } cases[] = {
      {"the alias's", {"ALIAS=PEOPLE"}, "from_alias"},
      {"the command line's, given after the alias",
       {"ALIAS=PEOPLE", "SETTINGS=" + SettingsFile().string()},
       "from_line"},
      {"the command line's, given before the alias",
       {"SETTINGS=" + SettingsFile().string(), "ALIAS=PEOPLE"},
       "from_line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This session reads a real alias file, so the test cannot use Run, whose session has no
    // aliases and whose parameters always name a folder and a settings file.
    engine::Session session(aliases);
    Workspace workspace(session, m_notices, ORVINEL_SOURCE_DIR);
    std::vector<std::string> parameters = c.parameters;
    parameters.insert(parameters.end(), {"TARGET=PostgreSQL", "PROCFILE=" + Output("tables.sql").string()});
    ApplyParameters(workspace, parameters);
    RunUnattended(workspace);
    // The quotes around the name make the match exact, so a longer table name that merely begins
    // the same way would not pass.
    EXPECT_NE(ReadFileText(Output("tables.sql")).find("CREATE TABLE \"" + std::string(c.table) + "\""),
              std::string::npos);
  }
}

}  // namespace
}  // namespace orvinel::shell
