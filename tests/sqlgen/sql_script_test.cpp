#include <gtest/gtest.h>

#include <algorithm>

#include "common/format.h"
#include "common/text_file.h"
#include "engine/dbi_errors.h"
#include "shell/command_line.h"
#include "sqlgen/process_sql_tables.h"
#include "tests/support/access_writer.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/golden_file.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/snapshot_values.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// The section of the worked example.
constexpr const char* kAlphaMap =
    "Target servers for the SQL script generator\n"
    "[Servers]\n1=Alpha\nEND\n\n"
    "[Alpha]\nStartComment~/*\nEndComment~*/\nCreateTable~CREATE TABLE %s (\nFieldMask~\"%s\"\n"
    "Required~NOT NULL\nNotRequired~NULL\nDefault~DEFAULT %1:s\nPrimary~PRIMARY KEY (\"%s\")\n"
    "Index~CREATE INDEX %s ON %s (\"%s\")\nRunScript~COMMIT\nEOL~;\n{FieldTypes}\n"
    "ftString~VARCHAR(%d)~Y~'%s'\nftInteger~INTEGER~Y~%s\nftAutoInc~INTEGER~Y~%s\nftDate~DATE~Y~'%s'\n"
    "ftMemo~BLOB~~\nEND\n";

// Checks written as statements of their own, a primary key named after its first field, a comment
// phrase without an end, no type lines for several types, a non-empty EOL.
constexpr const char* kSplitMap =
    "[Split]\nStartComment~--\nEndComment~\nCreateTable~CREATE TABLE [%s] (\nFieldMask~[%s]\n"
    "Required~NOT NULL\nNotRequired~NULL\nDefault~DEFAULT %1:s\nCheck~ALTER TABLE ADD CHECK (%1:s)\n"
    "CheckSplit~TRUE\nPrimary~CONSTRAINT \"PK_%s\" PRIMARY KEY (\"%s\")\n"
    "Foreign~FOREIGN KEY (\"%1:s\") REFERENCES %2:s (\"%3:s\")%4:s%4:s\nUpdateCascade~ CASCADE\n"
    "Index~CREATE INDEX \"%1:s_%0:s\" ON \"%1:s\" (\"%2:s\")\nRunScript~GO\nEOL~ ;\n{FieldTypes}\n"
    "ftString~VARCHAR(%d)~Y~'%s'\nftSmallint~SMALLINT~Y~%s\nftBCD~NUMERIC(%d,%d)~Y~%s\n"
    "ftFloat~DECIMAL(%d,%d)~~%s\nEND\n";

class SqlScriptTest : public ::testing::Test {
 protected:
  std::filesystem::path WriteMap(const std::string& text) {
    const auto path = maps_directory.Path() / "SQL Maps.txt";
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    return path;
  }

  TempDirectory tables_directory;
  TempDirectory maps_directory;
  RecordingNotices notices;
};

TEST_F(SqlScriptTest, WorkedExample) {
  WriteWorkedExampleTable(tables_directory.Path());
  ExpectMatchesGolden(GenerateSql(tables_directory.Path(), WriteMap(kAlphaMap), "Alpha", notices), "sqlgen",
                      "worked_example.sql");
  EXPECT_TRUE(notices.shown.empty());
}

TEST_F(SqlScriptTest, ShopForEachShippedServer) {
  WriteSqlShopDatabase(tables_directory.Path());
  for (const char* server : {"PostgreSQL", "SQLite", "MariaDB/MySQL", "Firebird", "SQL Server", "Oracle"}) {
    SCOPED_TRACE(server);
    std::string name = std::string("shop_") + server + ".sql";
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), ' ', '_');
    ExpectMatchesGolden(GenerateSql(tables_directory.Path(), ShippedMapFile(), server, notices), "sqlgen", name);
  }
  EXPECT_TRUE(notices.shown.empty());
}

// Descriptions as each server's comments, the portable saved queries as views after the tables,
// the others as comments with their reason and Access SQL.
TEST_F(SqlScriptTest, AccessDescriptionsAndSavedQueriesForEachShippedServer) {
  const auto file = tables_directory.Path() / "shop.accdb";
  WriteFileBytes(file, test::AccessShopDatabase());
  engine::Session session(tables_directory.Path() / "no-aliases.conf");
  const engine::DatabaseSnapshot snapshot =
      engine::ReadDatabaseSnapshot(session, file.string(), {"Customers", "Orders"}, sqlgen::kScriptReading);
  for (const char* server : {"PostgreSQL", "SQLite", "MariaDB/MySQL", "Firebird", "SQL Server", "Oracle"}) {
    SCOPED_TRACE(server);
    std::string name = std::string("access_shop_") + server + ".sql";
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), ' ', '_');
    ExpectMatchesGolden(GenerateSql(snapshot, ShippedMapFile(), server, notices), "sqlgen", name);
  }
  EXPECT_TRUE(notices.shown.empty());
}

TEST_F(SqlScriptTest, ShopWithChecksOfTheirOwn) {
  WriteSqlShopDatabase(tables_directory.Path());
  ExpectMatchesGolden(GenerateSql(tables_directory.Path(), WriteMap(kSplitMap), "Split", notices), "sqlgen",
                      "shop_split.sql");
}

TEST_F(SqlScriptTest, LogicalsAndTimesInTheServersOwnForm) {
  // Logical values and times in defaults and checks: each server must accept the literal.
  engine::DatabaseSnapshot snapshot;
  snapshot.tables = {Table("shifts.db", {Field("Open", engine::ftBoolean), Field("Starts", engine::ftTime)})};
  engine::FieldCheck open;
  open.field_number = 1;
  open.default_value = "FALSE";
  engine::FieldCheck starts;
  starts.field_number = 2;
  starts.minimum = "06:00:00";
  starts.default_value = "08:30:00";
  snapshot.tables[0].checks = {open, starts};
  struct Case {
    const char* server;
    std::vector<std::string> lines;  // found among the script's lines
  };
  const Case cases[] = {
      {"Oracle",
       {"      \"Open\" NUMBER(1)  DEFAULT 0,",
        "      \"Starts\" INTERVAL DAY(0) TO SECOND(3)  DEFAULT INTERVAL '0 08:30:00' DAY TO SECOND,",
        "      CHECK ((\"Starts\">= INTERVAL '0 06:00:00' DAY TO SECOND))"}},
      {"SQL Server",
       {"      [Open] BIT NULL DEFAULT 0,", "      [Starts] TIME(3) NULL DEFAULT '08:30:00',",
        "      CHECK ((Starts>= '06:00:00'))"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    const LineList lines = GenerateSql(snapshot, ShippedMapFile(), c.server, notices);
    for (const auto& expected : c.lines) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
  }
}

TEST_F(SqlScriptTest, IndexOnAnExpressionIsLeftOutWithAComment) {
  engine::TIndexDef names = Index("NAMES", {}, {engine::ixExpression});
  names.Expression = "SUBSTR(LAST, 1, 3)+FIRST */";  // no phrase writes SUBSTR
  engine::DatabaseSnapshot snapshot;
  snapshot.tables = {Table("PEOPLE.DBF", {Field("LAST", engine::ftString, 20), Field("FIRST", engine::ftString, 20)},
                           {names, Index("LAST", {"LAST"})})};
  const LineList lines = GenerateSql(snapshot, ShippedMapFile(), "PostgreSQL", notices);
  const LineList expected_tail = {
      "      /* Index NAMES is on an expression, which has no SQL form here: left out */", "",
      "      CREATE INDEX \"PEOPLE_LAST\" ON \"PEOPLE\" (\"LAST\");", "      ", ""};
  ASSERT_GE(lines.size(), expected_tail.size());
  EXPECT_EQ(LineList(lines.end() - static_cast<std::ptrdiff_t>(expected_tail.size()), lines.end()), expected_tail);
}

// A foreign key names its master's fields from the snapshot's masters; a master that could not be
// read stops the script with its error rather than with a clause naming no columns.
TEST_F(SqlScriptTest, ForeignKeysTakeTheMastersFieldNamesOrBecomeCommentsWithoutIt) {
  engine::TableSnapshot customer = Table("customer.db", {Field("CustNo", engine::ftInteger)},
                                         {Index("", {"CustNo"}, {engine::ixPrimary, engine::ixUnique})});
  engine::TableSnapshot orders =
      Table("orders.db", {Field("OrderNo", engine::ftInteger), Field("Customer", engine::ftInteger)});
  orders.links = {DependentLink("OrderCust", "/data/customer.db", {2}, {1}, engine::rintCASCADE)};
  engine::DatabaseSnapshot snapshot;
  snapshot.tables = {orders, customer};
  snapshot.masters = {{"customer.db", MasterOf(customer)}};
  const LineList lines = GenerateSql(snapshot, WriteMap(kSplitMap), "Split", notices);
  EXPECT_EQ(lines.front(), "-- Code to create table customer.db  ") << "the master comes first";
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "      FOREIGN KEY (\"Customer\") REFERENCES customer (\"CustNo\") CASCADE CASCADE"),
            lines.end());

  // A master that cannot be read, listed or not, is not in the script: the key to it is a comment,
  // and the dependent's last item keeps no comma.
  const std::string comment =
      "      -- Foreign key OrderCust to table customer left out: that table is not in this script ";
  snapshot.masters["customer.db"].error = std::make_exception_ptr(engine::EDBEngineError(engine::DBIERR_NOSUCHTABLE));
  snapshot.tables[1].error = snapshot.masters["customer.db"].error;
  const LineList without_master = GenerateSql(snapshot, WriteMap(kSplitMap), "Split", notices);
  const auto at = std::find(without_master.begin(), without_master.end(), comment);
  ASSERT_NE(at, without_master.end());
  EXPECT_EQ(*std::prev(at), "      [Customer]");
  EXPECT_EQ(std::count_if(without_master.begin(), without_master.end(),
                          [](const std::string& line) { return line.find("FOREIGN KEY") != std::string::npos; }),
            0);
  EXPECT_NE(std::find(without_master.begin(), without_master.end(),
                      "   -- Table customer.db left out: Table does not exist. "),
            without_master.end());
}

// Names are checked against the server's NameLimit as names, not read back out of the script's
// text, where a quote in a tag's name (in a comment line) would seem to open a long name.
TEST_F(SqlScriptTest, AQuoteInATagNameIsNoLongName) {
  DbfTable people;
  people.version = 0x8B;
  people.production_index = true;
  people.fields = {{"LAST", 'C', 20}, {"FIRST", 'C', 20}};
  WriteFileBytes(tables_directory.Path() / "PEOPLE.DBF", DbfImage(people));
  IndexTagFixture names{"N\"S", "UPPER(LAST)+FIRST"};
  names.field_key = false;
  WriteFileBytes(tables_directory.Path() / "PEOPLE.MDX", MdxImage("PEOPLE", {names, {"L'ST", "LAST"}}));
  const LineList lines = GenerateSql(tables_directory.Path(), ShippedMapFile(), "Firebird", notices);  // NameLimit 31
  EXPECT_NE(std::find(lines.begin(), lines.end(), "      CREATE INDEX \"PEOPLE_L'ST\" ON \"PEOPLE\" (\"LAST\");"),
            lines.end());
}

// Only the master's primary key is declared in the script, so a foreign key to any other fields
// (a unique index included: it is an index statement, not a key) would stop the script on the server.
TEST_F(SqlScriptTest, ForeignKeyToFieldsThatAreNotTheMastersKeyBecomesAComment) {
  const std::string left_out =
      "      /* Foreign key ToMaster (A, B) references master (X, Y): left out, as those fields are not the primary key "
      "of master, the one key it is given here */";
  const std::string kept = "      CONSTRAINT \"ToMaster\" FOREIGN KEY (\"A\",\"B\") REFERENCES \"master\" (\"X\",\"Y\") "
                           "ON DELETE RESTRICT ON UPDATE RESTRICT";
  const struct {
    const char* name;
    std::vector<engine::TIndexDef> master_indexes;
    std::string line;
  } cases[] = {
      {"the primary key, in another order", {Index("", {"Y", "X"}, {engine::ixPrimary, engine::ixUnique})}, kept},
      {"a unique index", {Index("XY", {"X", "Y"}, {engine::ixUnique})}, left_out},
      {"a plain index", {Index("XY", {"X", "Y"})}, left_out},
      {"a part of the primary key", {Index("", {"X", "Y", "Z"}, {engine::ixPrimary, engine::ixUnique})}, left_out},
      {"no index", {}, left_out},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::TableSnapshot master = Table(
        "master.db", {Field("X", engine::ftInteger), Field("Y", engine::ftInteger), Field("Z", engine::ftInteger)},
        c.master_indexes);
    engine::TableSnapshot dependent = Table("dependent.db", {Field("A", engine::ftInteger), Field("B", engine::ftInteger)});
    dependent.links = {DependentLink("ToMaster", "/data/master.db", {1, 2}, {1, 2})};
    engine::DatabaseSnapshot snapshot;
    snapshot.tables = {master, dependent};
    snapshot.masters = {{"master.db", MasterOf(master)}};
    const LineList lines = GenerateSql(snapshot, ShippedMapFile(), "PostgreSQL", notices);
    const auto found = std::find(lines.begin(), lines.end(), c.line);
    ASSERT_NE(found, lines.end()) << ::testing::PrintToString(lines);
    // The last item loses its comma: the clause itself, or the column before the comment.
    EXPECT_EQ(*std::prev(found), c.line == kept ? "      \"B\" INTEGER NULL ," : "      \"B\" INTEGER NULL ");
    EXPECT_EQ(*std::next(found), "      );  /* end with CreateTable */");
  }
}

TEST_F(SqlScriptTest, MissingSectionOrFileStillWritesEveryTable) {
  WriteSqlShopDatabase(tables_directory.Path());
  const auto map = WriteMap(kAlphaMap);
  const LineList without_section = GenerateSql(tables_directory.Path(), map, "paradox", notices);
  EXPECT_TRUE(notices.shown.empty());
  // No phrases were ever loaded: every item line (27 columns, 2 foreign keys) is the indent and a
  // comma, and each of the four tables' last one loses it.
  EXPECT_EQ(std::count(without_section.begin(), without_section.end(), "      ,"), 25);

  std::filesystem::remove(map);
  const LineList without_file = GenerateSql(tables_directory.Path(), map, "Alpha", notices);
  EXPECT_EQ(notices.shown, std::vector<std::string>(4, "Cannot open SQL Maps.txt"));  // once per table
  EXPECT_EQ(std::count_if(without_file.begin(), without_file.end(),
                          [](const std::string& line) { return line.starts_with(" Code to create table "); }),
            4);
}

TEST_F(SqlScriptTest, PhraseThatDoesNotFitStopsWithTheLinesSoFar) {
  WriteSqlShopDatabase(tables_directory.Path());
  std::string map = kAlphaMap;
  map.replace(map.find("Index~CREATE INDEX %s ON %s"), 27, "Index~CREATE INDEX %s ON %s %s");
  const auto path = WriteMap(map);
  engine::Session session(tables_directory.Path() / "no-aliases.conf");
  sqlgen::SqlMaps maps;
  sqlgen::SqlContext context{path, notices, maps};
  const engine::DatabaseSnapshot snapshot =
      engine::ReadDatabaseSnapshot(session, tables_directory.PathWithSlash(),
                                   ListSqlTables(tables_directory.Path()).SelectedTables(), sqlgen::kScriptReading);
  LineList lines;
  try {
    sqlgen::ProcessSqlTables(snapshot, "Alpha", lines, context);
    ADD_FAILURE() << "no format error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "No argument for format '%s'");
  }
  // blobs.db is whole; cust.db fails at its first index statement, after its heading.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "/* Code to create table blobs.db  */");
  EXPECT_EQ(lines.back(), "/* Code to create table cust.db  */");
}

TEST_F(SqlScriptTest, UnattendedRunWritesTheScriptLeavingOutATableItCannotRead) {
  WriteSqlShopDatabase(tables_directory.Path());
  engine::Session session(tables_directory.Path() / "no-aliases.conf");
  shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
  const auto script = maps_directory.Path() / "schema.sql";
  shell::ApplyParameters(workspace, {"DBPATH=" + tables_directory.PathWithSlash(), "TARGET=PostgreSQL",
                                     "PROCFILE=" + script.string()});
  shell::RunUnattended(workspace);
  const LineList written = ReadTextFile(script);
  EXPECT_EQ(written.front(), "/* Code to create table blobs.db  */");
  EXPECT_TRUE(workspace.state.DocumentationText.empty());

  workspace.LoadServerList();
  EXPECT_EQ(workspace.state.TargetTypes, (std::vector<std::string>{"PARADOX", "PostgreSQL", "SQLite", "MariaDB/MySQL",
                                                                    "Firebird", "SQL Server", "Oracle"}));

  // A table that cannot be read is left out with its error; the others are written.
  std::filesystem::remove(script);
  WriteFileBytes(tables_directory.Path() / "broken.db", {1, 2, 3});
  shell::RunUnattended(workspace);
  const LineList with_broken = ReadTextFile(script);
  EXPECT_EQ(with_broken.front(), "/* Code to create table blobs.db  */");
  const auto broken = std::find(with_broken.begin(), with_broken.end(), "/* Code to create table broken.db  */");
  ASSERT_NE(broken, with_broken.end());
  EXPECT_TRUE(std::next(broken)->starts_with("   /* Table broken.db left out: ")) << *std::next(broken);
  EXPECT_EQ(workspace.outcome.LeftOut().size(), 1u);
}

}  // namespace
}  // namespace orvinel::testing
