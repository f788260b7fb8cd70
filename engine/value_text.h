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

// Whether year, month and day name a day of the proleptic Gregorian calendar.
bool IsCalendarDay(std::int64_t year, int month, int day);

// "hh:mm:ss" of milliseconds since midnight.
std::string TimeText(std::int64_t milliseconds);

}  // namespace orvinel::engine
