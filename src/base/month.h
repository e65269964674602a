// The month of a report and the texts that name one: "4", "4.98", "4.1998".
#pragma once

#include <chrono>
#include <string>

namespace telmony {

// A calendar month, or the billing period that begins in it: from day `billingDay` of the month
// to the day before that day of the next month. Billing day 1 is the calendar month itself.
struct ReportMonth {
  int month = 1;       // 1 to 12
  int year = 0;        // four digits
  int billingDay = 1;  // 1 to 28
};

inline constexpr int kLastBillingDay = 28;

// True for a period that does not begin on the 1st, which the reports name by its dates.
constexpr bool isBillingPeriod(const ReportMonth& month) { return month.billingDay != 1; }

// The first and the last date of the month or period (15.04.1998 and 14.05.1998 for April 1998 with
// billing day 15; 1.04.1998 and 30.04.1998 for April 1998).
std::chrono::year_month_day firstDateOf(const ReportMonth& month);
std::chrono::year_month_day lastDateOf(const ReportMonth& month);

// True when the text is a month (1 to 12), alone or followed by a point and a year of 1 to 189 or
// 1991 to 2089. A number too large for an int makes the text invalid.
bool monthTextIsValid(const std::string& text);

// The report month of a valid month text, completing a missing or short year; the period from
// `billingDay` of that month where it is not 1.
ReportMonth reportMonthOf(const std::string& text, int currentYear, int billingDay = 1);

// The text behind what "%d.%d" reads of a month text, such as "/98" of "4/98": it is not read.
std::string unreadMonthText(const std::string& text);

// The month after the given one, across the year's end, with the same billing day.
ReportMonth nextMonth(const ReportMonth& month);

// "January" to "December", for a month of 1 to 12.
const char* monthName(int month);

// "December 1998".
std::string monthAndYear(const ReportMonth& month);

// A date as "15.04.1998" and as "1998-04-15".
std::string dottedDate(const std::chrono::year_month_day& date);
std::string isoDate(const std::chrono::year_month_day& date);

// A billing period by its dates: "15.04.1998 to 14.05.1998".
std::string periodText(const ReportMonth& month);

// Where a range begins and ends as its summary names them: "April 1998", or for billing periods
// the day the first one begins ("15.04.1998") and the day the last one ends ("14.06.1998").
std::string rangeStartText(const ReportMonth& month);
std::string rangeEndText(const ReportMonth& month);

// Orders months in time.
constexpr int monthIndex(const ReportMonth& month) { return month.year * 12 + (month.month - 1); }

}  // namespace telmony
