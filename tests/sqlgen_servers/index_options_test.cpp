/*
 * Runs generated table and data scripts on real database servers and checks what became of the
 * indexes, both as the catalog reports them and by the rows the server then takes or refuses. The
 * scenario functions take a SqlServer, and the TEST lines at the end hand them one kind of server
 * at a time, so expected results are worked out from the server's own answers, such as
 * TextIgnoresCase. A scenario skips when its server is unavailable, then loads its tables with
 * RunScript, which has to come first: RunMore, ReadCatalog and QueryColumn work on the database it
 * made. Failures in the load helpers are fatal only to the helper, so callers that go on ask
 * HasFatalFailure.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "engine/session.h"
#include "shell/command_line.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/source_folders.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/dbc_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// Whether the client's output tells of a key the server refused as a duplicate.
bool RefusedAsDuplicate(const std::string& output) {
  // These are the wordings of PostgreSQL, SQLite, MariaDB and Firebird in turn. A failed status
  // alone would also be seen for a mistyped statement, so tests that expect a refusal look for one
  // of these as well.
  for (const char* words : {"duplicate key value violates unique constraint", "UNIQUE constraint failed",
                            "Duplicate entry", "attempt to store duplicate value"}) {
    if (output.find(words) != std::string::npos) return true;
  }
  return false;
}

// Runs one statement more on the server's database, committed.
CommandResult RunStatement(SqlServer& server, const std::filesystem::path& work, const std::string& statement) {
  // The same file serves statement after statement, and trunc drops the one before, which would
  // otherwise run again.
  const auto file = work / "more.sql";
  // The stream is a temporary that closes at the end of this full expression, so the text is on
  // disk before RunMore reads it. For Firebird the file holds the statement and then COMMIT; the
  // other sections get the statement alone.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << statement << ";\r\n"
                                                          << (server.Section() == "Firebird" ? "COMMIT;\r\n" : "");
  return server.RunMore(file);
}

// The table script of one table stated in memory, run on a new database.
void LoadTable(SqlServer& server, const engine::TableSnapshot& table, const std::filesystem::path& work) {
  RecordingNotices notices;
  engine::DatabaseSnapshot snapshot;
  snapshot.tables = {table};
  std::string script;
  for (const auto& line : GenerateSql(snapshot, ShippedMapFile(), server.Section(), notices)) script += line + "\r\n";
  // Any notice from the generator fails the load, as the fixture is meant to translate without
  // remarks. The streamed front() is evaluated only when the assertion fails, so it never touches
  // an empty list.
  ASSERT_TRUE(notices.shown.empty()) << notices.shown.front();
  const auto file = work / "script.sql";
  std::ofstream(file, std::ios::binary) << script;
  const CommandResult run = server.RunScript(file, work);
  // A failed ASSERT returns from this helper only, not from the test, which is why the callers
  // check HasFatalFailure right after the call.
  ASSERT_EQ(run.status, 0) << run.output;
}

// Each kind of index as the catalog shows it, and the keys it refuses: a duplicate where the
// source refused one and the server keeps that, never one the source took (its UNIQUE tag).
void IndexKinds(SqlServer& server) {
  // GTEST_SKIP returns from this function, and as the TEST body does nothing else, the whole test
  // counts as skipped.
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  LoadTable(server, IndexKindsTable(), work.Path());
  if (::testing::Test::HasFatalFailure()) return;

  // case_blind means that all text keys compare without case. folds_two means that a key may hold
  // two columns folded one by one, which the two-column indexes need to ignore case on a server
  // that otherwise respects it.
  const bool case_blind = server.TextIgnoresCase();
  const bool folds_two = server.FoldedKeyColumns() >= 2;
  // With case_blind false and one foldable column this is empty, and keys_All is expected as
  // "unique Name desc|Age desc"; with two it becomes "unique Name nocase desc|Age desc".
  const std::string two_folded = case_blind || folds_two ? " nocase" : "";
  const std::string city = case_blind ? "City nocase" : "City";
  // An index is written as text: "unique " first if it is, then the key parts in order joined by
  // '|', a part being the column followed by " nocase" and " desc" where they hold. keys_NameU
  // loses its uniqueness on a case-blind server, where keys differing only in case would collide;
  // keys_Tag is not expected to be unique anywhere.
  const std::map<std::string, std::string> expected = {
      {"keys_NameU", std::string(case_blind ? "" : "unique ") + (case_blind ? "Name nocase" : "Name")},
      {"keys_AgeDown", "Age desc"},
      {"keys_NameCI", "Name nocase"},
      {"keys_All", "unique Name" + two_folded + " desc|Age desc"},
      {"keys_Place", "Name" + two_folded + "|City" + two_folded},
      {"keys_Tag", city},
  };
  // The catalog is a temporary that is gone after this statement, so the indexes are copied out
  // with auto and not held by reference.
  auto indexes = server.ReadCatalog().at("keys").indexes;
  // Indexes that the expectation does not name are left out of the comparison. One that is named
  // but missing still makes it fail.
  std::erase_if(indexes, [&](const auto& index) { return expected.count(index.first) == 0; });
  EXPECT_EQ(indexes, expected);

  const std::string keys = server.Quoted("keys");
  // The cases below are chosen against this row. Its status must be 0, or later inserts would find
  // nothing to collide with.
  ASSERT_EQ(RunStatement(server, work.Path(), "INSERT INTO " + keys + " VALUES (1, 'Ann', 'Perth', 30)").status, 0);
  // Rows that are accepted stay in the table, so order matters. On a case-blind server row 2 goes
  // in with Ann and 31, and row 3 is then refused because ANN and 30 match row 1. Row 5 shares its
  // name but has an Age, 50, that no other row has, so the Name and Age key stays distinct. The
  // leading numbers differ throughout, which keeps them from causing a refusal.
  const struct {
    const char* what;
    std::string row;
    bool refused;
  } cases[] = {
      {"Name again (NameU)", "2, 'Ann', 'Rome', 31", !case_blind},
      {"Name and Age again, in other letters (All)", "3, 'ANN', 'Oslo', 30", case_blind || folds_two},
      {"City again (Tag, a UNIQUE tag)", "4, 'Bob', 'Perth', 40", false},
      {"Name in other letters, another Age", "5, 'ann', 'Oslo', 50", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult run = RunStatement(server, work.Path(), "INSERT INTO " + keys + " VALUES (" + c.row + ")");
    if (c.refused) {
      EXPECT_NE(run.status, 0);
      // Without this a statement that failed for another reason, such as a wrong number of values,
      // would pass as a refused duplicate.
      EXPECT_TRUE(RefusedAsDuplicate(run.output)) << run.output;
    } else {
      EXPECT_EQ(run.status, 0) << run.output;
    }
  }
}

// Runs the table script and the data script of a folder, as the command line writes them.
void LoadFolder(SqlServer& server, const std::filesystem::path& folder, const std::filesystem::path& work) {
  const auto tables = work / "tables.sql";
  const auto data = work / "data.sql";
  // Nothing here creates no-aliases.conf, so the session is pointed into the test's own folder and
  // not at a file of the machine. Session and notices are declared before the workspace that is
  // given them and so outlive it.
  engine::Session session(work / "no-aliases.conf");
  RecordingNotices notices;
  shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
  shell::ApplyParameters(workspace, {"DBPATH=" + DatabaseName(folder), "TARGET=" + server.Section(),
                                     "PROCFILE=" + tables.string(), "DATAFILE=" + data.string()});
  shell::RunUnattended(workspace);
  // An incomplete run stops here, before its partial scripts reach the server and fail there in a
  // less telling way.
  ASSERT_TRUE(workspace.outcome.Complete());
  const CommandResult created = server.RunScript(tables, work);
  ASSERT_EQ(created.status, 0) << created.output;
  // RunMore keeps the tables just created, while RunScript would begin with a new database.
  const CommandResult loaded = server.RunMore(data);
  ASSERT_EQ(loaded.status, 0) << loaded.output;
}

// Tables whose files refuse duplicate keys (Paradox unique indexes, dBASE DISTINCT tags, a Visual
// FoxPro candidate key) load with their rows, show their indexes as the source has them, and then
// refuse a duplicate key; a case-sensitive key is not unique where the server's text ignores case
// (its rows A1 and a1 would be refused), a UNIQUE tag never.
void EnforcedKeys(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory source;
  WriteEnforcedKeysDatabase(source.Path());
  TempDirectory container;
  WriteExampleContainerDatabase(container.Path());
  const bool case_blind = server.TextIgnoresCase();
  // On a case-blind server parts_CodeU is expected as "Code nocase", elsewhere as "unique Code".
  // parts_NameCiU ignores case in its key already, so it stays unique on both kinds.
  const std::string unique_cased = case_blind ? "" : "unique ";
  const std::string folded = case_blind ? " nocase" : "";
  // One entry is a source folder, the indexes expected by table and then by index name, and the
  // inserts to try in order.
  const struct {
    // This is a reference, so the two temporary directories have to outlive the array, as they do
    // by being declared above it.
    const std::filesystem::path& folder;
    std::map<std::string, std::map<std::string, std::string>> indexes;
    // The refused inserts repeat one key and vary the others: 'A1' repeats a Code, and 'BOLT'
    // tests Name in other letters under the new Code 'Z9'. Perth under the new SKU 'W' has to be
    // accepted, as CITY is not unique.
    std::vector<std::pair<std::string, bool>> inserts;  // statement, refused
  } cases[] = {
      {source.Path(),
       {{"parts",
         {{"parts_CodeU", unique_cased + "Code" + folded},
          {"parts_NameCiU", "unique Name nocase"},
          {"parts_QtyDown", "Qty desc"}}},
        {"stock", {{"stock_SKU", unique_cased + "SKU" + folded}, {"stock_CITY", "CITY" + folded}}}},
       {{"INSERT INTO " + server.Quoted("parts") + " VALUES (3, 'A1', 'Washer', 1)", !case_blind},
        {"INSERT INTO " + server.Quoted("parts") + " VALUES (4, 'Z9', 'BOLT', 2)", true},
        {"INSERT INTO " + server.Quoted("stock") + " VALUES (3, 'X', 'Oslo')", !case_blind},
        {"INSERT INTO " + server.Quoted("stock") + " VALUES (4, 'W', 'Perth')", false}}},
      {container.Path(),
       {{"customer_accounts", {{"customer_accounts_EMAIL", unique_cased + "email" + folded}}}},
       {{"INSERT INTO " + server.Quoted("customer_accounts") + " (" + server.Quoted("cust_id") + ", " + server.Quoted("email") +
             ") VALUES (3, 'ann@example.org')",
         !case_blind}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.string());
    TempDirectory work;
    LoadFolder(server, c.folder, work.Path());
    if (::testing::Test::HasFatalFailure()) return;
    const Catalog catalog = server.ReadCatalog();
    for (const auto& [table, expected] : c.indexes) {
      SCOPED_TRACE(table);
      // The catalog is const and shared by the loop, so the unnamed indexes are erased from a
      // copy.
      auto indexes = catalog.at(table).indexes;
      std::erase_if(indexes, [&](const auto& index) { return expected.count(index.first) == 0; });
      EXPECT_EQ(indexes, expected);
    }
    for (const auto& [statement, refused] : c.inserts) {
      SCOPED_TRACE(statement);
      const CommandResult run = RunStatement(server, work.Path(), statement);
      if (refused) {
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(RefusedAsDuplicate(run.output)) << run.output;
      } else {
        EXPECT_EQ(run.status, 0) << run.output;
      }
    }
  }
}

// The translated key expressions: the server takes each index and evaluates it for a row.
void KeyExpressions(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  LoadTable(server, KeyExpressionsTable(TranslatedKeyExpressions()), work.Path());
  if (::testing::Test::HasFatalFailure()) return;
  std::map<std::string, std::string> expected;
  // Where the server cannot index expressions the expected map stays empty, so the script must
  // have written no index for them at all.
  if (server.IndexesExpressions()) {
    // The catalog reader gives a fixed "(expression)" in place of the key's text, so this checks
    // that an index exists for the tag. Whether its expression can be evaluated is shown by the
    // insert below.
    for (const auto& [tag, expression] : TranslatedKeyExpressions()) expected["people_" + tag] = "(expression)";
  }
  // Nothing is erased here, so an unexpected extra index fails the comparison. A missing table
  // would read as one without indexes, but then the insert that follows fails.
  EXPECT_EQ(server.ReadCatalog()["people"].indexes, expected);
  // The server works out an index's expressions when a row enters it, so this insert brings out
  // errors that creating the indexes on an empty table does not.
  const CommandResult run = RunStatement(
      server, work.Path(), "INSERT INTO " + server.Quoted("people") + " VALUES ('Smith', 'Al', '2020-01-05', 12.5, 7)");
  EXPECT_EQ(run.status, 0) << run.output;
}

// The samples' unique indexes that the script writes, after their rows are loaded, refuse a row
// whose key another row has: every row's key is set to the smallest key columns of the table.
// Keys that foreign keys point to are not changed, as that would be refused for them.
void SampleUniqueIndexes(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  // Counts the updates tried over all samples, so that the test cannot pass by skipping every
  // index.
  int refused = 0;
  for (const auto& [label, folder] : SourceFolders({})) {
    // The table script of such a folder would hold names the server does not take, so the sample
    // is left out for this server only.
    if (LongestName(folder) > server.MaxNameLength()) continue;
    SCOPED_TRACE(label);
    TempDirectory work;
    const auto tables = work.Path() / "tables.sql";
    const auto data = work.Path() / "data.sql";
    engine::Session session(work.Path() / "no-aliases.conf");
    RecordingNotices notices;  // missing production indexes are told; they do not matter here
    shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
    shell::ApplyParameters(workspace, {"DBPATH=" + DatabaseName(folder), "TARGET=" + server.Section(),
                                       "PROCFILE=" + tables.string(), "DATAFILE=" + data.string(), "BADVALUES=NULL"});
    shell::RunUnattended(workspace);
    ASSERT_EQ(server.RunScript(tables, work.Path()).status, 0);
    const CommandResult loaded = server.RunMore(data);
    ASSERT_EQ(loaded.status, 0) << loaded.output.substr(0, 2000);
    const Catalog catalog = server.ReadCatalog();
    // Filled from the whole catalog before any update, since a foreign key may stand in a table
    // that comes later than the one it points to.
    std::set<std::pair<std::string, std::string>> referenced;  // table, column
    for (const auto& [table, facts] : catalog) {
      for (const auto& key : facts.foreign_keys) {
        // A two-column key such as "CustNo|OrderNo" gives two entries, so touching either column
        // is enough to pass over an index.
        for (const auto& column : SplitAt(key.master_fields, '|')) referenced.insert({key.master, column});
      }
    }
    for (const auto& [table, facts] : catalog) {
      for (const auto& [index, text] : facts.indexes) {
        // Only unique indexes named after their table with an underscore are tried, which is the
        // form the script's own indexes have in the tests above.
        if (!text.starts_with("unique ") || !index.starts_with(table + "_")) continue;
        std::vector<std::string> columns;
        // The starting "1 = 1" lets each column add its condition with AND, without a special case
        // for the first.
        std::string filled = "1 = 1";
        bool points_here = false;
        // Seven characters are the length of "unique ". From "unique Name nocase|Age desc" the
        // parts are "Name nocase" and "Age desc", and cutting at the first blank leaves Name and
        // Age; a part without a blank is kept whole.
        for (const auto& part : SplitAt(text.substr(7), '|')) {
          const std::string column = part.substr(0, part.find(' '));
          points_here = points_here || referenced.count({table, column}) != 0;
          columns.push_back(server.Quoted(column));
          // Rows with a NULL in the key are left alone, as a unique index may let such keys
          // repeat.
          filled += " AND " + columns.back() + " IS NOT NULL";
        }
        if (points_here) continue;
        const auto rows = server.QueryColumn("SELECT COUNT(*) FROM " + server.Quoted(table) + " WHERE " + filled);
        // With fewer than two complete keys the update could not produce a duplicate, and its
        // success would say nothing about the index.
        if (rows.empty() || std::stoi(rows.front()) < 2) continue;
        SCOPED_TRACE(table + " " + index);
        std::string set;
        for (const auto& column : columns) {
          // Each column gets its own minimum, so all updated rows end up with one and the same
          // key, even if no row had that combination before. The table is read through the derived
          // table m because MariaDB's family can refuse an update whose subquery reads the updated
          // table directly.
          set += std::string(set.empty() ? "" : ", ") + column + " = (SELECT MIN(" + column + ") FROM (SELECT " +
                 column + " FROM " + server.Quoted(table) + ") m)";
        }
        const CommandResult run =
            RunStatement(server, work.Path(), "UPDATE " + server.Quoted(table) + " SET " + set + " WHERE " + filled);
        EXPECT_TRUE(run.status != 0 && RefusedAsDuplicate(run.output)) << run.output;
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0) << "no sample has a unique index with two rows";
}

// With DROP=YES the table script of the examples runs again on the database it made, their rows
// loaded in between and their tables pointing to each other.
void RunsAgain(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  const auto examples = std::filesystem::path(ORVINEL_SOURCE_DIR) / "examples";
  TempDirectory work;
  const auto tables = work.Path() / "tables.sql";
  const auto data = work.Path() / "data.sql";
  engine::Session session(work.Path() / "no-aliases.conf");
  RecordingNotices notices;
  shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
  shell::ApplyParameters(workspace, {"DBPATH=" + DatabaseName(examples), "TARGET=" + server.Section(),
                                     "PROCFILE=" + tables.string(), "DATAFILE=" + data.string(), "DROP=YES"});
  shell::RunUnattended(workspace);
  ASSERT_TRUE(workspace.outcome.Complete());
  ASSERT_EQ(server.RunScript(tables, work.Path()).status, 0);
  // Two rounds of data, then tables: the script has to drop tables that are full and refer to each
  // other, and the second load shows that the re-created ones take the same rows again. RunMore is
  // used for both, since RunScript would supply a new database and leave nothing to drop.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const CommandResult loaded = server.RunMore(data);
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    const CommandResult again = server.RunMore(tables);
    ASSERT_EQ(again.status, 0) << again.output;
  }
  // The table script ran last, so a count other than 0 would mean that customer kept its rows and
  // was not made anew.
  EXPECT_EQ(server.QueryColumn("SELECT COUNT(*) FROM " + server.Quoted("customer")), std::vector<std::string>{"0"});
}

// The temporary unique_ptr lives until the end of the full expression, so the server object
// outlasts the scenario that uses it.
TEST(IndexKindsOnServers, SQLite) { IndexKinds(*MakeSqliteServer()); }
TEST(IndexKindsOnServers, PostgreSQL) { IndexKinds(*MakePostgresqlServer()); }
TEST(IndexKindsOnServers, MariaDB) { IndexKinds(*MakeMariadbServer()); }
TEST(IndexKindsOnServers, Firebird) { IndexKinds(*MakeFirebirdServer()); }

// Tests are named after their server within each suite, so a filter such as *.Firebird picks out
// one server's runs.
TEST(EnforcedKeysOnServers, SQLite) { EnforcedKeys(*MakeSqliteServer()); }
TEST(EnforcedKeysOnServers, PostgreSQL) { EnforcedKeys(*MakePostgresqlServer()); }
TEST(EnforcedKeysOnServers, MariaDB) { EnforcedKeys(*MakeMariadbServer()); }
TEST(EnforcedKeysOnServers, Firebird) { EnforcedKeys(*MakeFirebirdServer()); }

TEST(KeyExpressionsOnServers, SQLite) { KeyExpressions(*MakeSqliteServer()); }
TEST(KeyExpressionsOnServers, PostgreSQL) { KeyExpressions(*MakePostgresqlServer()); }
TEST(KeyExpressionsOnServers, MariaDB) { KeyExpressions(*MakeMariadbServer()); }
TEST(KeyExpressionsOnServers, Firebird) { KeyExpressions(*MakeFirebirdServer()); }

TEST(SampleUniqueIndexesOnServers, SQLite) { SampleUniqueIndexes(*MakeSqliteServer()); }
TEST(SampleUniqueIndexesOnServers, PostgreSQL) { SampleUniqueIndexes(*MakePostgresqlServer()); }
TEST(SampleUniqueIndexesOnServers, MariaDB) { SampleUniqueIndexes(*MakeMariadbServer()); }
TEST(SampleUniqueIndexesOnServers, Firebird) { SampleUniqueIndexes(*MakeFirebirdServer()); }

TEST(DropTablesOnServers, SQLite) { RunsAgain(*MakeSqliteServer()); }
TEST(DropTablesOnServers, PostgreSQL) { RunsAgain(*MakePostgresqlServer()); }
TEST(DropTablesOnServers, MariaDB) { RunsAgain(*MakeMariadbServer()); }
TEST(DropTablesOnServers, Firebird) { RunsAgain(*MakeFirebirdServer()); }

}  // namespace
}  // namespace orvinel::testing
