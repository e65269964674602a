#include "accounting/record.h"

#include "base/arith.h"
#include "base/calendar.h"

namespace telmony {

namespace {

constexpr std::int64_t kHalfDay = kSecondsPerDay / 2;

}  // namespace

ReportDays reportDaysOf(const ReportMonth& report) {
  const int month = report.month;
  const int year = report.year;
  const int billingDay = report.billingDay;
  ReportDays days;
  days.month = month;
  days.year = year;
  days.newYear = civilDays(1, 1, year);
  days.monthDay0 = civilDays(0, month, year);
  days.firstDay = civilDays(billingDay, month, year) - days.newYear;
  days.lastDay = civilDays(billingDay, std::int64_t{month} + 1, year) - days.newYear - 1;
  days.monthDays = static_cast<int>(civilDays(0, std::int64_t{month} + 1, year) - days.monthDay0);
  return days;
}

namespace {

// The facts of the connection as placed before the month's bounds; see RecordFacts.
void noteFacts(const ConnectionFields& fields, std::int64_t dateDays, std::int64_t weekdayStart,
               std::int64_t startSecond, std::int64_t endSecond, bool rolledOver, RecordFacts& facts) {
  const std::int64_t sunday = dateDays * kSecondsPerDay - weekdayStart;
  facts.dateDays = dateDays;
  facts.startAt = sunday + startSecond;
  facts.endAt = sunday + endSecond;
  facts.chargedSeconds = endSecond - startSecond;
  facts.durationSeconds = loggedSeconds(fields);
  facts.rolledOver = rolledOver;
  const CivilDate date = civilDate(dateDays);
  facts.dateCarried = date.day != fields.day || date.month != fields.month || date.year != fields.year;
  facts.startCarried = !clockInRange(fields.startHour, fields.startMinute, fields.startSecond);
  facts.endCarried = !clockInRange(fields.endHour, fields.endMinute, fields.endSecond);
}

// The record, and with kFacts its facts too: one body for both, so that the reading the check
// mode describes is the reading the report charges, and the report pays nothing for the facts.
template <bool kFacts>
bool recordOf(const ConnectionFields& fields, ConnectionRecord& record, const ReportDays& report,
              RecordFacts* facts) {
  const std::int64_t firstDay = report.firstDay;
  const std::int64_t lastDay = report.lastDay;

  // Both clock times lie on the day of DATE, whatever carry-over their fields need; the seconds of
  // the week count from the Sunday on or before the normalised time. 1 January 1970 was a Thursday.
  // Nearly every line is dated in the report month; the day count is linear in the day field.
  const std::int64_t dateDays = fields.month == report.month && fields.year == report.year
                                    ? report.monthDay0 + fields.day
                                    : civilDays(fields.day, fields.month, fields.year);
  const std::int64_t weekdayStart = floorMod(dateDays + 4, 7) * kSecondsPerDay;
  const auto clock = [](std::int64_t hour, std::int64_t minute, std::int64_t second) {
    return hour * 3600 + minute * 60 + second;
  };
  std::int64_t startSecond =
      floorMod(weekdayStart + clock(fields.startHour, fields.startMinute, fields.startSecond), kSecondsPerWeek);
  std::int64_t endSecond =
      floorMod(weekdayStart + clock(fields.endHour, fields.endMinute, fields.endSecond), kSecondsPerWeek);
  std::int64_t startDay = dateDays - report.newYear;
  std::int64_t endDay = startDay;

  // An end before the start lies on the next day; an end equal to it only when the duration says
  // the connection lasted at least half a day (otherwise it is a dial that failed: no time at all).
  const std::int64_t duration = loggedSeconds(fields);
  const bool rolledOver = endRollsOver(startSecond, endSecond, duration);
  if (rolledOver) endSecond += kSecondsPerDay;

  // Whole days from the duration: the end moves on by days until it lies no more than half a day
  // before start + duration. Counted at once, since a duration can span millions of days.
  const std::int64_t shortfall = startSecond + duration - endSecond;
  if (shortfall > kHalfDay) {
    const std::int64_t days = (shortfall - kHalfDay + kSecondsPerDay - 1) / kSecondsPerDay;
    endSecond += days * kSecondsPerDay;
    endDay += days;
    // Otherwise the end day would lag one behind the calendar day of the end, and a connection
    // running past the month's end would be charged for that day in both months.
    if (rolledOver) ++endDay;
  }
  if constexpr (kFacts) noteFacts(fields, dateDays, weekdayStart, startSecond, endSecond, rolledOver, *facts);

  if (startDay > lastDay || endDay < firstDay) return false;

  if (endDay > lastDay) {
    endSecond -= (endDay - lastDay) * kSecondsPerDay;
    endSecond = floorDiv(endSecond, kSecondsPerDay) * kSecondsPerDay + kSecondsPerDay - 1;
    endDay = lastDay;
  }
  // Only a start moved to the first day can leave the week that startSecond lies in.
  if (startDay < firstDay) {
    startSecond += (firstDay - startDay) * kSecondsPerDay;
    startSecond = floorDiv(startSecond, kSecondsPerDay) * kSecondsPerDay;
    startDay = firstDay;
    const std::int64_t weeks = floorDiv(startSecond, kSecondsPerWeek);
    startSecond -= weeks * kSecondsPerWeek;
    endSecond -= weeks * kSecondsPerWeek;
  }

  // Clock fields out of range can leave an end before the start: no connection.
  if (endSecond < startSecond) return false;

  record.startSecond = startSecond;
  record.endSecond = endSecond;
  record.startDay = startDay;
  record.endDay = endDay;
  return true;
}

}  // namespace

bool connectionRecordOf(const ConnectionFields& fields, ConnectionRecord& record, const ReportDays& report) {
  return recordOf<false>(fields, record, report, nullptr);
}

bool connectionRecordOf(const ConnectionFields& fields, ConnectionRecord& record, const ReportDays& report,
                        RecordFacts& facts) {
  return recordOf<true>(fields, record, report, &facts);
}

bool connectionRecordOf(const ConnectionFields& fields, ConnectionRecord& record, int month, int year) {
  return connectionRecordOf(fields, record, reportDaysOf({.month = month, .year = year, .billingDay = 1}));
}

bool parseConnectionLine(std::string_view line, ConnectionRecord& record, const ReportDays& report) {
  ConnectionFields fields;
  return readConnectionFields(line, fields) && connectionRecordOf(fields, record, report);
}

bool parseConnectionLine(std::string_view line, ConnectionRecord& record, int month, int year) {
  return parseConnectionLine(line, record, reportDaysOf({.month = month, .year = year, .billingDay = 1}));
}

}  // namespace telmony
