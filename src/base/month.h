// The month of a report and the texts that name one: "4", "4.98", "4.1998".
#pragma once

#include <string>

namespace telmony {

struct ReportMonth {
  int month = 1;  // 1 to 12
  int year = 0;   // four digits
};

// True when the text is a month (1 to 12), alone or followed by a point and a year of 1 to 189 or
// 1991 to 2089. A number too large for an int makes the text invalid.
bool monthTextIsValid(const std::string& text);

// The report month of a valid month text, completing a missing or short year.
ReportMonth reportMonthOf(const std::string& text, int currentYear);

// The text behind what "%d.%d" reads of a month text, such as "/98" of "4/98": it is not read.
std::string unreadMonthText(const std::string& text);

// The month after the given one, across the year's end.
ReportMonth nextMonth(const ReportMonth& month);

// "January" to "December", for a month of 1 to 12.
const char* monthName(int month);

// "December 1998".
std::string monthAndYear(const ReportMonth& month);

// Orders months in time.
constexpr int monthIndex(const ReportMonth& month) { return month.year * 12 + (month.month - 1); }

}  // namespace telmony
