#include "engine/access/access_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/access/access_layout.h"

namespace orvinel::engine::access {
namespace {

// Decimal columns hold up to 128 bits.
__extension__ typedef unsigned __int128 Magnitude;

constexpr std::uint8_t kCompressedMarker0 = 0xFF;
constexpr std::uint8_t kCompressedMarker1 = 0xFE;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
constexpr std::int64_t kTicksPerMillisecond = 10'000;
// 1899-12-30, the day 0 of Date/Time values, counted from 0001-01-01 as day 0.
constexpr std::int64_t kDateTimeEpoch = 693'593;
constexpr std::int64_t kLastDay = 3'652'058;  // 9999-12-31 counted the same way

void AppendUtf8(std::string& text, std::uint32_t code_point) {
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    text += static_cast<char>(0xC0 | (code_point >> 6));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    text += static_cast<char>(0xE0 | (code_point >> 12));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code_point >> 18));
    text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::string Utf16ToUtf8(const std::vector<std::uint16_t>& units) {
  constexpr std::uint32_t kReplacement = 0xFFFD;
  std::string text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(text, 0x10000 + ((static_cast<std::uint32_t>(unit - 0xD800) << 10) | (units[i + 1] - 0xDC00u)));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(text, kReplacement);
    } else {
      AppendUtf8(text, unit);
    }
  }
  return text;
}

// Digits of an unsigned 128-bit integer with the point placed `scale` digits from the right,
// trailing zeros of the fraction dropped.
std::string ScaledText(Magnitude magnitude, int scale, bool negative) {
  std::string digits;
  do {
    digits += static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  std::reverse(digits.begin(), digits.end());
  if (scale < 0) scale = 0;
  const auto fraction_digits = static_cast<std::size_t>(scale);
  if (digits.size() <= fraction_digits) digits = std::string(fraction_digits - digits.size() + 1, '0') + digits;
  std::string whole = digits.substr(0, digits.size() - fraction_digits);
  std::string fraction = digits.substr(digits.size() - fraction_digits);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  const bool zero = whole == "0" && fraction.empty();
  std::string text = negative && !zero ? "-" + whole : whole;
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

std::uint32_t Word32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// The civil date of a day counted from 0001-01-01 as day 0 (proleptic Gregorian).
CivilDate CivilFromDays(std::int64_t days) {
  // Shift to days since 0000-03-01 so that leap days fall at the end of each 400-year era.
  const std::int64_t shifted = days + 306;
  const std::int64_t era = shifted / 146097;
  const std::int64_t day_of_era = shifted - era * 146097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  CivilDate date;
  date.day = static_cast<std::uint8_t>(day_of_year - (153 * month_index + 2) / 5 + 1);
  date.month = static_cast<std::uint8_t>(month_index < 10 ? month_index + 3 : month_index - 9);
  date.year = static_cast<std::int32_t>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

}  // namespace

std::string DecodeUnicodeText(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint16_t> units;
  units.reserve(bytes.size());
  if (bytes.size() >= 2 && bytes[0] == kCompressedMarker0 && bytes[1] == kCompressedMarker1) {
    bool compressed = true;
    std::size_t i = 2;
    while (i < bytes.size()) {
      if (bytes[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        units.push_back(bytes[i]);
        ++i;
      } else {
        if (i + 1 >= bytes.size()) break;  // half a character at the end: nothing to decode
        units.push_back(static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8));
        i += 2;
      }
    }
  } else {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      units.push_back(static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8));
    }
  }
  return Utf16ToUtf8(units);
}

std::string GuidText(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 16) return {};
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string text = "{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", bytes[static_cast<std::size_t>(kOrder[i])]);
    text += pair;
  }
  return text + "}";
}

std::string DecimalText(std::span<const std::uint8_t> bytes, int scale) {
  constexpr std::size_t kDecimalSize = 17;
  if (bytes.size() < kDecimalSize) return {};
  Magnitude magnitude = 0;
  for (std::size_t word = 0; word < 4; ++word) magnitude = magnitude << 32 | Word32(bytes, 1 + 4 * word);
  return ScaledText(magnitude, scale, (bytes[0] & 0x80) != 0);
}

std::string OleDecimalText(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kOleDecimalSize = 16;
  if (bytes.size() < kOleDecimalSize) return {};
  const Magnitude magnitude = static_cast<Magnitude>(Word32(bytes, 4)) << 64 |
                                      static_cast<Magnitude>(Word32(bytes, 12)) << 32 | Word32(bytes, 8);
  return ScaledText(magnitude, bytes[2], (bytes[3] & 0x80) != 0);
}

std::string CurrencyText(std::int64_t ten_thousandths) {
  const bool negative = ten_thousandths < 0;
  const Magnitude magnitude =
      negative ? static_cast<Magnitude>(-(ten_thousandths + 1)) + 1 : static_cast<Magnitude>(ten_thousandths);
  return ScaledText(magnitude, 4, negative);
}

bool DateTimeFromDays(double days, CivilDate& date, std::int32_t& millisecond) {
  if (!std::isfinite(days)) return false;
  double whole = std::trunc(days);
  if (whole < -kDateTimeEpoch || whole > kLastDay - kDateTimeEpoch) return false;
  auto day = static_cast<std::int64_t>(whole);
  auto time = static_cast<std::int64_t>(std::llround(std::fabs(days - whole) * static_cast<double>(kMillisecondsPerDay)));
  if (time >= kMillisecondsPerDay) {
    time -= kMillisecondsPerDay;
    ++day;
  }
  const std::int64_t ordinal = day + kDateTimeEpoch;
  if (ordinal < 0 || ordinal > kLastDay) return false;
  date = CivilFromDays(ordinal);
  millisecond = static_cast<std::int32_t>(time);
  return true;
}

bool ExtendedDateTime(std::span<const std::uint8_t> bytes, CivilDate& date, std::int32_t& millisecond) {
  constexpr std::size_t kFieldDigits = 19;
  auto number = [&](std::size_t offset, std::int64_t& value) {
    value = 0;
    for (std::size_t i = 0; i < kFieldDigits; ++i) {
      const std::uint8_t c = bytes[offset + i];
      if (c < '0' || c > '9') return false;
      if (value > (INT64_MAX - 9) / 10) return false;
      value = value * 10 + (c - '0');
    }
    return true;
  };
  if (bytes.size() < 2 * kFieldDigits + 2 || bytes[kFieldDigits] != ':' || bytes[2 * kFieldDigits + 1] != ':') {
    return false;
  }
  std::int64_t days = 0;
  std::int64_t ticks = 0;
  if (!number(0, days) || !number(kFieldDigits + 1, ticks)) return false;
  const std::int64_t time = ticks / kTicksPerMillisecond;
  if (days > kLastDay || time >= kMillisecondsPerDay) return false;
  date = CivilFromDays(days);
  millisecond = static_cast<std::int32_t>(time);
  return true;
}

std::optional<std::vector<std::uint32_t>> UsageMapPages(
    std::span<const std::uint8_t> map, std::uint64_t page_count, std::size_t page_size,
    const std::function<const std::uint8_t*(std::uint32_t page)>& read_page) {
  std::vector<std::uint32_t> pages;
  auto mark = [&](std::uint64_t page) {
    if (page > 0 && page < page_count) pages.push_back(static_cast<std::uint32_t>(page));
  };
  auto mark_bits = [&](std::span<const std::uint8_t> bits, std::uint64_t first) {
    for (std::size_t i = 0; i < bits.size() * 8 && first + i < page_count; ++i) {
      if (bits[i / 8] & (1u << (i % 8))) mark(first + i);
    }
  };
  if (map.size() >= layout::kUsageMapBitsOffset && map[0] == layout::kUsageMapInline) {
    mark_bits(map.subspan(layout::kUsageMapBitsOffset), Word32(map, 1));
  } else if (!map.empty() && map[0] == layout::kUsageMapOnPages) {
    const std::uint64_t pages_a_bitmap = (page_size - layout::kUsageBitmapPageHeader) * 8;
    for (std::size_t entry = 0; 1 + 4 * (entry + 1) <= map.size(); ++entry) {
      const std::uint32_t bitmap_page = Word32(map, 1 + 4 * entry);
      if (bitmap_page == 0 || bitmap_page >= page_count || entry * pages_a_bitmap >= page_count) continue;
      const std::uint8_t* bitmap = read_page(bitmap_page);
      if (bitmap == nullptr) continue;
      mark_bits({bitmap + layout::kUsageBitmapPageHeader, bitmap + page_size}, entry * pages_a_bitmap);
    }
  } else {
    return std::nullopt;
  }
  return pages;
}

}  // namespace orvinel::engine::access
