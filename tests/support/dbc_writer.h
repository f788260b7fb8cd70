#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel::testing {

// Visual FoxPro database containers built from a description, following the format notes: the
// .DBC (a Visual FoxPro table of objects) and its .DCT (the property memos in .FPT layout).

// One property record: its id and its value bytes as stored (see the value helpers below).
struct DbcPropertyFixture {
  std::uint8_t id = 0;
  std::string value;
};

struct DbcObjectFixture {
  std::int32_t id = 0;
  std::int32_t parent = 1;
  std::string type;  // Database, Table, View, Field, Index, Relation
  std::string name;
  std::vector<DbcPropertyFixture> properties;
  std::string riinfo;  // update, delete, insert rule letters
  bool deleted = false;
  std::string property_memo;  // when not empty, the property memo as stored instead of `properties`
};

struct DbcImages {
  std::vector<std::uint8_t> dbc;
  std::vector<std::uint8_t> dct;
};

// The container's first five objects (Database, TransactionLog, the stored-procedure records),
// ids 1 to 5.
std::vector<DbcObjectFixture> DbcDatabaseObjects();

// The property memo of one object: its records one after another.
std::string DbcPropertyMemo(const std::vector<DbcPropertyFixture>& properties);

// Both files; objects keep the given order. Objects without properties get memo block 0.
DbcImages DbcImage(const std::vector<DbcObjectFixture>& objects);
// Writes `<base>.DBC` and `<base>.DCT` into the folder.
void WriteDbcFiles(const std::filesystem::path& directory, const std::string& base,
                   const std::vector<DbcObjectFixture>& objects);

// Property values as stored.
std::string DbcText(std::string_view text);       // the text and one zero
std::string DbcLogical(bool value);               // one byte
std::string DbcBigEndian32(std::int32_t value);  // integer properties

}  // namespace orvinel::testing

namespace orvinel::testing {

// A small database in a container, with each kind of property: three tables whose files keep
// short field names (customer.dbf, orders.dbf, lines.dbf) and whose container gives long ones,
// captions, comments, defaults (plain values and expressions), field and record rules, primary
// and candidate keys, relations with Cascade, Restrict and Ignore rules, a deleted object and a view.
// The comment of `orders` holds a quote, comment marks and a line break.
void WriteExampleContainerDatabase(const std::filesystem::path& directory);

}  // namespace orvinel::testing
