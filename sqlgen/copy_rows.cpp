#include "sqlgen/copy_rows.h"

#include "sqlgen/sql_literals.h"

namespace orvinel::sqlgen {

void CopyRows::Add(std::uint64_t record, const std::vector<engine::FieldValue>& values,
                   const std::vector<bool>& pieced) {
  std::string& out = m_output.Text();
  for (std::size_t index = 0; index < m_table.columns.size(); ++index) {
    if (index > 0) out += '\t';
    const DataColumn& column = m_table.columns[index];
    if (pieced[index]) {
      WritePieces(record, column, static_cast<int>(index));
      continue;
    }
    if (!m_value_text.Read(record, column, values[index])) {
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
  out += kLineEnd;
  m_output.FlushWhenFull();
}

// A long value: read once for its checks, then written as it is read again.
void CopyRows::WritePieces(std::uint64_t record, const DataColumn& column, int index) {
  std::string& out = m_output.Text();
  if (!m_value_text.CheckPieces(record, column, index, {})) {
    out += "\\N";
    return;
  }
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
