#include "tests/support/dbc_writer.h"

#include <fstream>

#include "tests/support/dbase_writer.h"

namespace orvinel::testing {
namespace {

constexpr std::uint8_t kVisualFoxPro = 0x30;

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::vector<DbcObjectFixture> DbcDatabaseObjects() {
  std::vector<DbcObjectFixture> objects = {
      {1, 1, "Database", "Database", {{24, DbcBigEndian32(10)}}, {}, false, {}},
      {2, 1, "Database", "TransactionLog", {}, {}, false, {}},
      {3, 1, "Database", "StoredProceduresSource", {}, {}, false, {}},
      {4, 1, "Database", "StoredProceduresObject", {}, {}, false, {}},
      {5, 1, "Database", "StoredProceduresDependencies", {}, {}, false, {}},
  };
  return objects;
}

std::string DbcPropertyMemo(const std::vector<DbcPropertyFixture>& properties) {
  std::string memo;
  for (const auto& property : properties) {
    const auto length = static_cast<std::uint32_t>(7 + property.value.size());
    for (int shift = 0; shift < 32; shift += 8) memo.push_back(static_cast<char>(length >> shift));
    memo += std::string("\x01\x00", 2);
    memo.push_back(static_cast<char>(property.id));
    memo += property.value;
  }
  return memo;
}

DbcImages DbcImage(const std::vector<DbcObjectFixture>& objects) {
  MemoWriter memos(MemoFormat::foxpro, 64);
  DbfTable table;
  table.version = kVisualFoxPro;
  table.language_driver = 0x03;
  table.production_index = false;
  table.database_container = true;
  table.fields = {{"OBJECTID", 'I', 4, 0, 0x04},   {"PARENTID", 'I', 4, 0, 0x04}, {"OBJECTTYPE", 'C', 10, 0, 0},
                  {"OBJECTNAME", 'C', 128, 0, 0}, {"PROPERTY", 'M', 4, 0, 0x04}, {"CODE", 'M', 4, 0, 0x04},
                  {"RIINFO", 'C', 6, 0, 0},        {"USER", 'M', 4, 0, 0}};
  for (const auto& object : objects) {
    const std::string memo = object.property_memo.empty() ? DbcPropertyMemo(object.properties) : object.property_memo;
    const std::uint32_t block = memo.empty() ? 0 : memos.Add(memo);
    DbfRecord record;
    record.deleted = object.deleted;
    record.values = {LittleEndianInt32(object.id), LittleEndianInt32(object.parent), object.type, object.name,
                     MemoPointer(block, 4), MemoPointer(0, 4), object.riinfo, MemoPointer(0, 4)};
    table.records.push_back(record);
  }
  return {DbfImage(table), memos.Image()};
}

void WriteDbcFiles(const std::filesystem::path& directory, const std::string& base,
                   const std::vector<DbcObjectFixture>& objects) {
  const DbcImages images = DbcImage(objects);
  Write(directory / (base + ".DBC"), images.dbc);
  Write(directory / (base + ".DCT"), images.dct);
}

std::string DbcText(std::string_view text) { return std::string(text) + '\0'; }

std::string DbcLogical(bool value) { return std::string(1, value ? '\x01' : '\x00'); }

std::string DbcBigEndian32(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(bits >> shift));
  return bytes;
}

void WriteExampleContainerDatabase(const std::filesystem::path& directory) {
  constexpr const char* kContainer = "shop.dbc";
  const auto text = [](std::string_view value) { return DbcText(value); };
  std::vector<DbcObjectFixture> objects = DbcDatabaseObjects();
  const auto add = [&](std::int32_t parent, std::string type, std::string name, std::vector<DbcPropertyFixture> properties,
                       std::string riinfo = {}) {
    const auto id = static_cast<std::int32_t>(objects.size() + 1);
    objects.push_back({id, parent, std::move(type), std::move(name), std::move(properties), std::move(riinfo), false, {}});
    return id;
  };
  const auto customers = add(1, "Table", "customer_accounts",
                             {{2, "\x01"}, {1, text("customer.dbf")}, {20, text("cust_id")}, {7, text("People who buy")},
                              {9, text("!EMPTY(email)")}, {10, text("\"An e-mail address is needed\"")}});
  add(customers, "Field", "cust_id", {{56, text("Customer number")}});
  add(customers, "Field", "email", {{7, text("Where invoices go")}});
  add(customers, "Field", "customer_name", {{11, text("\"unknown\"")}});
  add(customers, "Field", "status", {{11, text("'A'")}, {9, text("INLIST(status, \"A\", \"B\")")}, {10, text("\"A or B\"")}});
  add(customers, "Index", "cust_id", {{17, DbcLogical(true)}});
  add(customers, "Index", "email", {{17, DbcLogical(true)}});

  // A comment that would end a literal, a script comment and a line if it were written as it is.
  const auto orders = add(1, "Table", "orders",
                          {{2, "\x01"}, {1, text("orders.dbf")}, {20, text("order_id")},
                           {7, text("What's ordered */ -- then\r\nDROP TABLE orders;")}});
  add(orders, "Field", "order_id", {});
  add(orders, "Field", "cust_id", {});
  objects.push_back({static_cast<std::int32_t>(objects.size() + 1), orders, "Field", "dropped_field", {}, {}, true, {}});
  add(orders, "Field", "placed_on", {{11, text("DATE()")}});
  add(orders, "Field", "quantity", {{11, text("1")}, {9, text("quantity > 0")}});
  add(orders, "Index", "order_id", {{17, DbcLogical(true)}});
  add(orders, "Index", "cust_id", {{17, DbcLogical(false)}});
  add(orders, "Relation", "Relation 1",
      {{13, text("cust_id")}, {18, text("customer_accounts")}, {19, text("cust_id")}}, "CRR");

  const auto lines = add(1, "Table", "order_lines", {{2, "\x01"}, {1, text("lines.dbf")}});
  add(lines, "Field", "line_id", {});
  add(lines, "Field", "order_id", {});
  add(lines, "Field", "item_description", {{7, text("Item as invoiced")}, {56, text("Item")}});
  add(lines, "Index", "order_id", {{17, DbcLogical(false)}});
  add(lines, "Relation", "Relation 1", {{13, text("order_id")}, {18, text("orders")}, {19, text("order_id")}}, "IC");

  add(1, "View", "big_orders", {{2, "\x01"}, {41, "\x01"}, {42, text("SELECT * FROM orders WHERE quantity > 10")}});
  WriteDbcFiles(directory, "SHOP", objects);

  const auto table = [&](const std::string& file, std::vector<DbfField> fields, std::vector<DbfRecord> records,
                         const std::vector<IndexTagFixture>& tags) {
    DbfTable dbf;
    dbf.version = kVisualFoxPro;
    dbf.language_driver = 0x03;
    dbf.production_index = true;
    dbf.backlink = kContainer;
    dbf.fields = std::move(fields);
    dbf.records = std::move(records);
    Write(directory / (file + ".dbf"), DbfImage(dbf));
    Write(directory / (file + ".cdx"), CdxImage(tags));
  };
  const auto id = [](std::int32_t value) { return LittleEndianInt32(value); };
  table("customer", {{"CUST_ID", 'I', 4, 0, 0x04}, {"EMAIL", 'C', 40}, {"CUSTOMER_N", 'C', 30}, {"STATUS", 'C', 1}},
        {{{id(1), "ann@example.org", "Ann", "A"}}, {{id(2), "bob@example.org", "Bob", "B"}}},
        {{"CUST_ID", "cust_id", true, false, false, false, 'I'}, {"EMAIL", "email", true, false, false, false, 'C'}});
  table("orders", {{"ORDER_ID", 'I', 4, 0, 0x04}, {"CUST_ID", 'I', 4, 0, 0x04}, {"PLACED_ON", 'D', 8}, {"QUANTITY", 'N', 5}},
        {{{id(10), id(1), "20240115", RightAligned("3", 5)}}, {{id(11), id(2), "20240116", RightAligned("12", 5)}}},
        {{"ORDER_ID", "order_id", true, false, false, false, 'I'}, {"CUST_ID", "cust_id", true, false, false, false, 'I'}});
  table("lines", {{"LINE_ID", 'I', 4, 0, 0x04}, {"ORDER_ID", 'I', 4, 0, 0x04}, {"ITEM_DESCR", 'C', 40}},
        {{{id(100), id(10), "Tea"}}, {{id(101), id(11), "Coffee"}}},
        {{"LINE_ID", "line_id", true, false, false, false, 'I'}, {"ORDER_ID", "order_id", true, false, false, false, 'I'}});
}

}  // namespace orvinel::testing
