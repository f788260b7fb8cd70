#include "sqlgen/insert_rows.h"

#include <algorithm>

#include "sqlgen/data_error.h"
#include "sqlgen/phrase_format.h"
#include "sqlgen/sql_literals.h"

namespace orvinel::sqlgen {
namespace {

// A statement of several rows is closed once it holds this much text, so that no server's packet
// or statement limit is reached by rows that happen to be long.
constexpr std::size_t kStatementBytes = 1 << 20;

// The bytes of the character (or, in hex digits, the byte) that starts at `at`: a piece never
// ends inside one.
std::size_t UnitAt(std::string_view text, std::size_t at, bool binary) {
  std::size_t unit = 1;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (binary) {
    unit = 2;
  } else if (lead >= 0xF0) {
    unit = 4;
  } else if (lead >= 0xE0) {
    unit = 3;
  } else if (lead >= 0xC0) {
    unit = 2;
  }
  return std::min(unit, text.size() - at);
}

}  // namespace

InsertRows::InsertRows(const DataSettings& settings, DataOutput& output, ValueText& value_text,
                       const DataTable& table)
    : m_settings(settings),
      m_output(output),
      m_value_text(value_text),
      m_table(table),
      m_literals(table.columns.size()),
      m_literal_is_null(table.columns.size()) {}

bool InsertRows::Add(std::uint64_t record, const std::vector<engine::FieldValue>& values) {
  const std::size_t row_bytes = ReadLiterals(values);
  if (m_value_text.Problems().RowHasProblems() && !m_value_text.Problems().FinishRow(record, values)) return false;
  const std::size_t limit = m_settings.phrases.DataLiteralLimit;
  const bool pieced = limit > 0 && row_bytes > limit && PieceLongValues(record, values, row_bytes);
  m_row.clear();
  m_row += '(';
  for (std::size_t index = 0; index < m_literals.size(); ++index) {
    if (index > 0) m_row += ", ";
    m_row += m_literals[index];
  }
  m_row += ')';
  if (m_settings.phrases.DataRows == 1 || pieced) {
    WriteRowAlone(pieced);
  } else {
    AddRowToStatement();
  }
  return true;
}

// Each value's literal; returns their length together.
std::size_t InsertRows::ReadLiterals(const std::vector<engine::FieldValue>& values) {
  std::size_t row_bytes = 0;
  for (std::size_t index = 0; index < m_literals.size(); ++index) {
    const DataColumn& column = m_table.columns[index];
    std::string& literal = m_literals[index];
    literal.clear();
    const bool present = m_value_text.Read(column, values[index]);
    m_literal_is_null[index] = !present;
    if (present) {
      AppendLiteral(literal, column, m_value_text.Text());
    } else {
      literal = "NULL";
    }
    row_bytes += literal.size();
  }
  return row_bytes;
}

// Values too long for one statement go to the server in pieces first, the longest first, until
// the row fits. Returns whether any did.
bool InsertRows::PieceLongValues(std::uint64_t record, const std::vector<engine::FieldValue>& values,
                                 std::size_t row_bytes) {
  const tSQLStrings& phrases = m_settings.phrases;
  if (phrases.DataPieceFirst.empty() || phrases.DataPieceValue.empty()) {
    throw EDataError("Table " + m_table.name + ", record " + std::to_string(record) + ": the row needs " +
                     std::to_string(row_bytes) + " characters, more than DataLiteralLimit of [" +
                     m_settings.server + "], and the section has no DataPieceFirst and DataPieceValue phrases.");
  }
  CloseStatement();
  bool pieced = false;
  while (row_bytes > phrases.DataLiteralLimit) {
    std::size_t longest = 0;
    for (std::size_t index = 1; index < m_literals.size(); ++index) {
      if (m_literals[index].size() > m_literals[longest].size()) longest = index;
    }
    const DataColumn& column = m_table.columns[longest];
    if (m_literal_is_null[longest] || !column.format.simple) break;
    // The value again, as text before formatting.
    m_value_text.Read(column, values[longest]);
    const auto number = static_cast<std::int64_t>(longest) + 1;
    WritePieces(number, column);
    row_bytes -= m_literals[longest].size();
    m_literals[longest] = FormatPhrase(phrases.DataPieceValue, {number});
    row_bytes += m_literals[longest].size();
    m_literal_is_null[longest] = true;  // no longer a candidate
    pieced = true;
  }
  return pieced;
}

// The value ValueText holds, sent in pieces of at most half the literal limit each, as value `number`.
void InsertRows::WritePieces(std::int64_t number, const DataColumn& column) {
  const tSQLStrings& phrases = m_settings.phrases;
  const std::size_t budget = std::max<std::size_t>(phrases.DataLiteralLimit / 2, 16);
  const std::string_view text = m_value_text.Text();
  const bool as_hex = UsesControlText(text);
  const ValueFormat& format = as_hex ? m_settings.control_text : column.format;
  std::string piece;
  std::string encoded;
  bool first = true;
  const auto emit = [&] {
    const std::string literal = format.prefix + piece + format.suffix;
    const std::string& phrase = first || phrases.DataPieceNext.empty() ? phrases.DataPieceFirst : phrases.DataPieceNext;
    m_output.Line(FormatPhrase(phrase, {number, literal}));
    first = false;
    piece.clear();
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t unit = UnitAt(text, at, column.value_class == ValueClass::binary);
    encoded.clear();
    if (as_hex) {
      AppendHex(encoded, text.substr(at, unit));
    } else {
      AppendQuotedText(encoded, column.format, text.substr(at, unit), phrases.DataControl);
    }
    if (!piece.empty() && piece.size() + encoded.size() > budget) emit();
    piece += encoded;
    at += unit;
  }
  if (!piece.empty() || first) emit();
}

// The text as the column's format writes it into a statement.
void InsertRows::AppendLiteral(std::string& out, const DataColumn& column, std::string_view text) const {
  const ValueFormat& format = column.format;
  if (UsesControlText(text)) {
    out += m_settings.control_text.prefix;
    AppendHex(out, text);
    out += m_settings.control_text.suffix;
    return;
  }
  if (!format.simple) {
    out += FormatPhrase(format.format, {std::string(text)});
    return;
  }
  out += format.prefix;
  AppendQuotedText(out, format, text, m_settings.phrases.DataControl);
  out += format.suffix;
}

// A text with control characters goes as hex digits of its bytes where the section says how:
// long memos full of line breaks would otherwise become very deep expressions.
bool InsertRows::UsesControlText(std::string_view text) const {
  if (!m_value_text.IsText() || !m_settings.control_text.simple) return false;
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void InsertRows::WriteRowAlone(bool pieced) {
  CloseStatement();
  std::string& out = m_output.Text();
  out += m_table.statement_start;
  out += ' ';
  out += m_row;
  m_rows_in_statement = 1;
  CloseStatement();
  if (pieced && !m_settings.phrases.DataPieceEnd.empty()) m_output.Line(m_settings.phrases.DataPieceEnd);
}

void InsertRows::AddRowToStatement() {
  std::string& out = m_output.Text();
  if (m_rows_in_statement > 0) {
    out += m_settings.row_separator;
  } else {
    out += m_table.statement_start;
  }
  out += kLineEnd;
  out += "  ";
  out += m_row;
  ++m_rows_in_statement;
  m_statement_bytes += m_row.size();
  if (m_rows_in_statement >= m_settings.phrases.DataRows || m_statement_bytes >= kStatementBytes) CloseStatement();
  m_output.FlushWhenFull();
}

void InsertRows::CloseStatement() {
  if (m_rows_in_statement == 0) return;
  std::string& out = m_output.Text();
  out += m_settings.phrases.EOL;
  out += kLineEnd;
  m_rows_in_statement = 0;
  m_statement_bytes = 0;
  m_output.FlushWhenFull();
}

}  // namespace orvinel::sqlgen
