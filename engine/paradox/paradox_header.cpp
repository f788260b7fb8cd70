#include "engine/paradox/paradox_header.h"

#include <span>

#include "engine/byte_cursor.h"
#include "engine/paradox/paradox_field_types.h"
#include "engine/paradox/paradox_layout.h"
#include "engine/table_files.h"

namespace orvinel::engine::paradox {
namespace {

bool FileTypeFits(ParadoxFileKind kind, std::uint8_t file_type) {
  switch (kind) {
    case ParadoxFileKind::table: return file_type == layout::kKeyedTable || file_type == layout::kUnkeyedTable;
    case ParadoxFileKind::primary_index: return file_type == layout::kPrimaryIndex;
    case ParadoxFileKind::secondary_index:
      return file_type == layout::kSingleIndexNonMaintained || file_type == layout::kSingleIndexMaintained ||
             file_type == layout::kCompositeIndexNonMaintained || file_type == layout::kCompositeIndexMaintained;
  }
  return false;
}

const char* ExpectedFileTypes(ParadoxFileKind kind) {
  switch (kind) {
    case ParadoxFileKind::table: return "0 (keyed table) or 2 (unkeyed table)";
    case ParadoxFileKind::primary_index: return "1 (primary index)";
    case ParadoxFileKind::secondary_index: return "3, 5 (single-field index) or 6, 8 (composite index)";
  }
  return "";
}

// The fixed part, the same in every file of the family.
void ReadFixedPart(ByteCursor& cursor, ParadoxFileKind kind, ParadoxHeader& header) {
  header.record_size = cursor.U16LE("record size");
  header.header_size = cursor.U16LE("header size");
  const std::size_t file_type_offset = cursor.Offset();
  header.file_type = cursor.U8("file type");
  if (!FileTypeFits(kind, header.file_type)) {
    cursor.Fail(file_type_offset, "file type " + std::to_string(header.file_type) + " is not a Paradox " +
                                      (kind == ParadoxFileKind::table ? "table" : "index") + "; expected " +
                                      ExpectedFileTypes(kind));
  }
  header.block_size_kib = cursor.U8("block size");
  cursor.Seek(layout::kRecordCount, "record count");
  header.record_count = cursor.U32LE("record count");
  cursor.Seek(layout::kBlocksInFile, "blocks in file");
  header.blocks_in_file = cursor.U16LE("blocks in file");
  cursor.Seek(layout::kFirstDataBlock, "first data block");
  header.first_data_block = cursor.U16LE("first data block");
  cursor.Seek(layout::kFirstIndexedField, "first indexed field");
  header.first_indexed_field = cursor.U8("first indexed field");
  cursor.Seek(layout::kFieldCount, "field count");
  const std::uint16_t field_count = cursor.U16LE("field count");
  if (field_count == 0 || field_count > layout::kMaxFields) {
    cursor.Fail(layout::kFieldCount, "field count " + std::to_string(field_count) + " is outside 1 to " +
                                         std::to_string(layout::kMaxFields));
  }
  header.fields.resize(field_count);
  header.key_field_count = cursor.U16LE("key field count");
  if (header.key_field_count > field_count) {
    cursor.Fail(layout::kKeyFieldCount, "key field count " + std::to_string(header.key_field_count) +
                                            " exceeds the field count " + std::to_string(field_count));
  }
  cursor.Seek(layout::kEncryptionOld, "encryption");
  header.encryption = cursor.U32LE("encryption");
  cursor.Seek(layout::kSortOrder, "sort order");
  header.sort_order = cursor.U8("sort order");
  cursor.Seek(layout::kChangeCount, "change count");
  header.change_count = cursor.U8("change count");
  cursor.Seek(layout::kVersionId, "version id");
  header.version_id = cursor.U8("version id");
  if (header.version_id < layout::kVersion30 || header.version_id > layout::kVersion7) {
    cursor.Fail(layout::kVersionId, "version id " + std::to_string(header.version_id) +
                                        " is not a known Paradox level (3 to 12)");
  }
  cursor.Seek(layout::kIndexFlags, "index flags");
  header.index_flags = cursor.U8("index flags");
  cursor.Seek(layout::kFixedHeaderEnd, "end of the fixed header");
}

// Reads `count` zero-terminated names. Paradox names never hold a zero byte.
void ReadFieldNames(ByteCursor& cursor, ParadoxHeader& header) {
  for (auto& field : header.fields) field.name = cursor.ZeroTerminatedText("field name");
}

}  // namespace

bool ParadoxHeader::HasExtension() const { return version_id >= layout::kVersion4First; }

ParadoxHeader ReadParadoxHeader(const std::filesystem::path& file, ParadoxFileKind kind) {
  return ParseParadoxHeader(ReadFileHead(file, layout::kMaxHeaderBytes), file.string(), kind);
}

ParadoxHeader ParseParadoxHeader(std::span<const std::uint8_t> bytes, const std::string& file_name,
                                 ParadoxFileKind kind) {
  ParadoxHeader header;
  header.file_name = file_name;
  ByteCursor fixed(bytes, header.file_name, BytesEnd::file_end);
  ReadFixedPart(fixed, kind, header);

  // .PX and .Y files never carry the level-4 extension, whatever their version id.
  const bool extended = header.HasExtension() && kind != ParadoxFileKind::primary_index;
  const std::size_t variable_start = extended ? layout::kExtendedHeaderEnd : layout::kFixedHeaderEnd;
  if (header.header_size < variable_start || header.header_size > bytes.size()) {
    fixed.Fail(layout::kHeaderSize, "header size " + std::to_string(header.header_size) + " must be at least " +
                                        std::to_string(variable_start) + " and within the file (" +
                                        std::to_string(bytes.size()) + " bytes read)");
  }
  // Everything below lies inside the header; a name running past it is damage, not data.
  ByteCursor cursor(bytes.first(header.header_size), header.file_name);
  if (extended) {
    // Level-4+ tables move the key to the extension and leave a marker in its old place.
    if (header.encryption == layout::kEncryptionMoved) {
      cursor.Seek(layout::kEncryptionNew, "encryption");
      header.encryption = cursor.U32LE("encryption");
    }
    cursor.Seek(layout::kCodePage, "code page");
    header.code_page = cursor.U16LE("code page");
  }

  cursor.Seek(variable_start, "field array");
  std::size_t record_bytes = kind == ParadoxFileKind::primary_index ? layout::kPrimaryIndexRecordExtra : 0;
  for (auto& field : header.fields) {
    const std::size_t offset = cursor.Offset();
    field.type = cursor.U8("field type");
    field.size = cursor.U8("field size");
    record_bytes += ParadoxRecordBytes(field.type, field.size, cursor, offset);
  }
  if (record_bytes != header.record_size) {
    cursor.Fail(layout::kRecordSize, "record size " + std::to_string(header.record_size) +
                                         " differs from the fields' total of " +
                                         CountOf(record_bytes, "byte", "bytes"));
  }
  cursor.Skip(layout::kPointerSize, "table name pointer");
  const bool named_fields = kind != ParadoxFileKind::primary_index;
  if (named_fields) cursor.Skip(layout::kPointerSize * header.fields.size(), "field name pointers");
  cursor.Skip(header.version_id >= layout::kVersion7 ? layout::kTableNameSize7 : layout::kTableNameSize,
              "stored table name");
  if (!named_fields) return header;

  ReadFieldNames(cursor, header);
  if (!extended) return header;

  header.has_field_numbers = true;
  for (auto& field : header.fields) field.number = cursor.U16LE("field number");
  header.sort_order_name = cursor.ZeroTerminatedText("sort order name");
  if (kind == ParadoxFileKind::secondary_index) header.index_name = cursor.ZeroTerminatedText("index name");
  return header;
}

}  // namespace orvinel::engine::paradox
