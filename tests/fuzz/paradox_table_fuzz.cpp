// Input: a set of files (see UnpackFuzzFiles in fuzz_input.h) that makes up Paradox tables: a .DB
// with its primary index .PX, secondary indexes .Xnn/.Ynn and .XGn/.YGn, validity checks and
// referential integrity in the .VAL, blobs in the .MB, and the masters its rules name. The files
// become a folder, which is listed; each .DB table is opened through the table object (fields,
// indexes, notes, referential integrity and validity checks), then every value of every record
// is read.
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_tables.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(paradox_table, data, size) {
  auto& folder = orvinel::testing::FuzzFolder::Named("paradox_table");
  folder.Fill(orvinel::testing::UnpackFuzzFiles(data, size));
  orvinel::testing::ReadFolderTables(folder.Path(), ".db");
  return 0;
}
