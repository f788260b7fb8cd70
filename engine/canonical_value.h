#pragma once

#include <string>
#include <string_view>

#include "engine/record_reader.h"

namespace orvinel::engine {

// The SHA-256 of some bytes, as lower-case hex.
std::string Sha256Hex(std::string_view bytes);

// One value in the canonical row form, the text a person reads and repairs a row in: NULL as \N,
// text with TAB, LF, CR and backslash escaped, doubles as %.15g, exact decimals as they are,
// logicals t/f, ISO dates, times and timestamps with milliseconds, bytes as
// sha256:<hex>:<length>, an undecodable value as !<reason>.
std::string CanonicalValue(const FieldValue& value);

}  // namespace orvinel::engine
