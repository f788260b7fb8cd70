#pragma once

#include <string>
#include <vector>

#include "engine/dbi_types.h"
#include "engine/field_types.h"

namespace orvinel::engine {

// Settings a driver reads with; an alias may change them.
struct DriverOptions {
  bool enable_bcd = true;  // dBASE N and F fields as ftBCD rather than ftFloat
};

// Everything a driver reads from one table's files.
struct TableStructure {
  std::string table_type;  // the driver's name: PARADOX, DBASE, FOXPRO or ASCIIDRV
  std::vector<TFieldDef> fields;
  std::vector<TIndexDef> indexes;
  std::vector<VCHKDesc> validity_checks;
  std::vector<RINTDesc> constraints;
  std::vector<std::string> warnings;  // what is left out, and why (a missing production index)
};

}  // namespace orvinel::engine
