/*
 * Follows start-up parameters from the raw argv words to the files an unattended run writes. The
 * small text functions are checked with tables of cases; the fixture's tests pass words to
 * ApplyParameters, which fills a Workspace, and then call RunUnattended, or let RunStartUp do
 * both. Sources are temporary directories, empty or holding small tables written by the test.
 * Settings stay in a Workspace from one call to the next, so loops that run several cases build a
 * new one each time. Refused and failed runs are checked for their error and for the output they
 * must not leave.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/dbi_errors.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::shell {
namespace {

using testing::ReadFileText;
using testing::TempDirectory;

// Gives each test an empty source directory, an alias SHOP that points to it, and a workspace with
// nothing set.
class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    // This runs after m_session has been built with the path of this file, so the alias tests rely
    // on the session reading it later than its construction. The temporary stream closes at the
    // end of the statement, which puts the whole file on disk before a test body starts.
    std::ofstream(m_aliases.Path() / "aliases.conf") << "[SHOP]\nTYPE=STANDARD\nPATH=" << m_data.Path().string()
                                                     << "\nDEFAULT DRIVER=PARADOX\n";
  }

  // The order of these members matters: they are built from top to bottom, the session needs the
  // path of m_aliases, and the workspace is given the session and the notices. Destruction runs
  // the other way, so the workspace goes first.
  TempDirectory m_aliases;
  TempDirectory m_data;
  engine::Session m_session{m_aliases.Path() / "aliases.conf"};
  testing::SilentNotices m_notices;
  // The last argument is the directory where the workspace finds "SQL Maps.txt". Tests that choose
  // an SQL server therefore build their own workspace with another directory here.
  Workspace m_workspace{m_session, m_notices, std::filesystem::current_path()};
};

TEST(SplitParameter, FollowsTheParameterRules) {
  struct Case {
    const char* word;
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"DBPATH=/data,", "DBPATH", "/data"},         // one trailing comma dropped
      {"DBPATH=/data,,", "DBPATH", "/data,"},       // only one
      {"dbpath=/Data", "DBPATH", "/Data"},          // name upper-cased, value keeps its case
      {"DOCFILE=a=b.txt", "DOCFILE", "a=b.txt"},    // first "=" splits
      {"DBPATH =/data", "DBPATH ", "/data"},        // nothing trimmed
      {"äbc=1", "äBC", "1"},                        // only a to z are upper-cased
      {"/data", "", ""},                            // no "=": no name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const Parameter parameter = SplitParameter(c.word);
    EXPECT_EQ(parameter.name, c.name);
    EXPECT_EQ(parameter.value, c.value);
  }
  // The limit of 255 applies to the value alone; the name and the "=" are not counted.
  EXPECT_EQ(SplitParameter("PROCNAME=" + std::string(300, 'x')).value.size(), 255u);
  std::string accented;
  for (int i = 0; i < 300; ++i) accented += "é";
  // Each "é" takes two bytes in UTF-8, so 300 of them are cut to 255 characters, which is 510
  // bytes. A cut at 255 bytes would split a character in half.
  EXPECT_EQ(SplitParameter("PROCNAME=" + accented).value.size(), 2 * 255u);  // characters, not bytes
}

TEST(FailureText, EndsWithAFullStopUnlessTheMessageEndsInOneOrLower) {
  struct Case {
    const char* message;
    const char* shown;
  };
  // "Lower" means a lower character code than the full stop. The apostrophe (0x27) comes before
  // "." (0x2E), so the message ending in '%d' gets nothing, while "X" (0x58) and "t" (0x74) come
  // after it and get a full stop. An empty message stays empty.
  const Case cases[] = {
      {"Table does not exist.", "Table does not exist."},
      {"Unknown database.\nAlias: X", "Unknown database.\nAlias: X."},
      {"No argument for format '%d'", "No argument for format '%d'"},
      {"Format '%d' invalid or incompatible with argument", "Format '%d' invalid or incompatible with argument."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureText(c.message), c.shown) << c.message;
}

TEST(ProgramParameters, DropsTheProgramNameAndEmptyWords) {
  const char* argv[] = {"orvinel", "DBPATH=/d", "", "DOCFILE=x.txt"};
  // The count includes the program name, as it does in main: four words go in and two parameters
  // come out.
  EXPECT_EQ(ProgramParameters(4, argv), (std::vector<std::string>{"DBPATH=/d", "DOCFILE=x.txt"}));
  // Quotes that reach the program were meant by the user: they stay.
  const char* quoted[] = {"orvinel", "DBPATH=\"My Data\"", "x\"y"};
  EXPECT_EQ(ProgramParameters(3, quoted), (std::vector<std::string>{"DBPATH=\"My Data\"", "x\"y"}));
}

TEST_F(CommandLineTest, LaterSourceParametersReplaceEarlierOnes) {
  // Both calls use the same workspace, so each must also undo what the other kind of source set. A
  // path clears the alias name; an alias replaces the path with the PATH of its section. The alias
  // is found as "shop" although the file says SHOP, and the name is kept as typed.
  ApplyParameters(m_workspace, {"ALIAS=shop", "DBPATH=/data/"});
  EXPECT_EQ(m_workspace.state.SourceName, "");
  EXPECT_EQ(m_workspace.state.SourcePath, "/data/");
  EXPECT_EQ(m_workspace.state.Caption, "Database -- /data/");

  ApplyParameters(m_workspace, {"DBPATH=/data/", "ALIAS=shop"});
  EXPECT_EQ(m_workspace.state.SourceName, "shop");
  EXPECT_EQ(m_workspace.state.SourcePath, m_data.Path().string());
  EXPECT_EQ(m_workspace.SourceDatabase(), "shop");
}

TEST_F(CommandLineTest, AnUnknownNameStopsAtThatParameter) {
  try {
    // Words are applied from left to right and nothing is rolled back: PROCNAME stays set, the
    // second word stops the work, and DOCFILE is never reached. The number in the message counts
    // from 1.
    ApplyParameters(m_workspace, {"PROCNAME=Unit1,", "/data", "DOCFILE=doc.txt"});
    FAIL() << "no error";
  } catch (const EParameterError& error) {
    EXPECT_STREQ(error.what(), "Program parameter(2) /data cannot be interpreted.");
  }
  EXPECT_EQ(m_workspace.state.ProcName, "Unit1");
  EXPECT_EQ(m_workspace.state.DocFileName, "");
  EXPECT_FALSE(WantsUnattendedRun(m_workspace));
}

TEST_F(CommandLineTest, AnUnknownAliasKeepsTheSourceAndStops) {
  ApplyParameters(m_workspace, {"DBPATH=/first/"});
  // The alias is looked up before the source is changed, so the earlier path survives. The error
  // is the engine's own type, not EParameterError, so a caller that handles only the latter would
  // miss it.
  EXPECT_THROW(ApplyParameters(m_workspace, {"ALIAS=NOSUCH", "DOCFILE=doc.txt"}), engine::EDBEngineError);
  EXPECT_EQ(m_workspace.state.SourcePath, "/first/");
  EXPECT_EQ(m_workspace.state.DocFileName, "");
}

TEST_F(CommandLineTest, AnUnattendedRunNeedsASourceAndAnOutputFile) {
  ApplyParameters(m_workspace, {"DOCFILE=doc.txt"});
  EXPECT_FALSE(WantsUnattendedRun(m_workspace));
  // The second call adds to the first, and only the two together make a run. The directory need
  // not exist for this answer.
  ApplyParameters(m_workspace, {"DBPATH=/d/"});
  EXPECT_TRUE(WantsUnattendedRun(m_workspace));
}

TEST_F(CommandLineTest, UnattendedRunOnAnEmptyDirectoryWritesTheHeaderLine) {
  // Without a fixed time the header would carry the moment of the run, and the file could not be
  // compared as a whole.
  const testing::ScopedEnvironment stamp("SOURCE_DATE_EPOCH", "1709820300");  // 2024-03-07 14:05 UTC
  TempDirectory output;
  const auto doc = output.Path() / "doc.txt";
  // The comma after the path is deliberate: SplitParameter drops it, and the header below must
  // show the path without it.
  ApplyParameters(m_workspace, {"DBPATH=" + m_data.PathWithSlash() + ",", "DOCFILE=" + doc.string()});
  RunUnattended(m_workspace);
  // The header shows the current directory, then the chosen one.
  EXPECT_EQ(ReadFileText(doc), "DATABASE STRUCTURE -- " + std::filesystem::current_path().string() + " (" +
                                   m_data.PathWithSlash() + ") 03/07/2024 14:05\r\n");
}

TEST_F(CommandLineTest, AFailedRunLeavesNoOutputFile) {
  TempDirectory output;
  const auto doc = output.Path() / "doc.txt";
  // Applying a path that does not exist raises nothing; the error comes from the run, when the
  // source is read.
  ApplyParameters(m_workspace, {"DBPATH=" + (m_data.Path() / "missing").string(), "DOCFILE=" + doc.string()});
  EXPECT_THROW(RunUnattended(m_workspace), engine::EDBEngineError);
  EXPECT_FALSE(std::filesystem::exists(doc));
  // Looking at the whole directory also catches a partly written file left under some other name.
  EXPECT_TRUE(std::filesystem::is_empty(output.Path()));
}

TEST_F(CommandLineTest, TheDocumentationFormatFollowsDocformatElseTheFileExtension) {
  testing::ParadoxTableFixture table;
  table.file_name = "plain.db";
  table.fields = {{"Id", 'I'}};
  testing::WriteParadoxTable(m_data.Path(), table);
  struct Case {
    const char* file;
    const char* format;  // empty: no DOCFORMAT parameter
    const char* starts_with;
  };
  // The extension is compared without regard to case and decides only when DOCFORMAT is not given:
  // "doc.md" with TEXT is plain text, and "doc" with no extension can still be HTML.
  const Case cases[] = {
      {"doc.txt", "", "DATABASE STRUCTURE -- "},
      {"doc.md", "", "# Database structure: "},
      {"doc.Markdown", "", "# Database structure: "},
      {"doc.HTML", "", "<!DOCTYPE html>"},
      {"doc.htm", "", "<!DOCTYPE html>"},
      {"doc.md", "TEXT", "DATABASE STRUCTURE -- "},
      {"doc.txt", "markdown", "# Database structure: "},
      {"doc", "Html", "<!DOCTYPE html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.format);
    TempDirectory output;
    engine::Session session(m_aliases.Path() / "aliases.conf");
    // A workspace kept from the previous case would carry its DOCFORMAT into the cases that give
    // none.
    Workspace workspace(session, m_notices, std::filesystem::current_path());
    std::vector<std::string> parameters = {"DBPATH=" + m_data.PathWithSlash(),
                                           "DOCFILE=" + (output.Path() / c.file).string()};
    if (*c.format != '\0') parameters.push_back(std::string("DOCFORMAT=") + c.format);
    ApplyParameters(workspace, parameters);
    RunUnattended(workspace);
    const std::string text = ReadFileText(output.Path() / c.file);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with the phrase.
    EXPECT_EQ(text.rfind(c.starts_with, 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("plain.db"), std::string::npos);
  }
}

TEST_F(CommandLineTest, AnUnknownDocumentationFormatIsAParameterError) {
  try {
    // The name "doc.pdf" raises nothing by itself: the error is numbered 3, for the DOCFORMAT
    // word.
    ApplyParameters(m_workspace, {"DBPATH=/d/", "DOCFILE=doc.pdf", "DOCFORMAT=PDF"});
    FAIL() << "no error";
  } catch (const EParameterError& error) {
    EXPECT_STREQ(error.what(), "Program parameter(3) DOCFORMAT=PDF names no documentation format: TEXT, MARKDOWN or HTML.");
  }
}

// CODEPAGE= reads every table's text in the code page it names, over what the headers say.
TEST_F(CommandLineTest, TheCodePageSettingReadsEveryTablesText) {
  testing::DbfTable table;
  table.fields = {{"NAME", 'C', 4}};
  // The same three bytes are valid text in both code pages, so no reading fails and only the
  // letters in the output tell which page was used.
  table.records = {{{"\x8A\xA0\xE1"}}};  // "Кас" in 866, "èáß" in 437 (no mark: the default)
  testing::WriteFileBytes(m_data.Path() / "CITY.DBF", testing::DbfImage(table));
  // An empty setting adds no parameter and shows the default. The number and the language driver
  // name must lead to the same page.
  for (const auto& [setting, text] : std::vector<std::pair<std::string, std::string>>{
           {"", "èáß"}, {"CODEPAGE=866", "Кас"}, {"CODEPAGE=DB866RU0", "Кас"}}) {
    SCOPED_TRACE(setting);
    TempDirectory output;
    engine::Session session(m_aliases.Path() / "aliases.conf");
    Workspace workspace(session, m_notices, ORVINEL_SOURCE_DIR);
    std::vector<std::string> parameters = {"DBPATH=" + m_data.PathWithSlash(), "TARGET=PostgreSQL",
                                           "PROCFILE=" + (output.Path() / "t.sql").string(),
                                           "DATAFILE=" + (output.Path() / "d.sql").string()};
    if (!setting.empty()) parameters.push_back(setting);
    ApplyParameters(workspace, parameters);
    RunUnattended(workspace);
    // The line breaks on both sides require the value to stand alone on its line, so a blank left
    // over from the four-character field would fail the test.
    EXPECT_NE(ReadFileText(output.Path() / "d.sql").find("\r\n" + text + "\r\n"), std::string::npos)
        << ReadFileText(output.Path() / "d.sql");
  }
  try {
    // The page is checked while the parameters are applied, before any table is opened.
    ApplyParameters(m_workspace, {"DBPATH=/d/", "CODEPAGE=99999"});
    FAIL() << "no error";
  } catch (const EParameterError& error) {
    EXPECT_STREQ(error.what(), "Program parameter(2) CODEPAGE=99999 names no code page this system can read: a "
                               "number such as 850 or 1252, or a language driver name such as DB437US0.");
  }
}

TEST_F(CommandLineTest, ADataFileNeedsAnSqlTarget) {
  TempDirectory output;
  const auto data = output.Path() / "data.sql";
  // DATA is accepted as another name for DATAFILE and fills the same setting. The missing TARGET
  // is not noticed here, nor by WantsUnattendedRun; the run itself refuses it.
  ApplyParameters(m_workspace, {"DBPATH=" + m_data.PathWithSlash(), "DATA=" + data.string()});
  EXPECT_EQ(m_workspace.state.DataFileName, data.string());
  EXPECT_TRUE(WantsUnattendedRun(m_workspace));
  try {
    RunUnattended(m_workspace);
    FAIL() << "no error";
  } catch (const EParameterError& error) {
    EXPECT_NE(std::string(error.what()).find("needs an SQL server as TARGET"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(std::filesystem::is_empty(output.Path()));
}

TEST_F(CommandLineTest, ADataFileOfAnEmptyDirectoryHoldsTheLoadFrame) {
  TempDirectory output;
  const auto data = output.Path() / "data.sql";
  Workspace workspace{m_session, m_notices, ORVINEL_SOURCE_DIR};
  ApplyParameters(workspace, {"DBPATH=" + m_data.PathWithSlash(), "DATAFILE=" + data.string(), "TARGET=SQLite"});
  RunUnattended(workspace);
  // With no tables to load, the script is still a complete transaction instead of an empty file.
  EXPECT_EQ(ReadFileText(data), "BEGIN;\r\nCOMMIT;\r\n");
}

// Orvinel never changes the source: an output that is one of its files, would join a table's
// family, or leads to one of its files through a link is refused before anything is written.
TEST_F(CommandLineTest, AnOutputFileOfTheSourceIsRefused) {
  testing::ParadoxTableFixture orders;
  orders.file_name = "orders.db";
  orders.fields = {{"ID", 'I'}};
  orders.key_fields = 1;
  testing::WriteParadoxTable(m_data.Path(), orders);
  testing::DbfTable contacts;
  contacts.fields = {{"NAME", 'C', 10}};
  testing::WriteFileBytes(m_data.Path() / "contacts.dbf", testing::DbfImage(contacts));
  const std::string before_db = ReadFileText(m_data.Path() / "orders.db");
  const std::string before_dbf = ReadFileText(m_data.Path() / "contacts.dbf");

  TempDirectory output;
  std::filesystem::create_symlink(m_data.Path() / "contacts.dbf", output.Path() / "link.txt");
  // A hard link has no target path to follow, so comparing paths cannot connect it with orders.db;
  // the two names must be recognised as the same file.
  std::filesystem::create_hard_link(m_data.Path() / "orders.db", output.Path() / "hard.txt");
  // Names are matched without regard to case, since ORDERS.PX is refused beside orders.db. Files
  // that do not exist yet are refused by stem and extension, because creating them would change
  // how the source is read.
  const struct {
    const char* source;
    std::string file;
  } refused[] = {
      {"DBPATH", (m_data.Path() / "contacts.dbf").string()},
      {"DBPATH", (m_data.Path() / "ORDERS.PX").string()},
      {"DBPATH", (m_data.Path() / "orders.VAL").string()},  // not there yet: it would give the table checks
      {"DBPATH", (m_data.Path() / "orders.X02").string()},
      {"DBPATH", (m_data.Path() / "new.db").string()},  // a table of its own
      {"DBPATH", (m_data.Path() / "contacts.FPT").string()},
      {"DBPATH", (m_data.Path() / "report.sch").string()},  // would make report.txt a table
      {"DBPATH", (m_data.Path() / "shop.accdb").string()},  // a database of another family
      {"DBPATH", (m_data.Path() / "." / "contacts.dbf").string()},
      {"DBPATH", (output.Path() / "link.txt").string()},
      {"DBPATH", (output.Path() / "hard.txt").string()},
      {"ALIAS", (m_data.Path() / "contacts.cpg").string()},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.file);
    Workspace workspace{m_session, m_notices, std::filesystem::current_path()};
    // The alias row shows that the directory behind an alias is protected in the same way as one
    // given by path.
    const std::string source = std::string(c.source) == "ALIAS" ? "ALIAS=SHOP" : "DBPATH=" + m_data.PathWithSlash();
    ApplyParameters(workspace, {source, "DOCFILE=" + c.file});
    try {
      RunUnattended(workspace);
      // ADD_FAILURE records the failure and lets the loop go on, whereas FAIL would leave the test
      // at the first bad case.
      ADD_FAILURE() << "no error";
    } catch (const EParameterError& error) {
      EXPECT_NE(std::string(error.what()).find("names a file of the source database"), std::string::npos)
          << error.what();
    }
  }
  // Equal contents show that the refusal came before the file was opened for writing, which would
  // already have emptied it.
  EXPECT_EQ(ReadFileText(m_data.Path() / "orders.db"), before_db);
  EXPECT_EQ(ReadFileText(m_data.Path() / "contacts.dbf"), before_dbf);
  EXPECT_FALSE(std::filesystem::exists(m_data.Path() / "orders.VAL"));

  // Other files beside the tables are the user's to write.
  ApplyParameters(m_workspace, {"DBPATH=" + m_data.PathWithSlash(), "DOCFILE=" + (m_data.Path() / "doc.txt").string()});
  RunUnattended(m_workspace);
  EXPECT_TRUE(std::filesystem::exists(m_data.Path() / "doc.txt"));
}

// A numeric overflow mark and a memo file that is not there: the run writes every output, sets the
// row aside, leaves the memo NULL, says so on the summary and in the reject file, and tells it in
// its result (exit status 3).
TEST_F(CommandLineTest, BadValuesAreSetAsideAndTheRunSaysSo) {
  testing::DbfTable stock;
  stock.version = 0x83;
  stock.fields = {{"NAME", 'C', 6}, {"QTY", 'N', 5}, {"NOTES", 'M', 10}};
  // No memo file is written beside the table, so bolt's pointer to block 1 leads nowhere. Nut's
  // pointer 0 means that there is no memo and is not counted as missing. The asterisks fill all
  // five places of QTY.
  stock.records = {{{"bolt", testing::RightAligned("3", 5), testing::MemoPointer(1, 10)}},
                   {{"nut", "*****", testing::MemoPointer(0, 10)}}};
  testing::WriteFileBytes(m_data.Path() / "stock.dbf", testing::DbfImage(stock));
  struct Case {
    const char* policy;  // BADVALUES=, if any
    const char* rows;    // of the data script
    const char* summary;
  };
  // By default nut is set aside whole, so one row is written and the only NULL is bolt's memo.
  // With BADVALUES=null both rows are written and nut's QTY becomes the second NULL. The counts by
  // cause in brackets are the same in both cases.
  const Case cases[] = {
      {nullptr, "('bolt', '3', NULL)",
       "Table stock.dbf: 2 rows read, 1 written, 1 set aside, 1 value written as NULL (memo or blob file missing 1, "
       "unreadable value 1)"},
      {"BADVALUES=null", "('bolt', '3', NULL),\r\n  ('nut', NULL, NULL)",
       "Table stock.dbf: 2 rows read, 2 written, 0 set aside, 2 values written as NULL (memo or blob file missing 1, "
       "unreadable value 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy ? c.policy : "default");
    TempDirectory output;
    testing::RecordingNotices notices;
    Workspace workspace{m_session, notices, ORVINEL_SOURCE_DIR};
    std::vector<std::string> parameters = {"DBPATH=" + m_data.PathWithSlash(), "TARGET=SQLite",
                                           "DATAFILE=" + (output.Path() / "data.sql").string(),
                                           "SUMMARYFILE=" + (output.Path() / "summary.json").string()};
    if (c.policy) parameters.push_back(c.policy);
    EXPECT_EQ(RunStartUp(workspace, parameters, false), StartUp::unattended_run);
    // The outcome is incomplete under both policies: writing every row is not enough when a value
    // was replaced by NULL.
    EXPECT_FALSE(workspace.outcome.Complete());
    const std::string data = ReadFileText(output.Path() / "data.sql");
    EXPECT_NE(data.find(c.rows), std::string::npos) << data;
    // ASSERT stops the test here, because back() on an empty list is undefined.
    ASSERT_FALSE(notices.shown.empty());
    // The summary must be the last notice. No REJECTFILE is given, so the name comes from the data
    // file: data.sql gives data.rejects.tsv.
    EXPECT_EQ(notices.shown.back(), std::string(c.summary) + "\nRows and values set aside are in " +
                                        (output.Path() / "data.rejects.tsv").string() + ".");
    // The fields are separated by tabs: table, record number from 1, field, reason, the stored
    // bytes in hex (2a for each of the five asterisks), then the row's own values. The line is
    // expected under the null policy too, although that row is written.
    EXPECT_NE(ReadFileText(output.Path() / "data.rejects.tsv").find("stock.dbf\t2\tQTY\tthe stored value cannot be read: "
                                                                   "numeric overflow: *****\t2a2a2a2a2a\tnut\t!numeric"),
              std::string::npos);
    const std::string json = ReadFileText(output.Path() / "summary.json");
    EXPECT_NE(json.find("{\"table\": \"stock.dbf\", \"rows_read\": 2"), std::string::npos) << json;
  }

  // Three words come before the tested one, hence the number 4. The stock.DBT that the table lacks
  // is refused as well, since a reject file of that name would be taken for its memo file.
  const struct {
    std::string parameter;
    std::string message;
  } refused[] = {
      {"BADVALUES=MAYBE", "Program parameter(4) BADVALUES=MAYBE names no bad-value policy: SKIP, NULL or STOP."},
      {"DROP=MAYBE", "Program parameter(4) DROP=MAYBE must be DROP=YES or DROP=NO."},
      {"REJECTFILE=" + (m_data.Path() / "stock.DBT").string(), "names a file of the source database"},
      {"SUMMARYFILE=" + (m_data.Path() / "stock.dbf").string(), "names a file of the source database"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.parameter);
    TempDirectory output;
    Workspace workspace{m_session, m_notices, ORVINEL_SOURCE_DIR};
    try {
      RunStartUp(workspace, {"DBPATH=" + m_data.PathWithSlash(), "TARGET=SQLite",
                             "DATAFILE=" + (output.Path() / "data.sql").string(), c.parameter},
                 false);
      ADD_FAILURE() << "no error";
    } catch (const EParameterError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // Even the valid DATAFILE must not have been started when another word is refused.
    EXPECT_TRUE(std::filesystem::is_empty(output.Path()));
  }
}

// VERIFYFILE is written with the data script, for a server whose section words it; otherwise the
// run stops before anything is read or written, naming what is missing.
TEST_F(CommandLineTest, TheVerificationScriptComesWithTheDataScript) {
  testing::DbfTable stock;
  stock.fields = {{"PART", 'C', 6}, {"QTY", 'N', 5}};
  stock.records = {{{"bolt", "3"}}, {{"nut", "12"}}};
  testing::WriteFileBytes(m_data.Path() / "stock.dbf", testing::DbfImage(stock));
  TempDirectory maps;
  // This section has enough to be chosen as an SQL server but none of the phrases for a
  // verification script, which is what the last case needs.
  std::ofstream(maps.Path() / "SQL Maps.txt")
      << "[Plain]\nFieldMask~%s\nEOL~;\nDataInsert~INSERT INTO %0:s (%1:s) VALUES\n{FieldTypes}\n"
         "ftString~VARCHAR(%d)~Y~'%s'\nftBCD~NUMERIC(%d,%d)~Y~%s\nEND\n";
  const struct {
    const char* name;
    std::vector<std::string> parameters;
    std::filesystem::path start_up;
    const char* message;  // empty: written
    // Rows that leave this out get an empty string, which find locates at position 0, so their
    // second message check passes.
    const char* names = "";
  } cases[] = {
      {"written", {"TARGET=PostgreSQL", "DATAFILE=OUT/data.sql"}, ORVINEL_SOURCE_DIR, ""},
      {"without a data script", {"TARGET=PostgreSQL", "PROCFILE=OUT/tables.sql"}, ORVINEL_SOURCE_DIR,
       "Program parameter VERIFYFILE=OUT/verify.sql needs DATAFILE"},
      {"for Pascal code", {"DATAFILE=OUT/data.sql"}, ORVINEL_SOURCE_DIR, "needs an SQL server as TARGET"},
      {"for a section without its phrases", {"TARGET=Plain", "DATAFILE=OUT/data.sql"}, maps.Path(),
       "Program parameter VERIFYFILE=OUT/verify.sql: the section [Plain] of ", "for the SQL server Plain."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory output;
    const auto out = [&](std::string parameter) {
      // Only the three letters of OUT are replaced and the slash stays, so "OUT/data.sql" becomes
      // a path in this case's own directory. Text without the mark is returned unchanged.
      const auto at = parameter.find("OUT/");
      if (at != std::string::npos) parameter.replace(at, 3, output.Path().string());
      return parameter;
    };
    // VERIFYFILE is applied before the DATAFILE and TARGET it depends on, so what it needs can be
    // judged only after all the words have been read.
    std::vector<std::string> parameters = {"DBPATH=" + m_data.PathWithSlash(), out("VERIFYFILE=OUT/verify.sql")};
    for (const auto& parameter : c.parameters) parameters.push_back(out(parameter));
    Workspace workspace{m_session, m_notices, c.start_up};
    if (*c.message == '\0') {
      RunStartUp(workspace, parameters, false);
      const std::string verify = ReadFileText(output.Path() / "verify.sql");
      // The expected count of 2 comes from the two records written above.
      EXPECT_NE(verify.find("'OK stock.dbf: 2 rows'"), std::string::npos) << verify;
      EXPECT_TRUE(std::filesystem::exists(output.Path() / "data.sql"));
      continue;
    }
    try {
      RunStartUp(workspace, parameters, false);
      ADD_FAILURE() << "no error";
    } catch (const EParameterError& error) {
      // The expected message goes through the same replacement as the parameters, because the
      // error quotes the real path.
      EXPECT_NE(std::string(error.what()).find(out(c.message)), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.names), std::string::npos) << error.what();
    }
    EXPECT_TRUE(std::filesystem::is_empty(output.Path()));
  }
}

}  // namespace
}  // namespace orvinel::shell
