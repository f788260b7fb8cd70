#include "sqlgen/copy_rows.h"

#include "sqlgen/sql_literals.h"

namespace orvinel::sqlgen {

bool CopyRows::Add(std::uint64_t record, const std::vector<engine::FieldValue>& values) {
  std::string& out = m_output.Text();
  const std::size_t row_start = out.size();
  for (std::size_t index = 0; index < m_table.columns.size(); ++index) {
    if (index > 0) out += '\t';
    const DataColumn& column = m_table.columns[index];
    if (!m_value_text.Read(column, values[index])) {
      out += "\\N";
      continue;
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
  if (m_value_text.Problems().RowHasProblems() && !m_value_text.Problems().FinishRow(record, values)) {
    out.resize(row_start);
    return false;
  }
  out += kLineEnd;
  m_output.FlushWhenFull();
  return true;
}

}  // namespace orvinel::sqlgen
