// Input: a 16-bit little-endian length, that many bytes of .DBF, then the memo file (given to the
// table both as its .DBT and as its .FPT). Every record and every field is read.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "common/utf8.h"
#include "engine/dbase/dbase_records.h"
#include "engine/dbi_errors.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(dbase_records, data, size) {
  if (size < 2) return 0;
  const std::size_t dbf_size = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
  const orvinel::testing::FuzzFile dbf(".dbf", data + 2, dbf_size);
  const orvinel::testing::FuzzFile dbt(".dbt", data + 2 + dbf_size, size - 2 - dbf_size);
  const orvinel::testing::FuzzFile fpt(".fpt", data + 2 + dbf_size, size - 2 - dbf_size);
  try {
    auto reader = orvinel::engine::OpenDbaseRecords(dbf.Path(), {});
    orvinel::engine::FieldValue value;
    const int fields = static_cast<int>(reader->Fields().size());
    for (int record = 0; record < 4096 && reader->Next(); ++record) {
      for (int field = 0; field < fields; ++field) {
        reader->ReadValue(field, value);
        using Kind = orvinel::engine::FieldValue::Kind;
        // Text and reasons are UTF-8 whatever the bytes were.
        if ((value.kind == Kind::text || value.kind == Kind::invalid || value.kind == Kind::decimal) &&
            !orvinel::IsValidUtf8(value.text)) {
          std::abort();
        }
      }
    }
  } catch (const orvinel::engine::EDBEngineError&) {
  }
  return 0;
}
