#include "sqlgen/copy_rows.h"

#include "sqlgen/sql_literals.h"

namespace orvinel::sqlgen {

// The row's values are read and checked before any of it is written: long values are read once for
// their checks, and the others held, so that nothing of a row set aside reaches the script.
bool CopyRows::Add(std::uint64_t record, const std::vector<engine::FieldValue>& values,
                   const std::vector<bool>& pieced) {
  const std::size_t count = m_table.columns.size();
  m_cells.resize(count);
  m_streamed.assign(count, false);
  for (std::size_t index = 0; index < count; ++index) {
    const DataColumn& column = m_table.columns[index];
    m_cells[index].clear();
    if (pieced[index]) {
      m_streamed[index] = m_value_text.CheckPieces(column, static_cast<int>(index), {});
      if (!m_streamed[index]) m_cells[index] = "\\N";
    } else {
      AppendValue(m_cells[index], record, column, values[index]);
    }
  }
  if (m_value_text.Problems().RowHasProblems() && !m_value_text.FinishRow(record, values, pieced)) return false;
  std::string& out = m_output.Text();
  for (std::size_t index = 0; index < count; ++index) {
    if (index > 0) out += '\t';
    if (m_streamed[index]) {
      WritePieces(m_table.columns[index], static_cast<int>(index));
    } else {
      out += m_cells[index];
    }
  }
  out += kLineEnd;
  m_output.FlushWhenFull();
  return true;
}

void CopyRows::AppendValue(std::string& out, std::uint64_t record, const DataColumn& column,
                           const engine::FieldValue& value) {
  if (!m_value_text.Read(record, column, value)) {
    out += "\\N";
    return;
  }
  const ValueFormat& format = column.format;
  if (!format.prefix.empty()) out += format.prefix;
  // Numbers, dates, times and hex digits hold nothing to escape.
  if (m_value_text.IsText()) {
    AppendCopyEscaped(out, m_value_text.Text());
  } else {
    out += m_value_text.Text();
  }
  if (!format.suffix.empty()) out += format.suffix;
}

// A long value that passed its checks, written as it is read again.
void CopyRows::WritePieces(const DataColumn& column, int index) {
  std::string& out = m_output.Text();
  const bool is_text = column.value_class != ValueClass::binary;
  out += column.format.prefix;
  m_value_text.ReadPieces(column, index, [&](std::string_view text) {
    if (is_text) {
      AppendCopyEscaped(out, text);
    } else {
      out += text;
    }
    m_output.FlushWhenFull();
  });
  out += column.format.suffix;
}

}  // namespace orvinel::sqlgen
