#include "tests/sqlgen/sql_fixtures.h"

#include "engine/session.h"
#include "sqlgen/process_sql_tables.h"
#include "tests/support/access_writer.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/snapshot_values.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

ParadoxCheckFixture CheckOn(std::string field) {
  ParadoxCheckFixture check;
  check.field = std::move(field);
  return check;
}

}  // namespace

void WriteWorkedExampleTable(const std::filesystem::path& directory) {
  ParadoxTableFixture customer;
  customer.file_name = "CUSTOMER.DB";
  customer.fields = {{"CustNo", 'I'}, {"Name", 'A', 30}, {"City", 'A', 20}, {"Since", 'D'}, {"Notes", 'M', 10}};
  customer.key_fields = 1;
  customer.indexes = {{"ByName", {"Name"}}};
  ParadoxCheckFixture cust_no = CheckOn("CustNo");
  cust_no.required = true;
  ParadoxCheckFixture name = CheckOn("Name");
  name.required = true;
  ParadoxCheckFixture city = CheckOn("City");
  city.default_value = "Perth";
  customer.checks = {cust_no, name, city};
  WriteParadoxDatabase(directory, {customer});
}

void WriteAccessQuirksDatabase(const std::filesystem::path& file) {
  using test::AccessIndexKind;
  using test::AccessText;
  using test::AccessType;
  auto number = [](std::int64_t value, int bytes) {
    return test::AccessLittleEndian(static_cast<std::uint64_t>(value), bytes);
  };
  test::AccessTableFixture categories;
  categories.name = "Categories";
  categories.columns = {{"CategoryId", AccessType::long_integer},
                        {"CategoryName", AccessType::text, 60},
                        {"Section", AccessType::text, 40}};
  categories.rows = {{number(1, 4), AccessText("Tools"), AccessText("Hardware")},
                     {number(2, 4), AccessText("Paint"), AccessText("Hardware")}};
  categories.indexes = {{"PrimaryKey", {"CategoryId"}, AccessIndexKind::primary},
                        {"CategoryName", {"CategoryName"}, AccessIndexKind::plain, true},
                        {"Section", {"Section"}}};
  test::AccessTableFixture products;
  products.name = "Products";
  products.columns = {{"ProductId", AccessType::long_integer},
                      {"CategoryId", AccessType::long_integer},
                      {"Shelf", AccessType::text, 40},
                      {"Stock", AccessType::large_number}};
  products.rows = {{number(10, 4), number(1, 4), AccessText("Hardware"), number(9007199254740993, 8)},
                   {number(11, 4), number(2, 4), AccessText("Hardware"), number(-5, 8)}};
  products.indexes = {{"PrimaryKey", {"ProductId"}, AccessIndexKind::primary},
                      {"CategoriesProducts", {}, AccessIndexKind::relationship}};
  const std::vector<test::AccessRelationshipFixture> relationships = {
      {"CategoriesProducts", "Products", {"CategoryID"}, "Categories", {"CategoryID"}},
      {"ShelvesProducts", "Products", {"Shelf"}, "Categories", {"Section"}}};
  WriteFileBytes(file, test::AccessDatabase(2, {categories, products}, relationships,
                                            {{"Suppliers", "C:\\Shop\\Suppliers.mdb", "SupplierList"}}));
}

void WriteSqlShopDatabase(const std::filesystem::path& directory) {
  ParadoxTableFixture cust;
  cust.file_name = "cust.db";
  cust.fields = {{"CustNo", 'I'},  {"Name", 'A', 30},   {"CustName", 'A', 30}, {"Say \"hi\"", 'A', 12},
                 {"Rating", 'S'},  {"Balance", '#', 2}, {"Since", 'D'},        {"Active", 'L'},
                 {"Folder", 'A', 20}};
  cust.key_fields = 1;
  cust.indexes = {{"ByName", {"Name", "CustName"}}, {"", {"Rating"}}};
  ParadoxCheckFixture name = CheckOn("Name");
  name.required = true;
  ParadoxCheckFixture cust_name = CheckOn("CustName");
  cust_name.default_value = "O'Hara";
  ParadoxCheckFixture say = CheckOn("Say \"hi\"");
  say.minimum = "a'b";
  ParadoxCheckFixture rating = CheckOn("Rating");
  rating.minimum = "1";
  rating.maximum = "5";
  rating.default_value = "3";
  ParadoxCheckFixture balance = CheckOn("Balance");
  balance.minimum = "0";
  ParadoxCheckFixture since = CheckOn("Since");
  since.minimum = "2000-01-01";
  since.maximum = "2099-12-31";
  since.default_value = "2024-01-31";
  ParadoxCheckFixture active = CheckOn("Active");
  active.default_value = "TRUE";
  ParadoxCheckFixture folder = CheckOn("Folder");
  folder.default_value = "C:\\temp\\";
  folder.maximum = "z\\";
  cust.checks = {name, cust_name, say, rating, balance, since, active, folder};

  ParadoxTableFixture orders;
  orders.file_name = "orders.db";
  orders.fields = {{"CustNo", 'I'}, {"OrderNo", 'I'}, {"Total", '$'}, {"Placed", '@'}, {"At", 'T'}};
  orders.key_fields = 2;
  orders.constraints = {{"OrderCust", {"CustNo"}, "cust.db", {1}, true}};
  ParadoxCheckFixture total = CheckOn("Total");
  total.maximum = "99999.99";
  orders.checks = {total};

  ParadoxTableFixture lines;
  lines.file_name = "lines.db";
  lines.fields = {{"CustNo", 'I'}, {"OrderNo", 'I'}, {"LineNo", 'S'}, {"Qty", 'N'}};
  lines.key_fields = 3;
  lines.constraints = {{"LineOrder", {"CustNo", "OrderNo"}, "orders.db", {1, 2}, false}};

  ParadoxTableFixture blobs;
  blobs.file_name = "blobs.db";
  blobs.fields = {{"Id", '+'},       {"Memo", 'M', 10}, {"Blob", 'B', 10}, {"Fmt", 'F', 10}, {"Ole", 'O', 10},
                  {"Pic", 'G', 10}, {"Raw", 'Y', 8},   {"Amount", 'N'},  {"Count", 'I'}};
  blobs.key_fields = 1;

  WriteParadoxDatabase(directory, {cust, orders, lines, blobs});
}

TablesList ListSqlTables(const std::filesystem::path& directory) {
  engine::Session session(directory / "no-aliases.conf");
  TablesList tables;
  session.GetTableNames(directory.string() + "/", "*.*", true, false, tables.items);
  return tables;
}

LineList GenerateSql(const std::filesystem::path& directory, const std::filesystem::path& map_file,
                     const std::string& target, Notices& notices) {
  engine::Session session(directory / "no-aliases.conf");
  return GenerateSql(engine::ReadDatabaseSnapshot(session, directory.string() + "/",
                                                  ListSqlTables(directory).SelectedTables(), sqlgen::kScriptReading),
                     map_file, target, notices);
}

LineList GenerateSql(const engine::DatabaseSnapshot& snapshot, const std::filesystem::path& map_file,
                     const std::string& target, Notices& notices) {
  sqlgen::SqlMaps maps;
  sqlgen::SqlContext context{map_file, notices, maps};
  LineList lines;
  sqlgen::ProcessSqlTables(snapshot, target, lines, context);
  return lines;
}

std::filesystem::path ShippedMapFile() { return std::filesystem::path(ORVINEL_SOURCE_DIR) / "SQL Maps.txt"; }

void WriteEnforcedKeysDatabase(const std::filesystem::path& directory) {
  ParadoxTableFixture parts;
  parts.file_name = "parts.db";
  parts.fields = {{"ID", 'I'}, {"Code", 'A', 10}, {"Name", 'A', 20}, {"Qty", 'S'}};
  parts.key_fields = 1;
  parts.indexes = {{"CodeU", {"Code"}, false, false, true},
                   {"NameCiU", {"Name"}, true, false, true},
                   {"QtyDown", {"Qty"}, false, true, false}};
  parts.rows = {{"1", "A1", "Bolt", "5"}, {"2", "a1", "Nut", "7"}};
  WriteParadoxTable(directory, parts);

  DbfTable stock;
  stock.version = 0x04;
  stock.production_index = true;
  stock.fields = {{"ID", 'N', 8}, {"SKU", 'C', 10}, {"CITY", 'C', 10}};
  stock.records = {{{RightAligned("1", 8), "X", "Perth"}}, {{RightAligned("2", 8), "Y", "Perth"}}};
  WriteFileBytes(directory / "stock.dbf", DbfImage(stock));
  WriteFileBytes(directory / "stock.mdx", MdxImage("stock",
                                                   {{"ID", "ID", true, false, true, false, 'N'},
                                                    {"SKU", "SKU", true, false, true, false},
                                                    {"CITY", "CITY", true, true, false, false}},
                                                   true));
}

engine::TableSnapshot IndexKindsTable() {
  engine::TIndexDef tag = Index("Tag", {"City"}, {engine::ixUnique});
  tag.DuplicatesInTable = true;
  return Table("keys.db",
               {Field("ID", engine::ftInteger, 0, true), Field("Name", engine::ftString, 20),
                Field("City", engine::ftString, 20), Field("Age", engine::ftSmallint)},
               {Index("", {"ID"}, {engine::ixPrimary, engine::ixUnique}), Index("NameU", {"Name"}, {engine::ixUnique}),
                Index("AgeDown", {"Age"}, {engine::ixDescending}),
                Index("NameCI", {"Name"}, {engine::ixCaseInsensitive}),
                Index("All", {"Name", "Age"}, {engine::ixUnique, engine::ixDescending, engine::ixCaseInsensitive}),
                Index("Place", {"Name", "City"}, {engine::ixCaseInsensitive}), tag});
}

const std::vector<KeyExpression>& TranslatedKeyExpressions() {
  static const std::vector<KeyExpression> expressions = {
      {"UPLAST", "UPPER(LAST)"},
      {"NAMES", "LAST+FIRST"},
      {"UPNAMES", "upper( last + first )"},
      {"UPFIRST", "UPPER(LAST)+FIRST"},
      {"BORN", "DTOS(BORN)"},
      {"LASTBORN", "LAST+DTOS(BORN)"},
      {"BORNLAST", "DTOS(BORN)+LAST"},
      {"PRICE", "STR(PRICE,7,2)"},
      {"QTY", "STR(QTY)"},
      {"QTYLAST", "STR(QTY,5)+LAST"},
  };
  return expressions;
}

engine::TableSnapshot KeyExpressionsTable(const std::vector<KeyExpression>& expressions) {
  engine::TableSnapshot table =
      Table("people.dbf", {Field("LAST", engine::ftString, 20), Field("FIRST", engine::ftString, 15),
                           Field("BORN", engine::ftDate), Field("PRICE", engine::ftBCD, 2), Field("QTY", engine::ftBCD, 0)});
  table.driver = "DBASE";
  table.fields[3].Precision = 7;
  table.fields[4].Precision = 5;
  for (const auto& [tag, expression] : expressions) {
    engine::TIndexDef index = Index(tag, {}, {engine::ixExpression});
    index.Expression = expression;
    table.indexes.push_back(index);
  }
  return table;
}

}  // namespace orvinel::testing
