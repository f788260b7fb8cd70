// Input: a compound .CDX file.
#include "engine/dbase/cdx_reader.h"
#include "engine/dbi_errors.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(cdx, data, size) {
  const orvinel::testing::FuzzFile file(".cdx", data, size);
  try {
    orvinel::engine::dbase::ReadCdxTags(file.Path(), 0);
  } catch (const orvinel::engine::EDBEngineError&) {
  }
  return 0;
}
