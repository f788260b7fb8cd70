#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/record_reader.h"

namespace orvinel::test {

// The SHA-256 of some bytes, as lower-case hex.
std::string Sha256Hex(std::string_view bytes);

// One value in the canonical row form of the real-world samples' row answers: NULL as \N, text
// with TAB, LF, CR and backslash escaped, doubles as %.15g, exact decimals as they are, logicals
// t/f, ISO dates, times and timestamps with milliseconds, bytes as sha256:<hex>:<length>, an
// undecodable value as !<reason>.
std::string CanonicalValue(const engine::FieldValue& value);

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

}  // namespace orvinel::test
