#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/field_types.h"
#include "sqlgen/sql_phrases.h"

namespace orvinel::sqlgen {

// A dBASE/FoxPro key expression written as the server's expression, through the section's phrases:
// character fields, UPPER(...), DTOS(date field) and STR(number field[, length[, decimals]]) joined
// by "+", each part of a join but the last padded to its width as the source pads it. Columns are
// named by FieldMask, found among `fields` ignoring case. Nothing when the expression holds
// anything else, or the section lacks a phrase it needs: an expression is written whole or not at all.
std::optional<std::string> ServerKeyExpression(const std::string& expression,
                                               const std::vector<engine::TFieldDef>& fields,
                                               const tSQLStrings& phrases);

}  // namespace orvinel::sqlgen
