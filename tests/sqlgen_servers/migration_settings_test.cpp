// Migration settings on real servers: memo images loaded as bytes, an Access table renamed to fit
// Firebird's names, and renamed fields in the catalog's keys, indexes and checks.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/record_reader.h"
#include "shell/command_line.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/access_writer.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// Replaces what the file held, which matters when Load runs twice in one work folder. Binary mode
// writes the line ends as given.
void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Runs the program unattended over `source` with the settings for the server's section, then
// loads the table script and the data script; the documentation goes to `documentation`.
void Load(SqlServer& server, const std::filesystem::path& work, const std::string& source, const std::string& settings,
          const std::filesystem::path& documentation = {}) {
  const auto settings_file = work / "settings.conf";
  WriteText(settings_file, settings);
  const auto tables = work / "tables.sql";
  const auto data = work / "data.sql";
  engine::Session session(work / "no-aliases.conf");
  SilentNotices notices;
  shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
  std::vector<std::string> parameters = {"DBPATH=" + source, "TARGET=" + server.Section(),
                                         "SETTINGS=" + settings_file.string(), "PROCFILE=" + tables.string(),
                                         "DATAFILE=" + data.string()};
  // The documentation is asked for only when the caller names a file for it.
  if (!documentation.empty()) parameters.push_back("DOCFILE=" + documentation.string());
  shell::ApplyParameters(workspace, parameters);
  shell::RunUnattended(workspace);
  // The streamed front() is evaluated only when the run was incomplete, that is, when the
  // assertion fails.
  ASSERT_TRUE(workspace.outcome.Complete()) << workspace.outcome.LeftOut().front();
  const CommandResult loaded = server.RunScript(tables, work);
  ASSERT_EQ(loaded.status, 0) << loaded.output;
  // The rows go in with RunMore, as RunScript starts a new database and would lose the tables.
  const CommandResult rows = server.RunMore(data);
  ASSERT_EQ(rows.status, 0) << rows.output;
}

// The "sha256:<hex>:<length>" answers of one column of a sample's rows in ROWS.md, in row order.
std::vector<std::string> AnsweredColumn(const std::filesystem::path& rows_file, const std::string& table,
                                        std::size_t column) {
  // Reads line by line with two flags: in_table holds from the table's own heading to the next
  // one, in_rows from the first fence after it. A missing file or table gives an empty list, so
  // callers have to check the size.
  std::ifstream in(rows_file);
  std::vector<std::string> answers;
  bool in_table = false;
  bool in_rows = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("### ")) in_table = line == "### `" + table + "`";
    if (!in_table) continue;
    // The first fence under the heading opens the rows and the second ends the search, so later
    // blocks of the same table are not read.
    if (line == "```") {
      if (in_rows) break;
      in_rows = true;
      continue;
    }
    if (!in_rows) continue;
    // Columns count from 0: for column 2 the loop steps past two tabs and start lands on the third
    // cell.
    std::size_t start = 0;
    for (std::size_t skipped = 0; skipped < column; ++skipped) start = line.find('\t', start) + 1;
    // In the last column no tab follows, and the length worked out from npos is larger than what
    // is left, so substr takes the rest of the line.
    answers.push_back(line.substr(start, line.find('\t', start) - start));
  }
  return answers;
}

// Two digits make one byte, so "4142" gives "AB". The input must be hex digits only, not the words
// ColumnBytes uses for NULL and empty values.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  return bytes;
}

// Loads the IMAGE memos as binary columns and compares them by hash and length with the recorded
// answers, so a byte lost or changed on the way shows up.
TEST(MigrationSettingsOnServers, MemoImagesTreatedAsBlobsReadBackAsTheirBytesOnPostgresql) {
  const auto folder = RealWorldDirectory("dbase/php-xbase");
  if (folder.empty()) GTEST_SKIP() << "the real-world samples are not here";
  const auto server = MakePostgresqlServer();
  if (const std::string reason = server->Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  // Without the settings their rows are set aside: as text the images hold NUL.
  const std::vector<std::string> tables = {"dBaseIV.dbf", "dBaseVII.dbf", "Foxpro2.dbf"};
  std::string settings;
  for (const auto& table : tables) settings += "[" + table + "]\nIMAGE.TYPE=ftBlob\n";
  // These two tables of the same folder are not part of the comparison and are left out of the run
  // by their own settings.
  for (const char* other : {"dBaseIII.dbf", "vfp.dbf"}) settings += "[" + std::string(other) + "]\nSKIP=TRUE\n";
  Load(*server, work.Path(), folder.string() + "/", settings);
  for (const auto& table : tables) {
    SCOPED_TRACE(table);
    const std::vector<std::string> answers = AnsweredColumn(folder.parent_path() / "ROWS.md", "php-xbase/" + table, 5);
    // Without a fixed count an answer file that could not be read and a table without rows would
    // both be empty and compare equal.
    ASSERT_EQ(answers.size(), 3u);
    std::vector<std::string> read_back;
    // The server's table is named after the file without its ending: dBaseIV.dbf is read from
    // dBaseIV.
    for (const auto& hex : server->ColumnBytes(table.substr(0, table.find('.')), "IMAGE", "NAME")) {
      const std::string bytes = FromHex(hex);
      // Built in the form of the recorded answers, hash first and then the number of bytes.
      read_back.push_back("sha256:" + engine::Sha256Hex(bytes) + ":" + std::to_string(bytes.size()));
    }
    // Rows by NAME, the answers in file order: Groot, Rocket Raccoon, Star-Lord sort alike.
    EXPECT_EQ(read_back, answers);
  }
}

TEST(MigrationSettingsOnServers, AnAccessTableWithALongNameRenamedLoadsOnFirebird) {
  const auto server = MakeFirebirdServer();
  if (const std::string reason = server->Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  const std::string long_name = "QuarterlyRegionalSalesFiguresArchive";  // 36 bytes
  // Guards the test's premise: if the name fitted the server's limit, loading it would prove
  // nothing about renaming.
  ASSERT_GT(long_name.size(), server->MaxNameLength());
  test::AccessTableFixture sales{long_name,
                                 {{"Id", test::AccessType::long_integer}, {"Region", test::AccessType::text, 40}},
                                 {{test::AccessLittleEndian(1, 4), test::AccessText("North")},
                                  {test::AccessLittleEndian(2, 4), test::AccessText("South")}}};
  const auto source = work.Path() / "sales.accdb";
  WriteFileBytes(source, test::AccessDatabase(2, {sales}));
  const auto documentation = work.Path() / "doc.txt";
  Load(*server, work.Path(), source.string(), "[" + long_name + "]\nTARGET=QuarterlySales\n", documentation);
  // Both the rows and the new name are checked here, since the query fails if no table
  // QuarterlySales exists. Ordering by Id fixes the sequence of the two regions.
  EXPECT_EQ(server->QueryColumn("SELECT " + server->Quoted("Region") + " FROM " + server->Quoted("QuarterlySales") +
                                " ORDER BY " + server->Quoted("Id")),
            (std::vector<std::string>{"North", "South"}));
  const std::string text = ReadFileText(documentation);
  // The documentation has to use the new name for the table, and also say which source table it
  // stands for, so that a reader can find the way back.
  EXPECT_NE(text.find("Table: QuarterlySales"), std::string::npos) << text;
  EXPECT_NE(text.find("Table " + long_name + " is QuarterlySales in the target."), std::string::npos) << text;
}

// Loads one database twice, first as it is and then with renamed fields and a renamed table, and
// compares the two catalogs. The counts of indexes and checks must not change, while the names in
// them must.
TEST(MigrationSettingsOnServers, RenamedFieldsAreRenamedInKeysIndexesAndChecksOnPostgresql) {
  const auto server = MakePostgresqlServer();
  if (const std::string reason = server->Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  const auto source = work.Path() / "shop";
  std::filesystem::create_directory(source);
  WriteSqlShopDatabase(source);
  // The checks as the source has them, for the count.
  Load(*server, work.Path(), source.string() + "/", "");
  // Held by value, because the next Load makes the server's database anew and this state can no
  // longer be read afterwards.
  const Catalog before = server->ReadCatalog();
  // A master's key field, a dependent's key and foreign-key field, an indexed field with checks,
  // and a table that another one refers to.
  Load(*server, work.Path(), source.string() + "/",
       "[cust.db]\nCustNo.TARGET=customer_no\nRating.TARGET=stars\n"
       "[orders.db]\nTARGET=purchases\nCustNo.TARGET=cust_id\n");
  const Catalog catalog = server->ReadCatalog();
  // Checked with ASSERT, as the at() calls below would throw for a table that is not there.
  ASSERT_TRUE(catalog.contains("cust") && catalog.contains("purchases") && catalog.contains("lines"))
      << Describe(catalog).size();
  // The database was made anew for the second load, so a table orders could only come from the
  // script having kept the old name.
  EXPECT_FALSE(catalog.contains("orders"));
  const TableFacts& cust = catalog.at("cust");
  EXPECT_EQ(cust.primary_key, "customer_no");
  EXPECT_EQ(cust.indexes.size(), before.at("cust").indexes.size());
  // Index names are not compared. What counts is an index whose whole key text is "stars": the
  // single renamed field, not unique, ascending and respecting case.
  bool stars_indexed = false;
  for (const auto& [name, fields] : cust.indexes) stars_indexed = stars_indexed || fields == "stars";
  EXPECT_TRUE(stars_indexed);
  EXPECT_EQ(cust.checks, before.at("cust").checks);
  // Equal counts alone would also hold at 0 and 0, so this makes sure there were checks to carry
  // over.
  EXPECT_GT(cust.checks, 0);
  const TableFacts& purchases = catalog.at("purchases");
  EXPECT_EQ(purchases.primary_key, "cust_id|OrderNo");
  ASSERT_EQ(purchases.foreign_keys.size(), 1u);
  EXPECT_EQ(purchases.foreign_keys[0].fields, "cust_id");
  EXPECT_EQ(purchases.foreign_keys[0].master, "cust");
  EXPECT_EQ(purchases.foreign_keys[0].master_fields, "customer_no");
  // The earlier catalog still has this table under its source name, orders.
  EXPECT_EQ(purchases.checks, before.at("orders").checks);
  const TableFacts& lines = catalog.at("lines");
  ASSERT_EQ(lines.foreign_keys.size(), 1u);
  // The settings do not mention lines, so its own field stays CustNo although the master's field
  // is now cust_id. A rename applies to one table's field, and references to it follow on the
  // master's side only.
  EXPECT_EQ(lines.foreign_keys[0].fields, "CustNo|OrderNo");
  EXPECT_EQ(lines.foreign_keys[0].master, "purchases");
  EXPECT_EQ(lines.foreign_keys[0].master_fields, "cust_id|OrderNo");
}

}  // namespace
}  // namespace orvinel::testing
