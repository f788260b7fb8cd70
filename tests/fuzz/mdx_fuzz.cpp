// Input: a production .MDX file.
#include "engine/dbase/mdx_reader.h"
#include "engine/dbi_errors.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(mdx, data, size) {
  const orvinel::testing::FuzzFile file(".mdx", data, size);
  try {
    orvinel::engine::dbase::ReadMdxTags(file.Path(), 0);
  } catch (const orvinel::engine::EDBEngineError&) {
  }
  return 0;
}
