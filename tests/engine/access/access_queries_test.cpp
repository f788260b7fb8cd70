// Saved queries and descriptions of Access databases: which queries can be written for every
// server and in what form, why the others cannot, and the Description properties of tables and
// columns.
#include <gtest/gtest.h>

#include "engine/access/access_queries.h"
#include "engine/access/access_table.h"
#include "engine/database_snapshot.h"
#include "engine/session.h"
#include "tests/support/access_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;
using access::QueryPart;

// The portable SELECT with names in <> and texts in '', as a server would see its own quotes.
std::string Shown(const std::vector<SqlPiece>& select) {
  // Keywords, numbers, operators and spaces are copied as they are. A quote inside a text is not
  // doubled, so Nowhere's appears as 'Nowhere's': the result is for comparing, not for running as
  // SQL.
  std::string text;
  for (const auto& piece : select) {
    if (piece.kind == SqlPiece::Kind::name)
      text += "<" + piece.text + ">";
    else if (piece.kind == SqlPiece::Kind::text)
      text += "'" + piece.text + "'";
    else
      text += piece.text;
  }
  return text;
}

TEST(AccessQueries, ShopDatabaseListsEachSavedQueryWithWhatBecomesOfIt) {
  TempDirectory folder;
  const auto file = folder.Path() / "shop.accdb";
  WriteFileBytes(file, test::AccessShopDatabase());
  struct Expected {
    std::string name;
    std::string sql;
    std::string select;  // empty: not portable
    std::string reason;
  };
  // Listed in the order the driver gives them, since the loop below compares by position. In the
  // portable form a table's alias follows without AS, as in <Customers> <c>, which Oracle
  // requires, while a column's alias keeps it; brackets and double quotes become name and text
  // pieces.
  const std::vector<Expected> expected = {
      {"Big orders", "SELECT Orders.OrderId, [Orders].[Amount] FROM Orders WHERE Orders.Amount > 10",
       "SELECT <Orders>.<OrderId>, <Orders>.<Amount> FROM <Orders> WHERE (<Orders>.<Amount> > 10)", ""},
      {"Customer orders",
       "SELECT c.Name AS Customer, o.Amount FROM Customers AS c INNER JOIN Orders AS o ON c.Id = o.CustomerId "
       "WHERE c.City <> \"Nowhere's\"",
       "SELECT <c>.<Name> AS <Customer>, <o>.<Amount> FROM <Customers> <c> INNER JOIN <Orders> <o> ON "
       "<c>.<Id> = <o>.<CustomerId> WHERE (<c>.<City> <> 'Nowhere's')",
       ""},
      {"Orders of", "SELECT * FROM Orders WHERE CustomerId = [Which customer]", "", "it is a parameter query"},
      {"Clear orders", "DELETE Orders.* FROM Orders WHERE Amount < 1", "",
       "it is a delete query, an action that changes data"},
      {"Shouted names", "SELECT UCase(Name) AS Shouted FROM Customers", "", "it calls the Access function UCase"},
      {"Form pick", "SELECT Name FROM Customers WHERE Id = Forms!Pick!CustomerId", "",
       "it reads a field of an open form or report"},
  };
  const auto views = ListAccessViews(file);
  // Stops the test on a different count, because the loop uses one index for both lists.
  ASSERT_EQ(views.size(), expected.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(views[i].name, expected[i].name);
    EXPECT_EQ(views[i].sql, expected[i].sql);
    EXPECT_EQ(Shown(views[i].select), expected[i].select);
    EXPECT_EQ(views[i].reason, expected[i].reason);
    // A view names its tables exactly when it has a portable SELECT; a refused query leaves both
    // empty and gives a reason.
    EXPECT_EQ(views[i].tables.empty(), expected[i].select.empty());
  }
  // These are the real table names, not the aliases c and o that the query uses.
  EXPECT_EQ(views[1].tables, (std::vector<std::string>{"Customers", "Orders"}));

  const TableStructure customers = ReadAccessTable(file, "Customers");
  EXPECT_EQ(customers.description, "People who buy");
  // A description stands at its column's position, with empty text for a column before it that has
  // none. The queries above use three columns of Customers, Id, Name and City, yet the list has
  // two entries, so check its size before using a field's index on it.
  EXPECT_EQ(customers.field_descriptions, (std::vector<std::string>{"", "Full name, as it's printed"}));
  const TableStructure orders = ReadAccessTable(file, "Orders");
  EXPECT_EQ(orders.description, "");
  EXPECT_EQ(orders.field_descriptions, (std::vector<std::string>{"", "", "Total in euros"}));
}

TEST(AccessQueries, ExpressionsAreWrittenForEveryServerOrRefusedWithTheReason) {
  // The tables and columns a query may refer to. A name found here is a column; one that is not,
  // such as Wanted, is taken for a parameter and refuses the query.
  const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {{"T", {"Id", "Name", "Born"}}};
  struct Case {
    const char* name;
    std::vector<QueryPart> extra;  // besides the type and the table
    std::string select;            // empty: refused
    std::string reason;
  };
  // Parts are told apart by their first number: 6 is an output column and 8, in the next helper, a
  // condition. An empty alias adds no AS, while "Who" gives <Name> AS <Who>.
  const auto column = [](std::string expression, std::string alias = {}) {
    return QueryPart{6, 0, std::move(expression), std::move(alias), {}};
  };
  const auto where = [](std::string expression) { return QueryPart{8, 0, std::move(expression), {}, {}}; };
  // An accepted case has an empty reason and a refused one an empty select. Each condition gets
  // its own parentheses, so that two of them joined by AND keep their meaning even if one holds an
  // OR. In a text, a doubled quote stands for one: "a""b" becomes a"b, and single quotes are
  // accepted as well.
  const std::vector<Case> cases = {
      {"plain columns and a comparison",
       {column("Id"), column("[Name]", "Who"), where("Id >= 2 AND NOT Name IS NULL")},
       "SELECT <Id>, <Name> AS <Who> FROM <T> WHERE (<Id> >= 2 AND NOT <Name> IS NULL)",
       ""},
      {"distinct, a text with doubled quotes, IN and BETWEEN",
       {QueryPart{3, 2, {}, {}, {}}, column("Name"), where("Name IN (\"a\"\"b\", 'c') OR Id BETWEEN 1 AND 3")},
       "SELECT DISTINCT <Name> FROM <T> WHERE (<Name> IN ('a\"b', 'c') OR <Id> BETWEEN 1 AND 3)",
       ""},
      {"an aggregate", {column("Count(*)", "Rows")}, "SELECT COUNT(*) AS <Rows> FROM <T>", ""},
      {"two conditions",
       {column("Id"), where("Id > 1"), where("Id < 9")},
       "SELECT <Id> FROM <T> WHERE (<Id> > 1) AND (<Id> < 9)",
       ""},
      {"text joined with &", {column("Name & \"!\"")}, "", "it joins texts with the Access & operator"},
      {"a date literal", {column("Id"), where("Born > #2001-01-01#")}, "", "it holds an Access date literal (#...#)"},
      {"LIKE with Access wildcards", {column("Id"), where("Name LIKE \"A*\"")}, "", "its LIKE uses Access wildcards"},
      {"an Access logical",
       {column("Id"), where("(Id > 1) = True")},
       "",
       "it uses the Access logical True, which servers write differently"},
      {"a VBA or Access function", {column("Nz(Name, \"\")")}, "", "it calls the Access function Nz"},
      {"a form's field",
       {column("Id"), where("Id = [Forms]![Pick]![Id]")},
       "",
       "it reads a field of an open form or report"},
      {"an unknown name",
       {column("Id"), where("Id = Wanted")},
       "",
       "it asks for Wanted, which is no column of the tables it reads (a parameter)"},
      {"sorted rows",
       {column("Id"), QueryPart{11, 0, "Id", "D", {}}},
       "",
       "it sorts its rows, which not every server lets a view do"},
      {"grouped rows", {column("Name"), QueryPart{9, 0, "Name", {}, {}}}, "", "it groups its rows"},
      {"TOP rows",
       {QueryPart{3, 0x10, {}, "5", {}}, column("Id")},
       "",
       "it keeps only its TOP rows, which servers write differently"},
      {"DISTINCTROW", {QueryPart{3, 0x08, {}, {}, {}}, column("Id")}, "", "it uses DISTINCTROW, which only Access has"},
      {"a text left open", {column("Id"), where("Name = \"x")}, "", "a text in it has no closing quote"},
      {"a name left open", {column("[Name")}, "", "a name in it has no closing bracket"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with the same two parts, a select query and the table T, so that it needs
    // to list only what sets it apart.
    std::vector<QueryPart> parts = {{0, 1, {}, {}, {}}, {5, 0, {}, "T", {}}};
    parts.insert(parts.end(), c.extra.begin(), c.extra.end());
    const ViewDefinition view = access::SavedQuery("q", parts, tables);
    EXPECT_EQ(Shown(view.select), c.select);
    EXPECT_EQ(view.reason, c.reason);
  }
  // A saved query may read another saved query, but only tables are in the list, so the name is
  // refused although the column Id would be known in T.
  const ViewDefinition other_query =
      access::SavedQuery("q", {{0, 1, {}, {}, {}}, {5, 0, {}, "Other query", {}}, column("Id")}, tables);
  EXPECT_EQ(other_query.reason, "it reads Other query, which is not a table of the database");
}

TEST(AccessQueries, QueryCatalogWithoutItsColumnsListsNoQueriesAndWarns) {
  TempDirectory folder;
  const auto file = folder.Path() / "odd.accdb";
  // Takes the catalog's name but has just two columns, so the reader finds the table and then
  // misses Expression.
  test::AccessTableFixture catalog;
  catalog.name = "MSysQueries";
  catalog.columns = {{"Attribute", test::AccessType::byte}, {"ObjectId", test::AccessType::long_integer}};
  test::AccessTableFixture items;
  items.name = "Items";
  items.columns = {{"Id", test::AccessType::long_integer}};
  WriteFileBytes(file, test::AccessDatabase(2, {items, catalog}, {}, {}, {{"Lost", {}}}));
  // The direct call reports the fault as an exception; the snapshot below turns the same fault
  // into a warning, so that the tables can still be read.
  EXPECT_THROW(ListAccessViews(file), EDBEngineError);

  // The alias file is not created here: the session works without one, and the database is named
  // by its path.
  Session session(folder.Path() / "no-aliases.conf");
  const DatabaseSnapshot snapshot = ReadDatabaseSnapshot(session, file.string(), {"Items"}, {.views = true});
  EXPECT_TRUE(snapshot.views.empty());
  ASSERT_EQ(snapshot.tables.size(), 1U);
  EXPECT_FALSE(snapshot.tables[0].error);
  // One warning for the whole database, which says both whose queries are lost and why; the two
  // checks below look at each half.
  const auto warnings = session.TakeWarnings();
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_NE(warnings[0].find("The saved queries of " + file.string() + " cannot be read"), std::string::npos)
      << warnings[0];
  EXPECT_NE(warnings[0].find("has no column Expression"), std::string::npos) << warnings[0];
}

TEST(AccessQueries, RealSamplesHoldNoSavedQueriesNorDescriptions) {
  const std::filesystem::path samples = RealWorldDirectory("access");
  if (samples.empty()) GTEST_SKIP() << "the real-world samples (../shared/realworld/access) are not here";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(samples)) {
    const std::string extension = entry.path().extension().string();
    // Other files beside the samples are passed over before the count goes up, so they do not
    // affect the total.
    if (extension != ".mdb" && extension != ".accdb") continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    EXPECT_TRUE(ListAccessViews(entry.path()).empty());
    for (const auto& table : ListAccessTables(entry.path())) {
      const TableStructure structure = ReadAccessTable(entry.path(), table);
      EXPECT_EQ(structure.description, "") << table;
      // Checks the texts one by one because the list may hold empty entries; comparing it with an
      // empty list would fail on those.
      for (const auto& description : structure.field_descriptions) EXPECT_EQ(description, "") << table;
    }
  }
  // Without the count, a folder holding no databases would pass unnoticed. Adding or removing a
  // sample means changing this number.
  EXPECT_EQ(files, 14U);
}

}  // namespace
}  // namespace orvinel::testing
