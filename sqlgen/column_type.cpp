#include "sqlgen/column_type.h"

#include <algorithm>
#include <cstdint>

#include "common/format.h"

namespace orvinel::sqlgen {

std::string ColumnTypeText(const std::string& sql_type, const engine::TFieldDef& field, std::size_t precision_limit) {
  const auto first = sql_type.find("%d");
  if (first == std::string::npos) return sql_type;
  if (sql_type.find("%d", first + 2) == std::string::npos) return Format(sql_type, {std::int64_t{field.Size}});
  std::int64_t precision = field.DataType == engine::ftBCD ? field.Precision : field.Size;
  std::int64_t scale = field.DataType == engine::ftBCD ? field.Size : 0;
  if (precision_limit > 0 && precision > static_cast<std::int64_t>(precision_limit)) {
    precision = static_cast<std::int64_t>(precision_limit);
    scale = std::min(scale, precision);
  }
  return Format(sql_type, {precision, scale});
}

}  // namespace orvinel::sqlgen
