#include "engine/dbase/level7_properties.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "common/ascii_text.h"
#include "engine/byte_cursor.h"
#include "engine/code_page.h"
#include "engine/dbase/dbase_layout.h"
#include "engine/sortable_numbers.h"
#include "engine/value_text.h"

namespace orvinel::engine {
namespace {

namespace layout = dbase_layout;

// Where in the block an entry's value sits, relative to the block start.
struct ValueRef {
  std::uint16_t offset = 0;
  std::uint16_t size = 0;
  std::size_t entry_offset = 0;  // file offset of the entry, for errors
};

struct FieldProperties {
  std::map<std::uint8_t, std::pair<std::uint16_t, ValueRef>> current;  // kind -> (generation, value)
};

class PropertyBlock {
 public:
  PropertyBlock(std::span<const std::uint8_t> header, std::size_t block_offset, const std::string& file_name)
      : m_cursor(header, file_name, BytesEnd::part_end, "properties block"), m_block_offset(block_offset) {}

  ByteCursor& Cursor() { return m_cursor; }
  void SeekInBlock(std::size_t relative, std::string_view what) { m_cursor.Seek(m_block_offset + relative, what); }
  std::size_t FileOffset(std::size_t relative) const { return m_block_offset + relative; }

  // The bytes of a value inside the block's `block_size` bytes.
  std::span<const std::uint8_t> Value(const ValueRef& ref, std::size_t block_size, const std::string& what) {
    if (ref.offset > block_size || ref.size > block_size - ref.offset) {
      m_cursor.Fail(ref.entry_offset, what + " at block offset " + std::to_string(ref.offset) + " (" +
                                          CountOf(ref.size, "byte", "bytes") + ") lies outside the " +
                                          std::to_string(block_size) + "-byte properties block");
    }
    SeekInBlock(ref.offset, what);
    return m_cursor.Bytes(ref.size, what);
  }

 private:
  ByteCursor m_cursor;
  std::size_t m_block_offset;
};

// A stored min/max/default value, in the field's record format, as text a person types.
std::string ValueText(ByteCursor& cursor, const ValueRef& ref, std::span<const std::uint8_t> bytes,
                      const DbfFieldDescriptor& field, const std::string& what, int code_page) {
  const std::string raw(bytes.begin(), bytes.end());
  const auto need = [&](std::size_t size) {
    if (bytes.size() < size) {
      cursor.Fail(ref.entry_offset, what + " holds " + std::to_string(bytes.size()) + " bytes, a " +
                                        std::string(1, field.type) + " value needs " + std::to_string(size));
    }
  };
  switch (field.type) {
    case 'C': {
      std::string text = raw.substr(0, raw.find('\0'));
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return DecodeText(text, code_page);
    }
    case 'N':
    case 'F': {
      const std::string text = Trim(raw.substr(0, raw.find('\0')));
      if (text.empty() || text.find_first_not_of("+-.0123456789") != std::string::npos) {
        cursor.Fail(ref.entry_offset, what + " \"" + DecodeText(text, 0) + "\" is not a number");
      }
      return text;
    }
    case 'D': {
      need(8);
      const std::string text = raw.substr(0, 8);
      if (text.find_first_not_of("0123456789") != std::string::npos) {
        cursor.Fail(ref.entry_offset, what + " \"" + DecodeText(text, 0) + "\" is not a date yyyymmdd");
      }
      return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
    }
    case 'L': {
      need(1);
      switch (raw[0]) {
        case 'T': case 't': case 'Y': case 'y': return "TRUE";
        case 'F': case 'f': case 'N': case 'n': return "FALSE";
        default: cursor.Fail(ref.entry_offset, what + " is not a logical T or F");
      }
    }
    case 'I':
    case '+': {
      // Big-endian with the sign bit inverted, so that stored values sort as bytes.
      need(4);
      return std::to_string(SortableInteger(bytes.first(4)));
    }
    case 'O': {
      // Big-endian double; positive values have the sign bit set, negative ones all bits inverted.
      need(8);
      return PlainDecimal(SortableDouble(BigEndian(bytes.first(8))));
    }
    case '@': {
      // Big-endian double: milliseconds counted from the start of day 1 = 0001-01-01.
      need(8);
      const auto milliseconds = std::bit_cast<double>(BigEndian(bytes.first(8)));
      constexpr double kMillisecondsPerDay = 86400000.0;
      if (!std::isfinite(milliseconds) || milliseconds < kMillisecondsPerDay || milliseconds > 4e14) {
        cursor.Fail(ref.entry_offset, what + " is not a timestamp");
      }
      const auto days = static_cast<std::int64_t>(milliseconds / kMillisecondsPerDay);
      const auto seconds = static_cast<std::int64_t>((milliseconds - static_cast<double>(days) * kMillisecondsPerDay) / 1000.0);
      return DateText(days) + " " + TimeText(seconds * 1000);
    }
    default:
      cursor.Fail(ref.entry_offset, what + " is given for a field of type " + std::string(1, field.type) +
                                        ", which holds no value in the record");
  }
}

template <std::size_t N>
void SetValue(char (&target)[N], const std::string& text) {
  CopyText(target, text);
}

}  // namespace

Level7Properties ReadLevel7Properties(std::span<const std::uint8_t> header, const DbfHeader& table,
                                      const std::string& file_name, int code_page) {
  Level7Properties properties;
  if (table.properties_size < layout::kPropertiesHeaderSize) return properties;
  PropertyBlock block(header, table.properties_offset, file_name);
  ByteCursor& cursor = block.Cursor();
  block.SeekInBlock(0, "properties block header");
  const std::uint16_t standard_count = cursor.U16LE("standard property count");
  const std::uint16_t standard_offset = cursor.U16LE("standard property offset");
  cursor.U16LE("custom property count");
  cursor.U16LE("custom property offset");
  const std::uint16_t link_count = cursor.U16LE("referential-integrity count");
  const std::uint16_t link_offset = cursor.U16LE("referential-integrity offset");
  cursor.U16LE("data offset");
  const std::uint16_t block_size = cursor.U16LE("properties block size");
  if (block_size == 0) return properties;  // zero padding, no block
  if (block_size > table.properties_size) {
    cursor.Fail(block.FileOffset(14), "properties block size " + std::to_string(block_size) +
                                          " runs past the header (" + std::to_string(table.properties_size) +
                                          " bytes remain)");
  }
  const auto check_array = [&](std::size_t count, std::size_t offset, std::size_t entry_size, const char* what,
                               std::size_t field_offset) {
    if (offset > block_size || count * entry_size > block_size - offset) {
      cursor.Fail(block.FileOffset(field_offset), std::to_string(count) + " " + what + " of " +
                                                      std::to_string(entry_size) + " bytes at block offset " +
                                                      std::to_string(offset) + " do not fit in the " +
                                                      std::to_string(block_size) + "-byte block");
    }
  };
  check_array(standard_count, standard_offset, layout::kStandardPropertySize, "standard properties", 0);
  check_array(link_count, link_offset, layout::kRiEntrySize, "referential-integrity entries", 8);

  // Several entries may exist for one property; the highest generation is current.
  std::map<std::uint16_t, FieldProperties> by_field;
  for (std::size_t i = 0; i < standard_count; ++i) {
    const std::size_t entry = standard_offset + i * layout::kStandardPropertySize;
    block.SeekInBlock(entry + layout::kPropertyGenerationOffset, "property generation");
    const std::uint16_t generation = cursor.U16LE("property generation");
    block.SeekInBlock(entry + layout::kPropertyFieldOffset, "property field");
    const std::uint16_t field_number = cursor.U16LE("property field");
    block.SeekInBlock(entry + layout::kPropertyKindOffset, "property kind");
    const std::uint8_t kind = cursor.U8("property kind");
    block.SeekInBlock(entry + layout::kPropertyValueOffsetOffset, "property value offset");
    ValueRef ref;
    ref.offset = cursor.U16LE("property value offset");
    ref.size = cursor.U16LE("property value size");
    ref.entry_offset = block.FileOffset(entry);
    // Field 0 holds table constraints, which no check record describes.
    if (field_number == 0 || kind < layout::kPropertyRequired || kind > layout::kPropertyDefault) continue;
    if (field_number > table.fields.size()) {
      cursor.Fail(ref.entry_offset, "property for field " + std::to_string(field_number) + ", the table has " +
                                        std::to_string(table.fields.size()) + " fields");
    }
    auto& current = by_field[field_number].current;
    const auto found = current.find(kind);
    if (found == current.end() || found->second.first <= generation) current[kind] = {generation, ref};
  }

  for (const auto& [field_number, field_properties] : by_field) {
    const DbfFieldDescriptor& field = table.fields[field_number - 1u];
    const std::string field_name = DecodeText(field.raw_name, code_page);
    VCHKDesc check;
    check.iFldNum = field_number;
    for (const auto& [kind, entry] : field_properties.current) {
      const ValueRef& ref = entry.second;
      if (kind == layout::kPropertyRequired) {
        check.bRequired = 1;
        continue;
      }
      const std::string what = std::string(kind == layout::kPropertyMinimum   ? "minimum"
                                           : kind == layout::kPropertyMaximum ? "maximum"
                                                                              : "default") +
                               " of field " + field_name;
      const auto bytes = block.Value(ref, block_size, what);
      const std::string text = ValueText(cursor, ref, bytes, field, what, code_page);
      if (kind == layout::kPropertyMinimum) {
        check.bHasMinVal = 1;
        SetValue(check.aMinVal, text);
      } else if (kind == layout::kPropertyMaximum) {
        check.bHasMaxVal = 1;
        SetValue(check.aMaxVal, text);
      } else {
        check.bHasDefVal = 1;
        SetValue(check.aDefVal, text);
      }
    }
    properties.checks.push_back(check);
  }

  for (std::size_t i = 0; i < link_count; ++i) {
    const std::size_t entry = link_offset + i * layout::kRiEntrySize;
    const std::size_t entry_file_offset = block.FileOffset(entry);
    block.SeekInBlock(entry, "referential-integrity entry");
    const std::uint8_t role = cursor.U8("referential-integrity role");
    const std::uint16_t sequence = cursor.U16LE("referential-integrity sequence");
    const auto read_ref = [&](const char* what) {
      ValueRef ref;
      ref.offset = cursor.U16LE(what);
      ref.size = cursor.U16LE(what);
      ref.entry_offset = entry_file_offset;
      return ref;
    };
    const ValueRef name_ref = read_ref("rule name");
    const ValueRef table_ref = read_ref("other table name");
    const std::uint8_t behaviour = cursor.U8("referential-integrity behaviour");
    const std::uint16_t field_count = cursor.U16LE("referential-integrity field count");
    const ValueRef this_tag_ref = read_ref("this table's tag");
    const ValueRef other_tag_ref = read_ref("other table's tag");
    if (sequence == 0) continue;  // a dropped rule
    if (role != layout::kRiMaster && role != layout::kRiDependent) {
      cursor.Fail(entry_file_offset, "referential-integrity role " + std::to_string(role) + " is neither master (" +
                                         std::to_string(layout::kRiMaster) + ") nor dependent (" +
                                         std::to_string(layout::kRiDependent) + ")");
    }
    if (field_count < 1 || field_count > DBIMAXFLDSINKEY) {
      cursor.Fail(entry_file_offset + 12, "referential-integrity rule links " + std::to_string(field_count) +
                                              " fields; 1 to " + std::to_string(DBIMAXFLDSINKEY) + " are possible");
    }
    const auto text = [&](const ValueRef& ref, const std::string& what) {
      const auto bytes = block.Value(ref, block_size, what);
      std::string raw(bytes.begin(), bytes.end());
      raw = raw.substr(0, raw.find('\0'));
      if (raw.empty()) cursor.Fail(ref.entry_offset, what + " is empty");
      return DecodeText(raw, code_page);
    };
    Level7Link link;
    link.master = role == layout::kRiMaster;
    link.update_cascade = (behaviour & layout::kRiUpdateCascade) != 0;
    link.delete_cascade = (behaviour & layout::kRiDeleteCascade) != 0;
    link.field_count = field_count;
    link.name = text(name_ref, "rule name");
    link.other_table = text(table_ref, "other table of rule " + link.name);
    link.this_tag = text(this_tag_ref, "tag of rule " + link.name);
    link.other_tag = text(other_tag_ref, "other table's tag of rule " + link.name);
    properties.links.push_back(link);
  }
  return properties;
}

}  // namespace orvinel::engine
