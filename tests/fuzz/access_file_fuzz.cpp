// Input: a whole Access database file. Every table's structure and rows, and the saved queries,
// are read as a run reads them; the library's structure reading runs in a child process, so a
// crash there is our error.
#include "engine/access/access_table.h"
#include "engine/dbi_errors.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_target.h"

#if defined(ORVINEL_LIBFUZZER)
// Every open forks the structure check, and fork copies the page tables of the whole heap. With
// the sanitizer's default quarantine of 256 MB held in it, that copy was most of an execution;
// 16 MB still catches a use of memory freed within the same input.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

ORVINEL_FUZZ_TARGET(access_file, data, size) {
  const orvinel::testing::FuzzFile file(".mdb", data, size);
  try {
    orvinel::engine::ListAccessViews(file.Path());
  } catch (const orvinel::engine::EDBEngineError&) {
  }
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
