#pragma once

#include <string>
#include <vector>

#include "engine/database_snapshot.h"
#include "sqlgen/sql_maps.h"

namespace orvinel::sqlgen {

// A default value or a check constraint of one column, as the table script places them.
struct CheckEntry {
  std::string ColumnText;  // the field name as the "FieldMask" phrase writes it
  bool IsDefault = false;
  std::string Text;        // the default value text, or the formatted "Check" phrase
};
using CheckList = std::vector<CheckEntry>;

// Appends the table's validity checks to `check_list`: a default entry per default value, and
// check entries for minimum and maximum (one combined entry when "CheckSplit" is "FALSE", one
// each otherwise). Values are written through the "DefaultFormat" of the field's type line. A
// check on a field number the table does not have raises the engine's error.
void GenerateSqlChecks(const engine::TableSnapshot& table, CheckList& check_list, const SqlMaps& maps,
                       int entry_count);

// The column text without the brackets a mask such as [%s] puts around it: its first character
// and the first "]" after it are removed when it holds a "[".
std::string BareName(const std::string& column_text);

}  // namespace orvinel::sqlgen
