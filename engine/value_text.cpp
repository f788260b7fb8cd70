#include "engine/value_text.h"

#include <charconv>
#include <cstdio>

#include "engine/record_reader.h"

namespace orvinel::engine {

std::string PlainDecimal(double value) {
  char text[400];  // the longest fixed notation of a double fits
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

CivilDate CivilDateOfDayNumber(std::int64_t day_number) {
  constexpr std::int64_t kDayNumberOf1970 = 719'163;
  const std::int64_t z = day_number - kDayNumberOf1970 + 719'468;  // days since 0000-03-01
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  // Within an era every quantity is small and not negative: unsigned 32-bit division by a
  // constant is a multiplication, where signed 64-bit division needs corrections.
  const auto day_of_era = static_cast<std::uint32_t>(z - era * 146'097);  // [0, 146096]
  const std::uint32_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::uint32_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::uint32_t shifted_month = (5 * day_of_year + 2) / 153;
  const std::uint32_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const std::uint32_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  const std::int64_t year = std::int64_t{year_of_era} + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<std::int32_t>(year), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

std::string DateText(std::int64_t day_number) {
  const CivilDate date = CivilDateOfDayNumber(day_number);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string TimeText(std::int64_t milliseconds) {
  const std::int64_t seconds = milliseconds / 1000;
  char text[96];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace orvinel::engine
