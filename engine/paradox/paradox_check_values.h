#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvinel::engine {
class ByteCursor;
}

namespace orvinel::engine::paradox {

// A value of a validity check (minimum, maximum, default) as a person types it: numbers in plain
// decimal with "." (BCD exact, to its decimals), dates yyyy-mm-dd, times hh:mm:ss, timestamps
// "yyyy-mm-dd hh:mm:ss", logicals TRUE or FALSE, text decoded to UTF-8. A blank value (all zero
// bytes) and types without a typed form (bytes, blobs) give empty text. `bytes` holds exactly the
// field's record bytes in the sortable encoding; `cursor` and `offset` name them in errors.
std::string ParadoxCheckValueText(std::span<const std::uint8_t> bytes, std::uint8_t type, std::uint8_t size,
                                  int code_page, const ByteCursor& cursor, std::size_t offset);

}  // namespace orvinel::engine::paradox
