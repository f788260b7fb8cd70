/*
 * Delivers the rows of a snapshot's table, joining several source tables into one run of records
 * and picking, for each kept field, the source field it comes from. Next moves on to the following
 * table when the current one ends, and ReadValue fetches a value from the current reader, then
 * turns text into numbers or applies the column's trimming and blank rules. OpenTableRows uses
 * this wrapper only when the snapshot asks for something other than the table as read.
 */
#include "engine/table_rows.h"

#include <charconv>
#include <string_view>

#include "common/ascii_text.h"

namespace orvinel::engine {
namespace {

constexpr std::string_view kTextBlanks = " \t";

bool IsTextType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo || type == ftFmtMemo;
}

bool IsWholeNumberType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint || type == ftAutoInc;
}

bool IsDecimalType(TFieldType type) { return type == ftFloat || type == ftCurrency || type == ftBCD; }

// Accepts "-12.50", ".5" and "5."; refuses "-", ".", "+5", "1e3" and "1.2.3". At least one digit
// is required.
bool IsDecimalText(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  bool digits = false;
  bool point = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
    } else {
      return false;
    }
  }
  return digits;
}

// Text of a field treated as a number: the number it spells, NULL for blanks, otherwise a value
// nobody can read, which the bad-value policy settles.
void TextAsNumber(TFieldType type, FieldValue& value) {
  const std::string text = Trim(value.text, kTextBlanks);
  if (text.empty()) {
    value.kind = FieldValue::Kind::null;
    return;
  }
  if (IsWholeNumberType(type)) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use, so the end is checked too: "12a"
    // parses as 12 but is refused. A number beyond 64 bits sets the error.
    if (error == std::errc() && end == text.data() + text.size()) {
      value.kind = FieldValue::Kind::integer;
      value.integer = number;
      return;
    }
    SetInvalidText(value, "the text is no whole number", text);
    return;
  }
  if (IsDecimalText(text)) {
    // The digits stay as text, so no precision is lost by going through a double.
    value.kind = FieldValue::Kind::decimal;
    value.text = text;
    return;
  }
  SetInvalidText(value, "the text is no number", text);
}

void TrimValue(TrimText trim, std::string& text) {
  if (trim == TrimText::right || trim == TrimText::both) {
    // For text of blanks alone the search finds nothing, and erasing from 0 empties it.
    const auto last = text.find_last_not_of(kTextBlanks);
    text.erase(last == std::string::npos ? 0 : last + 1);
  }
  // Without a non-blank character the search gives npos, which as a count erases the whole text.
  if (trim == TrimText::left || trim == TrimText::both) text.erase(0, text.find_first_not_of(kTextBlanks));
}

// The rows of one or more source tables, seen through the fields a snapshot's table keeps.
class TableRows final : public RecordReader {
 public:
  // The reader keeps references to the database and the snapshot, so both must outlive it. An
  // empty table list means the snapshot's own source table, and an empty column list means each
  // field is read from the same position in the source.
  TableRows(const DbiDatabase& database, const TableSnapshot& table)
      : m_database(database), m_table(table), m_tables(table.rows.tables) {
    if (m_tables.empty()) m_tables.push_back(table.SourceName());
    for (const auto& column : table.rows.columns) m_columns.push_back(column);
    if (m_columns.empty()) {
      for (std::size_t field = 0; field < table.fields.size(); ++field) m_columns.push_back({field});
    }
    // Each table's header is read once for the count; only one table is open at a time.
    for (std::size_t i = 1; i < m_tables.size(); ++i) {
      // The loop starts at 1 because the first table is opened below and stays open as the current
      // one. Each temporary reader closes at the end of its statement.
      m_count += OpenRecordReader(m_database, m_tables[i], ttDefault)->RecordCount();
    }
    m_current = OpenRecordReader(m_database, m_tables.front(), ttDefault);
    m_count += m_current->RecordCount();
  }

  const std::vector<TFieldDef>& Fields() const override { return m_table.fields; }
  std::uint64_t RecordCount() const override { return m_count; }
  bool Next() override {
    // A loop rather than a single test, since the next table may be empty too. With tables of 3, 0
    // and 2 records, m_passed_records is 3 when the third is reached, and its record number 2
    // becomes 5.
    while (!m_current->Next()) {
      if (m_at + 1 == m_tables.size()) return false;
      // The count must be taken before m_current is replaced by the next table's reader.
      m_passed_records += m_current->RecordCount();
      m_current = OpenRecordReader(m_database, m_tables[++m_at], ttDefault);
    }
    return true;
  }
  // Numbers run on from one table of the list to the next, so that each row has its own.
  std::uint64_t RecordNumber() const override { return m_passed_records + m_current->RecordNumber(); }
  void ReadValue(int index, FieldValue& value) override {
    const ColumnReading& column = m_columns[static_cast<std::size_t>(index)];
    m_current->ReadValue(Source(index), value);
    // The type is the one the snapshot gives the field, which may differ from the source's: text
    // read for a numeric field is converted, while values of other kinds pass as they are.
    const TFieldType type = m_table.fields[static_cast<std::size_t>(index)].DataType;
    if (value.kind == FieldValue::Kind::text && (IsWholeNumberType(type) || IsDecimalType(type))) {
      TextAsNumber(type, value);
      return;
    }
    if (!IsTextType(type)) return;
    if (value.kind == FieldValue::Kind::text) {
      TrimValue(column.trim, value.text);
      // The test ignores blanks whatever the trim setting, so "   " counts as blank even in an
      // untrimmed column; it then becomes NULL or empty text as the column asks.
      if (column.blank != BlankText::as_read && value.text.find_first_not_of(kTextBlanks) == std::string::npos) {
        value.text.clear();
        if (column.blank == BlankText::null) value.kind = FieldValue::Kind::null;
      }
    } else if (value.kind == FieldValue::Kind::null && column.blank == BlankText::empty) {
      value.kind = FieldValue::Kind::text;
      value.text.clear();
    }
  }
  void MemoText(std::string_view bytes, std::string& text) override { m_current->MemoText(bytes, text); }
  std::optional<std::uint64_t> PiecesLength(int index) override { return m_current->PiecesLength(Source(index)); }
  std::unique_ptr<ValuePieces> ReadPieces(int index) override { return m_current->ReadPieces(Source(index)); }
  std::unique_ptr<MemoTextPieces> MemoTextInPieces(int index) override {
    return m_current->MemoTextInPieces(Source(index));
  }

 private:
  // Turns a field's position in the snapshot into its position in the source table; calls to
  // m_current that take an index need the latter.
  int Source(int index) const { return static_cast<int>(m_columns[static_cast<std::size_t>(index)].source_field); }

  const DbiDatabase& m_database;
  const TableSnapshot& m_table;
  std::vector<std::string> m_tables;
  std::vector<ColumnReading> m_columns;
  // Position in m_tables of the table that m_current reads; the two must move together.
  std::size_t m_at = 0;
  std::uint64_t m_count = 0;
  std::uint64_t m_passed_records = 0;  // of the tables read before the current one
  std::unique_ptr<RecordReader> m_current;
};

}  // namespace

std::unique_ptr<RecordReader> OpenTableRows(const DbiDatabase& database, const TableSnapshot& table) {
  if (table.rows.AsRead()) return OpenRecordReader(database, table.SourceName(), ttDefault);
  return std::make_unique<TableRows>(database, table);
}

}  // namespace orvinel::engine
