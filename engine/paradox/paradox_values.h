#pragma once

#include <cstdint>
#include <span>

#include "engine/code_page.h"
#include "engine/record_reader.h"

namespace orvinel::engine::paradox {

// Decodes a field of any type but the blobs from its bytes in a record (the sortable encoding):
// all-zero bytes are blank; a stored value that cannot be decoded (a BCD with a nibble that is
// no decimal digit, text with a byte the code page lacks, a time past midnight) becomes
// Kind::invalid with "<type>:<hex of the stored bytes>", so nothing is lost.
void DecodeParadoxValue(std::uint8_t type, std::span<const std::uint8_t> bytes, TextDecoder& text,
                        FieldValue& value);

// Marks `value` invalid with "<what>:<hex of bytes>".
void SetInvalid(const char* what, std::span<const std::uint8_t> bytes, FieldValue& value);

}  // namespace orvinel::engine::paradox
