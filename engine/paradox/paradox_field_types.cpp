#include "engine/paradox/paradox_field_types.h"

#include <string>

#include "engine/byte_cursor.h"
#include "engine/paradox/paradox_layout.h"

namespace orvinel::engine::paradox {
namespace {

constexpr int kBcdPrecision = 32;
constexpr std::uint8_t kMaxBlobSizeByte = 250;  // 240 leader bytes + the reference

bool IsBlob(std::uint8_t type) {
  return type == layout::kTypeMemo || type == layout::kTypeBinary || type == layout::kTypeFormattedMemo ||
         type == layout::kTypeOle || type == layout::kTypeGraphic;
}

// Types whose record bytes do not depend on the size byte; 0 for the others.
std::size_t FixedBytes(std::uint8_t type) {
  switch (type) {
    case layout::kTypeLogical: return 1;
    case layout::kTypeShort: return 2;
    case layout::kTypeDate:
    case layout::kTypeLong:
    case layout::kTypeTime:
    case layout::kTypeAutoIncrement: return 4;
    case layout::kTypeMoney:
    case layout::kTypeNumber:
    case layout::kTypeTimestamp: return 8;
    default: return 0;
  }
}

}  // namespace

TFieldDef ParadoxFieldDefinition(std::uint8_t type, std::uint8_t size) {
  TFieldDef field;
  switch (type) {
    case layout::kTypeAlpha: field.DataType = ftString; field.Size = size; break;
    case layout::kTypeDate: field.DataType = ftDate; break;
    case layout::kTypeShort: field.DataType = ftSmallint; break;
    case layout::kTypeLong: field.DataType = ftInteger; break;
    case layout::kTypeMoney: field.DataType = ftCurrency; break;
    case layout::kTypeNumber: field.DataType = ftFloat; break;
    case layout::kTypeLogical: field.DataType = ftBoolean; break;
    case layout::kTypeMemo: field.DataType = ftMemo; break;
    case layout::kTypeBinary: field.DataType = ftBlob; break;
    case layout::kTypeFormattedMemo: field.DataType = ftFmtMemo; break;
    case layout::kTypeOle: field.DataType = ftParadoxOle; break;
    case layout::kTypeGraphic: field.DataType = ftGraphic; break;
    case layout::kTypeTime: field.DataType = ftTime; break;
    case layout::kTypeTimestamp: field.DataType = ftDateTime; break;
    case layout::kTypeAutoIncrement: field.DataType = ftAutoInc; break;
    case layout::kTypeBcd:
      field.DataType = ftBCD;
      field.Size = size;
      field.Precision = kBcdPrecision;
      break;
    case layout::kTypeBytes: field.DataType = ftBytes; field.Size = size; break;
    default: break;  // a type this reader does not know: ftUnknown, size 0
  }
  // The size byte of a blob counts the reference into the .MB file; the dataset reports the leader.
  if (IsBlob(type) && size >= layout::kBlobReferenceSize) {
    field.Size = static_cast<std::uint16_t>(size - layout::kBlobReferenceSize);
  }
  return field;
}

std::size_t ParadoxRecordBytes(std::uint8_t type, std::uint8_t size, const ByteCursor& cursor, std::size_t offset) {
  const auto fail = [&](const std::string& expected) {
    cursor.Fail(offset, "field type 0x" + std::string(1, "0123456789ABCDEF"[type >> 4]) +
                            std::string(1, "0123456789ABCDEF"[type & 0xF]) + " has size byte " +
                            std::to_string(size) + "; expected " + expected);
  };
  if (const std::size_t fixed = FixedBytes(type); fixed != 0) {
    if (size != fixed) fail(std::to_string(fixed));
    return fixed;
  }
  if (type == layout::kTypeBcd) {
    if (size > layout::kMaxBcdDecimals) fail("0 to 32 decimals");
    return layout::kBcdRecordSize;
  }
  if (IsBlob(type)) {
    if (size < layout::kBlobReferenceSize || size > kMaxBlobSizeByte) fail("10 to 250");
    return size;
  }
  if (size == 0) fail("1 to 255");
  return size;  // Alpha, Bytes, and types this reader does not know
}

}  // namespace orvinel::engine::paradox
