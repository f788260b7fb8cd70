#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/file_error.h"
#include "shell/command_line.h"
#include "sqlgen/name_limit.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::shell {
namespace {

using testing::FolderEntries;
using testing::ReadFileText;
using testing::TempDirectory;

// A table of `rows` records named `table_name`.dbf in `folder`.
void WriteTable(const std::filesystem::path& folder, const std::string& table_name, std::uint64_t rows) {
  testing::DbfTable table;
  table.fields = {{"ID", 'N', 8}, {"NAME", 'C', 40}};
  testing::WriteDbfFile(folder / (table_name + ".dbf"), table, rows,
                        [&](std::uint64_t index, testing::DbfRecord& record) {
                          record.values = {std::to_string(index), table_name + " row " + std::to_string(index)};
                        });
}

class RunOutputsTest : public ::testing::Test {
 protected:
  // One unattended run of the SQLite target on `source` with the output parameters, as the
  // command line makes it; `progress` as RunUnattended takes it.
  void Run(const std::filesystem::path& source, const std::vector<std::string>& outputs,
           const sqlgen::DataProgress& progress = {}) {
    engine::Session session(m_aliases.Path() / "none.conf");
    Workspace workspace(session, m_notices, ORVINEL_SOURCE_DIR);
    std::vector<std::string> parameters = {"DBPATH=" + source.string() + "/", "TARGET=SQLite"};
    parameters.insert(parameters.end(), outputs.begin(), outputs.end());
    ApplyParameters(workspace, parameters);
    RunUnattended(workspace, progress);
  }
  // The same in a child process; its exit status, or the signal that ended it.
  pid_t StartRun(const std::filesystem::path& source, const std::vector<std::string>& outputs,
                 const sqlgen::DataProgress& progress = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        Run(source, outputs, progress);
        ::_exit(0);
      } catch (...) {
        ::_exit(1);
      }
    }
    return child;
  }

  const testing::ScopedEnvironment m_stamp{"SOURCE_DATE_EPOCH", "1709820300"};
  TempDirectory m_aliases;
  TempDirectory m_source;
  TempDirectory m_output;
  testing::SilentNotices m_notices;
};

// A character device or a FIFO given as any output is written into and stays what it is; the
// other outputs are written as usual, unless the device refuses the bytes (/dev/full), which fails
// the run and leaves them unwritten.
TEST_F(RunOutputsTest, DevicesAndFifosAsEachOutputAreWrittenInto) {
  WriteTable(m_source.Path(), "alpha", 20);
  const std::vector<std::string> parameters = {"PROCFILE", "DOCFILE", "DATAFILE"};
  std::map<std::string, std::string> expected;  // each output's text in a regular file
  {
    const TempDirectory reference;
    std::vector<std::string> outputs;
    for (const auto& parameter : parameters)
      outputs.push_back(parameter + "=" + (reference.Path() / parameter).string());
    Run(m_source.Path(), outputs);
    for (const auto& parameter : parameters) expected[parameter] = ReadFileText(reference.Path() / parameter);
  }
  const std::filesystem::path fifo = m_output.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& special : {std::filesystem::path("/dev/null"), std::filesystem::path("/dev/full"), fifo}) {
    for (const auto& parameter : parameters) {
      SCOPED_TRACE(parameter + "=" + special.string());
      if (!std::filesystem::exists(special)) continue;
      const TempDirectory others;
      std::vector<std::string> outputs;
      for (const auto& other : parameters) {
        outputs.push_back(other + "=" + (other == parameter ? special : others.Path() / other).string());
      }
      std::string read_back;
      std::thread reader;
      if (special == fifo) reader = std::thread([&] { read_back = ReadFileText(fifo); });
      if (special == "/dev/full") {
        try {
          Run(m_source.Path(), outputs);
          ADD_FAILURE() << "no error";
        } catch (const EFileError& error) {
          EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
          EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos) << error.what();
        }
        EXPECT_TRUE(std::filesystem::is_empty(others.Path()));
      } else {
        Run(m_source.Path(), outputs);
        for (const auto& other : parameters) {
          if (other == parameter) continue;
          EXPECT_EQ(ReadFileText(others.Path() / other), expected[other]) << other;
        }
      }
      if (reader.joinable()) {
        reader.join();
        EXPECT_EQ(read_back, expected[parameter]);
      }
      const auto kind = std::filesystem::symlink_status(special).type();
      EXPECT_TRUE(kind == std::filesystem::file_type::character || kind == std::filesystem::file_type::fifo);
    }
  }
  EXPECT_EQ(FolderEntries(m_output.Path()), std::vector<std::string>{"fifo"});
}

// A run ended by SIGKILL while it writes the data script leaves the earlier pair of outputs as it
// was and no file beside them.
TEST_F(RunOutputsTest, ARunKilledMidwayLeavesTheEarlierPair) {
  WriteTable(m_source.Path(), "alpha", 60000);
  const auto tables = m_output.Path() / "tables.sql";
  const auto data = m_output.Path() / "data.sql";
  std::ofstream(tables) << "earlier tables";
  std::ofstream(data) << "earlier data";
  const pid_t child = StartRun(m_source.Path(), {"PROCFILE=" + tables.string(), "DATAFILE=" + data.string()},
                               [](const std::string&, std::uint64_t rows_done, std::uint64_t) {
                                 if (rows_done >= 20000) ::kill(::getpid(), SIGKILL);
                                 return true;
                               });
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the run ended before its progress reached the kill";
  EXPECT_EQ(ReadFileText(tables), "earlier tables");
  EXPECT_EQ(ReadFileText(data), "earlier data");
  EXPECT_EQ(FolderEntries(m_output.Path()), (std::vector<std::string>{"data.sql", "tables.sql"}));
}

// Runs of two sources into the same files at the same time end with the table script and data
// script of one of them, never one of each.
TEST_F(RunOutputsTest, ConcurrentRunsEndWithAMatchingPair) {
  const TempDirectory other_source;
  WriteTable(m_source.Path(), "alpha", 3000);
  WriteTable(other_source.Path(), "beta", 3000);
  const auto tables = m_output.Path() / "tables.sql";
  const auto data = m_output.Path() / "data.sql";
  const std::vector<std::string> outputs = {"PROCFILE=" + tables.string(), "DATAFILE=" + data.string()};
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const pid_t first = StartRun(m_source.Path(), outputs);
    const pid_t second = StartRun(other_source.Path(), outputs);
    for (const pid_t child : {first, second}) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string tables_text = ReadFileText(tables);
    const std::string data_text = ReadFileText(data);
    const std::string other = tables_text.find("alpha") != std::string::npos ? "beta" : "alpha";
    EXPECT_EQ(tables_text.find(other), std::string::npos);
    EXPECT_EQ(data_text.find(other), std::string::npos);
    EXPECT_NE(data_text.find(other == "beta" ? "alpha row" : "beta row"), std::string::npos);
  }
  EXPECT_EQ(FolderEntries(m_output.Path()), (std::vector<std::string>{"data.sql", "tables.sql"}));
}

// A disk that fills while the data script is written fails the run and leaves the earlier outputs
// and nothing else. A small file system of its own stands for the full disk; mounting it takes root.
TEST_F(RunOutputsTest, AFullDiskLeavesTheEarlierOutputs) {
  const auto disk = m_output.Path() / "disk";
  std::filesystem::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(errno) << ")";
  }
  struct Unmount {
    std::filesystem::path path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  WriteTable(m_source.Path(), "alpha", 5000);  // a data script of some 300 KB
  const auto tables = disk / "tables.sql";
  const auto data = disk / "data.sql";
  std::ofstream(tables) << "earlier tables";
  std::ofstream(data) << "earlier data";
  try {
    Run(m_source.Path(), {"PROCFILE=" + tables.string(), "DATAFILE=" + data.string()});
    ADD_FAILURE() << "no error";
  } catch (const EFileError& error) {
    EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos) << error.what();
  }
  EXPECT_EQ(ReadFileText(tables), "earlier tables");
  EXPECT_EQ(ReadFileText(data), "earlier data");
  EXPECT_EQ(FolderEntries(disk), (std::vector<std::string>{"data.sql", "tables.sql"}));
}

// The text documentation does not depend on the target: a server's run documents as PARADOX's does.
TEST_F(RunOutputsTest, TextDocumentationIsWrittenForAServerToo) {
  WriteTable(m_source.Path(), "alpha", 1);
  const auto with_server = m_output.Path() / "server.txt";
  Run(m_source.Path(), {"DOCFILE=" + with_server.string(), "PROCFILE=" + (m_output.Path() / "t.sql").string()});
  const auto alone = m_output.Path() / "alone.txt";
  Run(m_source.Path(), {"DOCFILE=" + alone.string(), "TARGET=PARADOX"});
  const std::string text = ReadFileText(with_server);
  EXPECT_EQ(text.rfind("DATABASE STRUCTURE -- ", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("alpha"), std::string::npos);
  EXPECT_EQ(text, ReadFileText(alone));
}

// Two tables that become one SQL table stop the run with a sentence naming both, and the earlier
// outputs stay; a table with a name the server would not take (one ending in a blank where the
// section says so) is left out of the scripts with that sentence, and the rest is written.
TEST_F(RunOutputsTest, NamesTheServerWouldNotTakeStopTheRunOrLeaveTheirTableOut) {
  const TempDirectory output;
  const auto tables = output.Path() / "tables.sql";
  const auto data = output.Path() / "data.sql";
  {
    const TempDirectory source;
    WriteTable(source.Path(), "end.", 1);
    WriteTable(source.Path(), "end.x", 1);
    std::ofstream(tables) << "earlier tables";
    std::ofstream(data) << "earlier data";
    for (const bool with_table_script : {true, false}) {
      std::vector<std::string> outputs = {"DATAFILE=" + data.string()};
      if (with_table_script) outputs.push_back("PROCFILE=" + tables.string());
      try {
        Run(source.Path(), outputs);
        ADD_FAILURE() << "no error";
      } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(),
                     "Tables end..dbf and end.x.dbf both become the SQL table end: rename one of them in the source "
                     "or with TARGET= in its section of a settings file, or leave one out of the selection.");
      }
    }
    EXPECT_EQ(ReadFileText(tables), "earlier tables");
    EXPECT_EQ(ReadFileText(data), "earlier data");
    EXPECT_EQ(FolderEntries(output.Path()), (std::vector<std::string>{"data.sql", "tables.sql"}));
  }
  const TempDirectory source;
  testing::ParadoxTableFixture blank;
  blank.file_name = "t.db";
  blank.fields = {{"Name ", 'A', 10}};
  testing::WriteParadoxTable(source.Path(), blank);
  WriteTable(source.Path(), "good", 1);
  Run(source.Path(), {"DATAFILE=" + data.string(), "PROCFILE=" + tables.string(), "TARGET=MariaDB/MySQL"});
  const std::string script = ReadFileText(tables);
  EXPECT_NE(script.find("Table t.db left out: the name \"Name \" ends in a blank, which MariaDB/MySQL does not take "
                        "(NameTrailingBlanks in SQL Maps.txt). Rename it in the source or with a settings file "
                        "(TARGET= in the table's section, FIELD.TARGET= for a field), or choose another server."),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("CREATE TABLE `good`"), std::string::npos) << script;
}

}  // namespace
}  // namespace orvinel::shell
