#pragma once

#include <cstddef>
#include <string>

#include "engine/field_types.h"

namespace orvinel::sqlgen {

// A type line's column type for a field: one "%d" takes its size; two take precision and scale (a
// BCD field's digits and decimals, any other field's size and no decimals). A precision above
// `precision_limit` (0: none) is written as the limit, the scale then at most the precision.
std::string ColumnTypeText(const std::string& sql_type, const engine::TFieldDef& field, std::size_t precision_limit);

}  // namespace orvinel::sqlgen
