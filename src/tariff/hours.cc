#include "tariff/hours.h"

#include <algorithm>
#include <cstddef>

#include "base/scan.h"
#include "base/text.h"
#include "tariff/section.h"

namespace telmony {

namespace {

// The day type that a character of the day-type word names, or -1 for a character that names none.
DayType dayTypeOfCharacter(char c) {
  if (c >= '0' && c <= '7') return c - '0';
  if (c >= 'a' && c <= 'z') return kFirstSpecialDayType + (c - 'a');
  return -1;
}

// Reads the items of the line behind the day-type word into `map`. False when any item breaks a
// rule; the map is then of no use.
bool readItems(std::string_view items, DayTariffMap& map) {
  int cursor = 0;  // the first minute not yet given a level
  std::size_t at = 0;
  while (true) {
    const std::string_view rest = items.substr(at);
    std::string level;
    int hour = 0;
    int minutes = 0;
    std::size_t used = 0;
    ScanResult scan = scanText(rest, "%s %d.%d%n", {&level, &hour, &minutes, &used});
    if (scan.intOutOfRange) return false;
    if (scan.values < 3) {
      minutes = 0;
      scan = scanText(rest, "%s %d%n", {&level, &hour, &used});
      if (scan.intOutOfRange) return false;
    }
    if (scan.values < 1) return false;
    const bool bareLevel = scan.values == 1;
    if (bareLevel) {
      hour = 24;
      minutes = 0;
    }
    const char letter = lowerAscii(level[0]);
    if (letter < 'a' || letter > 'z') return false;
    if (hour < 0 || hour > 24 || (hour == 24 && !bareLevel)) return false;
    if (minutes < 0 || minutes > 59) return false;
    const int boundary = hour * 60 + minutes;
    if (boundary <= cursor) return false;
    std::fill(map.begin() + cursor, map.begin() + boundary, static_cast<std::uint8_t>(letter - 'a'));
    cursor = boundary;
    if (bareLevel) return true;  // the day is complete; text behind it is not read
    at += used;
  }
}

}  // namespace

bool parseTariffHoursLine(const std::string& line, DayMapBlock& dayMaps, DiagnosticList& diagnostics,
                          std::uint32_t* levelsUsed) {
  const std::string_view arguments = lineArguments(line);
  std::string dayTypes;
  std::size_t wordEnd = 0;
  DayTariffMap map{};
  bool valid = scanText(arguments, "%s%n", {&dayTypes, &wordEnd}).values == 1;
  if (valid) {
    dayTypes = lowered(dayTypes);
    valid = std::all_of(dayTypes.begin(), dayTypes.end(), [](char c) { return dayTypeOfCharacter(c) >= 0; }) &&
            readItems(arguments.substr(wordEnd), map);
  }
  if (!valid) {
    warnInvalidLine(diagnostics, DiagnosticKind::hoursLine, line);
    return false;
  }
  for (const char c : dayTypes) {
    std::copy(map.begin(), map.end(), dayMaps.begin() + dayTypeOfCharacter(c) * kMinutesPerDay);
  }
  if (levelsUsed != nullptr) {
    *levelsUsed = 0;
    for (const std::uint8_t level : map) *levelsUsed |= std::uint32_t{1} << level;
  }
  return true;
}

}  // namespace telmony
