#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/paradox_writer.h"

namespace orvinel::testing {

// How a field is described in a header: type code, size byte, and the bytes it takes in a record.
struct ParadoxFieldLayout {
  std::uint8_t code;
  std::uint8_t size_byte;
  std::size_t record_bytes;
};

// Raises std::invalid_argument for a type letter or size the format does not have.
ParadoxFieldLayout ParadoxLayoutOf(const ParadoxFieldFixture& field);

// UTF-8 text in a table's code page (0: the UTF-8 bytes as they are).
std::string EncodeParadoxText(const std::string& text, int code_page);

// A check value typed as the reader returns it ("12.5", "2024-01-31", "TRUE" ...) in the sortable
// record encoding, exactly the field's record bytes; empty text is a blank value.
std::vector<std::uint8_t> EncodeParadoxValue(const ParadoxFieldFixture& field, const std::string& text, int code_page);

}  // namespace orvinel::testing
