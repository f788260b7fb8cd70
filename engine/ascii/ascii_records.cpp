#include "engine/ascii/ascii_records.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "common/ascii_text.h"
#include "engine/ascii/ascii_table.h"
#include "engine/ascii/sch_schema.h"
#include "engine/code_page.h"
#include "engine/dbi_errors.h"
#include "engine/read_only_file.h"
#include "engine/table_files.h"
#include "engine/value_text.h"

namespace orvinel::engine {

using namespace ascii;

namespace {

// Lines are read this many bytes at a time; a record line may not be longer than the limit.
constexpr std::size_t kReadSize = 256 * 1024;
constexpr std::size_t kMaxLineLength = 1 << 20;
constexpr char kDosEndOfFile = 0x1A;
constexpr std::int32_t kMillisecondsPerDay = 86'400'000;

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool ParseInteger(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& result) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), result);
  return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() && result >= low &&
         result <= high;
}

// Whole digits at the front of `text`, at most `max_digits`; consumed from it.
bool TakeNumber(std::string_view& text, int min_digits, int max_digits, int& number) {
  int digits = 0;
  number = 0;
  while (digits < max_digits && !text.empty() && text.front() >= '0' && text.front() <= '9') {
    number = number * 10 + (text.front() - '0');
    text.remove_prefix(1);
    ++digits;
  }
  return digits >= min_digits;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// Dates as the engine's date settings write them: yyyy-mm-dd, m/d/yyyy (two-digit years in the
// 1900s, as the engine's year bias has it) or d.m.yyyy.
bool TakeDate(std::string_view& text, CivilDate& date) {
  int first = 0, second = 0, third = 0;
  std::string_view rest = text;
  if (TakeNumber(rest, 4, 4, first) && TakeChar(rest, '-') && TakeNumber(rest, 1, 2, second) && TakeChar(rest, '-') &&
      TakeNumber(rest, 1, 2, third)) {
    if (!IsCalendarDay(first, second, third)) return false;
    date = {first, static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(third)};
    text = rest;
    return true;
  }
  rest = text;
  if (!TakeNumber(rest, 1, 2, first)) return false;
  const char separator = rest.empty() ? ' ' : rest.front();
  if (separator != '/' && separator != '.') return false;
  rest.remove_prefix(1);
  if (!TakeNumber(rest, 1, 2, second) || !TakeChar(rest, separator)) return false;
  const std::size_t before = rest.size();
  if (!TakeNumber(rest, 2, 4, third) || before - rest.size() == 3) return false;
  if (before - rest.size() == 2) third += 1900;
  const int month = separator == '/' ? first : second;
  const int day = separator == '/' ? second : first;
  if (!IsCalendarDay(third, month, day)) return false;
  date = {third, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
  text = rest;
  return true;
}

// h:mm[:ss[.fff]] with an optional AM or PM.
bool TakeTime(std::string_view& text, std::int32_t& millisecond) {
  int hour = 0, minute = 0, second = 0, fraction = 0;
  std::string_view rest = text;
  if (!TakeNumber(rest, 1, 2, hour) || !TakeChar(rest, ':') || !TakeNumber(rest, 2, 2, minute)) return false;
  if (TakeChar(rest, ':')) {
    if (!TakeNumber(rest, 2, 2, second)) return false;
    if (TakeChar(rest, '.')) {
      const std::size_t before = rest.size();
      if (!TakeNumber(rest, 1, 3, fraction)) return false;
      for (std::size_t digits = before - rest.size(); digits < 3; ++digits) fraction *= 10;
    }
  }
  std::string_view suffix = TrimBlanks(rest);
  const std::string marker = UpperAscii(std::string(suffix.substr(0, std::min<std::size_t>(2, suffix.size()))));
  if (marker == "AM" || marker == "PM") {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (marker == "PM" ? 12 : 0);
    rest = suffix.substr(2);
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  millisecond = ((hour * 60 + minute) * 60 + second) * 1000 + fraction;
  text = rest;
  return true;
}

class AsciiRecordReader final : public RecordReader {
 public:
  AsciiRecordReader(const std::filesystem::path& txt_file, const DriverOptions& options);

  const std::vector<TFieldDef>& Fields() const override { return m_fields; }
  // A text table states no count.
  std::uint64_t RecordCount() const override { return 0; }
  bool Next() override;
  std::uint64_t RecordNumber() const override { return m_line_number; }
  void ReadValue(int index, FieldValue& value) override;

 private:
  bool NextLine();
  void SplitFixed();
  void SplitVarying();
  [[noreturn]] void Fail(std::uint64_t offset, const std::string& what) const;

  std::filesystem::path m_path;
  Schema m_schema;
  std::vector<TFieldDef> m_fields;
  ReadOnlyFile m_file;
  TextDecoder m_text;

  std::string m_buffer;       // bytes read and not yet consumed, from m_buffer_offset in the file
  std::uint64_t m_buffer_offset = 0;
  std::size_t m_position = 0;  // next line's start in m_buffer
  bool m_at_end = false;
  std::string_view m_line;
  std::uint64_t m_line_offset = 0;
  std::uint64_t m_line_number = 0;
  std::string m_unquoted;  // VARYING: the current record's values, delimiters removed
  std::vector<std::pair<std::size_t, std::size_t>> m_cells;  // per field: start and length in its text
  std::vector<bool> m_quoted;
};

AsciiRecordReader::AsciiRecordReader(const std::filesystem::path& txt_file, const DriverOptions& options)
    : m_path(txt_file),
      m_schema(ReadSchemaOf(txt_file, options.listings)),
      m_fields(ReadAsciiTable(txt_file, options).fields),
      m_file(txt_file),
      m_text(AsciiTextCodePage(m_schema, options).code_page) {
  m_cells.resize(m_schema.fields.size());
  m_quoted.resize(m_schema.fields.size());
}

void AsciiRecordReader::Fail(std::uint64_t offset, const std::string& what) const {
  throw EDBEngineError(DBIERR_FILECORRUPT,
                       {{"Table", m_path.string()}, {"File", m_path.string()}, {"Record", std::to_string(m_line_number)}},
                       AtOffset(offset, what));
}

bool AsciiRecordReader::NextLine() {
  for (;;) {
    const std::size_t end = m_buffer.find('\n', m_position);
    if (end != std::string::npos || m_at_end) {
      if (end == std::string::npos && m_position >= m_buffer.size()) return false;
      const std::size_t stop = end == std::string::npos ? m_buffer.size() : end;
      m_line = std::string_view(m_buffer).substr(m_position, stop - m_position);
      m_line_offset = m_buffer_offset + m_position;
      m_position = end == std::string::npos ? m_buffer.size() : end + 1;
      ++m_line_number;
      if (!m_line.empty() && m_line.back() == '\r') m_line.remove_suffix(1);
      // DOS programs end a text file with 0x1A: nothing after it is data.
      if (const auto mark = m_line.find(kDosEndOfFile); mark != std::string_view::npos && end == std::string::npos) {
        m_line = m_line.substr(0, mark);
      }
      if (!m_line.empty() && m_line.front() == kDosEndOfFile) {
        m_at_end = true;
        m_position = m_buffer.size();
        m_line = {};
      }
      if (m_line.size() > kMaxLineLength) Fail(m_line_offset, "the line is longer than " + std::to_string(kMaxLineLength) + " bytes");
      return true;
    }
    if (m_buffer.size() - m_position > kMaxLineLength) {
      ++m_line_number;
      Fail(m_buffer_offset + m_position, "the line is longer than " + std::to_string(kMaxLineLength) + " bytes");
    }
    // Keep the unfinished line and read on after it.
    m_buffer.erase(0, m_position);
    m_buffer_offset += m_position;
    m_position = 0;
    const std::size_t used = m_buffer.size();
    const std::uint64_t from = m_buffer_offset + used;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kReadSize, m_file.Size() > from ? m_file.Size() - from : 0));
    m_buffer.resize(used + wanted);
    const std::size_t got = m_file.ReadAt(from, m_buffer.data() + used, wanted);
    m_buffer.resize(used + got);
    m_at_end = got < kReadSize;
  }
}

bool AsciiRecordReader::Next() {
  // Empty lines (a trailing one, a DOS end-of-file mark on its own) hold no record.
  while (NextLine()) {
    if (m_line.empty()) continue;
    if (m_schema.file_type == "VARYING") {
      SplitVarying();
    } else {
      SplitFixed();
    }
    return true;
  }
  m_line = {};
  return false;
}

void AsciiRecordReader::SplitFixed() {
  std::size_t start = 0;
  for (std::size_t i = 0; i < m_schema.fields.size(); ++i) {
    const SchemaField& field = m_schema.fields[i];
    if (field.offset >= 0) start = static_cast<std::size_t>(field.offset);
    // A line may end early where its last values are blank.
    const std::size_t from = std::min(start, m_line.size());
    m_cells[i] = {from, std::min(m_line.size(), start + static_cast<std::size_t>(field.width)) - from};
    m_quoted[i] = false;
    start += static_cast<std::size_t>(field.width);
  }
}

void AsciiRecordReader::SplitVarying() {
  m_unquoted.clear();
  std::size_t at = 0;
  for (std::size_t i = 0; i < m_schema.fields.size(); ++i) {
    const std::size_t cell_start = m_unquoted.size();
    bool quoted = false;
    while (at < m_line.size() && m_line[at] == ' ') ++at;
    if (at < m_line.size() && m_line[at] == m_schema.delimiter) {
      // Quoted: up to the closing delimiter; a doubled delimiter stands for one.
      quoted = true;
      const std::size_t open = at++;
      for (;;) {
        if (at >= m_line.size()) Fail(m_line_offset + open, "a value opened with " + std::string(1, m_schema.delimiter) + " is not closed on its line");
        if (m_line[at] == m_schema.delimiter) {
          if (at + 1 < m_line.size() && m_line[at + 1] == m_schema.delimiter) {
            m_unquoted += m_schema.delimiter;
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        m_unquoted += m_line[at++];
      }
      while (at < m_line.size() && m_line[at] == ' ') ++at;
    } else {
      while (at < m_line.size() && m_line[at] != m_schema.separator) m_unquoted += m_line[at++];
    }
    m_cells[i] = {cell_start, m_unquoted.size() - cell_start};
    m_quoted[i] = quoted;
    if (at < m_line.size()) {
      if (m_line[at] != m_schema.separator) {
        Fail(m_line_offset + at, "value " + std::to_string(i + 1) + " is followed by \"" + std::string(1, m_line[at]) +
                                     "\", not the separator");
      }
      if (i + 1 == m_schema.fields.size()) {
        Fail(m_line_offset + at, "the line holds more than the schema's " + std::to_string(m_schema.fields.size()) + " values");
      }
      ++at;
    }
  }
}

void AsciiRecordReader::ReadValue(int index, FieldValue& value) {
  if (m_line.empty() || index < 0 || static_cast<std::size_t>(index) >= m_schema.fields.size()) {
    throw EDBEngineError(DBIERR_INVALIDPARAM, {{"Table", m_path.string()}},
                         m_line.empty() ? "no current record" : "field " + std::to_string(index) + " is not one of the table's");
  }
  const SchemaField& field = m_schema.fields[static_cast<std::size_t>(index)];
  const auto [start, length] = m_cells[static_cast<std::size_t>(index)];
  const std::string_view stored =
      std::string_view(m_schema.file_type == "VARYING" ? std::string_view(m_unquoted) : m_line).substr(start, length);
  if (field.type == "CHAR") {
    // Fixed columns are padded with blanks; a quoted value keeps its own.
    std::string_view text = stored;
    if (!m_quoted[static_cast<std::size_t>(index)]) {
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    }
    if (text.empty()) {
      value.kind = FieldValue::Kind::null;
      return;
    }
    value.kind = FieldValue::Kind::text;
    m_text.Decode(text, value.text);
    return;
  }
  const std::string_view text = TrimBlanks(stored);
  if (text.empty()) {
    value.kind = FieldValue::Kind::null;
    return;
  }
  if (field.type == "FLOAT") {
    double number = 0;
    std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()) {
      return SetInvalidText(value, "not a number", text);
    }
    value.kind = FieldValue::Kind::number;
    value.number = number;
    return;
  }
  if (field.type == "NUMBER" || field.type == "LONGINT") {
    const bool short_integer = field.type == "NUMBER";
    std::int64_t number = 0;
    if (!ParseInteger(text, short_integer ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min(),
                      short_integer ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max(),
                      number)) {
      return SetInvalidText(value, short_integer ? "not a 16-bit integer" : "not a 32-bit integer", text);
    }
    value.kind = FieldValue::Kind::integer;
    value.integer = number;
    return;
  }
  if (field.type == "BOOL") {
    const std::string upper = UpperAscii(std::string(text));
    if (upper == "T" || upper == "TRUE" || upper == "Y" || upper == "YES") {
      value.kind = FieldValue::Kind::boolean;
      value.integer = 1;
    } else if (upper == "F" || upper == "FALSE" || upper == "N" || upper == "NO") {
      value.kind = FieldValue::Kind::boolean;
      value.integer = 0;
    } else {
      SetInvalidText(value, "not a logical", text);
    }
    return;
  }
  std::string_view rest = text;
  if (field.type == "DATE") {
    if (!TakeDate(rest, value.date) || !rest.empty()) return SetInvalidText(value, "not a date", text);
    value.kind = FieldValue::Kind::date;
    return;
  }
  if (field.type == "TIME") {
    if (!TakeTime(rest, value.millisecond) || !TrimBlanks(rest).empty() || value.millisecond >= kMillisecondsPerDay) {
      return SetInvalidText(value, "not a time", text);
    }
    value.kind = FieldValue::Kind::time;
    return;
  }
  // TIMESTAMP: a date, a blank or "T", a time.
  if (!TakeDate(rest, value.date) || rest.empty() || (rest.front() != ' ' && rest.front() != 'T')) {
    return SetInvalidText(value, "not a timestamp", text);
  }
  rest = TrimBlanks(rest.substr(1));
  if (!TakeTime(rest, value.millisecond) || !TrimBlanks(rest).empty()) {
    return SetInvalidText(value, "not a timestamp", text);
  }
  value.kind = FieldValue::Kind::timestamp;
}

}  // namespace

std::unique_ptr<RecordReader> OpenAsciiRecords(const std::filesystem::path& txt_file, const DriverOptions& options) {
  return std::make_unique<AsciiRecordReader>(txt_file, options);
}

}  // namespace orvinel::engine
