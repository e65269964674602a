#include "tariff/holidays.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"
#include "base/scan.h"
#include "base/text.h"
#include "tariff/section.h"

namespace telmony {

EasterSteps easterSteps(int year) {
  // Integer divisions truncate toward zero, as the published arithmetic expects; 64 bits keep
  // every step exact for any int year.
  const std::int64_t y = year;
  EasterSteps s;
  s.a = y % 19;
  s.k = y / 100;
  s.p = (8 * s.k + 13) / 25;
  s.M = y / 100 + 15 - y / 400 - s.p;
  s.d = (19 * s.a + s.M) % 30;
  s.e1 = ((s.d / 28 - s.d / 29) * s.a) / 11 + s.d / 29;
  s.D = s.d + 21 - s.e1;  // paschal full moon
  s.N = y / 4 + 2 + y / 400 - y / 100;
  s.W = 7 - ((s.N + y) % 7);
  s.X = 7 - ((s.D - s.W) % 7);
  s.E = s.D + s.X;  // the first Sunday after the full moon
  return s;
}

EasterDate easterSunday(int year) {
  const EasterSteps steps = easterSteps(year);
  if (steps.E < 32) return {static_cast<int>(steps.E), 3};
  return {static_cast<int>(steps.E - 31), 4};
}

namespace {

// Notes the date that a holiday or special date line marks, as written and as read.
void noteMarkedDate(DateLineFacts* facts, int day, int month, int reportYear) {
  if (facts == nullptr) return;
  facts->marked = true;
  facts->writtenDay = day;
  facts->writtenMonth = month;
  facts->markedDate = civilDays(day, month, reportYear);
  const CivilDate date = civilDate(facts->markedDate);
  facts->carried = date.day != day || date.month != month;
}

// The text behind a date, its blanks around it dropped: the name of the day, such as "Christmas Day".
std::string nameBehind(std::string_view arguments, std::size_t end) {
  constexpr std::string_view kBlanks = " \t\v\f\r\n";
  const std::string_view rest = arguments.substr(std::min(end, arguments.size()));
  const std::size_t first = rest.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return std::string(rest.substr(first, rest.find_last_not_of(kBlanks) - first + 1));
}

// A holiday line as read: a day and month, or a count of days from Easter Sunday.
struct HolidayDate {
  bool fromEaster = false;
  int day = 0;  // from Easter: the count of days, negative before it
  int month = 0;
  std::size_t nameAt = 0;  // where the text behind the date begins, among the line's arguments
};

// Reads the date of a holiday line; nothing when the line cannot be read. The day it marks
// depends on the year it is placed in.
std::optional<HolidayDate> readHolidayDate(const std::string& line, DateLineFacts* facts) {
  HolidayDate date;
  std::string word;
  std::size_t wordEnd = 0;
  const std::string_view arguments = lineArguments(line);
  const ScanResult scan = scanText(arguments, "%d.%s%n", {&date.day, &word, &wordEnd});
  if (scan.values != 2 || scan.intOutOfRange) {
    if (facts != nullptr) {
      facts->reason = "a holiday line is: h day.month, or h days.e for days from Easter Sunday (a point directly "
                      "behind the day)";
    }
    return std::nullopt;
  }
  date.nameAt = wordEnd;
  if (facts != nullptr) facts->name = nameBehind(arguments, wordEnd);
  if (lowerAscii(word[0]) == 'e') {
    date.fromEaster = true;
    if (facts != nullptr) facts->easter = true;
    return date;
  }
  std::size_t monthEnd = 0;
  // Where the month number ends matters only to the facts.
  const ScanResult monthScan = scanText(word, facts != nullptr ? "%d%n" : "%d", {&date.month, &monthEnd});
  if (monthScan.values != 1 || monthScan.intOutOfRange || date.month < 1 || date.month > 12) {
    if (facts != nullptr) {
      facts->reason = monthScan.values != 1 ? concat({"'", word, "' is neither a month number nor e (Easter)"})
                                            : concat({"month ", word.substr(0, monthEnd), " does not exist (1 to 12)"});
    }
    return std::nullopt;
  }
  if (facts != nullptr) facts->unreadText = word.substr(monthEnd);
  return date;
}

// The day of `year`'s table that a holiday marks. A day and month carry over into the year they
// reach; an offset from Easter is not carried into another year, and one that leaves the table
// marks nothing.
std::optional<int> holidayIndex(const HolidayDate& date, int year) {
  if (!date.fromEaster) return dayOfYear(date.day, date.month, year);
  const EasterDate easter = easterSunday(year);
  const std::int64_t at = dayOfYear(easter.day, easter.month, year) + std::int64_t{date.day};
  if (at < 0 || at >= kDayTableSize) return std::nullopt;
  return static_cast<int>(at);
}

// A special date line as read: its type (1 for "a"), its day and month, and the one year it
// applies to when it names one.
struct SpecialDate {
  std::uint8_t type = 0;
  int day = 0;
  int month = 0;
  std::optional<std::int64_t> year;  // two-digit years expanded
  std::size_t nameAt = 0;  // where the text behind the date begins, among the line's arguments
};

// Why a special date line cannot be read.
std::string specialDateReason(const ScanResult& scan, char type, int month) {
  if (scan.intOutOfRange) return "a number is too large";
  if (scan.values < 3) return "a special date line is: s type day.month[.year]";
  if (month < 1 || month > 12) return formatText("month %d does not exist (1 to 12)", month);
  return formatText("type '%c' is not a letter a to z", type);
}

// Reads a special date line; nothing when the line cannot be read.
std::optional<SpecialDate> readSpecialDate(const std::string& line, DateLineFacts* facts) {
  std::string typeWord;
  SpecialDate date;
  int year = 0;
  std::size_t end = 0;
  std::size_t yearEnd = 0;
  const std::string_view arguments = lineArguments(line);
  const ScanResult scan =
      scanText(arguments, "%s %d.%d%n.%d%n", {&typeWord, &date.day, &date.month, &end, &year, &yearEnd});
  const char type = scan.values >= 1 ? lowerAscii(typeWord[0]) : '\0';
  const bool valid = !scan.intOutOfRange && (scan.values == 3 || scan.values == 4) && date.month >= 1 &&
                     date.month <= 12 && type >= 'a' && type <= 'z';
  if (facts != nullptr) {
    if (!valid) facts->reason = specialDateReason(scan, type, date.month);
    facts->special = type;
    facts->name = nameBehind(arguments, scan.values == 4 ? yearEnd : end);
  }
  if (!valid) return std::nullopt;
  date.nameAt = scan.values == 4 ? yearEnd : end;
  date.type = static_cast<std::uint8_t>(type - 'a' + 1);
  if (scan.values == 4) date.year = expandedYear(year);
  return date;
}

// Sets the type of the special date's day in `year`'s table, unless the line names another year;
// returns whether it did.
bool placeSpecialDate(const SpecialDate& date, int year, SpecialDayTypes& specialDays) {
  if (date.year && *date.year != year) return false;
  specialDays[static_cast<std::size_t>(dayOfYear(date.day, date.month, year))] = date.type;
  return true;
}

// Adds the name behind a line's date, where it gives one, on the day `date` that it marks.
void addName(std::vector<DateName>* names, const std::string& line, std::size_t nameAt, std::int64_t date,
             char special) {
  if (names == nullptr) return;
  std::string name = nameBehind(lineArguments(line), nameAt);
  if (!name.empty()) names->push_back({date, special, std::move(name)});
}

// The day that a holiday marks at `index` of `year`'s table, in days since 1 January 1970.
std::int64_t holidayDay(const HolidayDate& date, int index, int year) {
  return date.fromEaster ? civilDays(1, 1, year) + index : civilDays(date.day, date.month, year);
}

}  // namespace

bool parseHolidayLine(const std::string& line, int reportYear, HolidayFlags& holidays, DiagnosticList& diagnostics,
                      DateLineFacts* facts, HolidayFlags* followingHolidays, std::vector<DateName>* names) {
  const std::optional<HolidayDate> date = readHolidayDate(line, facts);
  const std::optional<int> index = date ? holidayIndex(*date, reportYear) : std::nullopt;
  if (!index) {
    if (date && facts != nullptr) facts->reason = formatText("day %d from Easter Sunday lies outside the year", date->day);
    warnInvalidLine(diagnostics, DiagnosticKind::holidayLine, line);
    return false;
  }
  holidays[static_cast<std::size_t>(*index)] = 1;
  addName(names, line, date->nameAt, holidayDay(*date, *index, reportYear), '\0');
  if (!date->fromEaster) {
    noteMarkedDate(facts, date->day, date->month, reportYear);
  } else if (facts != nullptr) {
    facts->marked = true;
    facts->markedDate = civilDays(1, 1, reportYear) + *index;
  }
  if (followingHolidays != nullptr) {
    const std::optional<int> following = holidayIndex(*date, reportYear + 1);
    if (following) {
      (*followingHolidays)[static_cast<std::size_t>(*following)] = 1;
      addName(names, line, date->nameAt, holidayDay(*date, *following, reportYear + 1), '\0');
    }
  }
  return true;
}

bool parseSpecialDateLine(const std::string& line, int reportYear, SpecialDayTypes& specialDays,
                          DiagnosticList& diagnostics, DateLineFacts* facts, SpecialDayTypes* followingSpecialDays,
                          std::vector<DateName>* names) {
  const std::optional<SpecialDate> date = readSpecialDate(line, facts);
  if (!date) {
    warnInvalidLine(diagnostics, DiagnosticKind::specialDateLine, line);
    return false;
  }
  const char special = static_cast<char>('a' + date->type - 1);
  if (placeSpecialDate(*date, reportYear, specialDays)) {
    noteMarkedDate(facts, date->day, date->month, reportYear);
    addName(names, line, date->nameAt, civilDays(date->day, date->month, reportYear), special);
  }
  if (followingSpecialDays != nullptr && placeSpecialDate(*date, reportYear + 1, *followingSpecialDays)) {
    addName(names, line, date->nameAt, civilDays(date->day, date->month, reportYear + 1), special);
  }
  return true;
}

}  // namespace telmony
