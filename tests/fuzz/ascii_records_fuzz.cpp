// Input: a 16-bit little-endian length, that many bytes of .SCH schema, then the .TXT data. Every
// record and every field is read.
#include <algorithm>
#include <cstdlib>

#include "common/utf8.h"
#include "engine/ascii/ascii_records.h"
#include "engine/dbi_errors.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(ascii_records, data, size) {
  if (size < 2) return 0;
  const std::size_t schema_size = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
  const orvinel::testing::FuzzFile schema(".sch", data + 2, schema_size);
  const orvinel::testing::FuzzFile text(".txt", data + 2 + schema_size, size - 2 - schema_size);
  try {
    auto reader = orvinel::engine::OpenAsciiRecords(text.Path(), {});
    orvinel::engine::FieldValue value;
    const int fields = static_cast<int>(reader->Fields().size());
    for (int record = 0; record < 4096 && reader->Next(); ++record) {
      for (int field = 0; field < fields; ++field) {
        reader->ReadValue(field, value);
        using Kind = orvinel::engine::FieldValue::Kind;
        if ((value.kind == Kind::text || value.kind == Kind::invalid) && !orvinel::IsValidUtf8(value.text)) std::abort();
      }
    }
  } catch (const orvinel::engine::EDBEngineError&) {
  }
  return 0;
}
