#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/record_reader.h"
#include "sqlgen/data_columns.h"
#include "sqlgen/data_output.h"
#include "sqlgen/data_settings.h"
#include "sqlgen/value_text.h"

namespace orvinel::sqlgen {

// The rows of one table as INSERT statements of DataRows rows each. A row whose values pass the
// section's DataLiteralLimit gets a statement of its own, its longest values sent in pieces first.
class InsertRows {
 public:
  InsertRows(const DataSettings& settings, DataOutput& output, ValueText& value_text, const DataTable& table);

  void Start() {}
  // The values of one record; those `pieced` marks are read from the reader in pieces. Returns
  // whether the row was written (see DataProblems::FinishRow).
  bool Add(std::uint64_t record, const std::vector<engine::FieldValue>& values, const std::vector<bool>& pieced);
  void Finish() { CloseStatement(); }

 private:
  std::size_t ReadLiterals(std::uint64_t record, const std::vector<engine::FieldValue>& values);
  std::size_t ReadLiteral(std::uint64_t record, const std::vector<engine::FieldValue>& values, std::size_t index);
  bool PieceLongValues(std::uint64_t record, const std::vector<engine::FieldValue>& values, std::size_t row_bytes);
  using TextTaker = std::function<void(std::string_view)>;
  void WritePieces(std::int64_t number, const DataColumn& column, bool as_hex,
                   const std::function<void(const TextTaker&)>& parts);
  void AppendLiteral(std::string& out, const DataColumn& column, std::string_view text) const;
  bool UsesControlText(std::string_view text) const;
  std::size_t ReadPiecedLiterals(std::uint64_t record, const std::vector<engine::FieldValue>& values,
                                 const std::vector<bool>& pieced);
  void PutRow(std::string& out);
  void WriteRowAlone(bool pieced);
  void AddRowToStatement(std::size_t row_bytes);
  void CloseStatement();

  const DataSettings& m_settings;
  DataOutput& m_output;
  ValueText& m_value_text;
  const DataTable& m_table;
  std::vector<std::string> m_literals;
  std::vector<bool> m_literal_is_null;  // NULL, or a value already sent in pieces
  // Per column of the current row: a long value written as it is read, and whether as hex digits.
  std::vector<bool> m_streamed;
  std::vector<bool> m_streamed_as_hex;
  std::vector<std::size_t> m_streamed_bytes;  // the literal's length
  std::string m_row;
  std::size_t m_rows_in_statement = 0;
  std::size_t m_statement_bytes = 0;
};

}  // namespace orvinel::sqlgen
