/*
 * Reads month texts into report months and turns report months into dates and report wording. The
 * validity check and the conversion share one scan, so both see the same numbers, but the
 * conversion does not check them: monthTextIsValid must have accepted the text first. A period's
 * last date is derived from the first date of the period after it, and the period texts are built
 * from these two dates.
 */
#include "base/month.h"

#include "base/arith.h"
#include "base/scan.h"
#include "base/format.h"
#include "base/text.h"

namespace telmony {

namespace {

// What "%d.%d" makes of a month text: 0, 1 or 2 numbers. A number too large for an int makes the
// whole text unusable (0) instead of giving an undefined value.
struct MonthScan {
  int count = 0;
  int month = 0;
  int year = 0;
};

MonthScan scanMonthText(const std::string& text) {
  MonthScan scan;
  const ScanResult result = scanText(text, "%d.%d", {&scan.month, &scan.year});
  // The scanner keeps what it stored before an oversized number: "4.99999999999" has 1 value, and
  // without this zero it would pass as month 4 with no year.
  scan.count = result.intOutOfRange ? 0 : result.values;
  return scan;
}

}  // namespace

bool monthTextIsValid(const std::string& text) {
  const MonthScan scan = scanMonthText(text);
  if (scan.count < 1 || scan.month < 1 || scan.month > 12) return false;
  if (scan.count == 1) return true;
  // A year that was read must itself be in range: "4.0" and "4.1990" are refused, not completed
  // like a missing year.
  return (scan.year >= 1 && scan.year <= 189) || (scan.year >= 1991 && scan.year <= 2089);
}

ReportMonth reportMonthOf(const std::string& text, int currentYear, int billingDay) {
  const MonthScan scan = scanMonthText(text);
  return {.month = scan.month,
          .year = static_cast<int>(expandedYear(scan.count >= 2 ? scan.year : currentYear)),
          .billingDay = billingDay};
}

std::string unreadMonthText(const std::string& text) {
  int month = 0;
  int year = 0;
  std::size_t monthEnd = 0;
  std::size_t yearEnd = 0;
  const ScanResult scan = scanText(text, "%d%n.%d%n", {&month, &monthEnd, &year, &yearEnd});
  if (scan.values == 0) return text;
  // %n adds nothing to the count, so 2 means that a year was read. In "4." the point matches but
  // no year follows: the count is 1, monthEnd is 1 and the point is returned as unread.
  return text.substr(scan.values == 2 ? yearEnd : monthEnd);
}

ReportMonth nextMonth(const ReportMonth& month) {
  if (month.month == 12) return {1, month.year + 1, month.billingDay};
  return {month.month + 1, month.year, month.billingDay};
}

std::chrono::year_month_day firstDateOf(const ReportMonth& month) {
  return {std::chrono::year{month.year}, std::chrono::month{static_cast<unsigned>(month.month)},
          std::chrono::day{static_cast<unsigned>(month.billingDay)}};
}

std::chrono::year_month_day lastDateOf(const ReportMonth& month) {
  // The day before the billing day of the next month: billing days stop at 28, so that day exists
  // in every month.
  const ReportMonth next = nextMonth(month);
  // Counting in sys_days carries the subtraction across month and year ends: 1 March 2000 less one
  // day is 29 February.
  return std::chrono::year_month_day{std::chrono::sys_days{firstDateOf(next)} - std::chrono::days{1}};
}

namespace {

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// Month 1 is index 0. The index is not checked, so the month must be 1 to 12.
const char* monthName(int month) { return kMonthNames[month - 1]; }

std::string monthAndYear(const ReportMonth& month) {
  return concat({monthName(month.month), " ", std::to_string(month.year)});
}

std::string dottedDate(const std::chrono::year_month_day& date) {
  return formatText("%02u.%02u.%04d", static_cast<unsigned>(date.day()), static_cast<unsigned>(date.month()),
                    static_cast<int>(date.year()));
}

std::string isoDate(const std::chrono::year_month_day& date) {
  return formatText("%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                    static_cast<unsigned>(date.day()));
}

std::string periodText(const ReportMonth& month) {
  return concat({dottedDate(firstDateOf(month)), " to ", dottedDate(lastDateOf(month))});
}

std::string rangeStartText(const ReportMonth& month) {
  return isBillingPeriod(month) ? dottedDate(firstDateOf(month)) : monthAndYear(month);
}

std::string rangeEndText(const ReportMonth& month) {
  return isBillingPeriod(month) ? dottedDate(lastDateOf(month)) : monthAndYear(month);
}

}  // namespace telmony
