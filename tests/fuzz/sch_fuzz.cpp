// Input: the text of a .SCH schema.
#include <string>

#include "engine/ascii/sch_schema.h"
#include "engine/dbi_errors.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(sch, data, size) {
  try {
    orvinel::engine::ascii::ParseSchema(std::string(reinterpret_cast<const char*>(data), size), "FUZZ", "fuzz.sch");
  } catch (const orvinel::engine::EDBEngineError&) {
  }
  return 0;
}
