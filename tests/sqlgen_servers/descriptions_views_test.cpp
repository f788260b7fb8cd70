// Descriptions and saved queries of an Access database on each server: the table script writes
// the descriptions where the server's catalog keeps them, and creates the portable queries as
// views that return the rows the queries select.
#include <gtest/gtest.h>

#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/source_folders.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/access_writer.h"
#include "tests/support/dbc_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

struct CatalogQuery {
  std::string select;
  std::vector<std::string> rows;
};

void LoadShop(SqlServer& server, const std::vector<CatalogQuery>& descriptions) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  const auto source = work.Path() / "shop.accdb";
  WriteFileBytes(source, test::AccessShopDatabase());
  LoadSource(server, source, work.Path());
  if (::testing::Test::HasFatalFailure()) return;
  for (const auto& query : descriptions) EXPECT_EQ(server.QueryColumn(query.select), query.rows) << query.select;
  const auto q = [&](const std::string& name) { return server.Quoted(name); };
  EXPECT_EQ(server.QueryColumn("SELECT " + q("OrderId") + " FROM " + q("Big orders") + " ORDER BY 1"),
            (std::vector<std::string>{"11", "12"}));
  EXPECT_EQ(server.QueryColumn("SELECT " + q("Customer") + " FROM " + q("Customer orders") + " ORDER BY 1"),
            (std::vector<std::string>{"Ann", "Ann", "Bob"}));
  // The queries that are not portable are no views.
  const Catalog catalog = server.ReadCatalog();
  for (const char* name : {"Orders of", "Clear orders", "Shouted names", "Form pick"})
    EXPECT_FALSE(catalog.contains(name));
}

TEST(DescriptionsAndViewsOnServers, PostgreSQL) {
  LoadShop(*MakePostgresqlServer(),
           {{"SELECT obj_description('\"Customers\"'::regclass, 'pg_class')", {"People who buy"}},
            {"SELECT col_description('\"Customers\"'::regclass, 2)", {"Full name, as it's printed"}},
            {"SELECT col_description('\"Orders\"'::regclass, 3)", {"Total in euros"}},
            {"SELECT count(*) FROM pg_description d JOIN pg_class c ON c.oid = d.objoid WHERE c.relname = 'Orders'",
             {"1"}}});
}

TEST(DescriptionsAndViewsOnServers, MariaDB) {
  LoadShop(*MakeMariadbServer(),
           {{"SELECT table_comment FROM information_schema.tables WHERE table_schema = DATABASE() AND table_name = "
             "'Customers'",
             {"People who buy"}},
            {"SELECT column_comment FROM information_schema.columns WHERE table_schema = DATABASE() AND table_name = "
             "'Customers' AND column_name = 'Name'",
             {"Full name, as it's printed"}}});
}

TEST(DescriptionsAndViewsOnServers, Firebird) {
  LoadShop(*MakeFirebirdServer(),
           {{"SELECT CAST(RDB$DESCRIPTION AS VARCHAR(100)) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'Customers'",
             {"People who buy"}},
            {"SELECT CAST(RDB$DESCRIPTION AS VARCHAR(100)) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'Orders' "
             "AND RDB$FIELD_NAME = 'Amount'",
             {"Total in euros"}}});
}

// SQLite keeps the text of each CREATE TABLE, its comments included.
TEST(DescriptionsAndViewsOnServers, SQLite) {
  LoadShop(*MakeSqliteServer(),
           {{"SELECT instr(sql, '/* Full name, as it''s printed */') > 0 FROM sqlite_master WHERE name = 'Customers'",
             {"1"}},
            {"SELECT instr(sql, '/* Total in euros */') > 0 FROM sqlite_master WHERE name = 'Orders'", {"1"}}});
}

// A comment holding a quote, comment marks and a line break reaches the catalog as it was written,
// its line break a blank, and ends nothing on the way.
TEST(DescriptionsAndViewsOnServers, ContainerCommentsOnPostgreSQL) {
  const auto server = MakePostgresqlServer();
  if (const std::string reason = server->Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  WriteExampleContainerDatabase(work.Path());
  LoadSource(*server, work.Path() / "SHOP.DBC", work.Path());
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(server->QueryColumn("SELECT obj_description('\"orders\"'::regclass, 'pg_class')"),
            std::vector<std::string>{"What's ordered */ -- then  DROP TABLE orders;"});
  EXPECT_EQ(server->QueryColumn("SELECT col_description('\"customer_accounts\"'::regclass, 2)"),
            std::vector<std::string>{"Where invoices go"});
  EXPECT_EQ(server->QueryColumn("SELECT count(*) FROM \"orders\""), std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace orvinel::testing
