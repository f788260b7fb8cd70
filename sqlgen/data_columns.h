#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/field_types.h"
#include "sqlgen/bad_values.h"
#include "sqlgen/data_settings.h"
#include "sqlgen/sql_literals.h"

namespace orvinel::sqlgen {

enum class ValueClass : std::uint8_t { plain, memo, binary };

// One column of a table's rows: its field, how its values are written, and the limits of its type.
struct DataColumn {
  engine::TFieldDef field;
  ValueClass value_class = ValueClass::plain;
  ValueFormat format;
  std::optional<std::size_t> max_characters;   // a text column's length
  std::optional<std::pair<int, int>> numeric;  // precision and scale of an exact numeric column
};

// A table as its rows are written.
struct DataTable {
  std::string name;             // as the table script names it
  std::string base_name;        // the name its statements use
  std::vector<DataColumn> columns;
  std::optional<std::size_t> autoinc;  // the first autoincrement column
  std::string statement_start;  // the INSERT or COPY phrase with table and column list
  std::optional<BadValues> bad_values;  // the table's own policy, where the settings give one
};

// The columns of the table named `table_name` from its fields, as the section types them. Raises
// EDataError when a name of the statement is longer than the section's NameLimit.
DataTable DataTableOf(const DataSettings& settings, const std::vector<engine::TFieldDef>& fields,
                      const std::string& table_name);

}  // namespace orvinel::sqlgen
