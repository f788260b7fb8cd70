#include "engine/dbase/dbase_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/dbase/dbase_layout.h"
#include "engine/sortable_numbers.h"
#include "engine/value_text.h"

namespace orvinel::engine::dbase {
namespace {


// Exponents beyond this cannot come from a field of at most 255 digits that holds a sane number.
constexpr int kMaxExponent = 400;
constexpr std::int64_t kLastDayNumber = 3'652'059;  // 9999-12-31

bool IsBlank(char c) { return c == ' ' || c == '\0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Eight bytes as a word whose lowest byte is the first.
std::uint64_t LoadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Whether all eight bytes are ASCII digits: each has the high nibble 3 and a low nibble that
// stays below 16 when 6 is added.
bool AllDigits(std::uint64_t word) {
  constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull;
  return (word & kHighNibbles) == 0x3030303030303030ull &&
         (((word & ~kHighNibbles) + 0x0606060606060606ull) & kHighNibbles) == 0;
}

// Without the blanks that right-align a number, eight at a time.
[[gnu::always_inline]] inline std::string_view WithoutLeadingBlanks(std::string_view text) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  while (text.size() >= 8) {
    if (const std::uint64_t other = LoadWord(text.data()) ^ kBlanks; other != 0) {
      return text.substr(static_cast<std::size_t>(std::countr_zero(other)) / 8);
    }
    text.remove_prefix(8);
  }
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Without blanks (or zero bytes) on either side.
std::string_view Trimmed(std::string_view text) {
  text = WithoutLeadingBlanks(text);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Bit 7 of each byte of the word that is not an ASCII digit. (The low seven bits plus 0x76 reach
// bit 7 from 10 up, and cannot carry into the next byte.)
std::uint64_t NonDigitBytes(std::uint64_t word) {
  const std::uint64_t offsets = word ^ 0x3030303030303030ull;
  return (((offsets & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | offsets) & 0x8080808080808080ull;
}

// Whether [from, end) holds only digits and at most one "." or ",", which `point` is set to (else
// null). Eight bytes at a time, the last word ending at `end`; the bytes from `readable` on may be
// read, though only those from `from` on count.
bool ScanDigits(const char* readable, const char* from, const char* end, const char*& point) {
  point = nullptr;
  if (end - readable < 8) {
    for (; from < end; ++from) {
      if (IsDigit(*from)) continue;
      if ((*from != '.' && *from != ',') || point) return false;
      point = from;
    }
    return true;
  }
  const auto take = [&](std::uint64_t others, const char* word) {
    if (others == 0) return true;
    const char* const at = word + std::countr_zero(others) / 8;
    if ((*at != '.' && *at != ',') || point) return false;
    point = at;
    return (others & (others - 1)) == 0;  // nothing else
  };
  for (; end - from > 8; from += 8) {
    if (!take(NonDigitBytes(LoadWord(from)), from)) return false;
  }
  if (from == end) return true;
  const auto skipped = static_cast<unsigned>(8 - (end - from));  // bytes of the last word before `from`
  return take(NonDigitBytes(LoadWord(end - 8)) & (~std::uint64_t{0} << (8 * skipped)), end - 8);
}

// The decimal text [from, end), with "." for the point (which may be ","; null when there is none).
[[gnu::always_inline]] inline void SetDecimalText(FieldValue& value, const char* from, const char* end,
                                                  const char* point) {
  value.kind = FieldValue::Kind::decimal;
  value.text.resize(static_cast<std::size_t>(end - from));
  std::memcpy(value.text.data(), from, value.text.size());
  if (point && point < end) value.text[static_cast<std::size_t>(point - from)] = '.';
}

// Any other number field: blank, overflow, an exponent, or not a number. (Out of line, as is the
// date's: the common forms then run without a stack frame.)
[[gnu::noinline]] void DecodeOtherNumber(std::string_view stored, FieldValue& value) {
  const std::string_view text = Trimmed(stored);
  if (text.empty() || text == ".") {
    value.kind = FieldValue::Kind::null;
    return;
  }
  if (text.find_first_not_of('*') == std::string_view::npos) return SetInvalidText(value, "numeric overflow", text);

  std::size_t at = 0;
  bool negative = false;
  if (text[at] == '-' || text[at] == '+') negative = text[at++] == '-';
  const std::size_t integer_start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  const std::string_view integer_digits = text.substr(integer_start, at - integer_start);
  std::string_view fraction_digits;
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    const std::size_t fraction_start = ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    fraction_digits = text.substr(fraction_start, at - fraction_start);
  }
  if (integer_digits.empty() && fraction_digits.empty()) return SetInvalidText(value, "not a number", text);
  long exponent = 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    bool negative_exponent = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative_exponent = text[at++] == '-';
    const std::size_t exponent_start = at;
    while (at < text.size() && IsDigit(text[at])) {
      exponent = exponent * 10 + (text[at] - '0');
      if (exponent > kMaxExponent) return SetInvalidText(value, "number out of range", text);
      ++at;
    }
    if (at == exponent_start) return SetInvalidText(value, "not a number", text);
    if (negative_exponent) exponent = -exponent;
  }
  if (at != text.size()) return SetInvalidText(value, "not a number", text);

  // The significant digits and where the point falls among them.
  std::string& out = value.text;
  out.clear();
  long point = static_cast<long>(integer_digits.size()) + exponent;
  std::size_t first = 0;
  const auto digit = [&](std::size_t i) {
    return i < integer_digits.size() ? integer_digits[i] : fraction_digits[i - integer_digits.size()];
  };
  const std::size_t count = integer_digits.size() + fraction_digits.size();
  while (first < count && digit(first) == '0') {
    ++first;
    --point;
  }
  std::size_t last = count;
  while (last > first && digit(last - 1) == '0') --last;
  value.kind = FieldValue::Kind::decimal;
  if (first == last) {
    out = "0";
    return;
  }
  if (negative) out += '-';
  const long significant = static_cast<long>(last - first);
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    for (std::size_t i = first; i < last; ++i) out += digit(i);
  } else if (point >= significant) {
    for (std::size_t i = first; i < last; ++i) out += digit(i);
    out.append(static_cast<std::size_t>(point - significant), '0');
  } else {
    for (std::size_t i = first; i < last; ++i) {
      if (static_cast<long>(i - first) == point) out += '.';
      out += digit(i);
    }
  }
}

// A date field that holds no calendar day: null when blank (or zeros), else not a date.
[[gnu::noinline]] void DecodeNoDate(std::string_view stored, FieldValue& value) {
  if (stored.find_first_not_of(std::string_view(" \0" "0", 3)) == std::string_view::npos) {
    value.kind = FieldValue::Kind::null;
  } else {
    SetInvalidText(value, "not a date", stored);
  }
}

}  // namespace

void DecodeNumericText(std::string_view stored, FieldValue& value) {
  // The common form, [-]digits[.digits] without an exponent, needs only its leading blanks taken
  // off, and its decoded text is mostly a piece of the stored one: less its leading zeros (one
  // kept before the point) and its trailing fractional zeros, the point dropped when no fraction
  // is left. Any other is trimmed on both sides and read in full.
  const std::string_view text = WithoutLeadingBlanks(stored);
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* integer = begin;
  if (integer != end && (*integer == '-' || *integer == '+')) ++integer;
  const char* point = nullptr;
  if (!ScanDigits(stored.data(), integer, end, point)) return DecodeOtherNumber(stored, value);
  const char* const integer_end = point ? point : end;
  const char* fraction_end = end;
  if (point) {
    while (fraction_end > point + 1 && fraction_end[-1] == '0') --fraction_end;
    if (fraction_end == point + 1) fraction_end = point;  // no fraction left: no point either
  }
  // No digits at all: "", "-", "." and the like.
  if (integer == integer_end && fraction_end == integer_end) return DecodeOtherNumber(stored, value);
  const char* first = integer;
  while (first + 1 < integer_end && *first == '0') ++first;
  if (first + 1 == integer_end && *first == '0' && fraction_end == integer_end) {
    static constexpr char kZero[] = "0";  // also for "-0" and "-0.00"
    return SetDecimalText(value, kZero, kZero + 1, nullptr);
  }
  const bool negative = *begin == '-';
  // ".5", or a sign before stripped zeros: the digits no longer follow what comes before them.
  if (first == integer_end || (negative && first != integer)) return DecodeOtherNumber(stored, value);
  return SetDecimalText(value, negative ? begin : first, fraction_end, point);
}

void DecodeDateText(std::string_view stored, FieldValue& value) {
  // Exporters write date fields wider than 8: the date is the first eight digits, blanks after.
  if (stored.size() > 8 && stored.find_first_not_of(std::string_view(" \0", 2), 8) == std::string_view::npos) {
    stored = stored.substr(0, 8);
  }
  if (stored.size() == 8) {
    if (const std::uint64_t word = LoadWord(stored.data()); AllDigits(word)) {
      // Digit pairs at once: each even byte becomes ten times itself plus the byte after it.
      const std::uint64_t digits = word - 0x3030303030303030ull;
      const std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFull;
      const int year = static_cast<int>(pairs & 0xFF) * 100 + static_cast<int>(pairs >> 16 & 0xFF);
      const int month = static_cast<int>(pairs >> 32 & 0xFF);
      const int day = static_cast<int>(pairs >> 48);
      if (IsCalendarDay(year, month, day)) {
        value.kind = FieldValue::Kind::date;
        value.date = {year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
        return;
      }
    }
  }
  DecodeNoDate(stored, value);
}

void DecodeLogical(char stored, FieldValue& value) {
  switch (stored) {
    case 'T': case 't': case 'Y': case 'y': case '1':  // exporters write logicals as 1 and 0
      value.kind = FieldValue::Kind::boolean;
      value.integer = 1;
      return;
    case 'F': case 'f': case 'N': case 'n': case '0':
      value.kind = FieldValue::Kind::boolean;
      value.integer = 0;
      return;
    case '?': case ' ': case '\0':
      value.kind = FieldValue::Kind::null;
      return;
    default:
      SetInvalidText(value, "not a logical", std::string_view(&stored, 1));
  }
}

void DecodeScaledInteger(std::int64_t units, int decimals, FieldValue& value) {
  // The magnitude as unsigned, so that the smallest 64-bit value has one too.
  std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count <= decimals) digits[count++] = '0';
  int lowest = 0;  // trailing fractional zeros are left out
  while (lowest < decimals && digits[lowest] == '0') ++lowest;
  std::string& out = value.text;
  out.clear();
  if (units < 0) out += '-';
  for (int i = count - 1; i >= lowest; --i) {
    out += digits[i];
    if (i == decimals && i > lowest) out += '.';
  }
  value.kind = FieldValue::Kind::decimal;
}

void DecodeVfpDateTime(std::span<const std::uint8_t, 8> stored, FieldValue& value) {
  const auto julian_day = static_cast<std::int32_t>(LittleEndian32(stored.data()));
  const auto millisecond = static_cast<std::int32_t>(LittleEndian32(stored.data() + 4));
  const bool blanks = std::all_of(stored.begin(), stored.end(), [](std::uint8_t b) { return b == ' '; });
  // Day 0 is an empty value whatever the time says.
  if (blanks || julian_day == 0) {
    value.kind = FieldValue::Kind::null;
    return;
  }
  const std::int64_t day_number = std::int64_t{julian_day} - layout::kJulianDayOf0001;
  if (day_number < 1 || day_number > kLastDayNumber || millisecond < 0 ||
      millisecond >= kMillisecondsPerDay) {
    value.kind = FieldValue::Kind::invalid;
    value.text = "not a date and time: day " + std::to_string(julian_day) + ", millisecond " +
                 std::to_string(millisecond);
    return;
  }
  value.kind = FieldValue::Kind::timestamp;
  value.date = CivilDateOfDayNumber(day_number);
  value.millisecond = millisecond;
}

void DecodeLevel7Timestamp(std::span<const std::uint8_t, 8> stored, FieldValue& value) {
  const std::uint64_t bits = BigEndian(stored);
  if (bits == 0) {
    value.kind = FieldValue::Kind::null;
    return;
  }
  const double milliseconds = std::bit_cast<double>(bits);
  constexpr double kFirst = kMillisecondsPerDay;
  constexpr double kEnd = static_cast<double>(kLastDayNumber + 1) * kMillisecondsPerDay;
  if (!(milliseconds >= kFirst && milliseconds < kEnd)) {
    value.kind = FieldValue::Kind::invalid;
    value.text = "not a timestamp: " + std::to_string(milliseconds);
    return;
  }
  const auto total = static_cast<std::int64_t>(std::llround(milliseconds));
  value.kind = FieldValue::Kind::timestamp;
  value.date = CivilDateOfDayNumber(total / kMillisecondsPerDay);
  value.millisecond = static_cast<std::int32_t>(total % kMillisecondsPerDay);
}

void DecodeLevel7Double(std::span<const std::uint8_t, 8> stored, FieldValue& value) {
  std::uint64_t bits = BigEndian(stored);
  if (bits == 0) {
    value.kind = FieldValue::Kind::null;
    return;
  }
  value.kind = FieldValue::Kind::number;
  value.number = SortableDouble(bits);
}

void DecodeLevel7Integer(std::span<const std::uint8_t, 4> stored, FieldValue& value) {
  const std::uint64_t bits = BigEndian(stored);
  if (bits == 0) {
    value.kind = FieldValue::Kind::null;
    return;
  }
  value.kind = FieldValue::Kind::integer;
  value.integer = SortableInteger(bits, stored.size());
}

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

std::uint64_t LittleEndian64(const std::uint8_t* bytes) {
  return std::uint64_t{LittleEndian32(bytes)} | std::uint64_t{LittleEndian32(bytes + 4)} << 32;
}


}  // namespace orvinel::engine::dbase
