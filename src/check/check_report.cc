/*
 * Checks one section of a tariff configuration, or the configuration file as a whole, and returns
 * findings tied to line numbers. For a section, the reader fills a plan, its diagnostics and a set
 * of facts about the lines. The facts are then judged line by line, the plan is validated, and
 * what concerns the plan as a whole is put at the header's line. The helpers share one
 * SectionCheck, whose add() appends to the caller's finding list. The description is built from
 * the same plan, so it shows the hours and dates as they were read, not as they were meant.
 */
#include "check/check_report.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "base/calendar.h"
#include "base/diagnostic.h"
#include "base/format.h"
#include "base/text.h"
#include "tariff/section.h"

namespace telmony {

namespace {

std::string dateTextOf(const CivilDate& date) {
  return formatText("%02d.%02d.%04lld", date.day, date.month, static_cast<long long>(date.year));
}

// A section line as the findings quote it: without its line end.
std::string lineText(const ConfigFile& config, std::size_t index) {
  // Without a line end, find() gives npos and substr() takes the whole line.
  const std::string& line = config.lines[index];
  return std::string(visibleText(std::string_view(line).substr(0, line.find('\n'))));
}

// A level is chargeable from 0.001 seconds per unit on, that value included; without a name it
// counts as undefined, whatever its seconds say.
bool isChargeable(const TariffLevel& level) { return level.name && !(level.secondsPerUnit < 0.001); }

// Expects a level that isChargeable() has refused: the second text is chosen for any level with a
// name, without testing its seconds again.
std::string levelProblem(const TariffLevel& level, char letter) {
  if (!level.name) return formatText("level %c is used but no line defines it", letter);
  return formatText("level %c is used but its seconds per unit (%g) are below 0.001", letter, level.secondsPerUnit);
}

// The reading of one section, with what the check says about it.
struct SectionCheck {
  const ConfigFile& config;
  // Index into config.lines of the line after the header; the line indexes in the section's facts
  // count from here.
  std::size_t sectionStart;
  const TariffPlan& plan;
  // A reference, so add() can be const and still append to the list that checkSection() returns.
  CheckFindingList& findings;
  const std::string& configPath;
  const std::string& hostName;
  const char* notUsed;  // what becomes of a section whose plan cannot be charged

  void add(std::size_t line, std::string message) const {
    findings.push_back({configPath, line, hostName, std::move(message)});
  }
};

// A decimal comma ends the price and begins the currency; decimals that are counted otherwise than
// written print every amount with another number of decimals.
void checkUnitLine(const SectionCheck& check, const SectionLineFacts& line, const std::string& text) {
  const UnitLineFacts& unit = line.unit;
  if (!unit.accepted) return;
  // The price text "0,12DM" is read as price 0 and currency ",12DM". The size test comes first
  // because the digit behind the comma is looked at too.
  if (unit.currency.size() > 1 && unit.currency[0] == ',' && unit.currency[1] >= '0' && unit.currency[1] <= '9') {
    std::string meant = text;
    // The comma stands where the currency was found to begin, so replacing that one character
    // gives the suggested line.
    meant[unit.currencyAt] = '.';
    check.add(line.line, formatText("decimal comma: the price is read as %g and the currency as '%s'; probably "
                                    "meant: %s",
                                    unit.price, unit.currency.c_str(), meant.c_str()));
    return;
  }
  // Without a point, or without digits behind it, there are no written decimals to compare with
  // the counted ones.
  if (unit.pointAt == UnitLineFacts::kNone || unit.writtenDecimals == 0) return;
  // The precision is the number of characters between the point and precisionEnd: with the point
  // at 3 and the end at 8 it is 4, whatever those characters are.
  const int precision =
      unit.precisionEnd == UnitLineFacts::kNone ? 0 : static_cast<int>(unit.precisionEnd - unit.pointAt - 1);
  if (precision == unit.writtenDecimals) return;
  const std::size_t decimalsEnd = unit.pointAt + 1 + static_cast<std::size_t>(unit.writtenDecimals);
  // In "u 0.12DM" the point is at 3, so the decimals end at 6, where the currency begins; the
  // suggestion becomes "u 0.12 DM". Both pieces are cut from the text, so the currency has to
  // exist and must not begin inside the decimals.
  if (precision == 0 && unit.currencyAt >= decimalsEnd && unit.currencyAt != UnitLineFacts::kNone) {
    const std::string meant = text.substr(0, decimalsEnd) + " " + text.substr(unit.currencyAt);
    check.add(line.line, formatText("the price has %d decimals, but amounts are printed without decimals (they are "
                                    "counted up to a blank behind the price); probably meant: %s",
                                    unit.writtenDecimals, meant.c_str()));
    return;
  }
  // In "u 0.12DM 1" the next blank is at 8, so the four characters '12DM' count as decimals
  // although two were written.
  check.add(line.line, formatText("amounts are printed with %d decimals: the characters '%s' behind the point, up "
                                  "to the next blank, are counted as decimals",
                                  precision, text.substr(unit.pointAt + 1, static_cast<std::size_t>(precision)).c_str()));
}

void checkDateLine(const SectionCheck& check, const SectionLineFacts& line) {
  const DateLineFacts& date = line.date;
  const bool holiday = line.key == 'h';
  // An unread rest such as ".1998" is taken for a year: a point followed by a digit. There is no
  // return here, as the same line can also hold a date that was carried.
  if (holiday && date.unreadText.size() > 1 && date.unreadText[0] == '.' && date.unreadText[1] >= '0' &&
      date.unreadText[1] <= '9') {
    check.add(line.line, formatText("the year '%s' of holiday %d.%d is not read: a holiday line holds for every "
                                    "year (a special date line can name one year)",
                                    date.unreadText.substr(1).c_str(), date.writtenDay, date.writtenMonth));
  }
  // What remains is a fixed date that was marked on another day than the written one; Easter-based
  // dates have no written day to compare.
  if (!date.marked || date.easter || !date.carried) return;
  check.add(line.line, formatText("%s %d.%d is read as %s", holiday ? "holiday" : "special date", date.writtenDay,
                                  date.writtenMonth, dateTextOf(civilDate(date.markedDate)).c_str()));
}

// True when the line used a level that cannot be charged: it is named at the line.
bool checkHoursLine(const SectionCheck& check, const SectionLineFacts& line) {
  bool found = false;
  for (int level = 0; level < kLevelCount; ++level) {
    // Bit 0 stands for level a, bit 1 for b and so on: levelsUsed 5 means that the line uses a and
    // c.
    if ((line.levelsUsed >> level & 1u) == 0) continue;
    const TariffLevel& defined = check.plan.levels[static_cast<std::size_t>(level)];
    if (isChargeable(defined)) continue;
    // Several bad levels on one line give one finding apiece. The result later keeps
    // checkWholePlan() from adding its own level finding.
    check.add(line.line, levelProblem(defined, static_cast<char>('a' + level)));
    found = true;
  }
  return found;
}

void checkOtherLine(const SectionCheck& check, const SectionLineFacts& line, const std::string& text) {
  // The unit, hours and date keys are handled in checkSectionLines() before this is reached; the
  // keys listed here give no finding.
  if (line.key == ';' || line.key == '#' || line.key == 't' || line.key == '$') return;
  if (line.key == ' ' || line.key == '\t') {
    check.add(line.line, "indented line read as a comment; a line kind must be its first character");
    return;
  }
  check.add(line.line, formatText("line read as a comment: '%c' is no line kind (u, t, d, h, s); comments begin "
                                  "with ';' or '#'",
                                  text[0]));
}

// What the section's lines say, line by line. Returns whether a unit line and a level finding
// were met.
std::pair<bool, bool> checkSectionLines(const SectionCheck& check, const SectionFacts& facts) {
  bool unitLine = false;
  bool levelFinding = false;
  for (const SectionLineFacts& line : facts.lines) {
    // The index in the facts counts from the section's start, while lineText() wants an index into
    // the whole file.
    const std::string text = lineText(check.config, check.sectionStart + line.index);
    switch (line.key) {
      case 'u':
        // Set even when the unit line was not accepted, so that checkWholePlan() does not call the
        // section one without a unit line.
        unitLine = true;
        checkUnitLine(check, line, text);
        break;
      // The call stands left of ||, so it runs for later lines too once a level finding was met;
      // the other way round their findings would be lost.
      case 'd': levelFinding = checkHoursLine(check, line) || levelFinding; break;
      case 'h':
      case 's': checkDateLine(check, line); break;
      default: checkOtherLine(check, line, text); break;
    }
  }
  return {unitLine, levelFinding};
}

std::vector<PlanRange> rangesOf(const TariffPlan& plan, DayType type) {
  std::vector<PlanRange> ranges;
  // The day types' maps lie one behind the other in dayMaps, with one level number per minute.
  const std::size_t base = static_cast<std::size_t>(type) * kMinutesPerDay;
  for (int minute = 0; minute < kMinutesPerDay; ++minute) {
    const std::uint8_t level = plan.dayMaps[base + static_cast<std::size_t>(minute)];
    // A new range opens at the first minute and wherever the level changes. With level 0 up to
    // minute 479 and level 1 from 480 on, the ranges are a from 0 to 480 and b from 480 to the
    // day's end.
    if (ranges.empty() || ranges.back().letter != static_cast<char>('a' + level)) {
      PlanRange& range = ranges.emplace_back();
      range.from = minute;
      range.letter = static_cast<char>('a' + level);
      const TariffLevel& defined = plan.levels[level < kLevelCount ? level : 0];
      range.name = defined.name.value_or("");
    }
    // The end is exclusive and moves with each minute, so the last range is complete when the loop
    // ends.
    ranges.back().to = minute + 1;
  }
  return ranges;
}

// Compares level numbers minute by minute, so two days whose levels differ in letter but cost the
// same are not alike.
bool sameMap(const TariffPlan& plan, DayType a, DayType b) {
  const auto at = [&](DayType type) { return plan.dayMaps.begin() + type * kMinutesPerDay; };
  return std::equal(at(a), at(a) + kMinutesPerDay, at(b));
}

// Monday to Sunday, runs of days with the same hours together, then holidays and the special day
// types that some date of the report year or of `dates` uses.
std::vector<PlanDayGroup> hoursOf(const TariffPlan& plan, const std::vector<PlanDate>& dates) {
  std::vector<PlanDayGroup> hours;
  // Day type 0 is Sunday, which is put last here.
  constexpr std::array<DayType, 7> kWeek = {1, 2, 3, 4, 5, 6, 0};
  for (std::size_t i = 0; i < kWeek.size();) {
    // j stops at the first day unlike day i. If Monday to Friday are alike, i is 0 and j becomes
    // 5: the group is named after days 0 and 4, and the next one starts at Saturday.
    std::size_t j = i + 1;
    while (j < kWeek.size() && sameMap(plan, kWeek[i], kWeek[j])) ++j;
    std::string days = weekdayName(kWeek[i]);
    if (j - i > 1) days += std::string("-") + weekdayName(kWeek[j - 1]);
    hours.push_back({days, rangesOf(plan, kWeek[i])});
    i = j;
  }
  hours.push_back({"Holiday", rangesOf(plan, kHolidayDayType)});
  // Indexed by the special number itself, from 1 to kLevelCount; slot 0 stays unused, as 0 marks a
  // day that is not special.
  std::array<bool, kLevelCount + 1> specialUsed{};
  for (const std::uint8_t special : plan.specialDays) {
    if (special >= 1 && special <= kLevelCount) specialUsed[special] = true;
  }
  // The loop above sees the checked year's table alone; special days of the following year come in
  // through the dates. The letter is turned back into its number: 'b' gives 2.
  for (const PlanDate& date : dates) {
    if (date.special != '\0') specialUsed[static_cast<std::size_t>(date.special - 'a' + 1)] = true;
  }
  for (int special = 1; special <= kLevelCount; ++special) {
    if (!specialUsed[static_cast<std::size_t>(special)]) continue;
    // The special day types follow the holiday type: special 'c' is number 3 and uses the map at
    // kHolidayDayType + 3.
    hours.push_back(
        {std::string("Special ") + static_cast<char>('a' + special - 1), rangesOf(plan, kHolidayDayType + special)});
  }
  return hours;
}

// The holidays and special days among the first `dayCount` days of `year`, from its tables.
void addDates(const HolidayFlags& holidays, const SpecialDayTypes& specialDays, int year, int dayCount,
              std::vector<PlanDate>& dates) {
  const std::int64_t newYear = civilDays(1, 1, year);
  // The smaller bound keeps the index inside the tables, and a dayCount of 0 adds nothing.
  for (int day = 0; day < std::min(dayCount, kDayTableSize); ++day) {
    const std::uint8_t special = specialDays[static_cast<std::size_t>(day)];
    const bool holiday = holidays[static_cast<std::size_t>(day)] == 1;
    const bool isSpecial = special >= 1 && special <= kLevelCount;
    // A day can be both holiday and special; it then gives one entry that carries both marks.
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
  // Without a month the whole year is checked, and no day of the next one is added.
  if (!checkFor.month || checkFor.month->month != 12) return 0;
  const std::chrono::sys_days lastDay{lastDateOf(*checkFor.month)};
  const std::chrono::sys_days newYear{std::chrono::year{checkFor.year + 1} / 1 / 1};
  // For December alone the last day is one before New Year: -1 + 2 gives 1, just 1 January. For a
  // period up to 31 January it is 30 + 2 = 32, up to 1 February.
  return static_cast<int>((lastDay - newYear).count()) + 2;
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
  // The checked year goes in before the following one, which keeps the dates in calendar order.
  addDates(plan.holidays, plan.specialDays, checkFor.year, kDayTableSize, description.dates);
  addDates(plan.followingHolidays, plan.followingSpecialDays, checkFor.year + 1, followingDaysCharged(checkFor),
           description.dates);
  // Must come after both addDates() calls, because hoursOf() picks the special day types to show
  // from the finished dates.
  description.hours = hoursOf(plan, description.dates);
  return description;
}

// What the classic reading says of the plan as a whole, named at the section's header.
void checkWholePlan(const SectionCheck& check, std::size_t headerLine, bool unitLine, bool levelFinding,
                    const DiagnosticList& validation) {
  // A missing unit line makes the whole section useless, so it is reported alone, without a level
  // finding beside it.
  if (!unitLine) {
    check.add(headerLine, concat({"section without unit line; ", check.notUsed}));
    return;
  }
  // Just the last validation diagnostic is looked at. A level finding at an hours line has already
  // named such a problem, so the header does not repeat it.
  if (validation.empty() || validation.back().kind != DiagnosticKind::incompletePlan || levelFinding) return;
  const char level = validation.back().subject.empty() ? 'a' : validation.back().subject[0];
  const bool defined = level >= 'a' && level <= 'z' && check.plan.levels[static_cast<std::size_t>(level - 'a')].name;
  check.add(headerLine, formatText("level %c applies where no tariff hours line says otherwise, but %s; %s", level,
                                   defined ? "its seconds per unit are below 0.001" : "no line defines it",
                                   check.notUsed));
}

}  // namespace

// Minute 485 gives "08:05", and the exclusive end of a day, minute 1440, gives "24:00".
std::string clockText(int minute) { return formatText("%02d:%02d", minute / 60, minute % 60); }

// sectionStart is the index of the line behind the header and must not exceed the number of lines,
// as subspan() does not check it. The description is filled in even when the plan turns out
// unusable.
CheckFindingList checkSection(const ConfigFile& config, const std::string& configPath, std::size_t sectionStart,
                              const std::string& name, const SectionCheckFor& checkFor,
                              PlanDescription& description) {
  CheckFindingList findings;
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  SectionFacts facts;
  const std::span<const std::string> lines = std::span<const std::string>(config.lines).subspan(sectionStart);
  // The line numbers may be fewer than the lines; a subspan() starting past their end would be
  // undefined, so the reader then gets an empty span.
  const std::span<const std::size_t> numbers =
      sectionStart <= config.lineNumbers.size()
          ? std::span<const std::size_t>(config.lineNumbers).subspan(sectionStart)
          : std::span<const std::size_t>();
  readTariffSection(lines, *plan, checkFor.year, diagnostics, numbers, &facts);
  const SectionCheck check{config, sectionStart, *plan, findings, configPath, name,
                           checkFor.rated ? "the section is not compared" : "the host is not reported"};
  for (const Diagnostic& diagnostic : diagnostics) {
    check.add(diagnostic.line, problemText(diagnostic) + "; the line is left out");
  }
  const auto [unitLine, levelFinding] = checkSectionLines(check, facts);

  std::size_t headerLine = 1;
  if (sectionStart > 0) {
    headerLine = sectionStart - 1 < config.lineNumbers.size() ? config.lineNumbers[sectionStart - 1] : sectionStart;
  }
  DiagnosticList validation;
  // Charging that reaches into the next year needs that year's tables as well, so the same day
  // count that describePlan() uses decides which years are validated.
  const bool usable = validateTariffPlan(*plan, validation,
                                         followingDaysCharged(checkFor) > 0 ? ChargedYears::withFollowingYear
                                                                            : ChargedYears::reportYear);
  checkWholePlan(check, headerLine, unitLine, levelFinding, validation);
  // The findings were added by stage, not by line. The stable sort keeps that order within a line:
  // the reader's diagnostics before the line checks, and those before the whole plan.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
  description = describePlan(*plan, name, checkFor, usable);
  return findings;
}

CheckFindingList checkConfigFile(const ConfigFile& config, const std::string& configPath,
                                 const std::string& hostArgument,
                                 const std::function<bool(const std::string&)>& isChecked) {
  CheckFindingList findings;
  if (config.byteOrderMark) {
    // The mark's three bytes stand in front of the text. substr() throws when the line is shorter
    // than that, so the flag must be set only for a file whose first line holds them.
    const std::string first = lineText(config, 0).substr(3);
    const bool header = !first.empty() && first[0] == '[';
    // If a header follows the mark, the finding goes to the host it names, otherwise to the host
    // asked for. This finding does not depend on isChecked().
    findings.push_back({configPath, 1, header ? sectionNameOf(first) : hostArgument,
                        header ? "the file begins with a byte order mark (bytes EF BB BF), which is read as text: "
                                 "its first line, " + first + ", is no section header"
                               : std::string("the file begins with a byte order mark (bytes EF BB BF), which is "
                                             "read as text in front of its first line")});
  }
  for (const std::size_t index : config.trailedHeaders) {
    const std::string text = lineText(config, index);
    // For "[Home] x" the bracket is at 5, so four characters from index 1 are taken and lowered to
    // "home". A listed header has to contain a ']'.
    const std::string meant = lowered(std::string_view(text).substr(1, text.find(']') - 1));
    const std::string listed = sectionNameOf(config.lines[index]);
    // Either name is enough: the user may have asked for the host as meant or for the longer name
    // that was read.
    if (!isChecked(meant) && !isChecked(listed)) continue;
    const std::size_t line = index < config.lineNumbers.size() ? config.lineNumbers[index] : index + 1;
    findings.push_back({configPath, line, meant,
                        formatText("text behind ']' is read as part of the host name: the header names the host "
                                   "'%s', whose section is never found; probably meant: [%s]",
                                   listed.c_str(), meant.c_str())});
  }
  return findings;
}

}  // namespace telmony
