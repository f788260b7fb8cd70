// Input: the length of the .DB file (int, little-endian), the .DB file (header and data blocks),
// then the .MB file. Walks the block chain and decodes every value of every record, blobs included.
#include <cstdlib>

#include "common/utf8.h"
#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_records.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(paradox_records, data, size) {
  using namespace orvinel::engine;
  if (size < 4) return 0;
  const std::size_t table_bytes = data[0] | (data[1] << 8) | (data[2] << 16) | (std::size_t{data[3]} << 24);
  if (table_bytes > size - 4) return 0;
  const orvinel::testing::FuzzFile table(".DB", data + 4, table_bytes);
  const orvinel::testing::FuzzFile blobs(".MB", data + 4 + table_bytes, size - 4 - table_bytes);
  try {
    auto reader = OpenParadoxRecords(table.Path(), {});
    FieldValue value;
    const int fields = static_cast<int>(reader->Fields().size());
    while (reader->Next()) {
      for (int field = 0; field < fields; ++field) {
        try {
          reader->ReadValue(field, value);
        } catch (const EDBEngineError&) {
          continue;  // a damaged blob spoils its own value only
        }
        // Promises the writers of scripts rely on: text is UTF-8, dates are calendar dates.
        if (value.kind == FieldValue::Kind::text && !orvinel::IsValidUtf8(value.text)) std::abort();
        if (value.kind == FieldValue::Kind::invalid && value.text.empty()) std::abort();
        if ((value.kind == FieldValue::Kind::date || value.kind == FieldValue::Kind::timestamp) &&
            (value.date.month < 1 || value.date.month > 12 || value.date.day < 1 || value.date.day > 31)) {
          std::abort();
        }
        if ((value.kind == FieldValue::Kind::time || value.kind == FieldValue::Kind::timestamp) &&
            (value.millisecond < 0 || value.millisecond >= 86'400'000)) {
          std::abort();
        }
      }
    }
  } catch (const EDBEngineError&) {
  }
  return 0;
}
