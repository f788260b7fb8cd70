#include "tests/support/row_dump.h"

#include <openssl/evp.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace orvinel::test {
namespace {

std::string Printf(const char* format, auto... arguments) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, format, arguments...);
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::string DateText(const engine::CivilDate& date) {
  return Printf("%04d-%02d-%02d", date.year, date.month, date.day);
}

std::string TimeText(std::int32_t millisecond) {
  return Printf("%02d:%02d:%02d.%03d", millisecond / 3600000, millisecond / 60000 % 60, millisecond / 1000 % 60,
                millisecond % 1000);
}

std::string EscapedText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\\': escaped += "\\\\"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr)) {
    throw std::runtime_error("SHA-256 failed");
  }
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) hex += Printf("%02x", digest[i]);
  return hex;
}

std::string CanonicalValue(const engine::FieldValue& value) {
  using Kind = engine::FieldValue::Kind;
  switch (value.kind) {
    case Kind::null: return "\\N";
    case Kind::integer: return std::to_string(value.integer);
    case Kind::number: return value.number == 0 ? "0" : Printf("%.15g", value.number);
    case Kind::decimal: return value.text;
    case Kind::boolean: return value.integer ? "t" : "f";
    case Kind::date: return DateText(value.date);
    case Kind::time: return TimeText(value.millisecond);
    case Kind::timestamp: return DateText(value.date) + " " + TimeText(value.millisecond);
    case Kind::text: return EscapedText(value.text);
    case Kind::bytes: return "sha256:" + Sha256Hex(value.text) + ":" + std::to_string(value.text.size());
    case Kind::invalid: return "!" + value.text;
  }
  return {};
}

namespace {

void AppendValue(const engine::TFieldDef& field, engine::FieldValue& value, bool memos_as_bytes, std::string& text) {
  // Memos are read as text but answered as blobs: the hash of their bytes.
  if (memos_as_bytes && value.kind == engine::FieldValue::Kind::text && field.DataType == engine::ftMemo) {
    value.kind = engine::FieldValue::Kind::bytes;
  }
  text += CanonicalValue(value);
}

}  // namespace

RowDump DumpRows(engine::RecordReader& reader, bool memos_as_bytes) {
  RowDump dump;
  engine::FieldValue value;
  const int field_count = static_cast<int>(reader.Fields().size());
  while (reader.Next()) {
    for (int field = 0; field < field_count; ++field) {
      reader.ReadValue(field, value);
      if (field > 0) dump.text += '\t';
      AppendValue(reader.Fields()[field], value, memos_as_bytes, dump.text);
    }
    dump.text += '\n';
    ++dump.rows;
  }
  return dump;
}

RowDump DumpValueRows(const std::vector<engine::TFieldDef>& fields,
                      const std::vector<std::vector<engine::FieldValue>>& rows, bool memos_as_bytes) {
  RowDump dump;
  for (const auto& row : rows) {
    for (std::size_t field = 0; field < fields.size() && field < row.size(); ++field) {
      engine::FieldValue value = row[field];
      if (field > 0) dump.text += '\t';
      AppendValue(fields[field], value, memos_as_bytes, dump.text);
    }
    dump.text += '\n';
    ++dump.rows;
  }
  return dump;
}

}  // namespace orvinel::test
