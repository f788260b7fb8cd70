/*
 * Turns one field value at a time into the text a data script carries, or records why the server
 * cannot hold it. Read clears the shared buffers and lets Format choose a writer by kind; the
 * result ends up in m_text, which views either m_raw or the value's own text. A refused value goes
 * through Problem into the current row's problems and comes back as false, just as NULL does. Long
 * values take another path, ReadPieces and CheckPieces, which stream decoded pieces to a callback.
 * StartTable has to come before memo bytes, pieces or FinishRow are handled, as these use its
 * reader.
 */
#include "sqlgen/value_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <tuple>

#include "common/utf8.h"
#include "sqlgen/data_error.h"
#include "sqlgen/sql_literals.h"

namespace orvinel::sqlgen {
namespace {

using Kind = engine::FieldValue::Kind;

// Writes `value` as `width` digits (more when it needs them) at `at`; returns the end.
char* PutDigits(char* at, unsigned value, int width) {
  // The digits come out lowest first and are then copied in reverse: 7 at width 2 gives '7', '0'
  // and is written as "07". The do loop runs at least once, so 0 still yields a digit. No
  // terminating NUL is written; callers use the returned end.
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
  // Years outside 0 to 9999 would break the fixed ten-character layout, so they take the slower
  // path below.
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
  // Here the sign is written apart from the padded year: -43 gives "-0043-" and 12345 gives
  // "12345-". Dates that are out of range also pass through here, for the text of their problem.
  char text[24];
  char* end = text;
  if (date.year < 0) *end++ = '-';
  end = PutDigits(end, static_cast<unsigned>(date.year < 0 ? -date.year : date.year), 4);
  *end++ = '-';
  end = PutDigits(end, date.month, 2);
  *end++ = '-';
  end = PutDigits(end, date.day, 2);
  out.append(text, end);
}

// Splits a count of milliseconds since midnight: 3723004 gives 1 hour, 62 % 60 = 2 minutes, 3723 %
// 60 = 3 seconds and 4 milliseconds, so "01:02:03.004".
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
    // memcpy rather than a cast, because the text may start at any address and a direct 64-bit
    // load could be misaligned.
    std::memcpy(&word, bytes.data() + at, 8);
    // The mask picks the top bit of each of the eight bytes; a set one means a byte of 0x80 or
    // more.
    if (word & 0x8080808080808080ull) return false;
  }
  for (; at < bytes.size(); ++at) {
    if (static_cast<unsigned char>(bytes[at]) >= 0x80) return false;
  }
  return true;
}

// Whether the text holds a NUL byte: eight bytes at a time, as most texts hold none.
bool HoldsNul(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  // A zero byte minus one borrows and becomes 0xFF, while its complement is also 0xFF, so its high
  // bit survives both masks. A byte of 0x80 or more is cleared by ~word. A borrow can wrongly mark
  // a 0x01 just above a zero byte, but then there is a zero byte anyway, so the yes or no answer
  // stays right.
  const auto holds_zero = [](std::uint64_t word) { return ((word - kOnes) & ~word & kHighBits) != 0; };
  std::size_t at = 0;
  for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
    std::memcpy(&word, text.data() + at, 8);
    if (holds_zero(word)) return true;
  }
  if (at == text.size()) return false;
  // The rest in one word, padded with ones.
  std::uint64_t word = ~0ull;
  // Copies just the one to seven bytes left over; the bytes not overwritten stay 0xFF and so
  // cannot pass for a NUL.
  std::memcpy(&word, text.data() + at, text.size() - at);
  return holds_zero(word);
}

template <typename Number>
void AppendNumber(std::string& out, Number number) {
  // Room for the longest 64-bit integer (20 characters) and the longest shortest-form double (24).
  // to_chars ignores the locale, so the decimal sign is a point whatever the program's settings.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

// Digits before and after the point of an exact decimal text ("-12.50" → 2 and 2).
std::pair<int, int> DecimalDigits(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  // Short texts: a loop costs less than a library search.
  std::size_t point = 0;
  while (point < text.size() && text[point] != '.') ++point;
  // With no point, npos makes substr take the whole text as the integer part and leaves the
  // fraction empty.
  if (point == text.size()) point = std::string_view::npos;
  std::string_view whole = text.substr(0, point);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  // A lone zero before the point takes up no digit of precision: "0.50" counts as 0 and 1, and so
  // fits a column of precision 2 and scale 2.
  if (whole == "0") whole = {};
  std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  return {static_cast<int>(whole.size()), static_cast<int>(fraction.size())};
}

// The digits of an exact decimal text from its first to its last that is not zero ("-0.0120" → 2).
std::size_t SignificantDigits(std::string_view text) {
  const auto first = text.find_first_of("123456789");
  // Zero in any spelling has no significant digit.
  if (first == std::string_view::npos) return 0;
  const auto last = text.find_last_of("123456789");
  // The point is subtracted only when it lies inside the counted span: "100.5" spans five
  // characters and gives 4, while in "12.00" the point comes after the last nonzero digit and the
  // answer is 2. A missing point is npos, the largest value, so the comparison is false.
  const bool point_between = text.find('.', first) < last;
  return last - first + 1 - (point_between ? 1 : 0);
}

// The pair is precision, then scale. With (5,2) three digits may stand before the point: "123.45"
// fits, "1234.5" has too many whole digits and "1.234" too many decimals.
bool FitsNumeric(std::string_view text, const std::pair<int, int>& precision_scale) {
  const auto [whole, fraction] = DecimalDigits(text);
  return fraction <= precision_scale.second && whole <= precision_scale.first - precision_scale.second;
}

// Tuples compare element by element, so year decides first, then month, then day.
auto DateKey(const engine::CivilDate& date) { return std::make_tuple(date.year, date.month, date.day); }

// The bytes a value was stored as, as far as the reader kept them: a text's or blob's own, an
// unreadable value's after its reason (hex digits there stand for the bytes).
std::string StoredBytes(const engine::FieldValue& value) {
  if (value.kind == Kind::text || value.kind == Kind::bytes) return value.text;
  if (value.kind != Kind::invalid) return {};
  const auto colon = value.text.find(':');
  if (colon == std::string::npos) return {};
  // What follows the first colon is taken as the stored value, less one leading space: a text
  // ending in ": 4142" yields the two bytes "AB".
  std::string_view stored = std::string_view(value.text).substr(colon + 1);
  if (!stored.empty() && stored.front() == ' ') stored.remove_prefix(1);
  const auto hex_digit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  // An odd length or a character that is not a hex digit means the rest is not a byte dump, and it
  // is returned as it stands. This test also guarantees that stoi below gets two valid digits and
  // does not throw.
  if (stored.empty() || stored.size() % 2 != 0 || !std::all_of(stored.begin(), stored.end(), hex_digit)) {
    return std::string(stored);
  }
  std::string bytes;
  for (std::size_t at = 0; at < stored.size(); at += 2) {
    bytes += static_cast<char>(std::stoi(std::string(stored.substr(at, 2)), nullptr, 16));
  }
  return bytes;
}

}  // namespace

// Keeps a pointer, not a copy: the reader must outlive the reading of this table's values.
void ValueText::StartTable(const std::string& table_name, engine::RecordReader& reader) {
  m_table_name = table_name;
  m_reader = &reader;
}

// Text() may view m_raw or the value passed in, so that value must stay alive and unchanged while
// the text is in use.
bool ValueText::Read(std::uint64_t record, const DataColumn& column, const engine::FieldValue& value) {
  m_raw.clear();
  m_text = {};
  m_is_text = false;
  bool present = false;
  try {
    present = Format(column, value);
  } catch (const std::bad_alloc&) {
    // clear() would keep the capacity; swapping with an empty string gives the memory back, so
    // that the message below can be built.
    std::string().swap(m_raw);
    throw EDataError("Table " + m_table_name + ", record " + std::to_string(record) + ", field " + column.field.Name +
                     ": there is not enough memory to write its value.");
  }
  // Kinds that write m_raw leave m_text empty until here. For a text that is itself empty both are
  // empty, so the assignment changes nothing.
  if (m_text.empty()) m_text = m_raw;
  // Figures take in the values that are present; NULLs and refused values are not passed on.
  if (present && m_figures != nullptr) m_figures->Value(column, value, m_text);
  return present;
}

// The kinds that arrive as text point `m_text` at it, the others write `m_raw`.
bool ValueText::Format(const DataColumn& column, const engine::FieldValue& value) {
  switch (value.kind) {
    case Kind::null:
      return false;
    case Kind::invalid:
      Problem(column, value, ProblemKind::unreadable, "the stored value cannot be read: " + value.text);
      return false;
    case Kind::integer:
      AppendNumber(m_raw, value.integer);
      return true;
    case Kind::number:
      return FormatNumber(column, value);
    case Kind::decimal:
      m_text = value.text;
      // The digit limit of the server is tested before the column's precision, and && stops at the
      // first failure, so one value adds at most one problem here. FitsColumn reads column.numeric
      // and must not be reached without it.
      return KeepsDecimal(column, value, m_text) && (!column.numeric || FitsColumn(column, value, m_text));
    case Kind::boolean:
      m_raw = value.integer ? m_settings.true_text : m_settings.false_text;
      return true;
    case Kind::date:
    case Kind::timestamp:
      return FormatDate(column, value);
    case Kind::time:
      AppendTime(m_raw, value.millisecond);
      return true;
    case Kind::text:
    case Kind::bytes:
      return FormatText(column, value);
  }
  return false;
}

bool ValueText::FormatNumber(const DataColumn& column, const engine::FieldValue& value) {
  const double number = value.number;
  // Infinities and NaN are refused first, as the range comparisons below are all false for a NaN
  // and would let it through.
  if (!std::isfinite(number)) {
    Problem(column, value, ProblemKind::not_finite, "the value is not a finite number");
    return false;
  }
  const DoubleRange& range = m_settings.phrases.DataDoubleRange;
  // Zero is exempt: its magnitude lies below any positive least value, yet it is not an underflow.
  if (number != 0 && (std::fabs(number) < range.least || std::fabs(number) > range.greatest)) {
    AppendNumber(m_raw, number);
    Problem(column, value, ProblemKind::double_out_of_range,
            "the double " + m_raw + " is outside the range the server holds");
    return false;
  }
  // Also catches negative zero, which to_chars would write as "-0".
  if (number == 0) {
    m_raw = "0";
  } else {
    AppendNumber(m_raw, number);
  }
  if (!column.numeric) return true;
  // The shortest text that reads back as the same double; more decimals than the column keeps
  // would be rounded by the server. A double holds 15 significant digits for sure: money kept as a
  // double (134.85000000000002) is written as those digits (134.85) when they fit the column.
  if (m_raw.find('e') == std::string::npos && !FitsNumeric(m_raw, *column.numeric)) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.15g", number);
    // The shorter form replaces m_raw only if it fits: 0.30000000000000004 becomes "0.3" for a
    // scale of 2, while 1.23456 still has too many decimals, stays whole and is reported by
    // FitsColumn.
    if (std::strchr(digits, 'e') == nullptr && FitsNumeric(digits, *column.numeric)) m_raw = digits;
  }
  if (m_raw.find('e') == std::string::npos) return FitsColumn(column, value, m_raw);
  return true;
}

bool ValueText::FormatDate(const DataColumn& column, const engine::FieldValue& value) {
  const tSQLStrings& phrases = m_settings.phrases;
  // Timestamps fall back to the date range when the section gives none of their own. The
  // conditional yields a temporary, which the const reference keeps alive to the end of the
  // method.
  const DateRange& range =
      value.kind == Kind::timestamp ? phrases.DataTimestampRange.value_or(phrases.DataDateRange) : phrases.DataDateRange;
  // Both ends of the range belong to it.
  if (DateKey(value.date) < DateKey(range.first) || DateKey(value.date) > DateKey(range.last)) {
    std::string date;
    AppendDate(date, value.date);
    Problem(column, value, ProblemKind::date_out_of_range, "the date " + date + " is outside the range the server holds");
    return false;
  }
  // Years are counted with a year 0, which the BC notation lacks: year 0 becomes 1 BC and -43
  // becomes 1 + 43 = 44 BC.
  const bool before_christ = range.before_christ && value.date.year < 1;
  AppendDate(m_raw, before_christ ? engine::CivilDate{1 - value.date.year, value.date.month, value.date.day}
                                  : value.date);
  if (value.kind == Kind::timestamp) {
    m_raw += ' ';
    AppendTime(m_raw, value.millisecond);
  }
  // The suffix follows the time as well, as in "0044-03-15 12:00:00.000 BC".
  if (before_christ) m_raw += " BC";
  return true;
}

bool ValueText::FormatText(const DataColumn& column, const engine::FieldValue& value) {
  // Hex digits leave here before m_is_text is set, so IsText() stays false and the NUL and length
  // checks are skipped.
  if (column.value_class == ValueClass::binary) {
    AppendHex(m_raw, value.text);
    return true;
  }
  m_is_text = true;
  if ((value.kind == Kind::bytes || column.value_class == ValueClass::memo) && value.kind != Kind::text &&
      !IsAscii(value.text)) {
    // Bytes beyond ASCII need the reader to turn them into text; pure ASCII is used in place,
    // without a copy. The view is taken after m_raw is filled, because growing the string may move
    // its buffer.
    m_reader->MemoText(value.text, m_raw);
    m_text = m_raw;
  } else {
    m_text = value.text;
  }
  if (m_settings.phrases.DataTextNul == TextNul::refused && HoldsNul(m_text)) {
    Problem(column, value, ProblemKind::nul_in_text,
            "the text holds the character NUL, which " + m_settings.server + " text cannot hold");
    return false;
  }
  // The byte count is a cheap first test: UTF-8 never has more characters than bytes, so code
  // points are counted only when the bytes exceed the limit. Ten two-byte letters in a column of
  // 10 are 20 bytes but still fit.
  if (column.max_characters && m_text.size() > *column.max_characters) {
    const std::size_t characters = CodePointCount(m_text);
    if (characters > *column.max_characters) {
      Problem(column, value, ProblemKind::text_too_long, "the text of " + std::to_string(characters) + " characters is longer than its column (" +
                                  std::to_string(*column.max_characters) + ")");
      return false;
    }
  }
  return true;
}

std::string ValueText::ReadPieces(const DataColumn& column, int index,
                                  const std::function<void(std::string_view)>& take) {
  // 262144 bytes are asked for at a time, so the whole value need not be in memory at once.
  constexpr std::size_t kPieceBytes = 1 << 18;
  const auto pieces = m_reader->ReadPieces(index);
  std::string piece;
  std::string text;
  if (column.value_class == ValueClass::binary) {
    while (pieces->Next(piece, kPieceBytes)) {
      text.clear();
      AppendHex(text, piece);
      take(text);
    }
    return pieces->Failure();
  }
  // One decoder serves all pieces, as a cut may fall inside a character; Finish then hands out
  // what it still has. After a failure Finish is not called. Pieces given to `take` before the
  // failure are not taken back, so a caller must wait for the result before relying on them.
  const auto memo_text = m_reader->MemoTextInPieces(index);
  while (pieces->Next(piece, kPieceBytes)) {
    text.clear();
    memo_text->Decode(piece, text);
    if (!text.empty()) take(text);
  }
  std::string failure = pieces->Failure();
  if (!failure.empty()) return failure;
  text.clear();
  memo_text->Finish(text);
  if (!text.empty()) take(text);
  return {};
}

bool ValueText::CheckPieces(const DataColumn& column, int index, const std::function<void(std::string_view)>& take) {
  const bool nul_refused =
      column.value_class != ValueClass::binary && m_settings.phrases.DataTextNul == TextNul::refused;
  bool holds_nul = false;
  if (m_figures != nullptr) m_figures->StartPieces(column);
  const std::string failure = ReadPieces(column, index, [&](std::string_view text) {
    // Once a NUL is found the scan is skipped for later pieces, but they still go to the figures
    // and to `take`.
    holds_nul = holds_nul || (nul_refused && HoldsNul(text));
    if (m_figures != nullptr) m_figures->Piece(text);
    if (take) take(text);
  });
  // Called on failure too, so each StartPieces has its end; the flag is true only for a value that
  // is kept.
  if (m_figures != nullptr) m_figures->FinishPieces(failure.empty() && !holds_nul);
  // Their stored bytes are not kept: the value is far too long to repeat in the reject file.
  if (!failure.empty()) {
    m_problems.Add(column.field.Name, ProblemKind::unreadable, "the stored value cannot be read: " + failure, {});
    return false;
  }
  if (!holds_nul) return true;
  m_problems.Add(column.field.Name, ProblemKind::nul_in_text,
                 "the text holds the character NUL, which " + m_settings.server + " text cannot hold", {});
  return false;
}

bool ValueText::FinishRow(std::uint64_t record, const std::vector<engine::FieldValue>& values,
                          const std::vector<bool>& pieced) {
  // The callback opens the field afresh, so the reader must still stand on this record. Fields
  // past the end of `pieced` count as not pieced.
  return m_problems.FinishRow(record, values, [&](std::size_t index) -> std::optional<std::string> {
    if (index >= pieced.size() || !pieced[index]) return std::nullopt;
    return engine::CanonicalPieces(*m_reader->ReadPieces(static_cast<int>(index)));
  });
}

// Whether the server keeps every digit of an exact decimal; a problem when it would round it.
bool ValueText::KeepsDecimal(const DataColumn& column, const engine::FieldValue& value, std::string_view decimal) {
  const std::size_t limit = m_settings.phrases.DataDecimalDigits;
  // A limit of 0 means that the section sets none.
  if (limit == 0) return true;
  // Zeros at either end do not count: "1200000" needs 2 digits, however small the limit.
  const std::size_t digits = SignificantDigits(decimal);
  if (digits <= limit) return true;
  Problem(column, value, ProblemKind::too_many_digits,
          "the value " + std::string(decimal) + " has " + std::to_string(digits) +
              " significant digits; the server keeps " + std::to_string(limit));
  return false;
}

// Whether a decimal text fits the precision and scale of an exact numeric column; a problem when
// it does not.
bool ValueText::FitsColumn(const DataColumn& column, const engine::FieldValue& value, std::string_view decimal) {
  // Dereferences column.numeric without a test; both callers make sure it is set.
  if (FitsNumeric(decimal, *column.numeric)) return true;
  Problem(column, value, ProblemKind::too_many_digits, "the value " + std::string(decimal) + " does not fit the column's precision and scale (" +
                              std::to_string(column.numeric->first) + "," + std::to_string(column.numeric->second) +
                              ")");
  return false;
}

void ValueText::Problem(const DataColumn& column, const engine::FieldValue& value, ProblemKind kind,
                        const std::string& reason) {
  // Numbers, dates and other kinds without kept bytes pass an empty string here.
  m_problems.Add(column.field.Name, kind, reason, StoredBytes(value));
}

}  // namespace orvinel::sqlgen
