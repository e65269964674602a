// Holiday and special date lines, and the date of Easter Sunday.
#pragma once

#include <string>

#include "tariff/plan.h"

namespace telmony {

struct EasterDate {
  int day = 0;
  int month = 0;  // 3 or 4
};

// Easter Sunday of a Gregorian year.
EasterDate easterSunday(int year);

// Parses a holiday line (line end removed) and marks its day of the report year; a rejected line
// prints its warning and changes nothing. Returns whether it was accepted.
bool parseHolidayLine(const std::string& line, int reportYear, HolidayFlags& holidays);

// Parses a special date line (line end removed) and sets the type of its day; a line for another
// year changes nothing silently, a rejected line prints its warning. Returns false only for a
// rejected line.
bool parseSpecialDateLine(const std::string& line, int reportYear, SpecialDayTypes& specialDays);

}  // namespace telmony
