// Input: a whole Access database file. Every table's structure and rows are read as a run reads
// them; the library's structure reading runs in a child process, so a crash there is our error.
#include "engine/access/access_table.h"
#include "engine/dbi_errors.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(access_file, data, size) {
  const orvinel::testing::FuzzFile file(".mdb", data, size);
  try {
    for (const auto& name : orvinel::engine::ListAccessTables(file.Path())) {
      orvinel::engine::ReadAccessTable(file.Path(), name);
      const auto reader = orvinel::engine::OpenAccessRecords(file.Path(), name);
      orvinel::engine::FieldValue value;
      while (reader->Next()) {
        for (int field = 0; field < static_cast<int>(reader->Fields().size()); ++field) reader->ReadValue(field, value);
      }
    }
  } catch (const orvinel::engine::EDBEngineError&) {
  }
  return 0;
}
