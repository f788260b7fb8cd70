/*
 * Turns a table's field definitions into the column descriptions and the statement text its rows
 * are written with. DataTableOf goes through the fields in order; for each, ColumnOf looks up the
 * section's type line and takes from it the value format and the limits the type sets. The
 * statement start follows once the column list is complete, and the names are checked last, before
 * the table is handed back.
 */
#include "sqlgen/data_columns.h"

#include <cstdio>
#include <cstring>

#include "common/base_name.h"
#include "engine/database_snapshot.h"
#include "sqlgen/column_type.h"
#include "sqlgen/data_error.h"
#include "sqlgen/name_limit.h"
#include "sqlgen/phrase_format.h"

namespace orvinel::sqlgen {
namespace {

// Formatted memos count as binary here; ftMemo does not, as ColumnOf gives it a class of its own.
bool IsBinaryType(engine::TFieldType type) {
  switch (type) {
    case engine::ftBytes: case engine::ftVarBytes: case engine::ftBlob: case engine::ftGraphic:
    case engine::ftFmtMemo: case engine::ftParadoxOle: case engine::ftDBaseOle: case engine::ftTypedBinary:
      return true;
    default:
      return false;
  }
}

// Booleans count as numbers, so without a format from the type line their values get no quotes.
bool IsNumberType(engine::TFieldType type) {
  switch (type) {
    case engine::ftSmallint: case engine::ftInteger: case engine::ftWord: case engine::ftAutoInc:
    case engine::ftLargeint: case engine::ftFloat: case engine::ftCurrency: case engine::ftBCD:
    case engine::ftBoolean:
      return true;
    default:
      return false;
  }
}

bool IsLengthLimitedText(engine::TFieldType type) {
  return type == engine::ftString || type == engine::ftFixedChar || type == engine::ftWideString;
}

// The precision and scale of a column type such as "NUMERIC(19,4)" or "DECIMAL(10, 2)".
std::optional<std::pair<int, int>> NumericPrecision(const std::string& column_type) {
  std::string upper;
  for (const char c : column_type) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char* word : {"NUMERIC(", "DECIMAL(", "NUMBER("}) {
    const auto at = upper.find(word);
    if (at == std::string::npos) continue;
    int precision = 0;
    int scale = 0;
    // One number is enough: "NUMERIC(10)" gives 10 and the scale stays 0, "DECIMAL(10, 2)" gives
    // 10 and 2. A word with no number behind it leaves the search to the next word.
    if (std::sscanf(upper.c_str() + at + std::strlen(word), "%d , %d", &precision, &scale) >= 1) {
      return std::make_pair(precision, scale);
    }
  }
  return std::nullopt;
}

// The value format of a column: the type line's data format, else (COPY) the bare value, else its
// default format, else quotes for anything but numbers.
ValueFormat ColumnFormat(const DataSettings& settings, const tTypeMap* line, engine::TFieldType type) {
  std::string format;
  if (line != nullptr && !line->DataFormat.empty()) {
    format = line->DataFormat;
  } else if (settings.copy_mode) {
    format = "%s";
  } else if (line != nullptr && !line->DefaultFormat.empty()) {
    format = line->DefaultFormat;
  } else {
    format = IsNumberType(type) ? "%s" : "'%s'";
  }
  ValueFormat compiled = CompileFormat(format);
  if (settings.copy_mode) {
    // CopyRows writes prefix and suffix as they stand and escapes only text values, so the
    // format's own text is escaped here, once for all rows.
    std::string prefix;
    std::string suffix;
    AppendCopyEscaped(prefix, compiled.prefix);
    AppendCopyEscaped(suffix, compiled.suffix);
    compiled.prefix = std::move(prefix);
    compiled.suffix = std::move(suffix);
  }
  return compiled;
}

DataColumn ColumnOf(const DataSettings& settings, const engine::TFieldDef& field) {
  DataColumn column;
  column.field = field;
  const engine::TFieldType type = field.DataType;
  column.value_class = IsBinaryType(type)          ? ValueClass::binary
                       : type == engine::ftMemo ? ValueClass::memo
                                                : ValueClass::plain;
  const tTypeMap* line = FindTypeLine(settings.maps, settings.entry_count, type);
  column.format = ColumnFormat(settings, line, type);
  if (line != nullptr) {
    // A type line without "%d" does not write the field's size into the column type, so no length
    // is checked.
    if (IsLengthLimitedText(type) && line->SqlType.find("%d") != std::string::npos) {
      column.max_characters = field.Size;
    }
    // Read from the finished type text, so the limit on the precision is already in it: a BCD
    // field of 32 digits and 4 decimals under "DECIMAL(%d,%d)" with a limit of 18 becomes
    // DECIMAL(18,4), and the values are held to 18 and 4.
    column.numeric = NumericPrecision(ColumnTypeText(line->SqlType, field, settings.phrases.DecimalPrecision));
  }
  return column;
}

}  // namespace

DataTable DataTableOf(const DataSettings& settings, const std::vector<engine::TFieldDef>& fields,
                      const std::string& table_name) {
  const tSQLStrings& phrases = settings.phrases;
  DataTable table;
  table.name = table_name;
  table.base_name = ExtractBaseName(table_name);
  const std::vector<std::string> column_names = engine::TargetColumnNames(fields);
  std::string column_list;
  for (std::size_t number = 0; number < fields.size(); ++number) {
    engine::TFieldDef field = fields[number];
    field.Name = column_names[number];
    // Taken before the column is appended, when the size is still this column's own index.
    if (field.DataType == engine::ftAutoInc && !table.autoinc) table.autoinc = table.columns.size();
    if (!column_list.empty()) column_list += ", ";
    column_list += FormatPhrase(phrases.FieldMask, {field.Name});
    table.columns.push_back(ColumnOf(settings, field));
  }
  table.statement_start =
      FormatPhrase(settings.copy_mode ? phrases.DataCopy : phrases.DataInsert, {table.base_name, column_list});
  std::vector<std::string> names{table.base_name};
  for (const auto& field : fields) names.push_back(field.Name);
  try {
    CheckNames(names, phrases, settings.server, table_name);
  } catch (const ENameRefused& error) {
    throw EDataError(error.what());
  }
  return table;
}

}  // namespace orvinel::sqlgen
