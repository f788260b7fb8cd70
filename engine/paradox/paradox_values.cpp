#include "engine/paradox/paradox_values.h"

#include <bit>
#include <cmath>
#include <string_view>

#include "engine/paradox/paradox_layout.h"

namespace orvinel::engine {
namespace layout = paradox_layout;
namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
constexpr std::uint8_t kBcdPositive = 0x80;
constexpr std::uint8_t kBcdDecimalsMask = 0x3F;
constexpr std::uint8_t kLogicalFalse = 0x80;
constexpr std::uint8_t kLogicalTrue = 0x81;
constexpr char kHexDigits[] = "0123456789abcdef";

bool AllZero(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    if (byte != 0) return false;
  }
  return true;
}

// Big-endian with the sign bit flipped, so that 80 00 .. is zero and all-zero bytes stay free for blank.
std::int64_t SortableInteger(std::span<const std::uint8_t> bytes) {
  std::uint64_t bits = 0;
  for (const std::uint8_t byte : bytes) bits = (bits << 8) | byte;
  const unsigned width = static_cast<unsigned>(bytes.size() * 8);
  const std::uint64_t sign = std::uint64_t{1} << (width - 1);
  bits ^= sign;
  // Sign-extend from the field's width.
  return static_cast<std::int64_t>(bits ^ sign) - static_cast<std::int64_t>(sign);
}

// Positive doubles are stored with the sign bit set, negative ones with every bit inverted.
double SortableDouble(std::span<const std::uint8_t> bytes) {
  std::uint64_t bits = 0;
  for (const std::uint8_t byte : bytes) bits = (bits << 8) | byte;
  bits = (bits & (std::uint64_t{1} << 63)) != 0 ? bits & ~(std::uint64_t{1} << 63) : ~bits;
  return std::bit_cast<double>(bits);
}

// 32 digits as nibbles after the sign/decimals byte, complemented for negatives. The text is
// exact: no exponent, no leading zeros, no trailing zeros in the fraction.
void DecodeBcd(std::span<const std::uint8_t> bytes, FieldValue& value) {
  const bool negative = (bytes[0] & kBcdPositive) == 0;
  const std::size_t decimals = bytes[0] & kBcdDecimalsMask;
  if (decimals > layout::kMaxBcdDecimals) return SetInvalid("bcd", bytes, value);
  char digits[layout::kBcdDigits];
  for (std::size_t i = 0; i < layout::kBcdDigits; ++i) {
    std::uint8_t nibble = (i % 2 == 0) ? bytes[1 + i / 2] >> 4 : bytes[1 + i / 2] & 0x0F;
    if (negative) nibble ^= 0x0F;
    if (nibble > 9) return SetInvalid("bcd", bytes, value);
    digits[i] = static_cast<char>('0' + nibble);
  }
  const std::size_t point = layout::kBcdDigits - decimals;
  std::size_t first = 0;
  while (first < point && digits[first] == '0') ++first;
  std::size_t last = layout::kBcdDigits;
  while (last > point && digits[last - 1] == '0') --last;
  std::string& text = value.text;
  text.clear();
  if (negative && (first < point || last > point)) text += '-';
  if (first == point) {
    text += '0';
  } else {
    text.append(digits + first, point - first);
  }
  if (last > point) {
    text += '.';
    text.append(digits + point, last - point);
  }
  value.kind = FieldValue::Kind::decimal;
}

}  // namespace

void SetInvalid(const char* what, std::span<const std::uint8_t> bytes, FieldValue& value) {
  value.kind = FieldValue::Kind::invalid;
  value.text.assign(what);
  value.text += ':';
  for (const std::uint8_t byte : bytes) {
    value.text += kHexDigits[byte >> 4];
    value.text += kHexDigits[byte & 0x0F];
  }
}

CivilDate ParadoxDayToDate(std::int64_t day) {
  // Days since 1970-01-01, then the civil-from-days algorithm of the proleptic Gregorian calendar.
  const std::int64_t z = day - 719'163 + 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t day_of_era = z - era * 146'097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const std::int64_t day_of_month = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<std::int32_t>(year), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day_of_month)};
}

void DecodeParadoxValue(std::uint8_t type, std::span<const std::uint8_t> bytes, CodePageDecoder& text,
                        FieldValue& value) {
  using Kind = FieldValue::Kind;
  if (type == layout::kTypeAlpha) {
    // Zero-padded, so the value ends at the first zero; trailing blanks are data.
    std::size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0) ++length;
    if (length == 0) {
      value.kind = Kind::null;
      return;
    }
    const std::string_view stored(reinterpret_cast<const char*>(bytes.data()), length);
    if (text.Decode(stored, value.text)) {
      value.kind = Kind::text;
    } else {
      SetInvalid(("text:cp" + std::to_string(text.CodePage())).c_str(), bytes.first(length), value);
    }
    return;
  }
  if (AllZero(bytes)) {
    value.kind = Kind::null;
    return;
  }
  switch (type) {
    case layout::kTypeShort:
    case layout::kTypeLong:
    case layout::kTypeAutoIncrement:
      value.kind = Kind::integer;
      value.integer = SortableInteger(bytes);
      return;
    case layout::kTypeNumber:
    case layout::kTypeMoney:
      value.kind = Kind::number;
      value.number = SortableDouble(bytes);
      return;
    case layout::kTypeDate:
      value.kind = Kind::date;
      value.date = ParadoxDayToDate(SortableInteger(bytes));
      return;
    case layout::kTypeTime: {
      const std::int64_t millisecond = SortableInteger(bytes);
      if (millisecond < 0 || millisecond >= kMillisecondsPerDay) return SetInvalid("time", bytes, value);
      value.kind = Kind::time;
      value.millisecond = static_cast<std::int32_t>(millisecond);
      return;
    }
    case layout::kTypeTimestamp: {
      const double milliseconds = SortableDouble(bytes);
      // Beyond the year 9999 (or not a number) is damage, not a moment.
      if (!(milliseconds >= 0 && milliseconds < 3.2e14)) return SetInvalid("timestamp", bytes, value);
      const auto whole = static_cast<std::int64_t>(std::llround(milliseconds));
      value.kind = Kind::timestamp;
      value.date = ParadoxDayToDate(whole / kMillisecondsPerDay);
      value.millisecond = static_cast<std::int32_t>(whole % kMillisecondsPerDay);
      return;
    }
    case layout::kTypeLogical:
      if (bytes[0] != kLogicalFalse && bytes[0] != kLogicalTrue) return SetInvalid("logical", bytes, value);
      value.kind = Kind::boolean;
      value.integer = bytes[0] == kLogicalTrue ? 1 : 0;
      return;
    case layout::kTypeBcd: return DecodeBcd(bytes, value);
    case layout::kTypeBytes:
      value.kind = Kind::bytes;
      value.text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return;
    default: return SetInvalid("type", bytes, value);
  }
}

}  // namespace orvinel::engine
