#include "check/section_check.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "base/calendar.h"
#include "base/diagnostic.h"
#include "base/format.h"
#include "base/text.h"
#include "tariff/section.h"
#include "tariff/terms.h"

namespace telmony {

namespace {

constexpr bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A text that a line may end with and mean nothing by: blanks and a line end, or a remark.
bool isRemarkOrNothing(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\v\f\r\n");
  return first == std::string_view::npos || text[first] == ';' || text[first] == '#';
}

// A line whose first character is a letter of no kind but whose arguments read as those of a kind: a
// mistyped kind, such as "f 1.e Ostermontag" for a holiday or "x 12345 a 18 b" for tariff hours. The
// line is read as a comment, and what it was meant to charge is left out.
bool looksLikeLineOfAKind(std::string_view text) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (text.size() < 3 || !letter(text[0]) || !isBlankOrTab(text[1])) return false;
  std::size_t at = 1;
  while (at < text.size() && isBlankOrTab(text[at])) ++at;
  if (at >= text.size()) return false;
  const char first = text[at];
  if (isDigit(first)) return true;
  if ((first == '-' || first == '+') && at + 1 < text.size() && isDigit(text[at + 1])) return true;
  // A level or a day type, a blank and a number: "a 90 Day", "e 24.12".
  return letter(first) && at + 2 < text.size() && isBlankOrTab(text[at + 1]) && isDigit(text[at + 2]);
}

// A section line as the findings quote it: without its line end.
std::string lineText(const ConfigFile& config, std::size_t index) {
  const std::string& line = config.lines[index];
  return std::string(visibleText(std::string_view(line).substr(0, line.find('\n'))));
}

bool isChargeable(const TariffLevel& level) { return level.name && !(level.secondsPerUnit < 0.001); }

std::string levelProblem(const TariffLevel& level, char letter) {
  if (!level.name) return formatText("level %c is used but no line defines it", letter);
  return formatText("level %c is used but its seconds per unit (%g) are below 0.001", letter, level.secondsPerUnit);
}

// The reading of one section, with what the check says about it.
struct SectionCheck {
  const ConfigFile& config;
  std::size_t sectionStart;
  const TariffPlan& plan;
  DiagnosticList& findings;
  const std::string& configPath;
  const std::string& hostName;
  const char* notUsed;  // what becomes of a section whose plan cannot be charged

  void add(DiagnosticKind kind, std::size_t line, std::string message) const {
    findings.push_back(findingOf(kind, configPath, line, hostName, std::move(message)));
  }
};

// What the lines read before the current one left that later lines are checked against.
struct SectionSoFar {
  std::size_t unitLine = 0;                    // the last unit line, 0 before the first
  std::array<std::size_t, kLevelCount> levelLines{};  // the last level line of each letter
  std::uint64_t dayTypesSet = 0;               // the day types that accepted hours lines list
  std::size_t currencyLine = 0;                // the first accepted unit line of every version
  std::string currency;                        // its currency
};

// A currency that differs only in case from the first unit line's ("Eur" after "EUR"): currencies
// are compared exactly, so its amounts are another currency's, in another total.
void checkCurrencyCase(const SectionCheck& check, const SectionLineFacts& line, SectionSoFar& soFar) {
  if (!line.unit.accepted) return;
  if (soFar.currencyLine == 0) {
    soFar.currencyLine = line.line;
    soFar.currency = line.unit.currency;
    return;
  }
  if (line.unit.currency == soFar.currency || lowered(line.unit.currency) != lowered(soFar.currency)) return;
  check.add(DiagnosticKind::currencyCase, line.line,
            formatText("the currency '%s' differs only in case from '%s' of line %zu: currencies are compared "
                       "exactly, so its amounts are another currency, never added to those in '%s'",
                       line.unit.currency.c_str(), soFar.currency.c_str(), soFar.currencyLine,
                       soFar.currency.c_str()));
}

// A decimal comma ends the price and begins the currency; decimals that are counted otherwise than
// written print every amount with another number of decimals.
void checkUnitLine(const SectionCheck& check, const SectionLineFacts& line, const std::string& text) {
  const UnitLineFacts& unit = line.unit;
  if (!unit.accepted) return;
  if (unit.currency.size() > 1 && unit.currency[0] == ',' && unit.currency[1] >= '0' && unit.currency[1] <= '9') {
    std::string meant = text;
    meant[unit.currencyAt] = '.';
    check.add(DiagnosticKind::unitDecimalComma, line.line,
              formatText("decimal comma: the price is read as %g and the currency as '%s'; probably "
                         "meant: %s",
                         unit.price, unit.currency.c_str(), meant.c_str()));
    return;
  }
  if (unit.pointAt == UnitLineFacts::kNone || unit.writtenDecimals == 0) return;
  const int precision =
      unit.precisionEnd == UnitLineFacts::kNone ? 0 : static_cast<int>(unit.precisionEnd - unit.pointAt - 1);
  if (precision == unit.writtenDecimals) return;
  const std::size_t decimalsEnd = unit.pointAt + 1 + static_cast<std::size_t>(unit.writtenDecimals);
  if (precision == 0 && unit.currencyAt >= decimalsEnd && unit.currencyAt != UnitLineFacts::kNone) {
    const std::string meant = text.substr(0, decimalsEnd) + " " + text.substr(unit.currencyAt);
    check.add(DiagnosticKind::unitDecimalsNotPrinted, line.line,
              formatText("the price has %d decimals, but amounts are printed without decimals (they are "
                         "counted up to a blank behind the price); probably meant: %s",
                         unit.writtenDecimals, meant.c_str()));
    return;
  }
  check.add(DiagnosticKind::unitDecimalsMiscounted, line.line,
            formatText("amounts are printed with %d decimals: the characters '%s' behind the point, up "
                       "to the next blank, are counted as decimals",
                       precision, text.substr(unit.pointAt + 1, static_cast<std::size_t>(precision)).c_str()));
}

void checkDateLine(const SectionCheck& check, const SectionLineFacts& line) {
  const DateLineFacts& date = line.date;
  const bool holiday = line.key == 'h';
  if (holiday && date.unreadText.size() > 1 && date.unreadText[0] == '.' && date.unreadText[1] >= '0' &&
      date.unreadText[1] <= '9') {
    check.add(DiagnosticKind::holidayYearNotRead, line.line,
              formatText("the year '%s' of holiday %d.%d is not read: a holiday line holds for every "
                         "year (a special date line can name one year)",
                         date.unreadText.substr(1).c_str(), date.writtenDay, date.writtenMonth));
  }
  if (!date.marked || date.easter || !date.carried) return;
  check.add(DiagnosticKind::sectionDateCarried, line.line,
            formatText("%s %d.%d is read as %s", holiday ? "holiday" : "special date", date.writtenDay,
                       date.writtenMonth, dateTextOf(civilDate(date.markedDate)).c_str()));
}

// True when the line used a level that cannot be charged: it is named at the line.
bool checkHoursLine(const SectionCheck& check, const SectionLineFacts& line) {
  bool found = false;
  if (!line.hours.reason.empty()) return false;  // a rejected line applies nothing
  for (int level = 0; level < kLevelCount; ++level) {
    if ((line.hours.levelsUsed >> level & 1u) == 0) continue;
    const TariffLevel& defined = check.plan.levels[static_cast<std::size_t>(level)];
    if (isChargeable(defined)) continue;
    check.add(DiagnosticKind::levelNotChargeable, line.line, levelProblem(defined, static_cast<char>('a' + level)));
    found = true;
  }
  return found;
}

// What a money term line passes over after its amount: of units, the words that say what was meant
// ("$ included 2 Stunden" is 2 units); of a fee, words other than the section's currency.
void checkMoneyLine(const SectionCheck& check, const SectionLineFacts& line, const std::string& text) {
  const std::optional<MoneyTermText> term = moneyTermTextOf(text);
  if (!term || isRemarkOrNothing(term->after)) return;
  std::string after = term->after;
  while (!after.empty() && (after.back() == '\n' || after.back() == '\r')) after.pop_back();
  if (term->units) {
    check.add(DiagnosticKind::moneyUnitsWords, line.line,
              formatText("'%s' is passed over: '$ %s' is read as %s units; a remark begins with ';' or '#'",
                         after.c_str(), term->term.c_str(), term->amount.c_str()));
    return;
  }
  if (lowered(after) == lowered(check.plan.currency)) return;
  check.add(DiagnosticKind::moneyFeeWords, line.line,
            formatText("'%s' is passed over: '$ %s' is read as %s %s, in the section's currency; a remark "
                                  "begins with ';' or '#'",
                                  after.c_str(), term->term.c_str(), term->amount.c_str(),
                                  check.plan.currency.c_str()));
}

void checkOtherLine(const SectionCheck& check, const SectionLineFacts& line, const std::string& text) {
  if (line.key == ';' || line.key == '#' || line.key == 't') return;
  if (line.key == '$') {
    checkMoneyLine(check, line, text);
    return;
  }
  if (line.key == ' ' || line.key == '\t') {
    // An indented line of a kind is a line left out; an indented remark is a comment as meant.
    const std::size_t first = text.find_first_not_of(" \t");
    const bool ofAKind = first != std::string::npos && std::string_view("utdhsUTDHS").find(text[first]) !=
                                                          std::string_view::npos;
    check.add(ofAKind ? DiagnosticKind::indentedLine : DiagnosticKind::indentedRemark, line.line,
              "indented line read as a comment; a line kind must be its first character");
    return;
  }
  // A mistyped kind leaves out what its line was meant to charge.
  check.add(looksLikeLineOfAKind(text) ? DiagnosticKind::mistypedLineKind : DiagnosticKind::noLineKind, line.line,
            formatText("line read as a comment: '%c' is no line kind (u, t, d, h, s, $); comments begin with ';' or '#'",
                       text[0]));
}

// A decimal comma in the seconds of a level line ends the number: "7,5" buys 7 seconds.
void checkLevelLine(const SectionCheck& check, const SectionLineFacts& line, const std::string& text) {
  const LevelLineFacts& level = line.level;
  const std::size_t comma = level.secondsWord.find(',');
  if (!level.accepted || comma == std::string::npos || comma == 0 || comma + 1 >= level.secondsWord.size() ||
      !isdigit(static_cast<unsigned char>(level.secondsWord[comma - 1])) ||
      !isdigit(static_cast<unsigned char>(level.secondsWord[comma + 1]))) {
    return;
  }
  std::string meant = text;
  const std::size_t at = meant.find(level.secondsWord);
  if (at != std::string::npos) meant[at + comma] = '.';
  check.add(DiagnosticKind::levelDecimalComma, line.line,
            formatText("decimal comma: the seconds per unit '%s' of level %c are read as %g; probably meant: %s",
                       level.secondsWord.c_str(), level.letter, level.seconds, meant.c_str()));
}

// A boundary such as "7.5" reads as 07:05: behind the point stand minutes, not a fraction of an hour.
void checkHoursMinutes(const SectionCheck& check, const SectionLineFacts& line) {
  const HoursLineFacts& hours = line.hours;
  if (hours.oneDigitMinutes.empty()) return;
  const int digit = hours.oneDigitMinutes.back() - '0';
  check.add(DiagnosticKind::oneDigitMinutes, line.line,
            formatText("time %s is read as %s (behind the point stand minutes); half past seven is written 7.30; "
                       "probably meant: %d.%02d",
                       hours.oneDigitMinutes.c_str(), clockText(hours.oneDigitAt).c_str(), hours.oneDigitAt / 60,
                       digit * 6));
}

bool isAccepted(const SectionLineFacts& line) {
  switch (line.key) {
    case 'u': return line.unit.accepted;
    case 't': return line.level.accepted;
    case 'd': return line.hours.reason.empty();
    case 'h':
    case 's': return line.date.reason.empty();
    default: return false;
  }
}

// A word such as "Silvester" or "Holiday" in the key's place: its first letter makes the line one
// of a kind. Only a line that is read that way is named; a rejected one has its warning.
void checkKeyWord(const SectionCheck& check, const SectionLineFacts& line, const std::string& text) {
  std::size_t end = 0;
  while (end < text.size() && isalpha(static_cast<unsigned char>(text[end]))) ++end;
  if (!isAccepted(line) || end < 3 || (end < text.size() && text[end] != ' ' && text[end] != '\t')) return;
  static constexpr std::array<std::pair<char, const char*>, 5> kKinds = {
      {{'u', "a unit line"}, {'t', "a tariff level line"}, {'d', "a tariff hours line"}, {'h', "a holiday line"},
       {'s', "a special date line"}}};
  for (const auto& [key, kind] : kKinds) {
    if (key != line.key) continue;
    std::string as = kind;
    if (key == 's') as += formatText(" of day type %c", line.date.special);
    check.add(DiagnosticKind::wordAsLineKind, line.line,
              formatText("the word '%s' is read as %s (a line's first character is its kind); a comment begins "
                         "with ';' or '#'",
                         text.substr(0, end).c_str(), as.c_str()));
  }
}

// A second unit line, or level line of a letter, replaces the earlier one: only the last counts.
void checkReplaced(const SectionCheck& check, const SectionLineFacts& line, SectionSoFar& soFar) {
  if (line.key == 'u') {
    if (soFar.unitLine != 0) {
      check.add(DiagnosticKind::unitLineReplaced, line.line,
                formatText("this unit line replaces the one of line %zu: only the last unit line of a section "
                           "counts",
                           soFar.unitLine));
    }
    soFar.unitLine = line.line;
    return;
  }
  if (line.key != 't' || !line.level.accepted) return;
  std::size_t& earlier = soFar.levelLines[static_cast<std::size_t>(line.level.letter - 'a')];
  if (earlier != 0) {
    check.add(DiagnosticKind::levelLineReplaced, line.line,
              formatText("this line replaces level %c of line %zu: only the last line of a level counts",
                         line.level.letter, earlier));
  }
  earlier = line.line;
}

// A special date of a day type that no tariff hours line lists keeps the fresh map: level a all day.
void checkSpecialTypes(const SectionCheck& check, const SectionFacts& facts, std::uint64_t dayTypesSet) {
  for (const SectionLineFacts& line : facts.lines) {
    if (line.key != 's' || !line.date.marked || line.date.special < 'a' || line.date.special > 'z') continue;
    const int type = kFirstSpecialDayType + (line.date.special - 'a');
    if ((dayTypesSet >> type & 1u) != 0) continue;
    check.add(DiagnosticKind::specialTypeWithoutHours, line.line,
              formatText("special day type %c: no tariff hours line lists it, so %s is charged at level a all day; "
                         "probably meant a line such as: d %c <level>",
                         line.date.special, dateTextOf(civilDate(line.date.markedDate)).c_str(), line.date.special));
  }
}

// What the section's lines say, line by line. Returns whether a unit line and a level finding
// were met.
std::pair<bool, bool> checkSectionLines(const SectionCheck& check, const SectionFacts& facts) {
  bool unitLine = false;
  bool levelFinding = false;
  SectionSoFar soFar;
  for (const SectionLineFacts& line : facts.lines) {
    const std::string text = lineText(check.config, check.sectionStart + line.index);
    // A version's lines replace those of the version before it, as they are meant to.
    if (line.version) {
      soFar.unitLine = 0;
      soFar.levelLines = {};
      continue;
    }
    if (line.leftOut) continue;
    checkKeyWord(check, line, text);
    checkReplaced(check, line, soFar);
    switch (line.key) {
      case 'u':
        unitLine = true;
        checkUnitLine(check, line, text);
        checkCurrencyCase(check, line, soFar);
        break;
      case 't': checkLevelLine(check, line, text); break;
      case 'd':
        levelFinding = checkHoursLine(check, line) || levelFinding;
        checkHoursMinutes(check, line);
        soFar.dayTypesSet |= line.hours.dayTypesSet;
        break;
      case 'h':
      case 's': checkDateLine(check, line); break;
      default: checkOtherLine(check, line, text); break;
    }
  }
  checkSpecialTypes(check, facts, soFar.dayTypesSet);
  return {unitLine, levelFinding};
}

// Why a rejected line breaks its rule, from the facts of its reading.
std::string reasonOf(const SectionFacts& facts, std::size_t line) {
  for (const SectionLineFacts& entry : facts.lines) {
    if (entry.line != line) continue;
    switch (entry.key) {
      case 'u': return entry.unit.reason;
      case 't': return entry.level.reason;
      case 'd': return entry.hours.reason;
      case 'h':
      case 's': return entry.date.reason;
      default: return {};
    }
  }
  return {};
}

std::vector<PlanRange> rangesOf(const TariffPlan& plan, DayType type) {
  std::vector<PlanRange> ranges;
  const std::size_t base = static_cast<std::size_t>(type) * kMinutesPerDay;
  for (int minute = 0; minute < kMinutesPerDay; ++minute) {
    const std::uint8_t level = plan.dayMaps[base + static_cast<std::size_t>(minute)];
    if (ranges.empty() || ranges.back().letter != static_cast<char>('a' + level)) {
      PlanRange& range = ranges.emplace_back();
      range.from = minute;
      range.letter = static_cast<char>('a' + level);
      const TariffLevel& defined = plan.levels[level < kLevelCount ? level : 0];
      range.name = defined.name.value_or("");
    }
    ranges.back().to = minute + 1;
  }
  return ranges;
}

bool sameMap(const TariffPlan& plan, DayType a, DayType b) {
  const auto at = [&](DayType type) { return plan.dayMaps.begin() + type * kMinutesPerDay; };
  return std::equal(at(a), at(a) + kMinutesPerDay, at(b));
}

// Monday to Sunday, runs of days with the same hours together, then holidays and the special day
// types that some date of the report year or of `dates` uses.
std::vector<PlanDayGroup> hoursOf(const TariffPlan& plan, const std::vector<PlanDate>& dates) {
  std::vector<PlanDayGroup> hours;
  constexpr std::array<DayType, 7> kWeek = {1, 2, 3, 4, 5, 6, 0};
  for (std::size_t i = 0; i < kWeek.size();) {
    std::size_t j = i + 1;
    while (j < kWeek.size() && sameMap(plan, kWeek[i], kWeek[j])) ++j;
    std::string days = weekdayName(kWeek[i]);
    if (j - i > 1) days += std::string("-") + weekdayName(kWeek[j - 1]);
    hours.push_back({days, rangesOf(plan, kWeek[i])});
    i = j;
  }
  hours.push_back({"Holiday", rangesOf(plan, kHolidayDayType)});
  std::array<bool, kLevelCount + 1> specialUsed{};
  for (const std::uint8_t special : plan.specialDays) {
    if (special >= 1 && special <= kLevelCount) specialUsed[special] = true;
  }
  for (const PlanDate& date : dates) {
    if (date.special != '\0') specialUsed[static_cast<std::size_t>(date.special - 'a' + 1)] = true;
  }
  for (int special = 1; special <= kLevelCount; ++special) {
    if (!specialUsed[static_cast<std::size_t>(special)]) continue;
    hours.push_back(
        {std::string("Special ") + static_cast<char>('a' + special - 1), rangesOf(plan, kHolidayDayType + special)});
  }
  return hours;
}

// The holidays and special days among the first `dayCount` days of `year`, from its tables.
void addDates(const HolidayFlags& holidays, const SpecialDayTypes& specialDays, int year, int dayCount,
              std::vector<PlanDate>& dates) {
  const std::int64_t newYear = civilDays(1, 1, year);
  for (int day = 0; day < std::min(dayCount, kDayTableSize); ++day) {
    const std::uint8_t special = specialDays[static_cast<std::size_t>(day)];
    const bool holiday = holidays[static_cast<std::size_t>(day)] == 1;
    const bool isSpecial = special >= 1 && special <= kLevelCount;
    if (!holiday && !isSpecial) continue;
    const CivilDate date = civilDate(newYear + day);
    if (date.year != year) continue;  // day 366 of a common year is never charged
    PlanDate& entry = dates.emplace_back();
    entry.year = static_cast<int>(date.year);
    entry.month = date.month;
    entry.day = date.day;
    entry.weekday = date.weekday;
    entry.holiday = holiday;
    entry.special = isSpecial ? static_cast<char>('a' + special - 1) : '\0';
  }
}

// The days of the year after the checked one that its charging reaches: none but for a month of
// December, or a period that begins in one; then up to the day after the last one, which a
// connection begun on the last day runs into.
int followingDaysCharged(const SectionCheckFor& checkFor) {
  if (!checkFor.month || checkFor.month->month != 12) return 0;
  const std::chrono::sys_days lastDay{lastDateOf(*checkFor.month)};
  const std::chrono::sys_days newYear{std::chrono::year{checkFor.year + 1} / 1 / 1};
  return static_cast<int>((lastDay - newYear).count()) + 2;
}

// The names that holiday and special date lines give behind their dates, on the dates they mark.
void nameDates(const SectionFacts& facts, std::vector<PlanDate>& dates) {
  for (PlanDate& date : dates) {
    const std::int64_t days = civilDays(date.day, date.month, date.year);
    for (const SectionLineFacts& line : facts.lines) {
      const bool kind = date.special != '\0' ? line.key == 's' && line.date.special == date.special : line.key == 'h';
      if (kind && line.date.marked && line.date.markedDate == days && !line.date.name.empty()) date.name = line.date.name;
    }
  }
}

PlanDescription describePlan(const TariffPlan& plan, const std::string& name, const SectionCheckFor& checkFor,
                             bool usable) {
  PlanDescription description;
  description.host = name;
  description.year = checkFor.year;
  description.rated = checkFor.rated;
  description.usable = usable;
  description.unitPrice = plan.unitPrice;
  description.currency = plan.currency;
  description.precision = plan.precision;
  description.terms = plan.terms;
  for (int i = 0; i < kLevelCount; ++i) {
    const TariffLevel& level = plan.levels[static_cast<std::size_t>(i)];
    if (!level.name) continue;
    description.levels.push_back({static_cast<char>('a' + i), level.secondsPerUnit, *level.name});
  }
  addDates(plan.holidays, plan.specialDays, checkFor.year, kDayTableSize, description.dates);
  addDates(plan.followingHolidays, plan.followingSpecialDays, checkFor.year + 1, followingDaysCharged(checkFor),
           description.dates);
  description.hours = hoursOf(plan, description.dates);
  return description;
}

// Where the validation stops: the first minute, in the order it scans them, whose level cannot be
// charged, as "on Mondays at 00:00". Empty when there is none.
std::string unchargeableAt(const TariffPlan& plan, ChargedYears years) {
  static constexpr std::array<const char*, 8> kDayTypes = {"Sundays", "Mondays", "Tuesdays", "Wednesdays",
                                                           "Thursdays", "Fridays", "Saturdays", "holidays"};
  std::array<bool, kLevelCount + 1> typeUsed{};
  for (const std::uint8_t special : plan.specialDays) typeUsed[special <= kLevelCount ? special : 0] = true;
  if (years == ChargedYears::withFollowingYear) {
    for (const std::uint8_t special : plan.followingSpecialDays) typeUsed[special <= kLevelCount ? special : 0] = true;
  }
  for (DayType type = 0; type < kFirstSpecialDayType + kLevelCount; ++type) {
    if (type >= kFirstSpecialDayType && !typeUsed[static_cast<std::size_t>(type - kHolidayDayType)]) continue;
    for (int minute = 0; minute < kMinutesPerDay; ++minute) {
      const std::uint8_t level = plan.dayMaps[static_cast<std::size_t>(type * kMinutesPerDay + minute)];
      if (isChargeable(plan.levels[level < kLevelCount ? level : 0])) continue;
      const std::string day = type < kFirstSpecialDayType
                                  ? std::string(kDayTypes[static_cast<std::size_t>(type)])
                                  : formatText("special days %c", static_cast<char>('a' + type - kFirstSpecialDayType));
      return formatText("on %s at %s", day.c_str(), clockText(minute).c_str());
    }
  }
  return {};
}

// What the classic reading says of the plan as a whole, named at the section's header: for a plan
// that cannot be charged, the day type, the minute and the level that no line makes chargeable.
void checkWholePlan(const SectionCheck& check, std::size_t headerLine, bool unitLine, ChargedYears years,
                    const DiagnosticList& validation) {
  if (!unitLine) {
    check.add(DiagnosticKind::sectionWithoutUnit, headerLine, concat({"section without unit line; ", check.notUsed}));
    return;
  }
  if (validation.empty() || validation.back().kind != DiagnosticKind::incompletePlan) return;
  const char level = validation.back().subject.empty() ? 'a' : validation.back().subject[0];
  check.add(DiagnosticKind::planNotChargeable, headerLine,
            formatText("the plan cannot be charged: %s (a level applies where no tariff hours line says otherwise); %s",
                       unchargeableLevelText(check.plan, years, level).c_str(), check.notUsed));
}

}  // namespace

std::string clockText(int minute) { return formatText("%02d:%02d", minute / 60, minute % 60); }

std::string unchargeableLevelText(const TariffPlan& plan, ChargedYears years, char level) {
  const bool defined = level >= 'a' && level <= 'z' && plan.levels[static_cast<std::size_t>(level - 'a')].name;
  return formatText("%s level %c applies, but %s", unchargeableAt(plan, years).c_str(), level,
                    defined ? "its seconds per unit are below 0.001" : "no line defines it");
}

DiagnosticList checkSection(const ConfigFile& config, const std::string& configPath, std::size_t sectionStart,
                              const std::string& name, const SectionCheckFor& checkFor,
                              PlanDescription& description) {
  std::vector<PlanDescription> versions;
  return checkSection(config, configPath, sectionStart, name, checkFor, description, versions);
}

namespace {

// The later versions of a section's tariff, each validated and described; a version that cannot be
// charged is named at its "$ from" line.
void checkVersions(const SectionCheck& check, const TariffPlan& plan, const SectionCheckFor& checkFor,
                   ChargedYears years, std::vector<PlanDescription>& versions) {
  for (const DatedPlan& version : plan.later) {
    DiagnosticList validation;
    const bool usable = validateTariffPlan(*version.plan, validation, years);
    if (!usable && !validation.empty()) {
      check.add(DiagnosticKind::versionNotChargeable, version.line, concat({"the version from ", dateTextOf(civilDate(version.from)),
                                      " cannot be charged: ", problemText(validation.back())}));
    }
    PlanDescription& description = versions.emplace_back(describePlan(*version.plan, check.hostName, checkFor, usable));
    description.from = version.from;
    description.fromLine = version.line;
  }
}

}  // namespace

DiagnosticList checkSection(const ConfigFile& config, const std::string& configPath, std::size_t sectionStart,
                              const std::string& name, const SectionCheckFor& checkFor,
                              PlanDescription& description, std::vector<PlanDescription>& versions) {
  DiagnosticList findings;
  auto plan = std::make_unique_for_overwrite<TariffPlan>();  // its members' initialisers set it whole
  DiagnosticList diagnostics;
  SectionFacts facts;
  const std::span<const std::string> lines = std::span<const std::string>(config.lines).subspan(sectionStart);
  const std::span<const std::size_t> numbers =
      sectionStart <= config.lineNumbers.size()
          ? std::span<const std::size_t>(config.lineNumbers).subspan(sectionStart)
          : std::span<const std::size_t>();
  readTariffSection(lines, *plan, checkFor.year, diagnostics, numbers, &facts);
  const SectionCheck check{config, sectionStart, *plan, findings, configPath, name,
                           checkFor.rated ? "the section is not compared" : "the host is not reported"};
  for (const Diagnostic& diagnostic : diagnostics) {
    if (isVersionLine(diagnostic.subject)) {
      check.add(DiagnosticKind::versionLineLeftOut, diagnostic.line,
                concat({problemText(diagnostic),
                        ": a version begins with $ from DD.MM.YYYY, a date that exists and lies after the version "
                        "before; the line is left out with the lines of its version"}));
      continue;
    }
    const std::string reason = reasonOf(facts, diagnostic.line);
    check.add(DiagnosticKind::sectionLineLeftOut, diagnostic.line,
              concat({problemText(diagnostic), reason.empty() ? "" : ": ", reason, "; the line is left out"}));
  }
  const bool unitLine = checkSectionLines(check, facts).first;

  std::size_t headerLine = 1;
  if (sectionStart > 0) {
    headerLine = sectionStart - 1 < config.lineNumbers.size() ? config.lineNumbers[sectionStart - 1] : sectionStart;
  }
  DiagnosticList validation;
  const ChargedYears years =
      followingDaysCharged(checkFor) > 0 ? ChargedYears::withFollowingYear : ChargedYears::reportYear;
  const bool usable = validateTariffPlan(*plan, validation, years);
  checkWholePlan(check, headerLine, unitLine, years, validation);
  checkVersions(check, *plan, checkFor, years, versions);
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  description = describePlan(*plan, name, checkFor, usable);
  nameDates(facts, description.dates);
  return findings;
}

DiagnosticList checkSectionLinesRead(const ConfigFile& config, const std::string& configPath,
                                       std::size_t sectionStart, const std::string& name, const TariffPlan& plan,
                                       const SectionFacts& facts) {
  DiagnosticList findings;
  const SectionCheck check{config, sectionStart, plan, findings, configPath, name, ""};
  checkSectionLines(check, facts);
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  return findings;
}

std::size_t linesReadOtherwise(const DiagnosticList& findings) {
  std::size_t count = 0;
  const Diagnostic* last = nullptr;
  for (const Diagnostic& finding : findings) {
    if (!readsOtherwise(finding.kind)) continue;
    if (last == nullptr || last->line != finding.line || last->file != finding.file) ++count;
    last = &finding;
  }
  return count;
}

DiagnosticList checkRepeatedHeaders(const ConfigFile& config, const std::string& configPath,
                                      const std::function<bool(const std::string&)>& isChecked) {
  DiagnosticList findings;
  const auto lineOf = [&](std::size_t index) {
    return index < config.lineNumbers.size() ? config.lineNumbers[index] : index + 1;
  };
  // A section is found by its first header; the index holds every header of a name, in file order.
  for (const auto& [name, headers] : config.headerIndex) {
    if (headers.size() < 2 || !isChecked(name)) continue;
    for (std::size_t i = 1; i < headers.size(); ++i) {
      findings.push_back(findingOf(DiagnosticKind::repeatedHeader, configPath, lineOf(headers[i]), name,
                                   formatText("a second section %s of host %s (the first begins at line %zu) is never read: "
                                     "every report of %s uses the first, and a pattern reports the host twice",
                                     lineText(config, headers[i]).c_str(), name.c_str(), lineOf(headers[0]),
                                     name.c_str())));
    }
  }
  std::sort(findings.begin(), findings.end(),
            [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  return findings;
}

DiagnosticList checkConfigFile(const ConfigFile& config, const std::string& configPath,
                                 const std::function<bool(const std::string&)>& isChecked) {
  DiagnosticList findings;
  for (const std::size_t index : config.trailedHeaders) {
    const std::string text = lineText(config, index);
    const std::string meant = lowered(std::string_view(text).substr(1, text.find(']') - 1));
    const std::string listed = sectionNameOf(config.lines[index]);
    if (!isChecked(meant) && !isChecked(listed)) continue;
    const std::size_t line = index < config.lineNumbers.size() ? config.lineNumbers[index] : index + 1;
    findings.push_back(findingOf(DiagnosticKind::textBehindHeader, configPath, line, meant,
                                 formatText("text behind ']' is read as part of the host name: the header names the host "
                                   "'%s', whose section is never found; probably meant: [%s]",
                                   listed.c_str(), meant.c_str())));
  }
  return findings;
}

}  // namespace telmony
