/*
 * Turns a Visual FoxPro database container into a list of objects with typed properties, and
 * answers lookups over that list. The .DBC is itself read as a table: its header gives the place
 * of each needed field, and each live record becomes one object. The record's block number leads
 * to a memo in the .DCT, which is split into property records. Once the records are in, the parent
 * links are checked, so a returned container forms a tree under its database object. Structural
 * damage ends the read with an exception that carries the offset.
 */
#include "engine/dbase/dbc_container.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "common/ascii_text.h"
#include "engine/code_page.h"
#include "engine/dbase/dbase_code_page.h"
#include "engine/dbase/dbase_layout.h"
#include "engine/dbase/dbf_header.h"
#include "engine/dbi_errors.h"
#include "engine/table_files.h"

namespace orvinel::engine::dbase {
namespace {

// Containers hold a few hundred objects; a larger file is not one.
constexpr std::size_t kMaxContainerFileSize = 64 * 1024 * 1024;

constexpr std::size_t kMemoBlockSizeOffset = 6;
constexpr std::size_t kMemoHeaderSize = 8;  // type and length, both big-endian
constexpr std::size_t kPropertyHeaderSize = 6;  // record length, id length
// An id is kept in 16 bits, so a longer one could not be held.
constexpr std::uint16_t kMaxPropertyIdLength = 2;

// At least four digits, so 6 prints as 0x0006; the buffer has room for all sixteen digits of a
// 64-bit offset.
std::string Hex(std::size_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%04zX", offset);
  return text;
}

// `object` is left empty when the damage belongs to the file or to a record not yet decoded; the
// error then names the file alone. Since this never returns, callers go on as if the tested
// condition holds.
[[noreturn]] void Fail(const std::string& container, const std::string& object, std::size_t offset,
                       const std::string& what) {
  std::vector<ErrorContext> contexts = {{"File", container}};
  if (!object.empty()) contexts.push_back({"Object", object});
  throw EDBEngineError(DBIERR_FILECORRUPT, std::move(contexts), "offset " + Hex(offset) + ": " + what,
                       "The database container is damaged.");
}

std::string ObjectLabel(const DbcObject& object) {
  return std::to_string(object.id) + " (" + object.type + " " + object.name + ")";
}

// Most significant byte first: 00 40 gives 64. The caller has checked that the bytes exist, and
// `count` is at most 4, the width of the result.
std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

// Walks from the last byte down, so 34 12 gives 0x1234. The same preconditions hold as for the
// big-endian reader.
std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | bytes[at + i];
  return value;
}

// Where each field the reader needs lies in a record, checked against the container's layout.
struct RecordLayout {
  // Offsets count from the start of the record, deletion flag included. Only the character fields
  // keep a width; the others are four bytes.
  std::size_t object_id = 0, parent_id = 0, type = 0, name = 0, property = 0, riinfo = 0;
  std::size_t type_width = 0, name_width = 0, riinfo_width = 0;
};

// Finds the fields by name, so their order in the file does not matter. Offsets are summed from
// the widths of the fields before: after the flag and two fields of 4 bytes, the third starts at 1
// + 4 + 4 = 9. A missing field or one of another type ends the read here, before any record is
// touched.
RecordLayout LayoutOf(const DbfHeader& header, const std::string& container) {
  RecordLayout layout;
  const auto place = [&](const char* name, char type, std::size_t& at, std::size_t* width) {
    std::size_t offset = 1;  // the deletion flag
    for (const auto& field : header.fields) {
      if (EqualsIgnoringCase(field.raw_name, name)) {
        // Without a `width` to report to, the field must be exactly 4 bytes, because the record
        // loop reads four bytes from it unconditionally.
        const bool fits = field.type == type && (width != nullptr || field.width == 4);
        if (!fits) Fail(container, {}, field.offset, std::string("field ") + name + " is not of the container's type");
        at = offset;
        if (width != nullptr) *width = field.width;
        return;
      }
      offset += field.width;
    }
    Fail(container, {}, 0, std::string("the container has no field ") + name);
  };
  place("OBJECTID", 'I', layout.object_id, nullptr);
  place("PARENTID", 'I', layout.parent_id, nullptr);
  place("OBJECTTYPE", 'C', layout.type, &layout.type_width);
  place("OBJECTNAME", 'C', layout.name, &layout.name_width);
  place("PROPERTY", 'M', layout.property, nullptr);
  place("RIINFO", 'C', layout.riinfo, &layout.riinfo_width);
  return layout;
}

// The memo at `block` of the .DCT; empty for block 0.
std::span<const std::uint8_t> MemoAt(std::span<const std::uint8_t> dct, std::uint32_t block,
                                     const std::string& container, const DbcObject& object) {
  // Returns before the header is looked at, so an object without properties needs nothing from the
  // memo file.
  if (block == 0) return {};
  if (dct.size() < kMemoBlockSizeOffset + 2) Fail(container, ObjectLabel(object), 0, "the memo file has no header");
  const std::uint32_t block_size = BigEndian(dct, kMemoBlockSizeOffset, 2);
  if (block_size == 0) Fail(container, ObjectLabel(object), kMemoBlockSizeOffset, "the memo block size is 0");
  // Multiplied in 64 bits: block 0x1000000 with blocks of 512 bytes lies at 2^33, which would wrap
  // to 0 in 32 bits and pass the check below.
  const std::uint64_t start = std::uint64_t{block} * block_size;
  if (start + kMemoHeaderSize > dct.size()) {
    Fail(container, ObjectLabel(object), object.offset,
         "the property memo block " + std::to_string(block) + " lies past the end of the memo file");
  }
  const std::uint32_t length = BigEndian(dct, start + 4, 4);
  // The check above ensures that the subtraction cannot go below zero.
  if (length > dct.size() - start - kMemoHeaderSize) {
    Fail(container, ObjectLabel(object), start,
         "the property memo of " + std::to_string(length) + " bytes runs past the end of the memo file");
  }
  // A view into `dct`, not a copy. With blocks of 64 bytes, block 8 starts at 512 and its data at
  // 520.
  return dct.subspan(start + kMemoHeaderSize, length);
}

// The property records of one memo. `memo_offset` is where the memo lies in the .DCT, for errors.
std::vector<DbcProperty> PropertiesOf(std::span<const std::uint8_t> memo, std::size_t memo_offset,
                                      const std::string& container, const DbcObject& object) {
  std::vector<DbcProperty> properties;
  std::size_t at = 0;
  // An empty memo gives an empty list. Otherwise the records must fill the memo exactly; leftover
  // bytes count as a damaged record.
  while (at < memo.size()) {
    const std::size_t left = memo.size() - at;
    if (left < kPropertyHeaderSize) {
      Fail(container, ObjectLabel(object), memo_offset + at, "a property record is cut short");
    }
    const std::uint32_t length = LittleEndian(memo, at, 4);
    const std::uint16_t id_length = static_cast<std::uint16_t>(LittleEndian(memo, at + 4, 2));
    // The length covers the whole record, header and id included. This lower bound keeps the
    // value's size below from wrapping, and makes each pass move forward so the loop ends.
    if (id_length == 0 || id_length > kMaxPropertyIdLength || length < kPropertyHeaderSize + id_length) {
      Fail(container, ObjectLabel(object), memo_offset + at,
           "a property record of " + std::to_string(length) + " bytes with an id of " + std::to_string(id_length) +
               " bytes is not one");
    }
    if (length > left) {
      Fail(container, ObjectLabel(object), memo_offset + at,
           "a property record of " + std::to_string(length) + " bytes is cut short at " + std::to_string(left));
    }
    DbcProperty property;
    property.id = static_cast<std::uint16_t>(LittleEndian(memo, at + kPropertyHeaderSize, id_length));
    // With a length of 14 and an id of 1 byte, the value starts 7 bytes into the record and is 14
    // - 6 - 1 = 7 bytes long.
    const auto value = memo.subspan(at + kPropertyHeaderSize + id_length, length - kPropertyHeaderSize - id_length);
    property.value.assign(value.begin(), value.end());
    properties.push_back(std::move(property));
    at += length;
  }
  return properties;
}

// The trim set is given with its length because a plain literal would stop at its zero byte,
// leaving only the blank.
std::string FieldText(std::span<const std::uint8_t> record, std::size_t at, std::size_t width) {
  const auto text = record.subspan(at, width);
  return TrimRight(std::string(text.begin(), text.end()), std::string_view(" \0", 2));
}

// Every parent present, every chain of parents ending at a database object that is its own parent.
// Each object is walked once: a chain stops at an object already known to reach the root.
void CheckParents(const DbcContainer& container, const std::unordered_map<std::int32_t, std::size_t>& position,
                  const std::string& name) {
  enum class Mark { unknown, on_path, reaches_root };
  std::vector<Mark> marks(container.objects.size(), Mark::unknown);
  std::vector<std::size_t> path;
  for (std::size_t first = 0; first < container.objects.size(); ++first) {
    path.clear();
    std::size_t at = first;
    // The walk stops in one of three ways: at the root, at an object an earlier walk has settled,
    // or at one already on this path.
    while (marks[at] == Mark::unknown) {
      const DbcObject& object = container.objects[at];
      marks[at] = Mark::on_path;
      path.push_back(at);
      if (object.parent == object.id) {
        if (object.type != "Database") Fail(name, ObjectLabel(object), object.offset, "the object is its own parent");
        // Marked before leaving the loop, or the test below would take the root for part of a
        // loop.
        marks[at] = Mark::reaches_root;
        break;
      }
      const auto parent = position.find(object.parent);
      if (parent == position.end()) {
        Fail(name, ObjectLabel(object), object.offset, "the parent " + std::to_string(object.parent) + " does not exist");
      }
      at = parent->second;
    }
    // Earlier walks have turned all their marks to `reaches_root`, so `on_path` can only come from
    // this walk. If A names B as parent and B names A, the third step lands on A again.
    if (marks[at] == Mark::on_path) {
      const DbcObject& object = container.objects[first];
      Fail(name, ObjectLabel(object), object.offset, "its parents form a loop");
    }
    for (const std::size_t walked : path) marks[walked] = Mark::reaches_root;
  }
}

}  // namespace

// The first record with the id decides. One closing zero byte is dropped, and the text stays in
// the container's own code page. An empty string means the property is there without text; no
// value means it is absent.
std::optional<std::string> DbcObject::Property(std::uint16_t property_id) const {
  for (const auto& property : properties) {
    if (property.id != property_id) continue;
    std::string value = property.value;
    if (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
  }
  return std::nullopt;
}

// True only when the first byte of the value is not zero; an absent property and an empty value
// both read as false.
bool DbcObject::Flag(std::uint16_t property_id) const {
  for (const auto& property : properties) {
    if (property.id == property_id) return !property.value.empty() && property.value[0] != '\0';
  }
  return false;
}

// The pointer leads into `objects`, as do those from the other lookups, so it is good only while
// the container lives and that vector is unchanged.
const DbcObject* DbcContainer::Find(std::int32_t id) const {
  for (const auto& object : objects) {
    if (object.id == id) return &object;
  }
  return nullptr;
}

// The database object is its own parent, so it is kept out of its own children; a recursive walk
// down the tree would otherwise not end.
std::vector<const DbcObject*> DbcContainer::Children(std::int32_t parent, std::string_view type) const {
  std::vector<const DbcObject*> children;
  for (const auto& object : objects) {
    if (object.parent == parent && object.id != parent && EqualsIgnoringCase(object.type, std::string(type))) {
      children.push_back(&object);
    }
  }
  return children;
}

std::vector<const DbcObject*> DbcContainer::OfType(std::string_view type) const {
  std::vector<const DbcObject*> found;
  for (const auto& object : objects) {
    if (EqualsIgnoringCase(object.type, std::string(type))) found.push_back(&object);
  }
  return found;
}

// Names are stored as raw bytes and decoded here on request; the name lookups compare the raw
// bytes.
std::string DbcContainer::NameOf(const DbcObject& object) const { return DecodeText(object.name, code_page); }

// Only the last component of the stored path is compared, so the folder plays no part and the
// first match in record order wins. A table without a path property is taken to be its name plus
// ".dbf".
const DbcObject* DbcContainer::TableForFile(const std::string& file_name) const {
  for (const DbcObject* table : OfType("Table")) {
    const std::string path = table->Property(dbc_property::kPath).value_or(table->name + ".dbf");
    if (EqualsIgnoringCase(std::filesystem::path(path).filename().string(), file_name)) return table;
  }
  return nullptr;
}

const DbcObject* DbcContainer::TableNamed(const std::string& name) const {
  for (const DbcObject* table : OfType("Table")) {
    if (EqualsIgnoringCase(table->name, name)) return table;
  }
  return nullptr;
}

// The result owns copies of all it needs, so both buffers may go once this returns.
// `container_name` serves the error messages only.
DbcContainer ReadDbcContainer(std::span<const std::uint8_t> dbc, std::span<const std::uint8_t> dct,
                              const std::string& container_name) {
  const DbfHeader header = ReadDbfHeader(dbc, container_name);
  const RecordLayout layout = LayoutOf(header, container_name);
  DbcContainer container;
  const int code_page = CodePageOfLanguageDriver(header.language_driver);
  container.code_page = code_page != 0 ? code_page : layout::kUnmarkedTableCodePage;
  std::unordered_map<std::int32_t, std::size_t> position;  // of each id in `objects`
  for (std::uint32_t number = 0; number < header.record_count; ++number) {
    const std::size_t offset = header.first_record + std::size_t{number} * header.record_length;
    if (offset + header.record_length > dbc.size()) {
      Fail(container_name, {}, offset, "record " + std::to_string(number + 1) + " of " +
                                           std::to_string(header.record_count) + " runs past the end of the file");
    }
    const auto record = dbc.subspan(offset, header.record_length);
    // Skipped before its id is registered, so a dead object may share its id with a live one.
    if (record[0] == '*') continue;  // a dead object, kept until the container is packed
    DbcObject object;
    object.offset = offset;
    object.id = static_cast<std::int32_t>(LittleEndian(record, layout.object_id, 4));
    object.parent = static_cast<std::int32_t>(LittleEndian(record, layout.parent_id, 4));
    object.type = FieldText(record, layout.type, layout.type_width);
    object.name = FieldText(record, layout.name, layout.name_width);
    object.riinfo = FieldText(record, layout.riinfo, layout.riinfo_width);
    // The index stored is the one the object gets when it is appended at the end of this pass, so
    // nothing may be added to `objects` in between.
    if (!position.emplace(object.id, container.objects.size()).second) {
      Fail(container_name, ObjectLabel(object), offset, "a second object has the id " + std::to_string(object.id));
    }
    const std::uint32_t block = LittleEndian(record, layout.property, 4);
    const auto memo = MemoAt(dct, block, container_name, object);
    // The memo is a view into `dct`, so the distance between the two pointers is its offset in
    // that file.
    const std::size_t memo_offset = memo.empty() ? 0 : static_cast<std::size_t>(memo.data() - dct.data());
    object.properties = PropertiesOf(memo, memo_offset, container_name, object);
    container.objects.push_back(std::move(object));
  }
  // Only possible after the last record, since a parent may stand later in the file than its
  // children.
  CheckParents(container, position, container_name);
  return container;
}

// The stored path is taken relative to the container's folder; joining with an absolute path
// replaces that folder. The name returned is the one found on disk, which may differ in case from
// the stored one.
std::filesystem::path DbcTableFile(const std::filesystem::path& dbc_file, const DbcObject& table,
                                   DirectoryListings* listings) {
  const std::filesystem::path path =
      std::filesystem::path(table.Property(dbc_property::kPath).value_or(table.name + ".dbf")).lexically_normal();
  const std::filesystem::path directory = (dbc_file.parent_path() / path).parent_path();
  const auto found = FindFileIgnoringCase(directory, path.filename().string(), listings);
  if (!found) throw EDBEngineError(DBIERR_NOSUCHTABLE, {{"Table", (directory / path.filename()).string()}});
  return *found;
}

// The memo file must stand beside the container with the same stem, in any case of letters. Its
// absence is reported as a missing file, not as damage.
DbcContainer ReadDbcContainerFile(const std::filesystem::path& dbc_file, DirectoryListings* listings) {
  const auto dbc = ReadFileHead(dbc_file, kMaxContainerFileSize);
  const auto dct_file = FindFileIgnoringCase(dbc_file.parent_path(), dbc_file.stem().string() + ".DCT", listings);
  if (!dct_file) {
    throw EDBEngineError(DBIERR_NOSUCHFILE, {{"File", (dbc_file.parent_path() / (dbc_file.stem().string() + ".DCT")).string()}},
                         "the memo file of the database container " + dbc_file.string() + " is missing");
  }
  const auto dct = ReadFileHead(*dct_file, kMaxContainerFileSize);
  return ReadDbcContainer(dbc, dct, dbc_file.string());
}

}  // namespace orvinel::engine::dbase
