// The calendar of the program: proleptic Gregorian dates as plain arithmetic, with no time zone
// and no daylight saving. Fields out of range carry over into the next larger field in both
// directions (second 60 is second 0 of the next minute, day 0 is the last day of the month
// before, month 13 is January of the next year), for every year that an int can hold.
#pragma once

#include <cstdint>
#include <string>

namespace telmony {

inline constexpr std::int64_t kSecondsPerDay = 86400;
inline constexpr std::int64_t kSecondsPerWeek = 7 * kSecondsPerDay;

// The days of a month, 1 to 12, of a year.
constexpr int daysOfMonth(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// "Sun" to "Sat" for 0 = Sunday to 6 = Saturday (taken modulo 7).
const char* weekdayName(int weekday);

// Day count since 1 January 1970 of (day, month, year) after the carry-over.
std::int64_t civilDays(std::int64_t day, std::int64_t month, std::int64_t year);

struct CivilDate {
  std::int64_t year = 1970;
  int month = 1;      // 1 to 12
  int day = 1;        // 1 to 31
  int weekday = 4;    // 0 = Sunday to 6 = Saturday
  int dayOfYear = 0;  // 0 = 1 January
};

// The calendar date of a day count since 1 January 1970.
CivilDate civilDate(std::int64_t days);

// "DD.MM.YYYY", as the logs and the configuration write a date.
std::string dateTextOf(const CivilDate& date);

// Day of the year (0 = 1 January) of (day, month, year) after the carry-over, counted in the
// year that the carry-over reaches.
int dayOfYear(std::int64_t day, std::int64_t month, std::int64_t year);

// Seconds since Sunday 00:00:00 of the week that holds the given date and clock time, 0 to 604799.
int secondsOfWeek(std::int64_t second, std::int64_t minute, std::int64_t hour, std::int64_t day,
                  std::int64_t month, std::int64_t year);

// Whole days from the first date to the second, negative when the second lies before the first.
std::int64_t daysBetween(std::int64_t day1, std::int64_t month1, std::int64_t year1, std::int64_t day2,
                         std::int64_t month2, std::int64_t year2);

}  // namespace telmony
