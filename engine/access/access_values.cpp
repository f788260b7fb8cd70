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
__extension__ using Magnitude = unsigned __int128;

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

void UnicodeTextPieces::Take(std::uint8_t byte) {
  if (m_half) {
    m_units.push_back(static_cast<std::uint16_t>(*m_half | byte << 8));
    m_half.reset();
  } else if (m_form == Form::compressed && byte == 0) {
    m_one_byte_run = !m_one_byte_run;
  } else if (m_form == Form::compressed && m_one_byte_run) {
    m_units.push_back(byte);
  } else {
    m_half = byte;
  }
}

void UnicodeTextPieces::Flush(std::string& text) {
  std::optional<std::uint16_t> high;
  if (!m_units.empty() && m_units.back() >= 0xD800 && m_units.back() <= 0xDBFF) {
    high = m_units.back();
    m_units.pop_back();
  }
  text += Utf16ToUtf8(m_units);
  m_units.clear();
  if (high) m_units.push_back(*high);
}

void UnicodeTextPieces::Decode(std::span<const std::uint8_t> bytes, std::string& text) {
  if (m_form == Form::unknown) {
    while (m_head.size() < 2 && !bytes.empty()) {
      m_head.push_back(bytes.front());
      bytes = bytes.subspan(1);
    }
    if (m_head.size() < 2) return;
    const bool compressed = m_head[0] == kCompressedMarker0 && m_head[1] == kCompressedMarker1;
    m_form = compressed ? Form::compressed : Form::plain;
    if (!compressed) {
      for (const std::uint8_t byte : m_head) Take(byte);
    }
  }
  for (const std::uint8_t byte : bytes) Take(byte);
  Flush(text);
}

void UnicodeTextPieces::Finish(std::string& text) {
  // Fewer than two bytes hold no character; nor does half of one at the end.
  text += Utf16ToUtf8(m_units);
  m_units.clear();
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

bool CrackRow(std::span<const std::uint8_t> page, std::size_t row_start, std::size_t row_size, bool jet3,
              std::span<const RowColumn> columns, bool has_var_columns, std::vector<RowField>& fields) {
  const std::size_t count_size = jet3 ? 1 : 2;
  if (row_size < count_size || row_start > page.size() || row_size > page.size() - row_start) return false;
  const std::size_t row_end = row_start + row_size;  // one past the row
  const unsigned row_columns = jet3 ? page[row_start] : static_cast<unsigned>(page[row_start] | page[row_start + 1] << 8);
  const std::size_t mask_size = (row_columns + 7) / 8;
  if (mask_size > row_size - count_size) return false;
  const std::size_t mask = row_end - mask_size;
  // Offsets of the variable values from the row's start, and one more for the end of the last.
  std::vector<std::size_t> offsets;
  unsigned row_var_columns = 0;
  if (has_var_columns) {
    if (jet3) {
      if (mask < row_start + 1) return false;
      row_var_columns = page[mask - 1];
      std::size_t jumps = (row_size - 1) / 256;
      if (mask < row_start + jumps + 1 + row_var_columns + 1) return false;
      const std::size_t table = mask - jumps - 2;  // the first offset, read backwards
      // The last jump entry is a dummy when the offsets end below its 256-byte step.
      if ((table - row_start - row_var_columns) / 256 < jumps) --jumps;
      std::size_t jumps_used = 0;
      for (unsigned i = 0; i <= row_var_columns; ++i) {
        if (jumps_used < jumps && i == page[mask - 2 - jumps_used]) ++jumps_used;
        offsets.push_back(page[table - i] + 256 * jumps_used);
      }
    } else {
      if (mask < row_start + 2) return false;
      row_var_columns = static_cast<unsigned>(page[mask - 2] | page[mask - 1] << 8);
      if (mask < row_start + 2 + 2 * (std::size_t{row_var_columns} + 1)) return false;
      for (unsigned i = 0; i <= row_var_columns; ++i) {
        const std::size_t at = mask - 4 - 2 * std::size_t{i};
        offsets.push_back(static_cast<std::size_t>(page[at] | page[at + 1] << 8));
      }
    }
  }
  // The library counts in unsigned arithmetic: more variable than all columns leaves every fixed
  // column present.
  const unsigned row_fixed_columns = row_columns - row_var_columns;
  unsigned fixed_found = 0;
  unsigned var_found = 0;
  fields.assign(columns.size(), RowField{});
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const RowColumn& column = columns[i];
    const std::size_t mask_byte = mask + column.number / 8;
    if (mask_byte >= page.size()) return false;
    RowField& field = fields[i];
    field.is_null = (page[mask_byte] & (1u << (column.number % 8))) == 0;
    const unsigned var_index = jet3 ? var_found : column.var_index;
    if (column.fixed && fixed_found < row_fixed_columns) {
      field.start = row_start + count_size + column.fixed_offset;
      field.size = column.size;
      ++fixed_found;
    } else if (!column.fixed && var_index < row_var_columns) {
      field.start = row_start + offsets[var_index];
      // Offsets out of order: a value that reaches past any page.
      field.size = offsets[var_index + 1] >= offsets[var_index] ? offsets[var_index + 1] - offsets[var_index] : SIZE_MAX;
      ++var_found;
    } else {
      field.is_null = true;
    }
  }
  return true;
}

}  // namespace orvinel::engine::access
