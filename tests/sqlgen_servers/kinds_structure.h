#pragma once

#include <filesystem>

#include "tests/support/paradox_writer.h"

namespace orvinel::testing {

// The structure of the data fixtures' kinds table (KindsTable) as a Paradox table, for the table
// script.
inline void WriteKindsStructure(const std::filesystem::path& directory) {
  ParadoxTableFixture table;
  table.file_name = "kinds.db";
  table.fields = {{"ID", '+'},   {"Name", 'A', 60}, {"Small", 'S'}, {"Price", '$'},  {"Amount", '#', 4},
                  {"Ratio", 'N'}, {"Flag", 'L'},     {"Born", 'D'},  {"At", 'T'},     {"Stamp", '@'},
                  {"Notes", 'M', 10}, {"Picture", 'B', 10}};
  table.key_fields = 1;
  WriteParadoxTable(directory, table);
}

}  // namespace orvinel::testing
