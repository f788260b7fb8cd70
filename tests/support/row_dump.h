#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/record_reader.h"

namespace orvinel::test {

using engine::CanonicalValue;
using engine::Sha256Hex;

// All live records of a reader: one line per record, values separated by TAB, each line ended
// by LF. With `memos_as_bytes` (the Paradox and dBASE answers) memo text is written like a blob,
// as the hash of its (UTF-8) bytes; otherwise as text (the Access answers).
struct RowDump {
  std::uint64_t rows = 0;
  std::string text;
  std::string Sha256() const { return Sha256Hex(text); }
};
RowDump DumpRows(engine::RecordReader& reader, bool memos_as_bytes = true);
// The same dump of rows held elsewhere (read back from a server), one value per field of `fields`.
RowDump DumpValueRows(const std::vector<engine::TFieldDef>& fields,
                      const std::vector<std::vector<engine::FieldValue>>& rows, bool memos_as_bytes = true);

// A value read in pieces of `piece_size` stored bytes: the bytes the pieces hold, their text decoded
// piece by piece, the longest piece, and why the pieces ended early (empty when they did not).
struct ValueInPieces {
  std::string bytes;
  std::string text;
  std::size_t longest_piece = 0;
  std::string failure;
};
ValueInPieces ReadInPieces(engine::RecordReader& reader, int field, std::size_t piece_size);

}  // namespace orvinel::test
