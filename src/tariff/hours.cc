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

// Why an item breaks a rule, for the check mode: the item as written and the rule.
void noteReason(HoursLineFacts* facts, std::string_view item, const char* rule) {
  if (facts == nullptr) return;
  const std::string_view text = visibleText(item);
  const std::size_t first = text.find_first_not_of(" \t\v\f\r");
  facts->reason = concat({"item '", first == std::string_view::npos ? text : text.substr(first), "': ", rule});
}

// A boundary written with one digit behind the point, such as "7.5": read as 07:05.
void noteOneDigitMinutes(HoursLineFacts* facts, std::string_view item, int boundary) {
  if (facts == nullptr || !facts->oneDigitMinutes.empty()) return;
  const std::size_t point = item.rfind('.');
  if (point == std::string_view::npos || item.size() - point != 2) return;
  const std::size_t hourStart = item.find_last_of(" \t\v\f\r", point);
  facts->oneDigitMinutes = std::string(item.substr(hourStart == std::string_view::npos ? 0 : hourStart + 1));
  facts->oneDigitAt = boundary;
}

// Reads the items of the line behind the day-type word into `map`. False when any item breaks a
// rule; the map is then of no use. `facts`, when given, receives the rule an item breaks.
bool readItems(std::string_view items, DayTariffMap& map, HoursLineFacts* facts) {
  int cursor = 0;  // the first minute not yet given a level
  std::size_t at = 0;
  while (true) {
    const std::string_view rest = items.substr(at);
    std::string level;
    int hour = 0;
    int minutes = 0;
    std::size_t used = 0;
    ScanResult scan = scanText(rest, "%s %d.%d%n", {&level, &hour, &minutes, &used});
    const bool withMinutes = scan.values >= 3;
    if (scan.intOutOfRange) return noteReason(facts, rest, "a number is too large"), false;
    if (scan.values < 3) {
      minutes = 0;
      scan = scanText(rest, "%s %d%n", {&level, &hour, &used});
      if (scan.intOutOfRange) return noteReason(facts, rest, "a number is too large"), false;
    }
    if (scan.values < 1) {
      if (facts != nullptr) facts->reason = "the line must end with a bare level (a level with no time behind it)";
      return false;
    }
    const bool bareLevel = scan.values == 1;
    if (bareLevel) {
      hour = 24;
      minutes = 0;
      used = rest.find_first_not_of(" \t\v\f\r") + level.size();
    }
    const std::string_view item = rest.substr(0, used);
    const char letter = lowerAscii(level[0]);
    if (letter < 'a' || letter > 'z') return noteReason(facts, item, "the level is not a letter a to z"), false;
    if (hour < 0 || hour > 24) return noteReason(facts, item, "the hour is not 0 to 23"), false;
    if (hour == 24 && !bareLevel) {
      return noteReason(facts, item, "hour 24 is never written (a bare level runs to 24:00)"), false;
    }
    if (minutes < 0 || minutes > 59) return noteReason(facts, item, "the minutes are over 59"), false;
    const int boundary = hour * 60 + minutes;
    if (boundary <= cursor) {
      return noteReason(facts, item,
                        cursor == 0 ? "the first time must lie after 00:00" : "the times must rise from item to item"),
             false;
    }
    if (withMinutes) noteOneDigitMinutes(facts, item, boundary);
    if (facts != nullptr) facts->levelsUsed |= std::uint32_t{1} << (letter - 'a');
    std::fill(map.begin() + cursor, map.begin() + boundary, static_cast<std::uint8_t>(letter - 'a'));
    cursor = boundary;
    if (bareLevel) return true;  // the day is complete; text behind it is not read
    at += used;
  }
}

}  // namespace

std::uint64_t parseTariffHoursLine(const std::string& line, DayMapBlock& dayMaps, DiagnosticList& diagnostics,
                                   HoursLineFacts* facts) {
  const std::string_view arguments = lineArguments(line);
  std::string dayTypes;
  std::size_t wordEnd = 0;
  DayTariffMap map{};
  bool valid = scanText(arguments, "%s%n", {&dayTypes, &wordEnd}).values == 1;
  if (!valid && facts != nullptr) facts->reason = "the line names no day types";
  if (valid) {
    dayTypes = lowered(dayTypes);
    const auto bad =
        std::find_if(dayTypes.begin(), dayTypes.end(), [](char c) { return dayTypeOfCharacter(c) < 0; });
    if (bad != dayTypes.end() && facts != nullptr) {
      facts->reason = concat({"day types '", visibleText(dayTypes), "': '", std::string(1, *bad),
                              "' is none (0-6 Sunday-Saturday, 7 holidays, a-z special days, written together)"});
    }
    valid = bad == dayTypes.end() && readItems(arguments.substr(wordEnd), map, facts);
  }
  if (!valid) {
    warnInvalidLine(diagnostics, DiagnosticKind::hoursLine, line);
    return 0;
  }
  for (const char c : dayTypes) {
    std::copy(map.begin(), map.end(), dayMaps.begin() + dayTypeOfCharacter(c) * kMinutesPerDay);
  }
  std::uint64_t set = 0;
  for (const char c : dayTypes) set |= std::uint64_t{1} << dayTypeOfCharacter(c);
  if (facts != nullptr) facts->dayTypesSet |= set;
  return set;
}

}  // namespace telmony
