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
      m_literal_is_null(table.columns.size()),
      m_streamed(table.columns.size()),
      m_streamed_as_hex(table.columns.size()),
      m_streamed_bytes(table.columns.size()) {}

bool InsertRows::Add(std::uint64_t record, const std::vector<engine::FieldValue>& values,
                     const std::vector<bool>& pieced) {
  m_streamed.assign(m_streamed.size(), false);
  const bool streams = std::find(pieced.begin(), pieced.end(), true) != pieced.end();
  const std::size_t row_bytes = streams ? ReadPiecedLiterals(record, values, pieced) : ReadLiterals(record, values);
  if (m_value_text.Problems().RowHasProblems() && !m_value_text.FinishRow(record, values, pieced)) return false;
  const std::size_t limit = m_settings.phrases.DataLiteralLimit;
  const bool pieced_first = limit > 0 && row_bytes > limit && PieceLongValues(record, values, row_bytes);
  m_row.clear();
  std::size_t row_length = 0;
  if (streams) {
    // Its values, the parentheses and the separators, as PutRow will write them.
    row_length = row_bytes + 2 + 2 * (m_literals.size() - 1);
  } else {
    PutRow(m_row);
    row_length = m_row.size();
  }
  if (m_settings.phrases.DataRows == 1 || pieced_first) {
    WriteRowAlone(pieced_first);
  } else {
    AddRowToStatement(row_length);
  }
  return true;
}

// The row as it stands in a statement; a long value is written as it is read.
void InsertRows::PutRow(std::string& out) {
  out += '(';
  for (std::size_t index = 0; index < m_literals.size(); ++index) {
    if (index > 0) out += ", ";
    if (!m_streamed[index]) {
      out += m_literals[index];
      continue;
    }
    const DataColumn& column = m_table.columns[index];
    const bool as_hex = m_streamed_as_hex[index];
    const ValueFormat& format = as_hex ? m_settings.control_text : column.format;
    out += format.prefix;
    m_value_text.ReadPieces(column, static_cast<int>(index), [&](std::string_view text) {
      if (as_hex) {
        AppendHex(out, text);
      } else {
        AppendQuotedText(out, format, text, m_settings.phrases.DataControl);
      }
      m_output.FlushWhenFull();
    });
    out += format.suffix;
  }
  out += ')';
}

// The literals of a row with long values read in pieces: those are read once for their checks and
// their literal's length, and written when the row is. Returns the literals' length together.
std::size_t InsertRows::ReadPiecedLiterals(std::uint64_t record, const std::vector<engine::FieldValue>& values,
                                           const std::vector<bool>& pieced) {
  std::size_t row_bytes = 0;
  std::string quoted;
  for (std::size_t index = 0; index < m_literals.size(); ++index) {
    if (!pieced[index]) {
      row_bytes += ReadLiteral(record, values, index);
      continue;
    }
    const DataColumn& column = m_table.columns[index];
    std::string& literal = m_literals[index];
    literal.clear();
    const bool is_text = column.value_class != ValueClass::binary;
    bool control = false;
    std::size_t text_bytes = 0;
    std::size_t quoted_bytes = 0;
    const bool present = m_value_text.CheckPieces(column, static_cast<int>(index), [&](std::string_view text) {
      text_bytes += text.size();
      control = control || std::any_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x20; });
      quoted.clear();
      AppendQuotedText(quoted, column.format, text, m_settings.phrases.DataControl);
      quoted_bytes += quoted.size();
    });
    m_literal_is_null[index] = !present;
    if (!present) {
      literal = "NULL";
      row_bytes += literal.size();
      continue;
    }
    // As UsesControlText decides for a value read whole.
    const bool as_hex = is_text && m_settings.control_text.simple && control;
    const ValueFormat& format = as_hex ? m_settings.control_text : column.format;
    m_streamed[index] = true;
    m_streamed_as_hex[index] = as_hex;
    m_streamed_bytes[index] = format.prefix.size() + (as_hex ? 2 * text_bytes : quoted_bytes) + format.suffix.size();
    row_bytes += m_streamed_bytes[index];
  }
  return row_bytes;
}

// Each value's literal; returns their length together.
std::size_t InsertRows::ReadLiterals(std::uint64_t record, const std::vector<engine::FieldValue>& values) {
  std::size_t row_bytes = 0;
  for (std::size_t index = 0; index < m_literals.size(); ++index) row_bytes += ReadLiteral(record, values, index);
  return row_bytes;
}

// The literal of value `index`; returns its length.
std::size_t InsertRows::ReadLiteral(std::uint64_t record, const std::vector<engine::FieldValue>& values,
                                    std::size_t index) {
  const DataColumn& column = m_table.columns[index];
  std::string& literal = m_literals[index];
  literal.clear();
  const bool present = m_value_text.Read(record, column, values[index]);
  m_literal_is_null[index] = !present;
  if (present) {
    AppendLiteral(literal, column, m_value_text.Text());
  } else {
    literal = "NULL";
  }
  return literal.size();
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
  const auto literal_bytes = [&](std::size_t index) {
    return m_streamed[index] ? m_streamed_bytes[index] : m_literals[index].size();
  };
  while (row_bytes > phrases.DataLiteralLimit) {
    std::size_t longest = 0;
    for (std::size_t index = 1; index < m_literals.size(); ++index) {
      if (literal_bytes(index) > literal_bytes(longest)) longest = index;
    }
    const DataColumn& column = m_table.columns[longest];
    if (m_literal_is_null[longest] || !column.format.simple) break;
    const auto number = static_cast<std::int64_t>(longest) + 1;
    if (m_streamed[longest]) {
      WritePieces(number, column, m_streamed_as_hex[longest], [&](const TextTaker& take) {
        m_value_text.ReadPieces(column, static_cast<int>(longest), take);
      });
      m_streamed[longest] = false;
    } else {
      // The value again, as text before formatting.
      m_value_text.Read(record, column, values[longest]);
      WritePieces(number, column, UsesControlText(m_value_text.Text()),
                  [&](const TextTaker& take) { take(m_value_text.Text()); });
    }
    row_bytes -= literal_bytes(longest);
    m_literals[longest] = FormatPhrase(phrases.DataPieceValue, {number});
    row_bytes += m_literals[longest].size();
    m_literal_is_null[longest] = true;  // no longer a candidate
    pieced = true;
  }
  return pieced;
}

// A value sent in pieces of at most half the literal limit each, as value `number`; `parts` hands
// its text to the piece writer in one or more parts of whole characters.
void InsertRows::WritePieces(std::int64_t number, const DataColumn& column, bool as_hex,
                             const std::function<void(const TextTaker&)>& parts) {
  const tSQLStrings& phrases = m_settings.phrases;
  const std::size_t budget = std::max<std::size_t>(phrases.DataLiteralLimit / 2, 16);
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
  parts([&](std::string_view text) {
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
  });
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
  if (m_row.empty()) {
    PutRow(out);
  } else {
    out += m_row;
  }
  m_rows_in_statement = 1;
  CloseStatement();
  if (pieced && !m_settings.phrases.DataPieceEnd.empty()) m_output.Line(m_settings.phrases.DataPieceEnd);
}

void InsertRows::AddRowToStatement(std::size_t row_bytes) {
  std::string& out = m_output.Text();
  if (m_rows_in_statement > 0) {
    out += m_settings.row_separator;
  } else {
    out += m_table.statement_start;
  }
  out += kLineEnd;
  out += "  ";
  if (m_row.empty()) {
    PutRow(out);
  } else {
    out += m_row;
  }
  ++m_rows_in_statement;
  m_statement_bytes += row_bytes;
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
