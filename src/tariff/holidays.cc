#include "tariff/holidays.h"

#include <cstddef>
#include <optional>

#include "base/arith.h"
#include "base/calendar.h"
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

}  // namespace

bool parseHolidayLine(const std::string& line, int reportYear, HolidayFlags& holidays, DiagnosticList& diagnostics,
                      DateLineFacts* facts) {
  int day = 0;
  std::string word;
  const ScanResult scan = scanText(lineArguments(line), "%d.%s", {&day, &word});
  std::optional<std::int64_t> index;
  if (scan.values == 2 && !scan.intOutOfRange) {
    if (lowerAscii(word[0]) == 'e') {
      // An offset from Easter stays in the report year's table: it is not carried into another
      // year, and one that leaves the table is no holiday of this year.
      const EasterDate easter = easterSunday(reportYear);
      const std::int64_t at = dayOfYear(easter.day, easter.month, reportYear) + std::int64_t{day};
      if (at >= 0 && at < kDayTableSize) index = at;
      if (facts != nullptr) facts->easter = true;
    } else {
      int month = 0;
      std::size_t monthEnd = 0;
      // Where the month number ends matters only to the facts.
      const ScanResult monthScan = scanText(word, facts != nullptr ? "%d%n" : "%d", {&month, &monthEnd});
      if (monthScan.values == 1 && !monthScan.intOutOfRange && month >= 1 && month <= 12) {
        index = dayOfYear(day, month, reportYear);
        noteMarkedDate(facts, day, month, reportYear);
        if (facts != nullptr) facts->unreadText = word.substr(monthEnd);
      }
    }
  }
  if (!index) {
    warnInvalidLine(diagnostics, DiagnosticKind::holidayLine, line);
    return false;
  }
  holidays[static_cast<std::size_t>(*index)] = 1;
  return true;
}

bool parseSpecialDateLine(const std::string& line, int reportYear, SpecialDayTypes& specialDays,
                          DiagnosticList& diagnostics, DateLineFacts* facts) {
  std::string typeWord;
  int day = 0;
  int month = 0;
  int year = 0;
  const ScanResult scan = scanText(lineArguments(line), "%s %d.%d.%d", {&typeWord, &day, &month, &year});
  const char type = scan.values >= 1 ? lowerAscii(typeWord[0]) : '\0';
  const bool valid = !scan.intOutOfRange && (scan.values == 3 || scan.values == 4) && month >= 1 &&
                     month <= 12 && type >= 'a' && type <= 'z';
  if (!valid) {
    warnInvalidLine(diagnostics, DiagnosticKind::specialDateLine, line);
    return false;
  }
  if (scan.values == 4 && expandedYear(year) != reportYear) return true;
  const int index = dayOfYear(day, month, reportYear);
  specialDays[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(type - 'a' + 1);
  noteMarkedDate(facts, day, month, reportYear);
  return true;
}

}  // namespace telmony
