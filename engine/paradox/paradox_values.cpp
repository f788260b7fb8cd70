#include "engine/paradox/paradox_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/paradox/paradox_layout.h"
#include "engine/sortable_numbers.h"
#include "engine/value_text.h"

namespace orvinel::engine::paradox {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool AllZero(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    if (byte != 0) return false;
  }
  return true;
}

// 32 digits as nibbles after the sign/decimals byte, complemented for negatives. The text is
// exact: no exponent, no leading zeros, no trailing zeros in the fraction.
void DecodeBcd(std::span<const std::uint8_t> bytes, FieldValue& value) {
  const bool negative = (bytes[0] & layout::kBcdPositive) == 0;
  const std::size_t decimals = bytes[0] & layout::kBcdDecimalsMask;
  if (decimals > layout::kMaxBcdDecimals) return SetInvalid("bcd", bytes, value);
  std::uint8_t packed[layout::kBcdDigits / 2];
  std::memcpy(packed, bytes.data() + 1, sizeof packed);
  std::uint64_t halves[2];
  std::memcpy(halves, packed, sizeof halves);
  // A nibble is a digit when adding 6 does not carry into the next bit (no carry crosses a byte).
  constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0F;
  constexpr std::uint64_t kSix = 0x0606060606060606;
  constexpr std::uint64_t kCarry = 0x1010101010101010;
  for (std::uint64_t& half : halves) {
    if (negative) half = ~half;
    if ((((half & kLowNibbles) + kSix) | (((half >> 4) & kLowNibbles) + kSix)) & kCarry) {
      return SetInvalid("bcd", bytes, value);
    }
  }
  std::memcpy(packed, halves, sizeof packed);
  char digits[layout::kBcdDigits];
  for (std::size_t i = 0; i < sizeof packed; ++i) {
    digits[2 * i] = static_cast<char>('0' + (packed[i] >> 4));
    digits[2 * i + 1] = static_cast<char>('0' + (packed[i] & 0x0F));
  }
  const std::size_t point = layout::kBcdDigits - decimals;
  // Leading zeros, a nibble each, counted in the digits read as two big-endian words.
  const auto big_endian = [&](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, packed + at, 8);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
  };
  const std::uint64_t high = big_endian(0);
  const std::uint64_t low = big_endian(8);
  const auto leading_zeros = static_cast<std::size_t>(high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low)) / 4;
  const std::size_t first = std::min(leading_zeros, point);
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

void DecodeParadoxValue(std::uint8_t type, std::span<const std::uint8_t> bytes, TextDecoder& text,
                        FieldValue& value) {
  using Kind = FieldValue::Kind;
  if (type == layout::kTypeAlpha) {
    // Zero-padded, so the value ends at the first zero; trailing blanks are data.
    const void* zero = std::memchr(bytes.data(), 0, bytes.size());
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data()) : bytes.size();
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
  if (type == layout::kTypeBcd || type == layout::kTypeBytes) {
    if (AllZero(bytes)) {
      value.kind = Kind::null;
      return;
    }
  }
  switch (type) {
    case layout::kTypeShort:
    case layout::kTypeLong:
    case layout::kTypeAutoIncrement: {
      const std::uint64_t stored = BigEndian(bytes);
      if (stored == 0) break;
      value.kind = Kind::integer;
      value.integer = SortableInteger(stored, bytes.size());
      return;
    }
    case layout::kTypeNumber:
    case layout::kTypeMoney: {
      const std::uint64_t stored = BigEndian(bytes);
      if (stored == 0) break;
      value.kind = Kind::number;
      value.number = SortableDouble(stored);
      return;
    }
    case layout::kTypeDate: {
      const std::uint64_t stored = BigEndian(bytes);
      if (stored == 0) break;
      value.kind = Kind::date;
      value.date = CivilDateOfDayNumber(SortableInteger(stored, bytes.size()));
      return;
    }
    case layout::kTypeTime: {
      const std::uint64_t stored = BigEndian(bytes);
      if (stored == 0) break;
      const std::int64_t millisecond = SortableInteger(stored, bytes.size());
      if (millisecond < 0 || millisecond >= kMillisecondsPerDay) return SetInvalid("time", bytes, value);
      value.kind = Kind::time;
      value.millisecond = static_cast<std::int32_t>(millisecond);
      return;
    }
    case layout::kTypeTimestamp: {
      const std::uint64_t stored = BigEndian(bytes);
      if (stored == 0) break;
      const double milliseconds = SortableDouble(stored);
      // Beyond the year 9999 (or not a number) is damage, not a moment.
      if (!(milliseconds >= 0 && milliseconds < 3.2e14)) return SetInvalid("timestamp", bytes, value);
      const auto whole = static_cast<std::int64_t>(std::llround(milliseconds));
      value.kind = Kind::timestamp;
      value.date = CivilDateOfDayNumber(whole / kMillisecondsPerDay);
      value.millisecond = static_cast<std::int32_t>(whole % kMillisecondsPerDay);
      return;
    }
    case layout::kTypeLogical:
      if (bytes[0] == 0) break;
      if (bytes[0] != layout::kLogicalFalse && bytes[0] != layout::kLogicalTrue) return SetInvalid("logical", bytes, value);
      value.kind = Kind::boolean;
      value.integer = bytes[0] == layout::kLogicalTrue ? 1 : 0;
      return;
    case layout::kTypeBcd: return DecodeBcd(bytes, value);
    case layout::kTypeBytes:
      value.kind = Kind::bytes;
      value.text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return;
    default: return SetInvalid("type", bytes, value);
  }
  value.kind = Kind::null;
}

}  // namespace orvinel::engine::paradox
