#include "engine/dbase/level7_properties.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "common/ascii_text.h"
#include "engine/byte_cursor.h"
#include "engine/code_page.h"
#include "engine/dbase/dbase_layout.h"
#include "engine/sortable_numbers.h"
#include "engine/value_text.h"

namespace orvinel::engine::dbase {
namespace {


// Where in the block an entry's value sits, relative to the block start.
struct ValueRef {
  std::uint16_t offset = 0;
  std::uint16_t size = 0;
  std::size_t entry_offset = 0;  // file offset of the entry, for errors
};

struct FieldProperties {
  std::map<std::uint8_t, std::pair<std::uint16_t, ValueRef>> current;  // kind -> (generation, value)
};

// Where the arrays of a block lie, relative to the block start.
struct BlockArrays {
  std::uint16_t standard_count = 0;
  std::uint16_t standard_offset = 0;
  std::uint16_t link_count = 0;
  std::uint16_t link_offset = 0;
};

// Reads the properties block of one level-7 header; the members keep what every part needs
// (the block's place and size, the table's fields, the code page).
class Level7PropertiesReader {
 public:
  Level7PropertiesReader(std::span<const std::uint8_t> header, const DbfHeader& table, const std::string& file_name,
                         int code_page)
      : m_cursor(header, file_name, BytesEnd::part_end, "properties block"),
        m_table(table),
        m_code_page(code_page),
        m_block_offset(table.properties_offset) {}

  Level7Properties Read() {
    Level7Properties properties;
    if (m_table.properties_size < layout::kPropertiesHeaderSize) return properties;
    const BlockArrays arrays = ReadBlockHeader();
    if (m_block_size == 0) return properties;  // zero padding, no block
    for (const auto& [field_number, field_properties] : ReadStandardProperties(arrays)) {
      properties.checks.push_back(Check(field_number, field_properties));
    }
    for (std::size_t i = 0; i < arrays.link_count; ++i) {
      if (auto link = ReadLink(arrays.link_offset + i * layout::kRiEntrySize)) properties.links.push_back(*link);
    }
    return properties;
  }

 private:
  void SeekInBlock(std::size_t relative, std::string_view what) { m_cursor.Seek(m_block_offset + relative, what); }
  std::size_t FileOffset(std::size_t relative) const { return m_block_offset + relative; }

  std::uint16_t Word(std::size_t relative, std::string_view what) {
    SeekInBlock(relative, what);
    return m_cursor.U16LE(what);
  }

  // A value's offset and size, stored as two words at `relative`.
  ValueRef ReadValueRef(std::size_t relative, std::size_t entry, std::string_view what) {
    SeekInBlock(relative, what);
    ValueRef ref;
    ref.offset = m_cursor.U16LE(what);
    ref.size = m_cursor.U16LE(what);
    ref.entry_offset = FileOffset(entry);
    return ref;
  }

  BlockArrays ReadBlockHeader() {
    BlockArrays arrays;
    arrays.standard_count = Word(layout::kPropertiesStandardCountOffset, "standard property count");
    arrays.standard_offset = Word(layout::kPropertiesStandardArrayOffset, "standard property offset");
    arrays.link_count = Word(layout::kPropertiesRiCountOffset, "referential-integrity count");
    arrays.link_offset = Word(layout::kPropertiesRiArrayOffset, "referential-integrity offset");
    m_block_size = Word(layout::kPropertiesBlockSizeOffset, "properties block size");
    if (m_block_size == 0) return arrays;
    if (m_block_size > m_table.properties_size) {
      m_cursor.Fail(FileOffset(layout::kPropertiesBlockSizeOffset),
                    "properties block size " + std::to_string(m_block_size) + " runs past the header (" +
                        std::to_string(m_table.properties_size) + " bytes remain)");
    }
    CheckArray(arrays.standard_count, arrays.standard_offset, layout::kStandardPropertySize, "standard properties",
               layout::kPropertiesStandardCountOffset);
    CheckArray(arrays.link_count, arrays.link_offset, layout::kRiEntrySize, "referential-integrity entries",
               layout::kPropertiesRiCountOffset);
    return arrays;
  }

  void CheckArray(std::size_t count, std::size_t offset, std::size_t entry_size, const char* what,
                  std::size_t count_offset) const {
    if (offset > m_block_size || count * entry_size > m_block_size - offset) {
      m_cursor.Fail(FileOffset(count_offset), std::to_string(count) + " " + what + " of " +
                                                  std::to_string(entry_size) + " bytes at block offset " +
                                                  std::to_string(offset) + " do not fit in the " +
                                                  std::to_string(m_block_size) + "-byte block");
    }
  }

  // Several entries may exist for one property; the highest generation is current.
  std::map<std::uint16_t, FieldProperties> ReadStandardProperties(const BlockArrays& arrays) {
    std::map<std::uint16_t, FieldProperties> by_field;
    for (std::size_t i = 0; i < arrays.standard_count; ++i) {
      const std::size_t entry = arrays.standard_offset + i * layout::kStandardPropertySize;
      const std::uint16_t generation = Word(entry + layout::kPropertyGenerationOffset, "property generation");
      const std::uint16_t field_number = Word(entry + layout::kPropertyFieldOffset, "property field");
      SeekInBlock(entry + layout::kPropertyKindOffset, "property kind");
      const std::uint8_t kind = m_cursor.U8("property kind");
      SeekInBlock(entry + layout::kPropertyValueOffsetOffset, "property value offset");
      ValueRef ref;
      ref.offset = m_cursor.U16LE("property value offset");
      SeekInBlock(entry + layout::kPropertyValueSizeOffset, "property value size");
      ref.size = m_cursor.U16LE("property value size");
      ref.entry_offset = FileOffset(entry);
      // Field 0 holds table constraints, which no check record describes.
      if (field_number == 0 || kind < layout::kPropertyRequired || kind > layout::kPropertyDefault) continue;
      if (field_number > m_table.fields.size()) {
        m_cursor.Fail(ref.entry_offset, "property for field " + std::to_string(field_number) + ", the table has " +
                                            std::to_string(m_table.fields.size()) + " fields");
      }
      auto& current = by_field[field_number].current;
      const auto found = current.find(kind);
      if (found == current.end() || found->second.first <= generation) current[kind] = {generation, ref};
    }
    return by_field;
  }

  VCHKDesc Check(std::uint16_t field_number, const FieldProperties& field_properties) {
    const DbfFieldDescriptor& field = m_table.fields[field_number - 1u];
    const std::string field_name = DecodeText(field.raw_name, m_code_page);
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
      const std::string text = ValueText(ref, Value(ref, what), field, what);
      if (kind == layout::kPropertyMinimum) {
        check.bHasMinVal = 1;
        CopyText(check.aMinVal, text);
      } else if (kind == layout::kPropertyMaximum) {
        check.bHasMaxVal = 1;
        CopyText(check.aMaxVal, text);
      } else {
        check.bHasDefVal = 1;
        CopyText(check.aDefVal, text);
      }
    }
    return check;
  }

  // A live rule of the entry at `entry`; none for a dropped one.
  std::optional<Level7Link> ReadLink(std::size_t entry) {
    const std::size_t entry_file_offset = FileOffset(entry);
    SeekInBlock(entry + layout::kRiRoleOffset, "referential-integrity entry");
    const std::uint8_t role = m_cursor.U8("referential-integrity role");
    const std::uint16_t sequence = Word(entry + layout::kRiSequenceOffset, "referential-integrity sequence");
    const ValueRef name_ref = ReadValueRef(entry + layout::kRiNameOffset, entry, "rule name");
    const ValueRef table_ref = ReadValueRef(entry + layout::kRiOtherTableOffset, entry, "other table name");
    SeekInBlock(entry + layout::kRiBehaviourOffset, "referential-integrity behaviour");
    const std::uint8_t behaviour = m_cursor.U8("referential-integrity behaviour");
    const std::uint16_t field_count = Word(entry + layout::kRiFieldCountOffset, "referential-integrity field count");
    const ValueRef this_tag_ref = ReadValueRef(entry + layout::kRiThisTagOffset, entry, "this table's tag");
    const ValueRef other_tag_ref = ReadValueRef(entry + layout::kRiOtherTagOffset, entry, "other table's tag");
    if (sequence == 0) return std::nullopt;
    if (role != layout::kRiMaster && role != layout::kRiDependent) {
      m_cursor.Fail(entry_file_offset, "referential-integrity role " + std::to_string(role) +
                                           " is neither master (" + std::to_string(layout::kRiMaster) +
                                           ") nor dependent (" + std::to_string(layout::kRiDependent) + ")");
    }
    if (field_count < 1 || field_count > DBIMAXFLDSINKEY) {
      m_cursor.Fail(entry_file_offset + layout::kRiFieldCountOffset,
                    "referential-integrity rule links " + std::to_string(field_count) + " fields; 1 to " +
                        std::to_string(DBIMAXFLDSINKEY) + " are possible");
    }
    Level7Link link;
    link.master = role == layout::kRiMaster;
    link.update_cascade = (behaviour & layout::kRiUpdateCascade) != 0;
    link.delete_cascade = (behaviour & layout::kRiDeleteCascade) != 0;
    link.field_count = field_count;
    link.name = LinkText(name_ref, "rule name");
    link.other_table = LinkText(table_ref, "other table of rule " + link.name);
    link.this_tag = LinkText(this_tag_ref, "tag of rule " + link.name);
    link.other_tag = LinkText(other_tag_ref, "other table's tag of rule " + link.name);
    return link;
  }

  // The bytes of a value inside the block.
  std::span<const std::uint8_t> Value(const ValueRef& ref, const std::string& what) {
    if (ref.offset > m_block_size || ref.size > m_block_size - ref.offset) {
      m_cursor.Fail(ref.entry_offset, what + " at block offset " + std::to_string(ref.offset) + " (" +
                                          CountOf(ref.size, "byte", "bytes") + ") lies outside the " +
                                          std::to_string(m_block_size) + "-byte properties block");
    }
    SeekInBlock(ref.offset, what);
    return m_cursor.Bytes(ref.size, what);
  }

  // A name of a rule: zero-terminated text, never empty.
  std::string LinkText(const ValueRef& ref, const std::string& what) {
    const auto bytes = Value(ref, what);
    std::string raw(bytes.begin(), bytes.end());
    raw = raw.substr(0, raw.find('\0'));
    if (raw.empty()) m_cursor.Fail(ref.entry_offset, what + " is empty");
    return DecodeText(raw, m_code_page);
  }

  // A stored min/max/default value, in the field's record format, as text a person types.
  std::string ValueText(const ValueRef& ref, std::span<const std::uint8_t> bytes, const DbfFieldDescriptor& field,
                        const std::string& what) {
    // Timestamps beyond this many milliseconds (the year ~12 700) are not dates a person types.
    constexpr double kMaxTimestampMilliseconds = 4e14;
    constexpr std::int64_t kMillisecondsPerSecond = 1000;
    constexpr auto kDayMilliseconds = static_cast<double>(kMillisecondsPerDay);
    const std::string raw(bytes.begin(), bytes.end());
    const auto need = [&](std::size_t size) {
      if (bytes.size() < size) {
        m_cursor.Fail(ref.entry_offset, what + " holds " + std::to_string(bytes.size()) + " bytes, a " +
                                            std::string(1, field.type) + " value needs " + std::to_string(size));
      }
    };
    switch (field.type) {
      case 'C': {
        std::string text = raw.substr(0, raw.find('\0'));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return DecodeText(text, m_code_page);
      }
      case 'N':
      case 'F': {
        std::string text = Trim(raw.substr(0, raw.find('\0')));
        if (text.empty() || text.find_first_not_of("+-.0123456789") != std::string::npos) {
          m_cursor.Fail(ref.entry_offset, what + " \"" + DecodeText(text, 0) + "\" is not a number");
        }
        return text;
      }
      case 'D': {
        need(layout::kDateValueSize);
        const std::string text = raw.substr(0, layout::kDateValueSize);
        if (text.find_first_not_of("0123456789") != std::string::npos) {
          m_cursor.Fail(ref.entry_offset, what + " \"" + DecodeText(text, 0) + "\" is not a date yyyymmdd");
        }
        return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
      }
      case 'L': {
        need(layout::kLogicalValueSize);
        switch (raw[0]) {
          case 'T': case 't': case 'Y': case 'y': return "TRUE";
          case 'F': case 'f': case 'N': case 'n': return "FALSE";
          default: m_cursor.Fail(ref.entry_offset, what + " is not a logical T or F");
        }
      }
      case 'I':
      case '+': {
        // Big-endian with the sign bit inverted, so that stored values sort as bytes.
        need(layout::kIntegerValueSize);
        return std::to_string(SortableInteger(bytes.first(layout::kIntegerValueSize)));
      }
      case 'O': {
        // Big-endian double; positive values have the sign bit set, negative ones all bits inverted.
        need(layout::kDoubleValueSize);
        return PlainDecimal(SortableDouble(BigEndian(bytes.first(layout::kDoubleValueSize))));
      }
      case '@': {
        // Big-endian double: milliseconds counted from the start of day 1 = 0001-01-01.
        need(layout::kDoubleValueSize);
        const auto milliseconds = std::bit_cast<double>(BigEndian(bytes.first(layout::kDoubleValueSize)));
        if (!std::isfinite(milliseconds) || milliseconds < kDayMilliseconds ||
            milliseconds > kMaxTimestampMilliseconds) {
          m_cursor.Fail(ref.entry_offset, what + " is not a timestamp");
        }
        const auto days = static_cast<std::int64_t>(milliseconds / kDayMilliseconds);
        const auto seconds = static_cast<std::int64_t>(
            (milliseconds - static_cast<double>(days) * kDayMilliseconds) / static_cast<double>(kMillisecondsPerSecond));
        return DateText(days) + " " + TimeText(seconds * kMillisecondsPerSecond);
      }
      default:
        m_cursor.Fail(ref.entry_offset, what + " is given for a field of type " + std::string(1, field.type) +
                                            ", which holds no value in the record");
    }
  }

  ByteCursor m_cursor;
  const DbfHeader& m_table;
  int m_code_page;
  std::size_t m_block_offset;
  std::uint16_t m_block_size = 0;
};

}  // namespace

Level7Properties ReadLevel7Properties(std::span<const std::uint8_t> header, const DbfHeader& table,
                                      const std::string& file_name, int code_page) {
  return Level7PropertiesReader(header, table, file_name, code_page).Read();
}

}  // namespace orvinel::engine::dbase
