#include "engine/access/access_columns.h"

#include <algorithm>
#include <charconv>

#include "engine/access/access_layout.h"

namespace orvinel::engine::access {
namespace {

constexpr std::uint16_t kGuidTextLength = 38;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
constexpr int kCalculatedDecimalPrecision = 28;
constexpr const char* kVersionHistoryPrefix = "VersionHistory_";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool IsYes(const std::string& value) { return value == "yes" || value == "1" || value == "-1"; }

int NumberOr(const std::string& text, int fallback) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

std::string TypeName(int type, bool autonumber) {
  switch (type) {
    case MDB_BOOL: return "Yes/No";
    case MDB_BYTE: return "Byte";
    case MDB_INT: return "Integer";
    case MDB_LONGINT: return autonumber ? "AutoNumber" : "Long Integer";
    case MDB_MONEY: return "Currency";
    case MDB_FLOAT: return "Single";
    case MDB_DOUBLE: return "Double";
    case MDB_DATETIME: return "Date/Time";
    case MDB_BINARY: return "Binary";
    case MDB_TEXT: return "Text";
    case MDB_OLE: return "OLE Object";
    case MDB_MEMO: return "Memo";
    case MDB_REPID: return "Replication ID";
    case MDB_NUMERIC: return "Decimal";
    case MDB_COMPLEX: return "Complex";
    case layout::kTypeLargeNumber: return "Large Number";
    case layout::kTypeExtendedDateTime: return "Date/Time Extended";
    default: return "type " + std::to_string(type);
  }
}

// The engine's field kind and size for a column whose values have `column.value_type`.
void MapFieldType(const MdbColumn& source, bool jet3, AccessColumn& column) {
  TFieldDef& field = column.field;
  const int bytes_per_character = jet3 ? 1 : layout::kUnicodeBytesPerCharacter;
  switch (column.value_type) {
    case MDB_BOOL: field.DataType = ftBoolean; break;
    case MDB_BYTE:
    case MDB_INT: field.DataType = ftSmallint; break;
    case MDB_LONGINT:
      field.DataType = source.is_long_auto && !column.calculated && !column.complex ? ftAutoInc : ftInteger;
      break;
    case layout::kTypeLargeNumber: field.DataType = ftLargeint; break;
    case MDB_MONEY: field.DataType = ftCurrency; break;
    case MDB_FLOAT:
    case MDB_DOUBLE: field.DataType = ftFloat; break;
    case MDB_DATETIME:
    case layout::kTypeExtendedDateTime: field.DataType = ftDateTime; break;
    case MDB_BINARY:
      field.DataType = source.is_fixed ? ftBytes : ftVarBytes;
      field.Size = static_cast<std::uint16_t>(std::clamp(source.col_size, 0, 0xFFFF));
      break;
    case MDB_TEXT: {
      int length = source.col_size;
      if (column.calculated && !jet3) length -= layout::kCalculatedExtraBytes;
      field.DataType = ftString;
      field.Size = static_cast<std::uint16_t>(std::clamp(length / bytes_per_character, 0, 0xFFFF));
      break;
    }
    case MDB_OLE:
    case MDB_COMPLEX: field.DataType = ftBlob; break;
    case MDB_MEMO: field.DataType = ftMemo; break;
    case MDB_REPID:
      field.DataType = ftString;
      field.Size = kGuidTextLength;
      break;
    case MDB_NUMERIC:
      field.DataType = ftBCD;
      field.Size = static_cast<std::uint16_t>(std::clamp(column.scale, 0, 0xFFFF));
      field.Precision = column.precision;
      break;
    default: field.DataType = ftUnknown; break;
  }
}

}  // namespace

std::string ColumnProperty(const MdbColumn& column, const char* name) {
  const char* value = mdb_col_get_prop(&column, name);
  return value == nullptr ? std::string() : std::string(value);
}

std::vector<AccessColumn> DescribeColumns(const MdbTableDef& table, bool jet3, std::vector<std::string>& notes) {
  std::vector<AccessColumn> columns;
  bool has_append_only_memo = false;
  for (unsigned i = 0; i < table.num_cols; ++i) {
    const auto* source = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
    if (source->col_type == MDB_MEMO && IsYes(ColumnProperty(*source, "AppendOnly"))) has_append_only_memo = true;
  }
  for (unsigned i = 0; i < table.num_cols; ++i) {
    const auto* source = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
    AccessColumn column;
    column.index = static_cast<int>(i);
    column.name = source->name;
    column.stored_type = source->col_type;
    column.value_type = source->col_type;
    column.complex = source->col_type == MDB_COMPLEX;
    if (column.complex && has_append_only_memo && StartsWith(column.name, kVersionHistoryPrefix)) {
      continue;  // the edit history of an append-only memo: part of that memo, not a field
    }
    const std::string expression = ColumnProperty(*source, "Expression");
    column.calculated = !expression.empty();
    if (column.calculated) {
      const int result_type = NumberOr(ColumnProperty(*source, "ResultType"), 0);
      if (result_type != 0) {
        column.value_type = result_type;
      } else {
        column.values_unknown = true;
        notes.push_back("Field " + column.name + ": calculated (" + expression +
                        "), but the file records no result type; listed as its stored type " +
                        TypeName(column.stored_type, false) + ", values not read");
      }
    }
    if (column.value_type == MDB_NUMERIC) {
      if (column.calculated) {
        column.precision = kCalculatedDecimalPrecision;  // each value carries its own scale
      } else {
        column.precision = source->col_scale;
        column.scale = source->col_prec;
      }
    }
    column.type_name = TypeName(column.value_type, source->is_long_auto && !column.complex && !column.calculated);
    column.field.Name = column.name;
    MapFieldType(*source, jet3, column);
    if (column.field.DataType == ftUnknown) {
      column.values_unknown = true;
      notes.push_back("Field " + column.name + ": unknown column type " + std::to_string(column.stored_type) +
                      ", values not read");
    }
    if (column.complex) {
      const bool multi_value = IsYes(ColumnProperty(*source, "AllowMultipleValues"));
      column.type_name = multi_value ? "Multi-value" : "Attachment";
      notes.push_back("Field " + column.name + ": " + (multi_value ? "multi-value" : "attachment") +
                      " column, listed as a blob; its values live in a hidden table and are not read");
    }
    if (column.calculated) {
      notes.push_back("Field " + column.name + ": calculated, " + expression);
    }
    if (column.value_type == layout::kTypeExtendedDateTime) {
      notes.push_back("Field " + column.name + ": Date/Time Extended, values cut to milliseconds");
    }
    const bool required = IsYes(ColumnProperty(*source, "Required"));
    const bool has_default = !ColumnProperty(*source, "DefaultValue").empty();
    column.field.Required = required && !has_default && column.field.DataType != ftAutoInc;
    column.field.FieldNo = static_cast<int>(columns.size()) + 1;
    columns.push_back(std::move(column));
  }
  return columns;
}

}  // namespace orvinel::engine::access
