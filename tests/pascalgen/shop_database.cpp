#include "tests/pascalgen/shop_database.h"

#include "engine/session.h"
#include "pascalgen/build_tables.h"
#include "pascalgen/creation_unit.h"
#include "tests/support/paradox_writer.h"

namespace orvinel::testing {
namespace {

ParadoxCheckFixture CheckOn(const std::string& field) {
  ParadoxCheckFixture check;
  check.field = field;
  return check;
}

}  // namespace

void WriteShopDatabase(const std::filesystem::path& directory) {
  ParadoxTableFixture customer;
  customer.file_name = "customer.db";
  customer.fields = {{"CustNo", 'I'}, {"Company", 'A', 30}, {"Phone", 'A', 15}};
  customer.key_fields = 1;
  customer.indexes = {{"ByCompany", {"Company"}, true}};

  ParadoxTableFixture parts;
  parts.file_name = "parts.db";
  parts.fields = {{"PartNo", 'I'}, {"Description", 'A', 40}, {"Price", '$'}};
  parts.key_fields = 1;

  ParadoxTableFixture orders;
  orders.file_name = "orders.db";
  orders.fields = {{"OrderNo", 'I'}, {"CustNo", 'I'}, {"SaleDate", 'D'}, {"Total", '$'}, {"Terms", 'A', 6}};
  orders.key_fields = 1;
  orders.indexes = {{"", {"CustNo"}}};
  orders.constraints = {{"OrderCustomer", {"CustNo"}, "customer.db", {1}, true}};
  ParadoxCheckFixture sale_date = CheckOn("SaleDate");
  sale_date.required = true;
  sale_date.minimum = "2000-01-01";
  ParadoxCheckFixture total = CheckOn("Total");
  total.minimum = "0";
  total.maximum = "99999.99";
  total.default_value = "0";
  ParadoxCheckFixture terms = CheckOn("Terms");
  terms.default_value = "Net 30";
  terms.picture = "&&&&&&";
  orders.checks = {sale_date, total, terms};

  ParadoxTableFixture items;
  items.file_name = "items.db";
  items.fields = {{"OrderNo", 'I'}, {"ItemNo", 'S'}, {"PartNo", 'I'}, {"Qty", 'S'}};
  items.key_fields = 2;
  items.constraints = {{"ItemOrder", {"OrderNo"}, "orders.db", {1}, true},
                       {"ItemPart", {"PartNo"}, "parts.db", {1}, false}};
  ParadoxCheckFixture quantity = CheckOn("Qty");
  quantity.required = true;
  quantity.minimum = "1";
  quantity.maximum = "999";
  ParadoxCheckFixture part = CheckOn("PartNo");
  part.lookup = ParadoxLookup::help;
  part.lookup_table = "parts.db";
  items.checks = {quantity, part};

  ParadoxTableFixture shipments;
  shipments.file_name = "shipments.db";
  shipments.fields = {{"ShipNo", '+'}, {"OrderNo", 'I'}, {"ItemNo", 'S'}, {"Shipped", 'D'}};
  shipments.key_fields = 1;
  shipments.constraints = {{"ShipItem", {"OrderNo", "ItemNo"}, "items.db", {1, 2}, false}};

  ParadoxTableFixture notes;
  notes.file_name = "notes.db";
  notes.fields = {{"Topic", 'A', 20}, {"Text", 'M', 40}};

  WriteParadoxDatabase(directory, {customer, parts, orders, items, shipments, notes});
}

void WriteQuotedNamesDatabase(const std::filesystem::path& directory) {
  ParadoxTableFixture master;
  master.file_name = "odd}name.db";
  master.fields = {{"Key's", 'A', 10}, {"Tab\there", 'I'}};
  master.key_fields = 1;

  ParadoxTableFixture dependent;
  dependent.file_name = "o'hara.db";
  dependent.fields = {{"Id", 'I'}, {"Master's Key", 'A', 10}, {"Remark", 'A', 20}};
  dependent.key_fields = 1;
  dependent.indexes = {{"it's", {"Master's Key", "Remark"}}};
  dependent.constraints = {{"Bob's link", {"Master's Key"}, "odd}name.db", {1}, true}};
  ParadoxCheckFixture remark = CheckOn("Remark");
  remark.minimum = "a'b";
  remark.maximum = "z";
  remark.default_value = "it's\tfine";
  remark.picture = "'*?";
  dependent.checks = {remark};

  WriteParadoxDatabase(directory, {master, dependent});
}

TablesList ListTables(const std::filesystem::path& directory) {
  engine::Session session(directory / "no-aliases.conf");
  TablesList tables;
  session.GetTableNames(directory.string() + "/", "*.*", true, false, tables.items);
  return tables;
}

GeneratedCode GenerateCode(const std::filesystem::path& directory, const TablesList& tables, bool library_mode) {
  engine::Session session(directory / "no-aliases.conf");
  return GenerateCode(engine::ReadDatabaseSnapshot(session, directory.string() + "/", tables.SelectedTables()),
                      library_mode);
}

GeneratedCode GenerateCode(const engine::DatabaseSnapshot& snapshot, bool library_mode) {
  constexpr const char* kStamp = "12/13/2026 04:52";
  LineList build_tables;
  GeneratedCode code;
  pascalgen::GenerateBuildTables(snapshot, build_tables, kStamp);
  pascalgen::GenerateCreationUnit(snapshot, code.unit, build_tables,
                                  {"CreateDataBase", "Create_DataBase", library_mode, kStamp}, code.project);
  return code;
}

}  // namespace orvinel::testing
