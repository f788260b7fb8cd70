#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/field_types.h"

namespace orvinel::engine {
class ByteCursor;
}

namespace orvinel::engine::paradox {

// The field definition the dataset layer builds for a Paradox type code and size byte:
// DataType, Size (length for A and Y, leader length for blobs, decimals for BCD) and Precision.
TFieldDef ParadoxFieldDefinition(std::uint8_t type, std::uint8_t size);

// The bytes a field of this type and size byte takes in a record (and in a .VAL value). A size
// byte the type cannot have is damage: raised through `cursor` at `offset`.
std::size_t ParadoxRecordBytes(std::uint8_t type, std::uint8_t size, const ByteCursor& cursor, std::size_t offset);

}  // namespace orvinel::engine::paradox
