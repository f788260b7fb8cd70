// An Access database as Access lets names and keys be, loaded on each server: its table script and
// data script run whole, and the catalog holds the index and the foreign key that can be kept.
#include <gtest/gtest.h>

#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/source_folders.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

void LoadAccessQuirks(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  TempDirectory work;
  const auto source = work.Path() / "quirks.accdb";
  WriteAccessQuirksDatabase(source);
  LoadSource(server, source, work.Path());
  if (::testing::Test::HasFatalFailure()) return;

  const Catalog catalog = server.ReadCatalog();
  ASSERT_TRUE(catalog.contains("Products"));
  const TableFacts& products = catalog.at("Products");
  EXPECT_EQ(products.indexes.at("Products_CategoriesProducts"), "CategoryId");
  const std::vector<ForeignKeyFacts> kept = {
      {"CategoryId", "Categories", "CategoryId", server.RestrictRule(), server.RestrictRule()}};
  EXPECT_EQ(products.foreign_keys, kept);
  EXPECT_EQ(server.QueryColumn("SELECT " + server.Quoted("Stock") + " FROM " + server.Quoted("Products") +
                               " ORDER BY " + server.Quoted("ProductId")),
            (std::vector<std::string>{"9007199254740993", "-5"}));
}

TEST(AccessQuirksOnServers, SQLite) { LoadAccessQuirks(*MakeSqliteServer()); }
TEST(AccessQuirksOnServers, PostgreSQL) { LoadAccessQuirks(*MakePostgresqlServer()); }
TEST(AccessQuirksOnServers, MariaDB) { LoadAccessQuirks(*MakeMariadbServer()); }
TEST(AccessQuirksOnServers, Firebird) { LoadAccessQuirks(*MakeFirebirdServer()); }

}  // namespace
}  // namespace orvinel::testing
