#include "engine/dbase/dbase_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/dbase/dbase_layout.h"
#include "engine/sortable_numbers.h"
#include "engine/value_text.h"

namespace orvinel::engine {
namespace {

namespace layout = dbase_layout;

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

// Without blanks (or zero bytes) on either side. Numbers stand right-aligned: their leading
// blanks go eight at a time.
std::string_view Trimmed(std::string_view text) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  while (text.size() >= 8) {
    if (const std::uint64_t other = LoadWord(text.data()) ^ kBlanks; other != 0) {
      text.remove_prefix(static_cast<std::size_t>(std::countr_zero(other)) / 8);
      break;
    }
    text.remove_prefix(8);
  }
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The common form, [-]digits[.digits] without an exponent, in one pass and one write of the
// result; false for any other.
bool DecodePlainDecimal(std::string_view text, FieldValue& value) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = *at == '-';
  if (negative || *at == '+') ++at;
  const char* integer = at;
  while (at < end && IsDigit(*at)) ++at;
  const char* integer_end = at;
  const char* fraction = at;
  if (at < end && (*at == '.' || *at == ',')) {
    fraction = ++at;
    while (at < end && IsDigit(*at)) ++at;
  }
  const char* fraction_end = at;
  if (at != end || (integer == integer_end && fraction == fraction_end)) return false;  // also "-" or "-."
  while (integer < integer_end && *integer == '0') ++integer;
  while (fraction_end > fraction && fraction_end[-1] == '0') --fraction_end;

  value.kind = FieldValue::Kind::decimal;
  const auto integer_digits = static_cast<std::size_t>(integer_end - integer);
  const auto fraction_digits = static_cast<std::size_t>(fraction_end - fraction);
  if (integer_digits == 0 && fraction_digits == 0) {
    value.text.assign(1, '0');
    return true;
  }
  std::string& out = value.text;
  out.resize(negative + std::max<std::size_t>(integer_digits, 1) + (fraction_digits ? fraction_digits + 1 : 0));
  char* write = out.data();
  if (negative) *write++ = '-';
  if (integer_digits == 0) {
    *write++ = '0';
  } else {
    std::memcpy(write, integer, integer_digits);
    write += integer_digits;
  }
  if (fraction_digits != 0) {
    *write++ = '.';
    std::memcpy(write, fraction, fraction_digits);
  }
  return true;
}

}  // namespace

void DecodeNumericText(std::string_view stored, FieldValue& value) {
  const std::string_view text = Trimmed(stored);
  if (text.empty() || text == ".") {
    value.kind = FieldValue::Kind::null;
    return;
  }
  if (DecodePlainDecimal(text, value)) return;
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

void DecodeDateText(std::string_view stored, FieldValue& value) {
  if (stored.size() == 8 && AllDigits(LoadWord(stored.data()))) {
    const auto two = [&](std::size_t at) { return (stored[at] - '0') * 10 + (stored[at + 1] - '0'); };
    const int year = two(0) * 100 + two(2);
    const int month = two(4);
    const int day = two(6);
    // Days up to the 28th exist in every month; only later ones need the calendar.
    if (month >= 1 && month <= 12 && day >= 1 && (day <= 28 || IsCalendarDay(year, month, day))) {
      value.kind = FieldValue::Kind::date;
      value.date = {year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
      return;
    }
  }
  if (stored.find_first_not_of(std::string_view(" \0" "0", 3)) == std::string_view::npos) {
    value.kind = FieldValue::Kind::null;
    return;
  }
  if (stored.size() != 8) return SetInvalidText(value, "not a date", stored);
  int parts[3] = {0, 0, 0};
  constexpr int kDigits[3] = {4, 2, 2};
  std::size_t at = 0;
  for (int part = 0; part < 3; ++part) {
    for (int i = 0; i < kDigits[part]; ++i, ++at) {
      if (!IsDigit(stored[at])) return SetInvalidText(value, "not a date", stored);
      parts[part] = parts[part] * 10 + (stored[at] - '0');
    }
  }
  if (!IsCalendarDay(parts[0], parts[1], parts[2])) return SetInvalidText(value, "not a date", stored);
  value.kind = FieldValue::Kind::date;
  value.date = {parts[0], static_cast<std::uint8_t>(parts[1]), static_cast<std::uint8_t>(parts[2])};
}

void DecodeLogical(char stored, FieldValue& value) {
  switch (stored) {
    case 'T': case 't': case 'Y': case 'y':
      value.kind = FieldValue::Kind::boolean;
      value.integer = 1;
      return;
    case 'F': case 'f': case 'N': case 'n':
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


}  // namespace orvinel::engine
