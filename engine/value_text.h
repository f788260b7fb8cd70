#pragma once

#include <cstdint>
#include <string>

namespace orvinel::engine {

struct CivilDate;

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// Check values as a person types them; the drivers hand them out in this form.

// Plain decimal notation with ".", the shortest that reads back as the same value.
std::string PlainDecimal(double value);

// "yyyy-mm-dd" of a day number counted from 1 = 1 January of year 1 (proleptic Gregorian).
std::string DateText(std::int64_t day_number);

// The calendar day of a day number counted from 1 = 1 January of year 1 (proleptic Gregorian).
CivilDate CivilDateOfDayNumber(std::int64_t day_number);

// Whether year, month and day name a day of the proleptic Gregorian calendar. (Inline: record
// readers check every date they decode.)
inline bool IsCalendarDay(std::int64_t year, int month, int day) {
  static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  if (day <= kDaysInMonth[month - 1]) return true;
  return month == 2 && day == 29 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// "hh:mm:ss" of milliseconds since midnight.
std::string TimeText(std::int64_t milliseconds);

}  // namespace orvinel::engine
