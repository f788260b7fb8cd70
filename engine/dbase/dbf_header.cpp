#include "engine/dbase/dbf_header.h"

#include <algorithm>
#include <cstdio>

#include "engine/byte_cursor.h"
#include "engine/dbase/dbase_layout.h"

namespace orvinel::engine::dbase {
namespace {


std::string HexByte(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

bool IsKnownVersion(std::uint8_t version) {
  switch (version) {
    case layout::kVersionPlain:
    case layout::kVersionLevel7Plain:
    case layout::kVersionDbase5Plain:
    case layout::kVersionVisualObjects:
    case layout::kVersionVisualFoxPro:
    case layout::kVersionVisualFoxProAutoInc:
    case layout::kVersionVisualFoxProVarchar:
    case layout::kVersionDbase4SqlTable:
    case layout::kVersionDbase4SqlSystem:
    case layout::kVersionDbase4MemoVariant:
    case layout::kVersionDbase3Memo:
    case layout::kVersionVisualObjectsMemo:
    case layout::kVersionDbase4Memo:
    case layout::kVersionLevel7Memo:
    case layout::kVersionDbase4SqlMemo:
    case layout::kVersionDbase4SqlSystemMemo:
    case layout::kVersionHiPerSixMemo:
    case layout::kVersionFoxPro2Memo:
    case layout::kVersionFoxBase:
      return true;
    default:
      return false;
  }
}

DbfFamily FamilyOf(std::uint8_t version) {
  switch (version) {
    case layout::kVersionVisualFoxPro:
    case layout::kVersionVisualFoxProAutoInc:
    case layout::kVersionVisualFoxProVarchar: return DbfFamily::visual_foxpro;
    case layout::kVersionFoxPro2Memo:
    case layout::kVersionFoxBase: return DbfFamily::foxpro;
    default: return DbfFamily::dbase;
  }
}

// Exporters leave filler after the last field, which the record length counts: the fields are read
// at their offsets and the filler passed over. A record shorter than its fields is damage.
void CheckRecordLength(const ByteCursor& cursor, std::size_t offset, std::uint16_t record_length, std::size_t widths) {
  if (widths > record_length) {
    cursor.Fail(offset, "record length " + std::to_string(record_length) +
                            " is shorter than the fields' widths plus the deletion flag (" + std::to_string(widths) +
                            ")");
  }
}

// dBASE II: a header of its own, 16-byte descriptors from offset 8, ended by 0x0D or after 32 fields.
DbfHeader ReadDbase2Header(ByteCursor& cursor, DbfHeader header) {
  cursor.Seek(layout::kDbase2RecordCountOffset, "record count");
  header.record_count = cursor.U16LE("record count");
  cursor.Seek(layout::kDbase2RecordLengthOffset, "record length");
  const std::uint16_t record_length = cursor.U16LE("record length");
  header.record_length = record_length;
  cursor.Seek(layout::kDbase2DescriptorsOffset, "field descriptors");
  std::size_t widths = layout::kDeletionFlagSize;
  while (header.fields.size() < layout::kDbase2MaxFields) {
    const std::size_t start = cursor.Offset();
    if (cursor.U8("field descriptor") == layout::kDescriptorEnd) break;
    cursor.Seek(start, "field descriptor");
    ByteCursor field = cursor.Part(layout::kDbase2DescriptorSize, "field descriptor", "field descriptor");
    DbfFieldDescriptor parsed;
    parsed.raw_name = field.FixedText(layout::kDbase2NameSize, "field name");
    field.Seek(layout::kDbase2TypeOffset, "field type");
    parsed.type = static_cast<char>(field.U8("field type"));
    field.Seek(layout::kDbase2LengthOffset, "field length");
    parsed.width = field.U8("field length");
    field.Seek(layout::kDbase2DecimalsOffset, "field decimals");
    parsed.decimals = field.U8("field decimals");
    parsed.offset = start;
    widths += parsed.width;
    header.fields.push_back(parsed);
  }
  CheckRecordLength(cursor, layout::kDbase2RecordLengthOffset, record_length, widths);
  header.header_length = static_cast<std::uint16_t>(cursor.Offset());
  // The descriptor area has room for 32 fields whatever the count; records follow it.
  header.first_record = layout::kDbase2FirstRecordOffset;
  return header;
}

// Where a field descriptor keeps its parts: level 7 has its own, wider layout.
struct DescriptorLayout {
  std::size_t name_size;
  std::size_t type_offset;
  std::size_t length_offset;
  std::size_t decimals_offset;
};
constexpr DescriptorLayout kLevel7Descriptor{layout::kLevel7NameSize, layout::kLevel7TypeOffset,
                                             layout::kLevel7LengthOffset, layout::kLevel7DecimalsOffset};
constexpr DescriptorLayout kDescriptor{layout::kDescriptorNameSize, layout::kDescriptorTypeOffset,
                                       layout::kDescriptorLengthOffset, layout::kDescriptorDecimalsOffset};

// The descriptor at `start` of the header, which holds it whole.
DbfFieldDescriptor ReadDescriptor(ByteCursor& header, std::size_t start, bool level7, DbfFamily family) {
  const DescriptorLayout& at = level7 ? kLevel7Descriptor : kDescriptor;
  DbfFieldDescriptor parsed;
  header.Seek(start, "field name");
  parsed.raw_name = header.FixedText(at.name_size, "field name");
  header.Seek(start + at.type_offset, "field type");
  parsed.type = static_cast<char>(header.U8("field type"));
  header.Seek(start + at.length_offset, "field length");
  parsed.width = header.U8("field length");
  header.Seek(start + at.decimals_offset, "field decimals");
  parsed.decimals = header.U8("field decimals");
  if (level7) return parsed;
  // FoxPro and Clipper keep the high byte of a long character field's width in the decimals byte.
  if (parsed.type == 'C') {
    parsed.width = static_cast<std::uint16_t>(parsed.width + 256 * parsed.decimals);
    parsed.decimals = 0;
  }
  if (family == DbfFamily::visual_foxpro) {
    header.Seek(start + layout::kDescriptorFoxFlagsOffset, "field flags");
    parsed.flags = header.U8("field flags");
    parsed.system_column = (parsed.flags & layout::kFoxFieldSystem) != 0;
  }
  return parsed;
}

}  // namespace

DbfHeader ReadDbfHeader(std::span<const std::uint8_t> bytes, const std::string& file_name) {
  ByteCursor cursor(bytes, file_name, BytesEnd::file_end);
  DbfHeader header;
  cursor.Seek(layout::kVersionOffset, "version byte");
  header.version = cursor.U8("version byte");
  if (header.version == layout::kVersionDbase2) return ReadDbase2Header(cursor, header);
  if (!IsKnownVersion(header.version)) {
    cursor.Fail(layout::kVersionOffset, "version byte " + HexByte(header.version) +
                                            " is not one of a dBASE or FoxPro table");
  }
  header.family = FamilyOf(header.version);
  header.level7 = (header.version & layout::kVersionLevelMask) == layout::kVersionLevel7;

  cursor.Seek(layout::kRecordCountOffset, "record count");
  header.record_count = cursor.U32LE("record count");
  cursor.Seek(layout::kHeaderLengthOffset, "header length");
  header.header_length = cursor.U16LE("header length");
  header.first_record = header.header_length;
  cursor.Seek(layout::kRecordLengthOffset, "record length");
  const std::uint16_t record_length = cursor.U16LE("record length");
  header.record_length = record_length;
  cursor.Seek(layout::kTableFlagsOffset, "table flags");
  const std::uint8_t table_flags = cursor.U8("table flags");
  header.production_index = (table_flags & layout::kProductionIndexFlag) != 0;
  header.database_container = header.family == DbfFamily::visual_foxpro && (table_flags & layout::kDatabaseContainerFlag) != 0;
  cursor.Seek(layout::kLanguageDriverOffset, "language driver");
  header.language_driver = cursor.U8("language driver");

  const std::size_t descriptors_offset =
      header.level7 ? layout::kLevel7DescriptorsOffset : layout::kTableHeaderSize;
  const std::size_t descriptor_size = header.level7 ? layout::kLevel7DescriptorSize : layout::kDescriptorSize;
  if (header.header_length < descriptors_offset + 1) {
    cursor.Fail(layout::kHeaderLengthOffset, "header length " + std::to_string(header.header_length) +
                                                 " is shorter than the fixed header and the descriptor end (" +
                                                 std::to_string(descriptors_offset + 1) + " bytes)");
  }
  if (header.header_length > bytes.size()) {
    cursor.Fail(layout::kHeaderLengthOffset, "header length " + std::to_string(header.header_length) +
                                                 " runs past the end of the file (" + std::to_string(bytes.size()) +
                                                 " bytes)");
  }
  // From here on nothing may be read past the header length.
  ByteCursor within(bytes.first(header.header_length), file_name);
  if (header.level7) {
    within.Seek(layout::kLevel7LanguageNameOffset, "language driver name");
    header.language_name = within.FixedText(layout::kLevel7LanguageNameSize, "language driver name");
  }
  within.Seek(descriptors_offset, "field descriptors");
  header.fields.reserve((header.header_length - descriptors_offset) / descriptor_size);
  std::size_t widths = layout::kDeletionFlagSize;
  for (;;) {
    const std::size_t start = within.Offset();
    // Some writers leave out the descriptor end: the header length then ends the descriptors.
    if (within.Remaining() == 0) break;
    if (within.U8("field descriptor or descriptor end") == layout::kDescriptorEnd) break;
    within.Seek(start, "field descriptor");
    if (descriptor_size > within.Remaining()) {
      within.Fail(start, "field descriptor " + std::to_string(header.fields.size() + 1) +
                             " runs past the header length " + std::to_string(header.header_length) +
                             " (no descriptor end 0x0D)");
    }
    header.fields.push_back(ReadDescriptor(within, start, header.level7, header.family));
    within.Seek(start + descriptor_size, "field descriptor");
    header.fields.back().offset = start;
    widths += header.fields.back().width;
  }
  CheckRecordLength(cursor, layout::kRecordLengthOffset, record_length, widths);
  header.properties_offset = within.Offset();
  header.properties_size = within.Remaining();
  if (header.family == DbfFamily::visual_foxpro) {
    header.backlink = within.FixedText(std::min(within.Remaining(), layout::kBacklinkSize), "database container backlink");
  }
  return header;
}

}  // namespace orvinel::engine::dbase
