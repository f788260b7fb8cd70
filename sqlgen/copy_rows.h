#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/record_reader.h"
#include "sqlgen/data_columns.h"
#include "sqlgen/data_output.h"
#include "sqlgen/value_text.h"

namespace orvinel::sqlgen {

// The rows of one table as a bulk load: the DataCopy statement, one line a row with the values
// separated by TAB (NULL as \N), and "\." after the last.
class CopyRows {
 public:
  CopyRows(DataOutput& output, ValueText& value_text, const DataTable& table)
      : m_output(output), m_value_text(value_text), m_table(table) {}

  void Start() { m_output.Line(m_table.statement_start); }
  // The values of one record; those `pieced` marks are read from the reader in pieces. Returns
  // whether the row was written (see DataProblems::FinishRow).
  bool Add(std::uint64_t record, const std::vector<engine::FieldValue>& values, const std::vector<bool>& pieced);
  void Finish() { m_output.Line("\\."); }

 private:
  void AppendValue(std::string& out, std::uint64_t record, const DataColumn& column, const engine::FieldValue& value);
  void WritePieces(const DataColumn& column, int index);

  DataOutput& m_output;
  ValueText& m_value_text;
  const DataTable& m_table;
  // The current row: each value's text, and which long values are written as they are read.
  std::vector<std::string> m_cells;
  std::vector<bool> m_streamed;
};

}  // namespace orvinel::sqlgen
