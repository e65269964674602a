// Holiday and special date lines, and the date of Easter Sunday.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "tariff/plan.h"

namespace telmony {

struct DateLineFacts;

struct EasterDate {
  int day = 0;
  int month = 0;  // 3 or 4
};

// The steps of the Easter computation for one year, kept for checking against published tables.
// Day numbers D and E count from 1 March (32 is 1 April).
struct EasterSteps {
  std::int64_t a = 0, k = 0, p = 0, M = 0, d = 0, e1 = 0, D = 0, N = 0, W = 0, X = 0, E = 0;
};

EasterSteps easterSteps(int year);

// Easter Sunday of a Gregorian year.
EasterDate easterSunday(int year);

// Parses a holiday line (line end removed) and marks its day of the report year and, when
// `followingHolidays` is given, its day of the following year there: the line is read once and
// its date placed in each year. A rejected line appends its warning and changes nothing; a line
// that the following year cannot place (an offset from Easter past that year's table) adds
// nothing there and says nothing. Returns whether it was accepted.
// `facts`, when given, receives the date marked in the report year and how it was read; `names`,
// when given, the name behind the date on each day the line marks.
bool parseHolidayLine(const std::string& line, int reportYear, HolidayFlags& holidays, DiagnosticList& diagnostics,
                      DateLineFacts* facts = nullptr, HolidayFlags* followingHolidays = nullptr,
                      std::vector<DateName>* names = nullptr);

// Parses a special date line (line end removed) and sets the type of its day in the report year
// and, when `followingSpecialDays` is given, in the following year; a year that the line names
// only changes that year's table, and a line for neither changes nothing silently. A rejected
// line appends its warning. Returns false only for a rejected line.
// `names`, when given, receives the name behind the date on each day the line marks.
bool parseSpecialDateLine(const std::string& line, int reportYear, SpecialDayTypes& specialDays,
                          DiagnosticList& diagnostics, DateLineFacts* facts = nullptr,
                          SpecialDayTypes* followingSpecialDays = nullptr, std::vector<DateName>* names = nullptr);

}  // namespace telmony
