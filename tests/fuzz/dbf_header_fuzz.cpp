// Input: the start of a .DBF file; a level-7 header's properties block is read too.
#include <span>

#include "engine/dbase/dbf_header.h"
#include "engine/dbase/level7_properties.h"
#include "engine/dbi_errors.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(dbf_header, data, size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    const auto header = orvinel::engine::dbase::ReadDbfHeader(bytes, "fuzz.dbf");
    if (header.level7) {
      orvinel::engine::dbase::ReadLevel7Properties(bytes.first(header.header_length), header, "fuzz.dbf", 0);
    }
  } catch (const orvinel::engine::EDBEngineError&) {
  }
  return 0;
}
