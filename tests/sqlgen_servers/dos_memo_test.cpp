// Memo text of DOS-era tables on a real server: read in the table's code page, as its character
// fields are, and without the memo editor's soft returns.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/command_line.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/row_dump.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

TEST(DosMemo, ReadsBackOnPostgresqlAsTheDosUserSawIt) {
  const auto server = MakePostgresqlServer();
  if (const std::string reason = server->Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  const auto source = work.Path() / "source";
  std::filesystem::create_directory(source);
  // dBASE III, no code page named: code page 437, where 85 is "à" and 8A "è".
  DbfTable table;
  table.version = 0x83;
  table.fields = {{"NAME", 'C', 12}, {"NOTES", 'M', 10}};
  MemoWriter memo(MemoFormat::dbase3);
  const std::string typed = "Les m\x85quines \x8D\nnoves, s\x8A\x8D\nries\r\nnext line";
  table.records = {{{"m\x85quines", MemoPointer(memo.Add(typed), 10)}}};
  WriteFileBytes(source / "CARS.DBF", DbfImage(table));
  WriteFileBytes(source / "CARS.DBT", memo.Image());

  const auto tables = work.Path() / "tables.sql";
  const auto data = work.Path() / "data.sql";
  engine::Session session(work.Path() / "no-aliases.conf");
  SilentNotices notices;
  shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
  shell::ApplyParameters(workspace, {"DBPATH=" + source.string() + "/", "TARGET=PostgreSQL",
                                     "PROCFILE=" + tables.string(), "DATAFILE=" + data.string()});
  shell::RunUnattended(workspace);
  const CommandResult loaded = server->RunScript(tables, work.Path());
  ASSERT_EQ(loaded.status, 0) << loaded.output;
  const CommandResult rows = server->RunMore(data);
  ASSERT_EQ(rows.status, 0) << rows.output;

  EXPECT_EQ(server->ColumnBytes("CARS", "NAME", "NAME"), std::vector<std::string>{Hex("màquines")});
  EXPECT_EQ(server->ColumnBytes("CARS", "NOTES", "NAME"),
            std::vector<std::string>{Hex("Les màquines noves, sèries\r\nnext line")});
}

// A real Clipper table whose memo editor wrapped the lines of PASSAT's description.
TEST(DosMemo, TheClipperSampleReadsBackOnPostgresqlAsTyped) {
  const auto folder = RealWorldDirectory("dbase/dans-dbf-lib/clipper5");
  if (folder.empty()) GTEST_SKIP() << "the real-world samples are not here";
  const auto server = MakePostgresqlServer();
  if (const std::string reason = server->Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  const auto tables = work.Path() / "tables.sql";
  const auto data = work.Path() / "data.sql";
  engine::Session session(work.Path() / "no-aliases.conf");
  SilentNotices notices;
  shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
  shell::ApplyParameters(workspace, {"DBPATH=" + folder.string() + "/", "TARGET=PostgreSQL",
                                     "PROCFILE=" + tables.string(), "DATAFILE=" + data.string()});
  shell::RunUnattended(workspace);
  ASSERT_EQ(server->RunScript(tables, work.Path()).status, 0);
  ASSERT_EQ(server->RunMore(data).status, 0);
  // Wrapped after "MODEL " and inside each run of letters.
  const std::string typed = "THIS IS A DESCRIPTION OF PASSAT, YEAR MODEL 1997" + std::string(62, 'A') +
                            std::string(62, 'B') + std::string(62, 'C') + "\r\n";
  const auto descriptions = server->ColumnBytes("cars", "DESCR", "NAME");
  EXPECT_NE(std::find(descriptions.begin(), descriptions.end(), Hex(typed)), descriptions.end());
}

}  // namespace
}  // namespace orvinel::testing
