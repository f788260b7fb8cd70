#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel::engine {
class DirectoryListings;
}

namespace orvinel::engine::dbase {

// Property ids of a container's objects that the reader uses.
namespace dbc_property {
constexpr std::uint16_t kPath = 1;
constexpr std::uint16_t kComment = 7;
constexpr std::uint16_t kRuleExpression = 9;
constexpr std::uint16_t kRuleText = 10;
constexpr std::uint16_t kDefaultValue = 11;
constexpr std::uint16_t kChildTag = 13;
constexpr std::uint16_t kIsUnique = 17;
constexpr std::uint16_t kRelatedTable = 18;
constexpr std::uint16_t kRelatedTag = 19;
constexpr std::uint16_t kPrimaryKey = 20;
constexpr std::uint16_t kSql = 42;
constexpr std::uint16_t kCaption = 56;
}  // namespace dbc_property

// One record of an object's property memo: its id and its value bytes (a text value without the
// zero that ends it).
struct DbcProperty {
  std::uint16_t id = 0;
  std::string value;
};

// One live object of a Visual FoxPro database container.
struct DbcObject {
  std::int32_t id = 0;
  std::int32_t parent = 0;
  std::string type;  // Database, Table, View, Connection, Field, Index, Relation
  std::string name;  // bytes as stored, blanks cut off
  std::vector<DbcProperty> properties;
  std::string riinfo;       // update, delete and insert rule letters of a relation
  std::size_t offset = 0;   // of the object's record in the .DBC

  // The value of the property with that id, or none when the object does not have it.
  std::optional<std::string> Property(std::uint16_t property_id) const;
  // A logical or byte property: whether it is present and not zero.
  bool Flag(std::uint16_t property_id) const;
};

// The live objects of a container, in record order, checked to hold together: unique ids,
// every parent present, every chain of parents ending at a database object.
class DbcContainer {
 public:
  std::vector<DbcObject> objects;
  int code_page = 0;  // of its names and texts, as its header's language driver says

  // An object's name as UTF-8 text.
  std::string NameOf(const DbcObject& object) const;

  const DbcObject* Find(std::int32_t id) const;
  // The live children of that object of one type, in record order.
  std::vector<const DbcObject*> Children(std::int32_t parent, std::string_view type) const;
  // Top-level objects of one type (Table, View).
  std::vector<const DbcObject*> OfType(std::string_view type) const;
  // The table whose path names that file, or whose name is that one, ignoring case.
  const DbcObject* TableForFile(const std::string& file_name) const;
  const DbcObject* TableNamed(const std::string& name) const;
};

// Reads a container from its .DBC bytes and the bytes of its memo file (.DCT, .FPT layout).
// A container that does not hold together raises EDBEngineError naming `container_name`, the
// object concerned and the offset of the fault.
DbcContainer ReadDbcContainer(std::span<const std::uint8_t> dbc, std::span<const std::uint8_t> dct,
                              const std::string& container_name);

// The file of a table of the container: its Path, relative to the container's folder, found
// ignoring case. Raises EDBEngineError when the file is not there.
std::filesystem::path DbcTableFile(const std::filesystem::path& dbc_file, const DbcObject& table,
                                   DirectoryListings* listings);

// Reads the container file and the .DCT beside it (found ignoring case).
DbcContainer ReadDbcContainerFile(const std::filesystem::path& dbc_file, DirectoryListings* listings);

}  // namespace orvinel::engine::dbase
