// Input: a set of files (see UnpackFuzzFiles in fuzz_input.h) that makes up text tables: a .TXT
// data file with the .SCH schema beside it. The files become a folder, which is listed; each .TXT
// table is opened through the table object (fields, indexes, notes), then every value of every
// record is read.
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_tables.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(ascii_table, data, size) {
  auto& folder = orvinel::testing::FuzzFolder::Named("ascii_table");
  folder.Fill(orvinel::testing::UnpackFuzzFiles(data, size));
  orvinel::testing::ReadFolderTables(folder.Path(), ".txt");
  return 0;
}
