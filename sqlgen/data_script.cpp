#include "sqlgen/data_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/base_name.h"
#include "common/text_file.h"
#include "common/utf8.h"
#include "engine/code_page.h"
#include "sqlgen/sql_map_file.h"
#include "sqlgen/name_limit.h"
#include "sqlgen/phrase_format.h"
#include "sqlgen/process_sql_tables.h"

namespace orvinel::sqlgen {
namespace {

using Kind = engine::FieldValue::Kind;

constexpr std::size_t kFlushBytes = 1 << 18;
// A statement of several rows is closed once it holds this much text, so that no server's packet
// or statement limit is reached by rows that happen to be long.
constexpr std::size_t kStatementBytes = 1 << 20;
constexpr std::uint64_t kProgressRows = 4096;
constexpr std::size_t kMaxReportedProblems = 20;
constexpr const char* kLineEnd = "\r\n";

bool IsBinaryType(engine::TFieldType type) {
  switch (type) {
    case engine::ftBytes: case engine::ftVarBytes: case engine::ftBlob: case engine::ftGraphic:
    case engine::ftFmtMemo: case engine::ftParadoxOle: case engine::ftDBaseOle: case engine::ftTypedBinary:
      return true;
    default:
      return false;
  }
}

bool IsNumberType(engine::TFieldType type) {
  switch (type) {
    case engine::ftSmallint: case engine::ftInteger: case engine::ftWord: case engine::ftAutoInc:
    case engine::ftLargeint: case engine::ftFloat: case engine::ftCurrency: case engine::ftBCD:
    case engine::ftBoolean:
      return true;
    default:
      return false;
  }
}

bool IsLengthLimitedText(engine::TFieldType type) {
  return type == engine::ftString || type == engine::ftFixedChar || type == engine::ftWideString;
}

char ClosingQuote(char opening) { return opening == '[' ? ']' : opening; }

std::optional<char> OpenQuoteAfter(std::string_view text) {
  std::optional<char> open;
  for (const char c : text) {
    if (!open && (c == '"' || c == '`' || c == '\'' || c == '[')) {
      open = c;
    } else if (open && c == ClosingQuote(*open)) {
      open.reset();
    }
  }
  return open;
}

std::string CopyEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// A value format split at its one text placeholder, so that rows are written without running the
// formatting routine for every value. Formats with more than that keep the routine.
struct ValueFormat {
  std::string format;
  bool simple = false;
  std::string prefix;
  std::string suffix;
  std::optional<char> quote;  // the quote open at the placeholder; its closing character is doubled
};

ValueFormat CompileFormat(const std::string& format) {
  ValueFormat compiled;
  compiled.format = format;
  std::string outside;
  std::optional<std::size_t> placeholder;
  std::size_t placeholder_length = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (format.compare(i, 2, "%%") == 0) {
      ++i;
      continue;
    }
    if (placeholder) return compiled;  // a second placeholder
    if (format.compare(i, 2, "%s") == 0) {
      placeholder_length = 2;
    } else if (format.compare(i, 4, "%0:s") == 0) {
      placeholder_length = 4;
    } else {
      return compiled;
    }
    placeholder = i;
    i += placeholder_length - 1;
  }
  const auto undouble = [](std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
      result += text[i];
      if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return result;
  };
  if (!placeholder) {
    compiled.prefix = undouble(format);
  } else {
    compiled.prefix = undouble(std::string_view(format).substr(0, *placeholder));
    compiled.suffix = undouble(std::string_view(format).substr(*placeholder + placeholder_length));
    compiled.quote = OpenQuoteAfter(format.substr(0, *placeholder));
  }
  compiled.simple = placeholder.has_value();
  return compiled;
}

enum class ValueClass : std::uint8_t { plain, memo, binary };

struct Column {
  engine::TFieldDef field;
  ValueClass value_class = ValueClass::plain;
  ValueFormat format;
  std::optional<std::size_t> max_characters;  // a text column's length
  std::optional<std::pair<int, int>> numeric;  // precision and scale of an exact numeric column
};

// The precision and scale of a column type such as "NUMERIC(19,4)" or "DECIMAL(10, 2)".
std::optional<std::pair<int, int>> NumericPrecision(const std::string& column_type) {
  std::string upper;
  for (const char c : column_type) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char* word : {"NUMERIC(", "DECIMAL(", "NUMBER("}) {
    const auto at = upper.find(word);
    if (at == std::string::npos) continue;
    int precision = 0;
    int scale = 0;
    if (std::sscanf(upper.c_str() + at + std::strlen(word), "%d , %d", &precision, &scale) >= 1) {
      return std::make_pair(precision, scale);
    }
  }
  return std::nullopt;
}

std::string ColumnTypeText(const std::string& sql_type, const engine::TFieldDef& field) {
  const auto first = sql_type.find("%d");
  if (first == std::string::npos) return sql_type;
  const bool two = sql_type.find("%d", first + 2) != std::string::npos;
  std::string text = sql_type;
  const auto put = [&](std::int64_t number) { text.replace(text.find("%d"), 2, std::to_string(number)); };
  if (!two) {
    put(field.Size);
  } else if (field.DataType == engine::ftBCD) {
    put(field.Precision);
    put(field.Size);
  } else {
    put(field.Size);
    put(0);
  }
  return text;
}

// Writes `value` as `width` digits (more when it needs them) at `at`; returns the end.
char* PutDigits(char* at, unsigned value, int width) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 || length < width);
  while (length > 0) *at++ = digits[--length];
  return at;
}

void AppendDate(std::string& out, const engine::CivilDate& date) {
  char text[24];
  char* end = text;
  if (date.year >= 0 && date.year <= 9999) {
    // The common case without a loop: four digits of year, two of month and day.
    const auto year = static_cast<unsigned>(date.year);
    const char digits[10] = {static_cast<char>('0' + year / 1000),      static_cast<char>('0' + year / 100 % 10),
                             static_cast<char>('0' + year / 10 % 10),   static_cast<char>('0' + year % 10),
                             '-',
                             static_cast<char>('0' + date.month / 10),  static_cast<char>('0' + date.month % 10),
                             '-',
                             static_cast<char>('0' + date.day / 10),    static_cast<char>('0' + date.day % 10)};
    out.append(digits, sizeof digits);
    return;
  }
  if (date.year < 0) *end++ = '-';
  end = PutDigits(end, static_cast<unsigned>(date.year < 0 ? -date.year : date.year), 4);
  *end++ = '-';
  end = PutDigits(end, date.month, 2);
  *end++ = '-';
  end = PutDigits(end, date.day, 2);
  out.append(text, end);
}

void AppendTime(std::string& out, std::int32_t millisecond) {
  const auto ms = static_cast<unsigned>(millisecond);
  char text[24];
  char* end = PutDigits(text, ms / 3600000, 2);
  *end++ = ':';
  end = PutDigits(end, ms / 60000 % 60, 2);
  *end++ = ':';
  end = PutDigits(end, ms / 1000 % 60, 2);
  *end++ = '.';
  end = PutDigits(end, ms % 1000, 3);
  out.append(text, end);
}

bool IsAscii(std::string_view bytes) {
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; at < bytes.size(); ++at) {
    if (static_cast<unsigned char>(bytes[at]) >= 0x80) return false;
  }
  return true;
}

// Appends text with COPY's escapes for backslash, TAB, LF and CR, in runs between them.
// Whether any of the eight bytes of `word` is a control character or a backslash, the bytes
// COPY escapes (no carry crosses a byte in either test).
bool MayNeedCopyEscape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighBits;
  const std::uint64_t backslash = word ^ (kOnes * '\\');
  return (below_space | ((backslash - kOnes) & ~backslash & kHighBits)) != 0;
}

void AppendCopyEscaped(std::string& out, std::string_view text) {
  // Most bytes need no escape: eight at a time, and byte by byte only through a word that may.
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
      std::memcpy(&word, text.data() + at, 8);
      if (MayNeedCopyEscape(word)) break;
    }
    if (at + 8 > text.size()) {
      // The last bytes: as one word that ends with the text (or, in a short text, is padded with
      // letters), so that a clean end takes no loop.
      std::uint64_t word = 0x4141414141414141ull;
      const std::size_t last = text.size() >= 8 ? text.size() - 8 : 0;
      std::memcpy(&word, text.data() + last, std::min<std::size_t>(8, text.size()));
      if (!MayNeedCopyEscape(word)) break;
    }
    for (const std::size_t stop = std::min(at + 8, text.size()); at < stop; ++at) {
      const char* escape = nullptr;
      switch (text[at]) {
        case '\\': escape = "\\\\"; break;
        case '\t': escape = "\\t"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        default: continue;
      }
      out.append(text.data() + start, at - start);
      out.append(escape, 2);
      start = at + 1;
    }
  }
  out.append(text.data() + start, text.size() - start);
}

// Whether the text holds a NUL byte: eight bytes at a time, as most texts hold none.
bool HoldsNul(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const auto holds_zero = [](std::uint64_t word) { return ((word - kOnes) & ~word & kHighBits) != 0; };
  std::size_t at = 0;
  for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
    std::memcpy(&word, text.data() + at, 8);
    if (holds_zero(word)) return true;
  }
  if (at == text.size()) return false;
  // The rest in one word, padded with ones.
  std::uint64_t word = ~0ull;
  std::memcpy(&word, text.data() + at, text.size() - at);
  return holds_zero(word);
}

template <typename Number>
void AppendNumber(std::string& out, Number number) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

void AppendHex(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::size_t start = out.size();
  out.resize(start + bytes.size() * 2);
  char* target = out.data() + start;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    *target++ = kDigits[byte >> 4];
    *target++ = kDigits[byte & 15];
  }
}

// Digits before and after the point of an exact decimal text ("-12.50" → 2 and 2).
std::pair<int, int> DecimalDigits(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  // Short texts: a loop costs less than a library search.
  std::size_t point = 0;
  while (point < text.size() && text[point] != '.') ++point;
  if (point == text.size()) point = std::string_view::npos;
  std::string_view whole = text.substr(0, point);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  if (whole == "0") whole = {};
  std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  return {static_cast<int>(whole.size()), static_cast<int>(fraction.size())};
}

bool FitsNumeric(std::string_view text, const std::pair<int, int>& precision_scale) {
  const auto [whole, fraction] = DecimalDigits(text);
  return fraction <= precision_scale.second && whole <= precision_scale.first - precision_scale.second;
}

bool ParseDate(std::string_view text, engine::CivilDate& date) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  if (std::sscanf(std::string(text).c_str(), "%d-%u-%u", &year, &month, &day) != 3) return false;
  date = {year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
  return true;
}

auto DateKey(const engine::CivilDate& date) { return std::make_tuple(date.year, date.month, date.day); }

}  // namespace

struct DataScriptWriter::State {
  const SqlMaps& maps;
  int entry_count = 0;
  std::string server;
  std::function<void(std::string_view)> sink;
  std::string buffer;
  bool copy_mode = false;
  std::size_t rows_per_statement = 1;
  std::string row_separator = ",";
  std::size_t literal_limit = 0;  // 0: no limit
  bool invalid_as_null = false;
  bool text_without_nul = false;
  engine::CivilDate first_date{1, 1, 1};
  engine::CivilDate last_date{9999, 12, 31};
  std::vector<std::string> problems;
  std::size_t problem_count = 0;
  std::vector<std::string> replaced;
  ValueFormat control_text;  // DataControlText, when the section has it
  bool raw_is_text = false;  // `raw_text` is text (not digits or hex)

  // Per table.
  std::string table_name;
  std::string base_name;
  std::vector<Column> columns;
  std::vector<engine::FieldValue> values;  // the current record's
  std::string raw;
  // The value's text before formatting, as RawText left it: `raw`, or the text the reader
  // decoded into `values`, which serves until the next record is read.
  std::string_view raw_text;
  std::vector<std::string> literals;
  std::vector<bool> literal_is_null;

  State(const SqlMaps& m) : maps(m) {}

  void Line(std::string_view text) {
    buffer.append(text);
    buffer.append(kLineEnd);
    if (buffer.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    if (buffer.empty()) return;
    sink(buffer);
    buffer.clear();
  }

  // Whether a decimal text fits the precision and scale of an exact numeric column; a problem
  // when it does not.
  bool FitsColumn(std::uint64_t record, const Column& column, std::string_view decimal) {
    if (FitsNumeric(decimal, *column.numeric)) return true;
    Problem(record, column, "the value " + std::string(decimal) + " does not fit the column's precision and scale (" +
                                std::to_string(column.numeric->first) + "," + std::to_string(column.numeric->second) +
                                ")");
    return false;
  }

  void Problem(std::uint64_t record, const Column& column, const std::string& reason) {
    const std::string text = "Table " + table_name + ", record " + std::to_string(record) + ", field " +
                             column.field.Name + ": " + reason;
    if (invalid_as_null) {
      replaced.push_back(text + " (written as NULL)");
      return;
    }
    ++problem_count;
    if (problems.size() < kMaxReportedProblems) problems.push_back(text);
  }

  // The value's text before formatting, in `raw_text`; false for NULL (a problem makes it NULL too).
  bool RawText(std::uint64_t record, const Column& column, const engine::FieldValue& value) {
    raw.clear();
    raw_text = {};
    raw_is_text = false;
    const bool present = FormatRaw(record, column, value);
    if (raw_text.empty()) raw_text = raw;
    return present;
  }

  // RawText's work: the kinds that arrive as text point `raw_text` at it, the others write `raw`.
  bool FormatRaw(std::uint64_t record, const Column& column, const engine::FieldValue& value) {
    switch (value.kind) {
      case Kind::null:
        return false;
      case Kind::invalid:
        Problem(record, column, "the stored value cannot be read: " + value.text);
        return false;
      case Kind::integer:
        AppendNumber(raw, value.integer);
        return true;
      case Kind::number:
        if (!std::isfinite(value.number)) {
          Problem(record, column, "the value is not a finite number");
          return false;
        }
        if (value.number == 0) {
          raw = "0";
        } else {
          AppendNumber(raw, value.number);
        }
        if (column.numeric) {
          // The shortest text that reads back as the same double; more decimals than the column
          // keeps would be rounded by the server. A double holds 15 significant digits for sure:
          // money kept as a double (134.85000000000002) is written as those digits (134.85) when
          // they fit the column.
          if (raw.find('e') == std::string::npos && !FitsNumeric(raw, *column.numeric)) {
            char digits[32];
            std::snprintf(digits, sizeof digits, "%.15g", value.number);
            if (std::strchr(digits, 'e') == nullptr && FitsNumeric(digits, *column.numeric)) raw = digits;
          }
          if (raw.find('e') == std::string::npos) return FitsColumn(record, column, raw);
        }
        return true;
      case Kind::decimal: {
        raw_text = value.text;
        return !column.numeric || FitsColumn(record, column, raw_text);
      }
      case Kind::boolean:
        raw = value.integer ? "TRUE" : "FALSE";
        return true;
      case Kind::date:
      case Kind::timestamp:
        if (DateKey(value.date) < DateKey(first_date) || DateKey(value.date) > DateKey(last_date)) {
          std::string date;
          AppendDate(date, value.date);
          Problem(record, column, "the date " + date + " is outside the range the server holds");
          return false;
        }
        AppendDate(raw, value.date);
        if (value.kind == Kind::timestamp) {
          raw += ' ';
          AppendTime(raw, value.millisecond);
        }
        return true;
      case Kind::time:
        AppendTime(raw, value.millisecond);
        return true;
      case Kind::text:
      case Kind::bytes:
        if (column.value_class == ValueClass::binary) {
          AppendHex(raw, value.text);
          return true;
        }
        raw_is_text = true;
        if (value.kind == Kind::bytes || column.value_class == ValueClass::memo) {
          if (value.kind == Kind::text || IsAscii(value.text)) {
            raw_text = value.text;
          } else {
            reader->MemoText(value.text, raw);
            raw_text = raw;
          }
        } else {
          raw_text = value.text;
        }
        if (text_without_nul && HoldsNul(raw_text)) {
          Problem(record, column, "the text holds the character NUL, which " + server + " text cannot hold");
          return false;
        }
        if (column.max_characters && raw_text.size() > *column.max_characters) {
          const std::size_t characters = CodePointCount(raw_text);
          if (characters > *column.max_characters) {
            Problem(record, column, "the text of " + std::to_string(characters) +
                                        " characters is longer than its column (" +
                                        std::to_string(*column.max_characters) + ")");
            return false;
          }
        }
        return true;
    }
    return false;
  }
  engine::RecordReader* reader = nullptr;  // the table's, while its rows are written

  // The raw text as the column's format writes it into a statement.
  void AppendLiteral(std::string& out, const Column& column, std::string_view text) const {
    const ValueFormat& format = column.format;
    if (copy_mode) {
      if (!format.prefix.empty()) out += format.prefix;
      // Numbers, dates, times and hex digits hold nothing to escape.
      if (raw_is_text) {
        AppendCopyEscaped(out, text);
      } else {
        out += text;
      }
      if (!format.suffix.empty()) out += format.suffix;
      return;
    }
    if (UsesControlText(text)) {
      out += control_text.prefix;
      AppendHex(out, text);
      out += control_text.suffix;
      return;
    }
    if (!format.simple) {
      out += FormatPhrase(format.format, {std::string(text)});
      return;
    }
    out += format.prefix;
    AppendEscaped(out, column, text);
    out += format.suffix;
  }

  // A text with control characters goes as hex digits of its bytes where the section says how:
  // long memos full of line breaks would otherwise become very deep expressions.
  bool UsesControlText(std::string_view text) const {
    if (!raw_is_text || !control_text.simple) return false;
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  }

  // The value in `raw_text` sent in pieces of at most half the literal limit each, as value `number`.
  void WritePieces(std::int64_t number, const Column& column) {
    const tSQLStrings& phrases = maps.SqlPhrases;
    const std::size_t budget = std::max<std::size_t>(literal_limit / 2, 16);
    const std::string_view text = raw_text;
    const bool as_hex = UsesControlText(text);
    const ValueFormat& format = as_hex ? control_text : column.format;
    std::string piece;
    std::string encoded;
    bool first = true;
    const auto emit = [&] {
      const std::string literal = format.prefix + piece + format.suffix;
      const std::string& phrase = first || phrases.DataPieceNext.empty() ? phrases.DataPieceFirst : phrases.DataPieceNext;
      Line(FormatPhrase(phrase, {number, literal}));
      first = false;
      piece.clear();
    };
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t unit = 1;
      const auto lead = static_cast<unsigned char>(text[at]);
      if (column.value_class == ValueClass::binary) {
        unit = 2;
      } else if (lead >= 0xF0) {
        unit = 4;
      } else if (lead >= 0xE0) {
        unit = 3;
      } else if (lead >= 0xC0) {
        unit = 2;
      }
      unit = std::min(unit, text.size() - at);
      encoded.clear();
      if (as_hex) {
        AppendHex(encoded, text.substr(at, unit));
      } else {
        AppendEscaped(encoded, column, text.substr(at, unit));
      }
      if (!piece.empty() && piece.size() + encoded.size() > budget) emit();
      piece += encoded;
      at += unit;
    }
    if (!piece.empty() || first) emit();
  }

  void AppendEscaped(std::string& out, const Column& column, std::string_view text) const {
    const ValueFormat& format = column.format;
    if (!format.quote) {
      out.append(text);
      return;
    }
    const char closing = ClosingQuote(*format.quote);
    const std::string& control = maps.SqlPhrases.DataControl;
    for (const char c : text) {
      if (c == closing) {
        out += c;
        out += c;
      } else if (static_cast<unsigned char>(c) < 0x20 && !control.empty()) {
        out += FormatPhrase(control, {std::int64_t{static_cast<unsigned char>(c)}});
      } else {
        out += c;
      }
    }
  }
};

DataScriptWriter::DataScriptWriter(const SqlMaps& maps, int entry_count, const std::string& server,
                                   std::function<void(std::string_view)> sink)
    : m_state(std::make_unique<State>(maps)) {
  State& state = *m_state;
  const tSQLStrings& phrases = maps.SqlPhrases;
  state.entry_count = entry_count;
  state.server = server;
  state.sink = std::move(sink);
  state.copy_mode = !phrases.DataCopy.empty();
  if (!state.copy_mode && phrases.DataInsert.empty()) {
    throw EDataError("The section [" + server + "] of SQL Maps.txt has no data phrases (DataInsert or DataCopy): "
                     "no data script can be written for " + server + ".");
  }
  const auto number = [&](const std::string& text, const char* key) -> std::size_t {
    if (text.empty()) return 0;
    std::size_t result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size()) {
      throw EDataError("The section [" + server + "] of SQL Maps.txt: " + key + " is not a number: " + text);
    }
    return result;
  };
  state.rows_per_statement = std::max<std::size_t>(1, number(phrases.DataRows, "DataRows"));
  state.literal_limit = number(phrases.DataLiteralLimit, "DataLiteralLimit");
  if (!phrases.DataRowSeparator.empty()) state.row_separator = phrases.DataRowSeparator;
  state.invalid_as_null = phrases.DataInvalid == "NULL";
  state.text_without_nul = phrases.DataTextNul == "NO";
  if (!phrases.DataControlText.empty()) state.control_text = CompileFormat(phrases.DataControlText);
  if (!phrases.DataDateRange.empty()) {
    const auto blank = phrases.DataDateRange.find(' ');
    if (blank == std::string::npos || !ParseDate(phrases.DataDateRange.substr(0, blank), state.first_date) ||
        !ParseDate(phrases.DataDateRange.substr(blank + 1), state.last_date)) {
      throw EDataError("The section [" + server + "] of SQL Maps.txt: DataDateRange is not two dates: " +
                       phrases.DataDateRange);
    }
  }
}

DataScriptWriter::~DataScriptWriter() = default;

const std::vector<std::string>& DataScriptWriter::Replaced() const { return m_state->replaced; }

void DataScriptWriter::Begin() {
  if (!m_state->maps.SqlPhrases.DataBegin.empty()) m_state->Line(m_state->maps.SqlPhrases.DataBegin);
}

void DataScriptWriter::End() {
  State& state = *m_state;
  if (!state.maps.SqlPhrases.DataEnd.empty()) state.Line(state.maps.SqlPhrases.DataEnd);
  if (state.problem_count > 0) {
    std::string message = "The data script was not written: " + std::to_string(state.problem_count) +
                           (state.problem_count == 1 ? " value" : " values") + " cannot be held by " + state.server +
                           ".";
    for (const auto& problem : state.problems) message += "\n" + problem;
    if (state.problem_count > state.problems.size()) {
      message += "\n... and " + std::to_string(state.problem_count - state.problems.size()) + " more";
    }
    throw EDataError(message);
  }
  state.Flush();
}

std::uint64_t DataScriptWriter::WriteTable(const std::string& table_name, engine::RecordReader& reader,
                                           const DataProgress& progress) {
  State& state = *m_state;
  const SqlMaps& maps = state.maps;
  const tSQLStrings& phrases = maps.SqlPhrases;
  state.table_name = table_name;
  state.base_name = ExtractBaseName(table_name);
  state.reader = &reader;
  state.columns.clear();

  std::string column_list;
  std::optional<std::size_t> autoinc;
  const auto& fields = reader.Fields();
  for (std::size_t index = 0; index < fields.size(); ++index) {
    Column column;
    column.field = fields[index];
    const engine::TFieldType type = column.field.DataType;
    column.value_class = IsBinaryType(type)          ? ValueClass::binary
                         : type == engine::ftMemo ? ValueClass::memo
                                                  : ValueClass::plain;
    const tTypeMap* line = FindTypeLine(maps, state.entry_count, type);
    std::string format;
    if (line != nullptr && !line->DataFormat.empty()) {
      format = line->DataFormat;
    } else if (state.copy_mode) {
      format = "%s";
    } else if (line != nullptr && !line->DefaultFormat.empty()) {
      format = line->DefaultFormat;
    } else {
      format = IsNumberType(type) ? "%s" : "'%s'";
    }
    column.format = CompileFormat(format);
    if (state.copy_mode) {
      column.format.prefix = CopyEscaped(column.format.prefix);
      column.format.suffix = CopyEscaped(column.format.suffix);
    }
    if (line != nullptr) {
      const std::string column_type = ColumnTypeText(line->SqlType, column.field);
      if (IsLengthLimitedText(type) && line->SqlType.find("%d") != std::string::npos) {
        column.max_characters = column.field.Size;
      }
      column.numeric = NumericPrecision(column_type);
    }
    if (type == engine::ftAutoInc && !autoinc) autoinc = index;
    if (!column_list.empty()) column_list += ", ";
    column_list += FormatPhrase(phrases.FieldMask, {column.field.Name});
    state.columns.push_back(std::move(column));
  }

  state.Line(phrases.StartComment + " Data of table " + CommentText(table_name, phrases) + "  " + phrases.EndComment);
  const std::string autoinc_name = autoinc ? fields[*autoinc].Name : std::string();
  if (autoinc && !phrases.DataIdentityStart.empty()) {
    state.Line(FormatPhrase(phrases.DataIdentityStart, {state.base_name, autoinc_name}));
  }
  const std::string statement_start =
      FormatPhrase(state.copy_mode ? phrases.DataCopy : phrases.DataInsert, {state.base_name, column_list});
  try {
    CheckNameLengths({statement_start}, phrases, state.server, table_name);
  } catch (const ENameTooLong& error) {
    throw EDataError(error.what());
  }
  if (state.copy_mode) state.Line(statement_start);

  const std::uint64_t total = reader.RecordCount();
  if (progress && !progress(table_name, 0, total)) throw EDataCancelled();
  std::uint64_t rows = 0;
  std::int64_t highest = 0;
  std::size_t rows_in_statement = 0;
  std::size_t statement_bytes = 0;
  std::string row;
  const std::size_t column_count = state.columns.size();
  state.literals.resize(column_count);
  state.literal_is_null.resize(column_count);

  const auto close_statement = [&] {
    if (rows_in_statement == 0) return;
    state.buffer += phrases.EOL;
    state.buffer += kLineEnd;
    rows_in_statement = 0;
    statement_bytes = 0;
    if (state.buffer.size() >= kFlushBytes) state.Flush();
  };

  while (reader.Next()) {
    const std::uint64_t record = reader.RecordNumber();
    reader.ReadValues(state.values);
    if (autoinc && state.values[*autoinc].kind == Kind::integer) {
      highest = std::max(highest, state.values[*autoinc].integer);
    }
    if (state.copy_mode) {
      std::string& out = state.buffer;
      for (std::size_t index = 0; index < column_count; ++index) {
        if (index > 0) out += '\t';
        const Column& column = state.columns[index];
        if (!state.RawText(record, column, state.values[index])) {
          out += "\\N";
          continue;
        }
        state.AppendLiteral(out, column, state.raw_text);
      }
      out += kLineEnd;
      if (out.size() >= kFlushBytes) state.Flush();
    } else {
      std::size_t row_bytes = 0;
      for (std::size_t index = 0; index < column_count; ++index) {
        const Column& column = state.columns[index];
        std::string& literal = state.literals[index];
        literal.clear();
        const bool present = state.RawText(record, column, state.values[index]);
        state.literal_is_null[index] = !present;
        if (present) {
          state.AppendLiteral(literal, column, state.raw_text);
        } else {
          literal = "NULL";
        }
        row_bytes += literal.size();
      }
      // Values too long for one statement go to the server in pieces first, the longest first.
      bool pieced = false;
      if (state.literal_limit > 0 && row_bytes > state.literal_limit) {
        if (phrases.DataPieceFirst.empty() || phrases.DataPieceValue.empty()) {
          throw EDataError("Table " + table_name + ", record " + std::to_string(record) + ": the row needs " +
                           std::to_string(row_bytes) + " characters, more than DataLiteralLimit of [" +
                           state.server + "], and the section has no DataPieceFirst and DataPieceValue phrases.");
        }
        close_statement();
        while (row_bytes > state.literal_limit) {
          std::size_t longest = 0;
          for (std::size_t index = 1; index < column_count; ++index) {
            if (state.literals[index].size() > state.literals[longest].size()) longest = index;
          }
          const Column& column = state.columns[longest];
          if (state.literal_is_null[longest] || !column.format.simple) break;
          // The value again, as raw text.
          state.RawText(record, column, state.values[longest]);
          state.WritePieces(static_cast<std::int64_t>(longest) + 1, column);
          row_bytes -= state.literals[longest].size();
          state.literals[longest] = FormatPhrase(phrases.DataPieceValue, {static_cast<std::int64_t>(longest) + 1});
          row_bytes += state.literals[longest].size();
          state.literal_is_null[longest] = true;  // no longer a candidate
          pieced = true;
        }
      }
      row.clear();
      row += '(';
      for (std::size_t index = 0; index < column_count; ++index) {
        if (index > 0) row += ", ";
        row += state.literals[index];
      }
      row += ')';
      if (state.rows_per_statement == 1 || pieced) {
        close_statement();
        state.buffer += statement_start;
        state.buffer += ' ';
        state.buffer += row;
        rows_in_statement = 1;
        close_statement();
        if (pieced && !phrases.DataPieceEnd.empty()) state.Line(phrases.DataPieceEnd);
      } else {
        if (rows_in_statement > 0) {
          state.buffer += state.row_separator;
          state.buffer += kLineEnd;
        } else {
          state.buffer += statement_start;
          state.buffer += kLineEnd;
        }
        state.buffer += "  ";
        state.buffer += row;
        ++rows_in_statement;
        statement_bytes += row.size();
        if (rows_in_statement >= state.rows_per_statement || statement_bytes >= kStatementBytes) close_statement();
        if (state.buffer.size() >= kFlushBytes) state.Flush();
      }
    }
    ++rows;
    if (progress && rows % kProgressRows == 0 && !progress(table_name, rows, total)) throw EDataCancelled();
  }
  close_statement();
  if (state.copy_mode) state.Line("\\.");
  if (autoinc && !phrases.DataIdentityRestart.empty()) {
    state.Line(FormatPhrase(phrases.DataIdentityRestart,
                            {state.base_name, autoinc_name, highest, highest + 1}));
  }
  state.Line("");
  if (progress && !progress(table_name, rows, total)) throw EDataCancelled();
  return rows;
}

DataScriptCounts WriteDataScript(engine::Session& session, const std::string& database_name, const TablesList& tables,
                                 const std::string& target, SqlContext& context, const std::filesystem::path& file,
                                 const DataProgress& progress) {
  // A section of its own: phrases an earlier load left behind must not word this server's data.
  SqlMaps maps;
  const int entry_count = LoadSqlMaps(context.map_path, "[" + target + "]", maps, context.notices);
  if (entry_count == 0) {
    throw EDataError("No section [" + target + "] with field types in " + context.map_path.string() +
                     ": no data script can be written for " + target + ".");
  }
  DataScriptCounts counts;
  const std::vector<std::string> order = TablesInScriptOrder(session, database_name, tables);
  AtomicFileWriter output(file);
  DataScriptWriter writer(maps, entry_count, target, [&](std::string_view bytes) { output.Write(bytes); });
  const auto database = session.OpenDatabase(database_name);
  writer.Begin();
  for (const auto& name : order) {
    const auto reader = engine::OpenRecordReader(*database, name, engine::ttDefault);
    counts.tables.emplace_back(name, writer.WriteTable(name, *reader, progress));
  }
  writer.End();
  output.Commit();
  if (!writer.Replaced().empty()) {
    std::string text = std::to_string(writer.Replaced().size()) + " values were written as NULL:";
    for (std::size_t i = 0; i < writer.Replaced().size() && i < kMaxReportedProblems; ++i) {
      text += "\n" + writer.Replaced()[i];
    }
    context.notices.ShowMessage(text);
  }
  return counts;
}

}  // namespace orvinel::sqlgen
