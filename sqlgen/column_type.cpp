#include "sqlgen/column_type.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/format.h"

namespace orvinel::sqlgen {
namespace {

// The type text with its placeholders filled. Nearly every type line has nothing but plain "%d"
// placeholders, one per number: those take the numbers' digits as Format writes them, without a
// pass through Format; any other specifier goes through Format.
std::string WithNumbers(const std::string& sql_type, std::initializer_list<std::int64_t> numbers) {
  std::string text;
  std::size_t copied = 0;
  const auto* number = numbers.begin();
  for (std::size_t at = sql_type.find('%'); at != std::string::npos; at = sql_type.find('%', copied)) {
    if (number == numbers.end() || sql_type.compare(at, 2, "%d") != 0) {
      const std::vector<FormatArg> args(numbers.begin(), numbers.end());
      return Format(sql_type, args);
    }
    text.append(sql_type, copied, at - copied);
    text += std::to_string(*number++);
    copied = at + 2;
  }
  text.append(sql_type, copied);
  return text;
}

}  // namespace

std::string ColumnTypeText(const std::string& sql_type, const engine::TFieldDef& field, std::size_t precision_limit) {
  const auto first = sql_type.find("%d");
  if (first == std::string::npos) return sql_type;
  if (sql_type.find("%d", first + 2) == std::string::npos) return WithNumbers(sql_type, {std::int64_t{field.Size}});
  std::int64_t precision = field.DataType == engine::ftBCD ? field.Precision : field.Size;
  std::int64_t scale = field.DataType == engine::ftBCD ? field.Size : 0;
  if (precision_limit > 0 && precision > static_cast<std::int64_t>(precision_limit)) {
    precision = static_cast<std::int64_t>(precision_limit);
    scale = std::min(scale, precision);
  }
  return WithNumbers(sql_type, {precision, scale});
}

}  // namespace orvinel::sqlgen
