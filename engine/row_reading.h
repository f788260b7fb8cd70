#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvinel::engine {

// What becomes of a text value that holds nothing but blanks (or nothing at all).
enum class BlankText : std::uint8_t { as_read, null, empty };

// Which blanks are cut from a text value's ends.
enum class TrimText : std::uint8_t { none, left, right, both };

// Where one column of a table's rows comes from, and what is done to its text.
struct ColumnReading {
  std::size_t source_field = 0;  // the field's index (from 0) in the source table
  BlankText blank = BlankText::as_read;
  TrimText trim = TrimText::none;
};

// How the rows of a table are read, as the migration settings say; the defaults read the table's
// own rows, every field as it is.
struct RowReading {
  std::vector<std::string> tables;     // the source tables read one after the other; empty: the table's own
  std::vector<ColumnReading> columns;  // one a field of the table; empty: every field of the source as read
  std::string bad_values;              // SKIP, NULL or STOP for this table; empty: as the run says

  bool AsRead() const { return tables.empty() && columns.empty(); }
};

}  // namespace orvinel::engine
