#include "engine/paradox/paradox_check_values.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/byte_cursor.h"
#include "engine/code_page.h"
#include "engine/paradox/paradox_layout.h"
#include "engine/sortable_numbers.h"
#include "engine/value_text.h"

namespace orvinel::engine::paradox {
namespace {

// Timestamps beyond this many milliseconds (year ~30000) are not dates a person types.
constexpr double kMaxTimestampMilliseconds = 1e15;

std::string BcdText(std::span<const std::uint8_t> bytes, std::uint8_t decimals, const ByteCursor& cursor,
                    std::size_t offset) {
  const bool negative = (bytes[0] & layout::kBcdPositive) == 0;
  std::string digits;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const std::uint8_t byte = negative ? static_cast<std::uint8_t>(~bytes[i]) : bytes[i];
    for (const int nibble : {byte >> 4, byte & 0x0F}) {
      if (nibble > 9) {
        cursor.Fail(offset + i, "BCD value holds the nibble " + std::to_string(nibble) + ", not a decimal digit");
      }
      digits += static_cast<char>('0' + nibble);
    }
  }
  const std::size_t point = layout::kBcdDigits - std::min<std::size_t>(decimals, layout::kBcdDigits);
  std::string whole = digits.substr(0, point);
  std::string fraction = digits.substr(point);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  fraction.erase(std::min(fraction.find_last_not_of('0') + 1, fraction.size()));
  if (whole.empty()) whole = "0";
  std::string text = whole;
  if (!fraction.empty()) text += "." + fraction;
  if (negative && text != "0") text.insert(0, "-");
  return text;
}

}  // namespace

std::string ParadoxCheckValueText(std::span<const std::uint8_t> bytes, std::uint8_t type, std::uint8_t size,
                                  int code_page, const ByteCursor& cursor, std::size_t offset) {
  if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; })) return {};
  switch (type) {
    case layout::kTypeAlpha: {
      const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
      return DecodeText(std::string(bytes.begin(), end), code_page);
    }
    case layout::kTypeShort:
    case layout::kTypeLong:
    case layout::kTypeAutoIncrement: return std::to_string(SortableInteger(bytes));
    case layout::kTypeMoney:
    case layout::kTypeNumber: return PlainDecimal(SortableDouble(BigEndian(bytes)));
    case layout::kTypeLogical: return bytes[0] == layout::kLogicalFalse ? "FALSE" : "TRUE";
    case layout::kTypeDate: return DateText(SortableInteger(bytes));
    case layout::kTypeTime: return TimeText(SortableInteger(bytes));
    case layout::kTypeTimestamp: {
      const double milliseconds = SortableDouble(BigEndian(bytes));
      if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > kMaxTimestampMilliseconds) {
        cursor.Fail(offset, "timestamp value " + PlainDecimal(milliseconds) + " is not a date and time");
      }
      const auto whole = static_cast<std::int64_t>(std::floor(milliseconds));
      const std::int64_t day = whole >= 0 ? whole / kMillisecondsPerDay : -((-whole + kMillisecondsPerDay - 1) / kMillisecondsPerDay);
      return DateText(day) + " " + TimeText(whole - day * kMillisecondsPerDay);
    }
    case layout::kTypeBcd: return BcdText(bytes, size, cursor, offset);
    default: return {};  // bytes and blobs have no typed form
  }
}

}  // namespace orvinel::engine::paradox
