#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sqlgen/sql_phrases.h"

namespace orvinel::sqlgen {

// What becomes of a value the server cannot hold or the reader cannot read: its row is set aside
// (skip), the value is written as NULL (null), or the data script is not written at all (stop).
enum class BadValues : std::uint8_t { skip, null, stop };

// The policy a section takes when the user names none: DataInvalid~NULL writes NULL, else rows are
// set aside.
BadValues SectionBadValues(const tSQLStrings& phrases);

// The policy a BADVALUES value names (SKIP, NULL, STOP in any letter case), if any.
std::optional<BadValues> BadValuesNamed(const std::string& name);

}  // namespace orvinel::sqlgen
