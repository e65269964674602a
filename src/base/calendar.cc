#include "base/calendar.h"

#include <chrono>

#include "base/arith.h"
#include "base/format.h"

namespace telmony {

namespace {

// The Gregorian calendar repeats itself every 400 years, and those 146097 days are whole weeks,
// so any date can be moved by whole cycles into the range of std::chrono's civil types without
// changing its month, day, weekday or day of the year.
constexpr std::int64_t kDaysPerCycle = 146097;
constexpr std::int64_t kYearsPerCycle = 400;

}  // namespace

const char* weekdayName(int weekday) {
  static constexpr const char* kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return kNames[floorMod(weekday, 7)];
}

std::int64_t civilDays(std::int64_t day, std::int64_t month, std::int64_t year) {
  using namespace std::chrono;
  const std::int64_t monthIndex = month - 1;
  const std::int64_t carriedYear = year + floorDiv(monthIndex, 12);
  const auto monthOfYear = static_cast<unsigned>(floorMod(monthIndex, 12) + 1);
  const std::int64_t cycles = floorDiv(carriedYear - 1970, kYearsPerCycle);
  const auto yearInRange = static_cast<int>(carriedYear - cycles * kYearsPerCycle);
  const sys_days firstOfMonth = year_month_day{std::chrono::year{yearInRange}, std::chrono::month{monthOfYear},
                                               std::chrono::day{1}};
  return firstOfMonth.time_since_epoch().count() + cycles * kDaysPerCycle + (day - 1);
}

CivilDate civilDate(std::int64_t days) {
  using namespace std::chrono;
  const std::int64_t cycles = floorDiv(days, kDaysPerCycle);
  const sys_days inRange{std::chrono::days{days - cycles * kDaysPerCycle}};
  const year_month_day date{inRange};
  const sys_days newYear = year_month_day{date.year(), January, std::chrono::day{1}};
  CivilDate result;
  result.year = static_cast<int>(date.year()) + cycles * kYearsPerCycle;
  result.month = static_cast<int>(static_cast<unsigned>(date.month()));
  result.day = static_cast<int>(static_cast<unsigned>(date.day()));
  result.weekday = static_cast<int>(weekday{inRange}.c_encoding());
  result.dayOfYear = static_cast<int>((inRange - newYear).count());
  return result;
}

int dayOfYear(std::int64_t day, std::int64_t month, std::int64_t year) {
  return civilDate(civilDays(day, month, year)).dayOfYear;
}

int secondsOfWeek(std::int64_t second, std::int64_t minute, std::int64_t hour, std::int64_t day,
                  std::int64_t month, std::int64_t year) {
  const std::int64_t total =
      civilDays(day, month, year) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  const std::int64_t dayCount = floorDiv(total, kSecondsPerDay);
  const std::int64_t secondOfDay = total - dayCount * kSecondsPerDay;
  return static_cast<int>(civilDate(dayCount).weekday * kSecondsPerDay + secondOfDay);
}

std::int64_t daysBetween(std::int64_t day1, std::int64_t month1, std::int64_t year1, std::int64_t day2,
                         std::int64_t month2, std::int64_t year2) {
  // Both dates are midnights of whole days, so rounding their difference to the nearest day is
  // the plain difference of the day counts.
  return civilDays(day2, month2, year2) - civilDays(day1, month1, year1);
}

std::string dateTextOf(const CivilDate& date) {
  return formatText("%02d.%02d.%04lld", date.day, date.month, static_cast<long long>(date.year));
}

}  // namespace telmony
