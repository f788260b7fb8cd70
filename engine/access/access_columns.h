#pragma once

#include <string>
#include <vector>

#include "engine/access/libmdb.h"
#include "engine/field_types.h"

namespace orvinel::engine::access {

// One column of an Access table as this driver reports and decodes it.
struct AccessColumn {
  int index = 0;  // position in the C library's column list
  std::string name;
  int stored_type = 0;  // the column type the file stores (MDB_TEXT ...)
  int value_type = 0;   // the type of its values: a calculated column's result type
  bool calculated = false;
  bool complex = false;  // attachment, multi-value: values live in hidden tables
  bool values_unknown = false;  // reported, but its values cannot be decoded (read as blank)
  int scale = 0;
  int precision = 0;
  std::string type_name;  // Access's own name of the type, for the documentation
  TFieldDef field;        // what the engine reports; FieldNo counts the reported columns only
};

// The reported columns of a table, in column order, and the notes on what could not be reported
// as the file has it. The hidden version-history column of an append-only memo is left out.
// The C library's faults are corrected here: Decimal precision and scale come back swapped, Jet 4
// text lengths in bytes, calculated columns with their stored instead of their result type, and
// attachment and multi-value columns flagged as autonumber.
std::vector<AccessColumn> DescribeColumns(const MdbTableDef& table, bool jet3, std::vector<std::string>& notes);

// A property of a column as text ("" when it has none).
std::string ColumnProperty(const MdbColumn& column, const char* name);

}  // namespace orvinel::engine::access
