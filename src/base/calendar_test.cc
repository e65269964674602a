#include "base/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace telmony {
namespace {

// An independent day count (Howard Hinnant's days_from_civil as plain integer formulas) to hold
// the chrono-based calendar against.
std::int64_t referenceDays(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

TEST(Calendar, EveryDayFrom1970To2100MatchesAnIndependentCount) {
  static const int monthLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::int64_t expectedDays = 0;
  int expectedWeekday = 4;  // 1 January 1970 was a Thursday
  for (int year = 1970; year <= 2100; ++year) {
    int expectedDayOfYear = 0;
    for (int month = 1; month <= 12; ++month) {
      const int length = monthLengths[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
      for (int day = 1; day <= length; ++day) {
        ASSERT_EQ(civilDays(day, month, year), expectedDays) << day << '.' << month << '.' << year;
        ASSERT_EQ(referenceDays(year, month, day), expectedDays);
        const CivilDate date = civilDate(expectedDays);
        ASSERT_EQ(date.year, year);
        ASSERT_EQ(date.month, month);
        ASSERT_EQ(date.day, day);
        ASSERT_EQ(date.weekday, expectedWeekday);
        ASSERT_EQ(date.dayOfYear, expectedDayOfYear);
        ++expectedDays;
        ++expectedDayOfYear;
        expectedWeekday = (expectedWeekday + 1) % 7;
      }
    }
  }
}

TEST(Calendar, FarYearsRepeatEveryFourHundredYears) {
  for (std::int64_t year : {-100000LL, -4713LL, -1LL, 0LL, 1LL, 1583LL, 9999LL, 32768LL, 5000000LL}) {
    EXPECT_EQ(civilDays(1, 3, year), referenceDays(year, 3, 1)) << year;
    const CivilDate date = civilDate(referenceDays(year, 12, 31));
    EXPECT_EQ(date.year, year);
    EXPECT_EQ(date.month, 12);
    EXPECT_EQ(date.day, 31);
    EXPECT_EQ(date.dayOfYear, isLeap(year) ? 365 : 364);
  }
}

struct CarryCase {
  std::int64_t day, month, year;
  int expectedDay, expectedMonth;
  std::int64_t expectedYear;
};

TEST(Calendar, OutOfRangeFieldsCarryOverInBothDirections) {
  const CarryCase cases[] = {
      {31, 4, 1998, 1, 5, 1998},    // day 31 of April
      {0, 5, 1998, 30, 4, 1998},    // day 0: last day of the month before
      {0, 1, 1998, 31, 12, 1997},   // day 0 of January
      {1, 13, 1998, 1, 1, 1999},    // month 13
      {1, 0, 1998, 1, 12, 1997},    // month 0
      {1, -11, 1998, 1, 1, 1997},   // negative month
      {30, 2, 1998, 2, 3, 1998},    // 30 February
      {30, 2, 2024, 1, 3, 2024},    // in a leap year
      {32, 1, 2024, 1, 2, 2024},
      {-1, 3, 2024, 28, 2, 2024},   // negative day
      {366, 1, 2023, 1, 1, 2024},
  };
  for (const CarryCase& c : cases) {
    const CivilDate date = civilDate(civilDays(c.day, c.month, c.year));
    EXPECT_EQ(date.day, c.expectedDay) << c.day << '.' << c.month << '.' << c.year;
    EXPECT_EQ(date.month, c.expectedMonth) << c.day << '.' << c.month << '.' << c.year;
    EXPECT_EQ(date.year, c.expectedYear) << c.day << '.' << c.month << '.' << c.year;
  }
}

TEST(Calendar, SecondsOfWeekCarryClockFields) {
  // 30 April 1998 is a Thursday.
  EXPECT_EQ(secondsOfWeek(30, 59, 23, 30, 4, 1998), 4 * 86400 + 23 * 3600 + 59 * 60 + 30);
  EXPECT_EQ(secondsOfWeek(60, 59, 23, 30, 4, 1998), 5 * 86400);          // second 60
  EXPECT_EQ(secondsOfWeek(0, 0, 24, 30, 4, 1998), 5 * 86400);            // hour 24
  EXPECT_EQ(secondsOfWeek(0, 0, 0, 31, 4, 1998), 5 * 86400);             // 31 April is Friday 1 May
  EXPECT_EQ(secondsOfWeek(-5, 0, 0, 3, 5, 1998), 6 * 86400 + 86395);     // before Sunday 3 May
  EXPECT_EQ(secondsOfWeek(59, 59, 23, 2, 5, 1998), 604799);              // Saturday 23:59:59
  EXPECT_EQ(secondsOfWeek(0, 0, 0, 1, 1, 2089), 6 * 86400);              // 1 January 2089, a Saturday
  // No daylight saving: the last Sunday of March and of October have ordinary hours.
  EXPECT_EQ(secondsOfWeek(30, 30, 2, 29, 3, 1998), 2 * 3600 + 30 * 60 + 30);
  EXPECT_EQ(secondsOfWeek(30, 30, 2, 25, 10, 1998), 2 * 3600 + 30 * 60 + 30);
}

TEST(Calendar, DaysBetweenCountsWholeDaysBothWays) {
  EXPECT_EQ(daysBetween(1, 1, 1998, 30, 4, 1998), 119);
  EXPECT_EQ(daysBetween(1, 1, 1998, 31, 12, 1997), -1);
  EXPECT_EQ(daysBetween(1, 1, 2024, 1, 1, 2025), 366);
  EXPECT_EQ(daysBetween(1, 1, 1998, 1, 4, 98), -693870);
  EXPECT_EQ(daysBetween(1, 1, 2038, 1, 1, 2039), 365);
  EXPECT_EQ(dayOfYear(31, 12, 2024), 365);
  EXPECT_EQ(dayOfYear(0, 1, 2024), 364);  // 31 December 2023
}

// A log line can carry any clock field from -9 to 99 and any date from -9.-9.-999 to 99.99.9999.
TEST(Calendar, WidestLogFieldsCarryOver) {
  // Thursday 30 April 1998 plus 99 hours, 99 minutes and 99 seconds is Monday 4 May 04:40:39.
  EXPECT_EQ(secondsOfWeek(99, 99, 99, 30, 4, 1998), 1 * 86400 + 4 * 3600 + 40 * 60 + 39);
  // Sunday 3 May 1998 less 9 hours, 9 minutes and 9 seconds is Saturday 2 May 14:50:51.
  EXPECT_EQ(secondsOfWeek(-9, -9, -9, 3, 5, 1998), 6 * 86400 + 14 * 3600 + 50 * 60 + 51);
  // Month 99 of 9999 is March 10007; month -9 of -999 is March -1000.
  EXPECT_EQ(civilDays(99, 99, 9999), referenceDays(10007, 3, 1) + 98);
  EXPECT_EQ(civilDays(-9, -9, -999), referenceDays(-1000, 3, 1) - 10);
  EXPECT_EQ(daysBetween(1, 1, 2089, 99, 99, 9999), referenceDays(10007, 3, 1) + 98 - referenceDays(2089, 1, 1));
  EXPECT_EQ(civilDate(civilDays(-9, -9, -999)).month, 2);
}

}  // namespace
}  // namespace telmony
