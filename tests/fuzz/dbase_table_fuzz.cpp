// Input: a set of files (see UnpackFuzzFiles in fuzz_input.h) that makes up dBASE or FoxPro
// tables: a .DBF with its production index .MDX or .CDX, code page .CPG and memo file .DBT or .FPT.
// The files become a folder, which is listed; each .DBF table is opened through the table object
// (fields, indexes, notes, referential integrity and validity checks), then every value of every
// record is read.
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_tables.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(dbase_table, data, size) {
  auto& folder = orvinel::testing::FuzzFolder::Named("dbase_table");
  folder.Fill(orvinel::testing::UnpackFuzzFiles(data, size));
  orvinel::testing::ReadFolderTables(folder.Path(), ".dbf");
  return 0;
}
