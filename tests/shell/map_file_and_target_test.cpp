/*
 * Checks how an unattended run gets from the name of an SQL server to the map file that describes
 * it, and how the words of the command line are understood. The first tests take the lookup step
 * by step: the list of directories, the first of them that holds a file, then what that file
 * offers the server. The fixture's tests repeat the path through whole runs, where a failed lookup
 * must end as an error before any output exists. The lookup depends on the environment, so the
 * tests that rely on a place taken from XDG_CONFIG_HOME or HOME set those variables themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "shell/command_line.h"
#include "shell/map_file_places.h"
#include "shell/usage.h"
#include "sqlgen/sql_map_file.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_directory.h"

namespace orvinel::shell {
namespace {

using testing::ScopedEnvironment;
using testing::TempDirectory;

// Creates the directory if it is missing and replaces a map file already there, so a test can call
// it again to change the file between runs. The name comes from SqlMapPath, the same function the
// tests compare results with. Binary mode keeps the line ends as given, and the temporary stream
// is closed at the end of its statement, before anything reads the file.
void WriteMap(const std::filesystem::path& directory, const std::string& text) {
  std::filesystem::create_directories(directory);
  std::ofstream(sqlgen::SqlMapPath(directory), std::ios::binary) << text;
}

// A small map that is enough for a run: a server list, the section [Mark], and within that section
// a {FieldTypes} line before END. It maps ftInteger alone.
constexpr const char* kMarkMap = "[Servers]\n1=Mark\nEND\n[Mark]\nEOL~;\n{FieldTypes}\nftInteger~INTEGER~~\nEND\n";

TEST(MapFileDirectories, StartUpThenConfigurationThenInstalledData) {
  // HOME is set for the whole test, but it decides the second place only once XDG_CONFIG_HOME is
  // gone.
  const ScopedEnvironment home("HOME", "/home/u");
  {
    // The inner block ends this setting before the variable is removed below. While it lasts, the
    // configured folder wins over the one under HOME.
    const ScopedEnvironment config("XDG_CONFIG_HOME", "/cfg");
    const auto directories = MapFileDirectories("/start");
    // The size is asserted first because the lines below index the list up to 2.
    ASSERT_EQ(directories.size(), 3u);
    EXPECT_EQ(directories[0], "/start");
    EXPECT_EQ(directories[1], "/cfg/orvinel");
    EXPECT_EQ(directories[2], InstalledDataDirectory());
    // The part before /share/orvinel depends on where the program is installed, so only the end
    // can be fixed here.
    EXPECT_TRUE(directories[2].string().ends_with("/share/orvinel")) << directories[2];
  }
  // An absent value takes the variable out of the environment instead of making it empty, which
  // leads to the fallback of .config under HOME.
  const ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(MapFileDirectories("/start")[1], "/home/u/.config/orvinel");
}

// The places are filled from the last to the first, so each new file has to change the answer.
// Filling them from the front would leave the later places untested.
TEST(FindSqlMapFile, TheFirstPlaceHoldingOneWins) {
  TempDirectory root;
  const std::vector<std::filesystem::path> places{root.Path() / "a", root.Path() / "b", root.Path() / "c"};
  EXPECT_EQ(sqlgen::FindSqlMapFile(places), sqlgen::SqlMapPath(places[0]));  // none: the first, for its notice
  WriteMap(places[2], kMarkMap);
  EXPECT_EQ(sqlgen::FindSqlMapFile(places), sqlgen::SqlMapPath(places[2]));
  WriteMap(places[1], kMarkMap);
  EXPECT_EQ(sqlgen::FindSqlMapFile(places), sqlgen::SqlMapPath(places[1]));
  // The name now exists in the first place but as a directory, so a check for mere existence would
  // wrongly move the answer from b to a.
  std::filesystem::create_directories(sqlgen::SqlMapPath(places[0]));  // a directory of that name is no file
  EXPECT_EQ(sqlgen::FindSqlMapFile(places), sqlgen::SqlMapPath(places[1]));
}

// Separates the three ways a map can fail a server, since each leads to a different error for the
// user.
TEST(FindSqlMapSection, TellsWhatTheFileOffersTheServer) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    sqlgen::SqlMapSection found;
  };
  // A section runs from its header line to END or to the end of the file. In the case of types
  // after END, the {FieldTypes} line is in the file but outside [Mark], so it does not count. In
  // the last case it counts although neither a line end nor END follows it. The header has to
  // match in letter case, and a bare name in the server list is not a header.
  const Case cases[] = {
      {"no file", nullptr, sqlgen::SqlMapSection::no_file},
      {"usable", kMarkMap, sqlgen::SqlMapSection::usable},
      {"CR LF lines", "[Mark]\r\nEOL~;\r\n{FieldTypes}\r\nEND\r\n", sqlgen::SqlMapSection::usable},
      {"header in other case", "[mark]\n{FieldTypes}\nEND\n", sqlgen::SqlMapSection::no_section},
      {"only in the server list", "[Servers]\nMark\nEND\n", sqlgen::SqlMapSection::no_section},
      {"types after END", "[Mark]\nEOL~;\nEND\n{FieldTypes}\n", sqlgen::SqlMapSection::no_field_types},
      {"section to the end of the file", "[Mark]\nEOL~;", sqlgen::SqlMapSection::no_field_types},
      {"types line of the last line", "[Mark]\n{FieldTypes}", sqlgen::SqlMapSection::usable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    // With a null text the folder stays empty, which gives the no_file case a valid path to a file
    // that is not there.
    if (c.text) WriteMap(directory.Path(), c.text);
    EXPECT_EQ(sqlgen::FindSqlMapSection(sqlgen::SqlMapPath(directory.Path()), "[Mark]"), c.found);
  }
}

// Gives each test one small table and four empty folders of its own. Googletest builds a new
// fixture for each test, so a map file written by one test cannot serve another.
class UnattendedTargetTest : public ::testing::Test {
 protected:
  // The members are constructed before this body runs, so m_data exists although it is declared
  // further down. The table has one numeric field and no records, which is enough for a table
  // script.
  UnattendedTargetTest() {
    testing::DbfTable table;
    table.fields = {{"ID", 'N', 5}};
    testing::WriteFileBytes(m_data.Path() / "T.DBF", testing::DbfImage(table));
  }

  // Runs with the start-up directory `m_start` and the configuration folder `m_config`; returns
  // the error message, empty when the run succeeds.
  std::string Run(const std::string& target) {
    // Points the configuration folder at the fixture's own for the length of the run, so that a
    // map file of the person running the tests is not found.
    const ScopedEnvironment config("XDG_CONFIG_HOME", m_config.Path().string());
    engine::Session session(m_data.Path() / "no-aliases.conf");
    Workspace workspace(session, m_notices, m_start.Path());
    // The parameters are applied outside the try block: an error in them is not the one these
    // tests look for and fails the test.
    ApplyParameters(workspace, {"DBPATH=" + m_data.PathWithSlash(), "TARGET=" + target,
                                "PROCFILE=" + (m_output.Path() / "s.sql").string()});
    // Only ETargetError is turned into a returned message. Another exception leaves Run, so it
    // cannot be mistaken for the expected refusal.
    try {
      RunUnattended(workspace);
    } catch (const ETargetError& error) {
      return error.what();
    }
    return {};
  }

  TempDirectory m_start;
  TempDirectory m_config;
  TempDirectory m_data;
  TempDirectory m_output;
  // Collects the notices of all the runs that a test makes through it, so a check on it covers
  // every one of them.
  testing::RecordingNotices m_notices;
};

// Three runs with a little more of the map each time: no file at all, a file without the section,
// a section without types. The first two differ in what the user must be told, namely where a file
// may go or which file to change.
TEST_F(UnattendedTargetTest, MissingMapFileOrSectionStopsBeforeAnythingIsWritten) {
  const std::string no_file = Run("Mark");
  EXPECT_NE(no_file.find("SQL server Mark"), std::string::npos) << no_file;
  EXPECT_NE(no_file.find(sqlgen::SqlMapPath(m_start.Path()).string()), std::string::npos) << no_file;
  EXPECT_NE(no_file.find(sqlgen::SqlMapPath(m_config.Path() / "orvinel").string()), std::string::npos) << no_file;

  // This map describes Mark alone, so asking for Other finds the file but not the section. The
  // message is compared whole because it must name both the file and the section.
  WriteMap(m_config.Path() / "orvinel", kMarkMap);
  const std::string no_section = Run("Other");
  EXPECT_EQ(no_section, "The map file " + sqlgen::SqlMapPath(m_config.Path() / "orvinel").string() +
                            " has no section [Other] for the SQL server Other.");

  // Replaces the map written above. The section now exists but closes without a {FieldTypes} line.
  WriteMap(m_config.Path() / "orvinel", "[Other]\nEOL~;\nEND\n");
  const std::string no_types = Run("Other");
  EXPECT_NE(no_types.find("has no {FieldTypes} line"), std::string::npos) << no_types;

  // Checked once after the three failed runs, which share the folder: none may leave even a
  // partial script.
  EXPECT_TRUE(std::filesystem::is_empty(m_output.Path()));
  EXPECT_TRUE(m_notices.shown.empty());  // an error, not a notice that lets the run go on
}

TEST_F(UnattendedTargetTest, TheMapFileFoundFirstServesTheRun) {
  WriteMap(m_config.Path() / "orvinel", kMarkMap);
  // The start-up folder is still empty here, so the search passes it and takes the map in the
  // configuration folder.
  EXPECT_EQ(Run("Mark"), "");
  EXPECT_TRUE(std::filesystem::exists(m_output.Path() / "s.sql"));
  // A map file in the start-up directory comes first, even when it lacks the section.
  WriteMap(m_start.Path(), "[Servers]\nEND\n");
  // The configuration folder still has a usable [Mark]. An error that names the start-up file
  // therefore shows that the search stops at the first file and does not go on to find a better
  // one.
  EXPECT_NE(Run("Mark").find(sqlgen::SqlMapPath(m_start.Path()).string()), std::string::npos);
}

TEST_F(UnattendedTargetTest, MissingProductionIndexIsOneNoticeAndTheRunGoesOn) {
  testing::DbfTable flagged;
  flagged.version = 0x8B;
  // The table claims a production index and has a memo field, but only its DBF file is written, so
  // both companion files are missing at once.
  flagged.production_index = true;
  flagged.fields = {{"NAME", 'C', 20}, {"NOTES", 'M', 10}};
  testing::WriteFileBytes(m_data.Path() / "LOST.DBF", testing::DbfImage(flagged));
  // Built here and not through Run, because this run has no target and writes documentation
  // instead of a script.
  engine::Session session(m_data.Path() / "no-aliases.conf");
  Workspace workspace(session, m_notices, m_start.Path());
  const auto doc = m_output.Path() / "doc.txt";
  ApplyParameters(workspace, {"DBPATH=" + m_data.PathWithSlash(), "DOCFILE=" + doc.string()});
  RunUnattended(workspace);
  // Each table is read several times in a run; each missing file is told once.
  ASSERT_EQ(m_notices.shown.size(), 1u);
  const std::string lost = (m_data.Path() / "LOST").string();
  // Both missing files of the table are told in one notice, joined by a line break, which is why
  // the count above is 1 and not 2.
  EXPECT_EQ(m_notices.shown[0], "Memo file " + lost + ".DBT is missing: table " + lost +
                                    ".DBF is read with its memo fields, whose contents are not there.\n"
                                    "Production index " + lost + ".MDX is missing: table " + lost +
                                    ".DBF is read without its index tags.");
  const std::string text = testing::ReadFileText(doc);
  EXPECT_NE(text.find("LOST.DBF"), std::string::npos);
  EXPECT_NE(text.find("T.DBF"), std::string::npos);
}

TEST_F(UnattendedTargetTest, AMapFileNoticeIsToldOnceARunWhateverScriptsItWrites) {
  // Bogus is the line that the map reader does not know. The rest of the map is complete enough
  // for both the table and the data script to be written, so the notice is all that the line
  // causes.
  WriteMap(m_config.Path() / "orvinel",
           "[Mark]\nEOL~;\nDataInsert~INSERT INTO %0:s VALUES\nBogus~x\n{FieldTypes}\nftInteger~INTEGER~~\nftBCD~NUMERIC(%d,%d)~~\nEND\n");
  // Set for the whole test, since these runs do not pass through Run, which would set it.
  const ScopedEnvironment config("XDG_CONFIG_HOME", m_config.Path().string());
  struct Case {
    const char* name;
    std::vector<std::string> outputs;
  };
  const Case cases[] = {
      {"table script", {"PROCFILE=" + (m_output.Path() / "s.sql").string()}},
      {"data script", {"DATAFILE=" + (m_output.Path() / "d.sql").string()}},
      {"both", {"PROCFILE=" + (m_output.Path() / "s.sql").string(), "DATAFILE=" + (m_output.Path() / "d.sql").string()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A recorder for each case makes the count start at zero. The fixture's own would carry over
    // the notices of the cases before.
    testing::RecordingNotices notices;
    engine::Session session(m_data.Path() / "no-aliases.conf");
    Workspace workspace(session, notices, m_start.Path());
    std::vector<std::string> parameters{"DBPATH=" + m_data.PathWithSlash(), "TARGET=Mark"};
    parameters.insert(parameters.end(), c.outputs.begin(), c.outputs.end());
    // Applied once for both runs, so the second run works on a workspace that has already been
    // used.
    ApplyParameters(workspace, parameters);
    // Twice: each run tells it again.
    for (int run = 1; run <= 2; ++run) {
      RunUnattended(workspace);
      // Counts only the notices about Bogus, so that other notices do not disturb the result.
      const auto told = std::count_if(notices.shown.begin(), notices.shown.end(), [](const std::string& notice) {
        return notice.find("has no phrase \"Bogus\"") != std::string::npos;
      });
      // The count must equal the number of runs: 1, then 2. In the case with both scripts, a
      // notice told for each script would give 2 after the first run, and one kept quiet for good
      // would still give 1 after the second.
      EXPECT_EQ(told, run);
    }
  }
}

TEST(ProgramWords, OptionsAndUnattendedRuns) {
  // An option counts wherever it stands among the words, but only as a word of its own: in
  // DOCFILE=--help it is the value of a parameter.
  EXPECT_EQ(FindProgramOption({"DBPATH=/d/", "--help"}), ProgramOption::help);
  EXPECT_EQ(FindProgramOption({"--version"}), ProgramOption::version);
  EXPECT_EQ(FindProgramOption({"DOCFILE=--help"}), ProgramOption::none);

  struct Case {
    std::vector<std::string> words;
    bool unattended;
  };
  // A run is unattended when it has both a source and an output. Names are accepted in either
  // letter case and in shorter or longer forms, such as DATA and datafile or procedurefile. When a
  // parameter is repeated the last one decides, so a closing empty PROCFILE= takes the output away
  // again.
  const Case cases[] = {
      {{"DBPATH=/d/", "DOCFILE=x"}, true},
      {{"aliasname=SHOP", "procedurefile=x,"}, true},
      {{"DBPATH=/d/", "DATA=x"}, true},
      {{"DBPATH=/d/", "datafile=x", "TARGET=SQLite"}, true},
      {{"DBPATH=/d/"}, false},
      {{"DOCFILE=x"}, false},
      {{"DBPATH=/d/", "DOCFILE=x", "DBPATH="}, false},  // the last source parameter counts
      {{"DBPATH=/d/", "PROCFILE=x", "PROCFILE="}, false},
      {{"DBPATH=/d/", "NOSUCH=1", "DOCFILE=x"}, true},  // never a window: the error goes to stderr
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(AsksForUnattendedRun(c.words), c.unattended);
  }
}

// The places are listed with their numbers in search order. The third is checked by its number
// alone, as its path depends on the installation.
TEST(ProgramWords, UsageNamesParametersStatusesAndMapFilePlaces) {
  const ScopedEnvironment config("XDG_CONFIG_HOME", "/cfg");
  const std::string usage = UsageText("/start");
  for (const char* part : {"DBPATH=", "ALIAS=", "PROCFILE=", "DOCFILE=", "PROCNAME=", "TARGET=", "BADVALUES=",
                           "REJECTFILE=", "SUMMARYFILE=", "  0  ", "  1  ", "  2  ", "  3  ", "1. /start/", "2. /cfg/orvinel/", "3. "}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(VersionText().starts_with("orvinel "));
}

}  // namespace
}  // namespace orvinel::shell
