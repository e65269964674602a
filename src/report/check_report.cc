/*
 * Compares how a tariff section or a connection log is read with how it is written, and turns each
 * difference into a finding with its file, line and host. checkSection has the whole section
 * parsed first and then walks the same lines again, merging the parser's warnings with its own
 * findings by line number. checkLog walks the log once and carries the last connection along, so
 * that overlaps show. Both rest on one trick: a date or clock is turned into a count and back, and
 * a changed result means that the reading moved it.
 */
#include "report/check_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "accounting/log_line.h"
#include "accounting/record.h"
#include "base/arith.h"
#include "base/calendar.h"
#include "base/diagnostic.h"
#include "base/format.h"
#include "base/scan.h"
#include "base/text.h"
#include "tariff/hours.h"
#include "tariff/section.h"

namespace telmony {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// The furthest that an end may fall short of start plus duration before spanOf adds whole days to
// it.
constexpr std::int64_t kHalfDay = kSecondsPerDay / 2;

// The casts are there for %lld, since std::int64_t is plain long on some platforms.
std::string dateText(std::int64_t day, std::int64_t month, std::int64_t year) {
  return formatText("%02lld.%02lld.%04lld", static_cast<long long>(day), static_cast<long long>(month),
                    static_cast<long long>(year));
}

std::string dateTextOf(const CivilDate& date) { return dateText(date.day, date.month, date.year); }

// The modulo lets callers pass seconds since 1970 or a sum that runs past midnight: 90000 gives
// 01:00:00.
std::string secondsClock(std::int64_t seconds) {
  seconds = floorMod(seconds, kSecondsPerDay);
  return formatText("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                    static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

// The date that day.month of `year` stands for when its day lies outside the month; nothing when
// it lies inside.
std::optional<CivilDate> carriedDate(int day, int month, int year) {
  // The round trip through a day count normalizes the date: 31.6.1998 comes back as 1 July, so day
  // and month no longer match. Both callers have limited the month to 1 to 12 before.
  const CivilDate date = civilDate(civilDays(day, month, year));
  if (date.day == day && date.month == month) return std::nullopt;
  return date;
}

// The special day type and the date of a special date line that the classic reading carries into
// another date of the year.
std::optional<std::string> specialDateCarry(const std::string& line, int year) {
  // Scanned to get past the first word to the numbers; its value is not used here.
  std::string typeWord;
  int day = 0;
  int month = 0;
  int lineYear = 0;
  const ScanResult scan = scanText(lineArguments(line), "%s %d.%d.%d", {&typeWord, &day, &month, &lineYear});
  // The year is optional: "s x 31.4" gives three values and "s x 31.4.98" gives four. A line that
  // is not a date in this form gets no finding here.
  if (scan.intOutOfRange || (scan.values != 3 && scan.values != 4) || month < 1 || month > 12) return std::nullopt;
  // A date of another year sets nothing in this plan, so 31.4.1999 in a plan for 1998 is not
  // reported.
  if (scan.values == 4 && expandedYear(lineYear) != year) return std::nullopt;
  const std::optional<CivilDate> date = carriedDate(day, month, year);
  if (!date) return std::nullopt;
  return formatText("special date %d.%d is read as %s", day, month, dateTextOf(*date).c_str());
}

// Reads the day and the word behind the dot first, because that word can be a month or an Easter
// mark; the month is scanned from it in a second step.
std::optional<std::string> holidayCarry(const std::string& line, int year) {
  int day = 0;
  std::string word;
  const ScanResult scan = scanText(lineArguments(line), "%d.%s", {&day, &word});
  // An 'e' behind the dot makes the number an offset from Easter, as in -2.e, which is no day of a
  // month and cannot be carried.
  if (scan.values != 2 || scan.intOutOfRange || lowerAscii(word[0]) == 'e') return std::nullopt;
  int month = 0;
  const ScanResult monthScan = scanText(word, "%d", {&month});
  if (monthScan.values != 1 || monthScan.intOutOfRange || month < 1 || month > 12) return std::nullopt;
  const std::optional<CivilDate> date = carriedDate(day, month, year);
  if (!date) return std::nullopt;
  return formatText("holiday %d.%d is read as %s", day, month, dateTextOf(*date).c_str());
}

// The levels that an accepted tariff hours line gives to some minute, as indices.
std::vector<int> levelsOfHoursLine(const std::string& line) {
  auto scratch = std::make_unique<DayMapBlock>();
  // 0xFF marks the minutes that the line leaves alone; the comparison with kLevelCount below drops
  // them.
  scratch->fill(0xFF);
  // The caller has already collected the warnings from reading the section, so those of this
  // second parse are dropped to avoid reporting them twice.
  DiagnosticList ignored;
  if (!parseTariffHoursLine(line, *scratch, ignored)) return {};
  std::array<bool, kLevelCount> used{};
  for (const std::uint8_t level : *scratch) {
    if (level < kLevelCount) used[level] = true;
  }
  // Going through the flags gives each level once and in ascending order, however often the line
  // names it.
  std::vector<int> levels;
  for (int level = 0; level < kLevelCount; ++level) {
    if (used[static_cast<std::size_t>(level)]) levels.push_back(level);
  }
  return levels;
}

// A level without a name is one that no line defines. Exactly 0.001 seconds per unit still counts
// as chargeable.
bool isChargeable(const TariffLevel& level) { return level.name && !(level.secondsPerUnit < 0.001); }

// Expects a level that isChargeable has refused: when the name is there, the text takes for
// granted that the seconds are too low.
std::string levelProblem(const TariffLevel& level, char letter) {
  if (!level.name) return formatText("level %c is used but no line defines it", letter);
  return formatText("level %c is used but its seconds per unit (%g) are below 0.001", letter, level.secondsPerUnit);
}

// The warning text of a diagnostic on one line: "invalid tariff hours line".
std::string warningMessage(const Diagnostic& diagnostic) {
  std::string_view text = diagnostic.text;
  while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  // The prefix has to go before the cut at the colon, because its own colon would otherwise be the
  // first one found and leave just "Warning". Nine is its length with the blank.
  if (text.starts_with("Warning: ")) text.remove_prefix(9);
  // Without a colon, find gives npos and the whole text is kept.
  text = text.substr(0, text.find(':'));
  return std::string(text) + "; the line is left out";
}

// Splits the day type's minutes into runs of equal level, in order and without gaps. `to` is the
// minute after the run, so a level from 08:00 to 18:00 is 480 to 1080 and the last run ends at
// kMinutesPerDay.
std::vector<PlanRange> rangesOf(const TariffPlan& plan, DayType type) {
  std::vector<PlanRange> ranges;
  const std::size_t base = static_cast<std::size_t>(type) * kMinutesPerDay;
  for (int minute = 0; minute < kMinutesPerDay; ++minute) {
    const std::uint8_t level = plan.dayMaps[base + static_cast<std::size_t>(minute)];
    if (ranges.empty() || ranges.back().letter != static_cast<char>('a' + level)) {
      PlanRange& range = ranges.emplace_back();
      range.from = minute;
      range.letter = static_cast<char>('a' + level);
      // The fallback to entry 0 keeps the index within the table.
      const TariffLevel& defined = plan.levels[level < kLevelCount ? level : 0];
      range.name = defined.name.value_or("");
    }
    ranges.back().to = minute + 1;
  }
  return ranges;
}

// dayMaps holds the day types one after another, kMinutesPerDay entries each, and two types are
// the same when these stretches match minute by minute.
bool sameMap(const TariffPlan& plan, DayType a, DayType b) {
  const auto at = [&](DayType type) { return plan.dayMaps.begin() + type * kMinutesPerDay; };
  return std::equal(at(a), at(a) + kMinutesPerDay, at(b));
}

// Describes the plan whether or not it is usable; `usable` is merely passed on. The year must be
// the one that the plan was read for, since its day tables are turned back into dates with it.
PlanDescription describePlan(const TariffPlan& plan, const std::string& hostName, int year, bool usable) {
  PlanDescription description;
  description.host = hostName;
  description.year = year;
  description.usable = usable;
  description.unitPrice = plan.unitPrice;
  description.currency = plan.currency;
  description.precision = plan.precision;
  for (int i = 0; i < kLevelCount; ++i) {
    const TariffLevel& level = plan.levels[static_cast<std::size_t>(i)];
    // Undefined levels are skipped, so a position in description.levels is not a level number:
    // with a and c defined, c is at position 1.
    if (!level.name) continue;
    description.levels.push_back({static_cast<char>('a' + i), level.secondsPerUnit, *level.name});
  }
  // Monday to Sunday, runs of days with the same hours together.
  constexpr std::array<DayType, 7> kWeek = {1, 2, 3, 4, 5, 6, 0};
  // j runs to the first day whose hours differ from those of day i, and the next group starts
  // there. With Monday to Friday alike, i = 0 and j = 5 give "Mon-Fri". Just neighbours are
  // joined, so equal hours on Monday and Wednesday stay apart when Tuesday differs.
  for (std::size_t i = 0; i < kWeek.size();) {
    std::size_t j = i + 1;
    while (j < kWeek.size() && sameMap(plan, kWeek[i], kWeek[j])) ++j;
    std::string days = weekdayName(kWeek[i]);
    if (j - i > 1) days += std::string("-") + weekdayName(kWeek[j - 1]);
    description.hours.push_back({days, rangesOf(plan, kWeek[i])});
    i = j;
  }
  // Listed even when the year has no holiday, unlike the special day types below, which need a
  // date that uses them.
  description.hours.push_back({"Holiday", rangesOf(plan, kHolidayDayType)});
  // Special day types count from 1, with 0 for none, hence the extra entry. The flags list a type
  // once however many dates carry it.
  std::array<bool, kLevelCount + 1> specialUsed{};
  for (const std::uint8_t special : plan.specialDays) {
    if (special >= 1 && special <= kLevelCount) specialUsed[special] = true;
  }
  for (int special = 1; special <= kLevelCount; ++special) {
    if (!specialUsed[static_cast<std::size_t>(special)]) continue;
    // The map of special type n lies n places behind the holiday map, and its letter is one less
    // from 'a': type 8 is "Special h".
    description.hours.push_back(
        {std::string("Special ") + static_cast<char>('a' + special - 1), rangesOf(plan, kHolidayDayType + special)});
  }
  // The day tables are indexed by days since 1 January, so index 0 is New Year's Day and the dates
  // come out in calendar order.
  const std::int64_t newYear = civilDays(1, 1, year);
  for (int day = 0; day < kDayTableSize; ++day) {
    const std::uint8_t special = plan.specialDays[static_cast<std::size_t>(day)];
    const bool holiday = plan.holidays[static_cast<std::size_t>(day)] == 1;
    const bool isSpecial = special >= 1 && special <= kLevelCount;
    if (!holiday && !isSpecial) continue;
    const CivilDate date = civilDate(newYear + day);
    if (date.year != year) continue;  // day 366 of a common year is never charged
    PlanDate& entry = description.dates.emplace_back();
    entry.year = static_cast<int>(date.year);
    entry.month = date.month;
    entry.day = date.day;
    entry.weekday = date.weekday;
    entry.holiday = holiday;
    // '\0' stands for no special type. A date can be a holiday and special at once and still gets
    // one entry.
    entry.special = isSpecial ? static_cast<char>('a' + special - 1) : '\0';
  }
  return description;
}

// The first level that a charged day type gives to some minute but that cannot be charged.
std::optional<char> unchargeableLevel(const TariffPlan& plan) {
  std::array<bool, kDayTypeCount> charged{};
  // Weekdays and the holiday type count in any case, but a special type counts just when a date
  // uses it: gaps in the hours of an unused one harm nothing.
  for (DayType type = 0; type <= kHolidayDayType; ++type) charged[static_cast<std::size_t>(type)] = true;
  for (const std::uint8_t special : plan.specialDays) {
    if (special >= 1 && special <= kLevelCount) charged[static_cast<std::size_t>(kHolidayDayType + special)] = true;
  }
  for (DayType type = 0; type < kDayTypeCount; ++type) {
    if (!charged[static_cast<std::size_t>(type)]) continue;
    for (int minute = 0; minute < kMinutesPerDay; ++minute) {
      const std::uint8_t level = plan.dayMaps[static_cast<std::size_t>(type * kMinutesPerDay + minute)];
      // The range test comes first because it guards the index into the levels. The search runs by
      // day type and then by minute, starting with type 0, which is Sunday.
      if (level >= kLevelCount || !isChargeable(plan.levels[level])) return static_cast<char>('a' + level);
    }
  }
  return std::nullopt;
}

}  // namespace

// Takes minute 1440 as well and gives "24:00", which is how the end of a day's last range reads.
std::string clockText(int minute) { return formatText("%02d:%02d", minute / 60, minute % 60); }

// `sectionStart` is the index of the line after the header and must not exceed the number of
// lines, as subspan requires. The findings come back in line order, and `description` is filled
// even for a plan that cannot be used.
CheckFindingList checkSection(const ConfigFile& config, const std::string& configPath, std::size_t sectionStart,
                              const std::string& hostName, int year, PlanDescription& description) {
  CheckFindingList findings;
  const auto lineNumberAt = [&](std::size_t index) {
    // Falls back to the position, counted from 1, when the configuration carries no number for the
    // line.
    return index < config.lineNumbers.size() ? config.lineNumbers[index] : index + 1;
  };
  const auto add = [&](std::size_t line, std::string message) {
    findings.push_back({configPath, line, hostName, std::move(message)});
  };

  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  const std::span<const std::string> lines = std::span<const std::string>(config.lines).subspan(sectionStart);
  // A subspan that starts past the end is undefined, so a table of numbers too short for this
  // section is passed on as empty.
  const std::span<const std::size_t> numbers =
      sectionStart <= config.lineNumbers.size()
          ? std::span<const std::size_t>(config.lineNumbers).subspan(sectionStart)
          : std::span<const std::size_t>();
  // Must run before the walk below, which judges the levels of an hours line against the finished
  // plan. That is why a level may be defined after the line that uses it.
  readTariffSection(lines, *plan, year, diagnostics, numbers);
  std::vector<std::pair<std::size_t, std::string>> warnings;  // line, message
  for (const Diagnostic& diagnostic : diagnostics) warnings.emplace_back(diagnostic.line, warningMessage(diagnostic));

  bool unitLine = false;
  // Set when an hours line has been blamed for a level, so that the same cause is not named again
  // at the header.
  bool levelFinding = false;
  // The next warning not yet placed. It moves forward along with the walk, which puts a line's
  // warnings ahead of the findings made here for that line.
  std::size_t warningAt = 0;
  for (std::size_t i = sectionStart; i < config.lines.size(); ++i) {
    const std::string line = config.lines[i].substr(0, config.lines[i].find('\n'));
    if (line.empty()) continue;
    const char key = lowerAscii(line[0]);
    // The next header ends the section. `lines` itself runs on to the end of the configuration.
    if (key == '[') break;
    const std::size_t number = lineNumberAt(i);
    // The classic warnings of this line, in order.
    while (warningAt < warnings.size() && warnings[warningAt].first == number) {
      // Pieces of one long line share a number, so the first non-empty piece takes the warnings of
      // them all.
      add(number, warnings[warningAt].second);
      ++warningAt;
    }
    switch (key) {
      case ';':
      case '#': break;
      case 'u': unitLine = true; break;
      // Nothing to report here: a level with too few seconds is named at the hours lines that use
      // it.
      case 't': break;
      case 'd':
        // A rejected hours line yields no levels, so it gets the parser's warning and nothing
        // more.
        for (const int level : levelsOfHoursLine(line)) {
          const TariffLevel& defined = plan->levels[static_cast<std::size_t>(level)];
          if (isChargeable(defined)) continue;
          add(number, levelProblem(defined, static_cast<char>('a' + level)));
          levelFinding = true;
        }
        break;
      case 'h':
        if (auto carry = holidayCarry(line, year)) add(number, *carry);
        break;
      case 's':
        if (auto carry = specialDateCarry(line, year)) add(number, *carry);
        break;
      default:
        if (key == ' ' || key == '\t') {
          add(number, "indented line read as a comment; a line kind must be its first character");
        } else {
          // Shows line[0] instead of `key`, which has been lowered, so that the character appears
          // as written.
          add(number, formatText("line read as a comment: '%c' is no line kind (u, t, d, h, s); comments begin "
                                 "with ';' or '#'",
                                 line[0]));
        }
        break;
    }
  }
  // Warnings whose number the walk did not meet are added here; the sort below moves them to their
  // place.
  for (; warningAt < warnings.size(); ++warningAt) add(warnings[warningAt].first, warnings[warningAt].second);

  const std::size_t headerLine = sectionStart > 0 ? lineNumberAt(sectionStart - 1) : 1;
  if (!unitLine) add(headerLine, "section without unit line; the host is not reported");
  DiagnosticList validation;
  const bool usable = validateTariffPlan(*plan, validation);
  // Speaks up just when neither a missing unit line nor an hours line explains why the plan is
  // unusable. What remains are minutes that no hours line sets: a section with nothing but "u 1
  // EUR" leaves them at level a, which no line defines.
  if (!usable && unitLine && !levelFinding) {
    const std::optional<char> level = unchargeableLevel(*plan);
    add(headerLine, formatText("level %c applies where no tariff hours line says otherwise, but %s; the host is "
                               "not reported",
                               level.value_or('a'),
                               plan->levels[static_cast<std::size_t>(level.value_or('a') - 'a')].name
                                   ? "its seconds per unit are below 0.001"
                                   : "no line defines it"));
  }
  // Header findings are added last but belong first. The stable sort moves them without disturbing
  // the order of findings on the same line.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
  description = describePlan(*plan, hostName, year, usable);
  return findings;
}

namespace {

// A plain search for the capitals anywhere in the line: "the date" does not match, while a longer
// word such as CALENDAR does, through its END.
bool holdsFieldWord(std::string_view line) {
  for (const std::string_view word : {"DATE", "START", "END", "DURATION"}) {
    if (line.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// Takes fields outside their range on purpose and lets them carry: 25:00:00 is 90000 and 10:09:60
// is 36600, the same as 10:10:00.
std::int64_t clockSeconds(std::int64_t hour, std::int64_t minute, std::int64_t second) {
  return hour * 3600 + minute * 60 + second;
}

bool clockInRange(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Prints the fields as they stand, so hour 25 stays 25, where secondsClock would wrap it.
std::string writtenClock(int hour, int minute, int second) { return formatText("%02d:%02d:%02d", hour, minute, second); }

// A connection's start and end in seconds since 1 January 1970, as the classic reading places them.
struct Span {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// Puts both clocks on the line's date first and then moves the end by whole days until it fits the
// duration.
Span spanOf(const ConnectionFields& fields) {
  const std::int64_t date = civilDays(fields.day, fields.month, fields.year) * kSecondsPerDay;
  Span span;
  span.start = date + clockSeconds(fields.startHour, fields.startMinute, fields.startSecond);
  span.end = date + clockSeconds(fields.endHour, fields.endMinute, fields.endSecond);
  const std::int64_t duration = std::int64_t{fields.durationMinutes} * 60 + fields.durationSeconds;
  if (endRollsOver(span.start, span.end, duration)) span.end += kSecondsPerDay;
  const std::int64_t shortfall = span.start + duration - span.end;
  // Rounds up to the days needed to bring the shortfall down to half a day or less. A shortfall of
  // 86400 gives (43200 + 86399) / 86400 = 1 day, while one of exactly 43200 is left alone.
  if (shortfall > kHalfDay) span.end += (shortfall - kHalfDay + kSecondsPerDay - 1) / kSecondsPerDay * kSecondsPerDay;
  return span;
}

}  // namespace

// Without a month, the lines are checked whatever their date. With one, a connection is checked if
// it belongs to that report, but a line not read as a connection at all is looked at in either
// case.
CheckFindingList checkLog(LineReader& log, const std::string& logPath, const std::string& hostName,
                          const std::optional<ReportMonth>& month) {
  CheckFindingList findings;
  const auto add = [&](std::size_t line, std::string message) {
    findings.push_back({logPath, line, hostName, std::move(message)});
  };
  std::optional<ReportDays> reportDays;
  if (month) reportDays = reportDaysOf(month->month, month->year, month->billingDay);
  std::string text;
  std::size_t number = 0;
  bool continuation = false;  // the line delivered before did not end
  // Empty until a line has been read as a connection; previousLine means nothing before that.
  std::optional<Span> previous;
  std::size_t previousLine = 0;
  while (log.next(text)) {
    if (!continuation) ++number;  // the pieces of a long line share its number
    continuation = text.empty() || text.back() != '\n';
    const std::string_view line = visibleText(std::string_view(text).substr(0, text.find('\n')));
    ConnectionFields fields;
    if (!readConnectionFields(line, fields)) {
      if (holdsFieldWord(line)) {
        add(number, "line names a field of a connection but is not read as one (the form is DATE dd.mm.yyyy "
                    "START hh:mm:ss END hh:mm:ss DURATION m min, s sec)");
      }
      continue;
    }
    const CivilDate date = civilDate(civilDays(fields.day, fields.month, fields.year));
    ConnectionRecord record;
    // The line is tried against the month of its own carried date, so that a refusal tells of the
    // line itself and not of a date outside the wanted month.
    const ReportDays ownDays = reportDaysOf(date.month, static_cast<int>(date.year));
    const bool readAsConnection = connectionRecordOf(fields, record, ownDays);
    bool checked = true;
    if (reportDays) {
      // Dated within the month or billing period.
      const std::int64_t dayNumber = civilDays(date.day, date.month, date.year) - reportDays->newYear;
      const bool ownMonth = dayNumber >= reportDays->firstDay && dayNumber <= reportDays->lastDay;
      // Checked when the report takes the connection, or when the date lies in the period but the
      // line is refused even in its own month. The second part keeps such a line from going
      // unnoticed.
      checked = connectionRecordOf(fields, record, *reportDays) || (ownMonth && !readAsConnection);
    }
    const Span span = spanOf(fields);
    if (checked) {
      if (!readAsConnection) {
        add(number, "line is not read as a connection: its clock fields put the end before the start");
      }
      if (date.day != fields.day || date.month != fields.month || date.year != fields.year) {
        add(number, formatText("date %02d.%02d.%04d is read as %s", fields.day, fields.month, fields.year,
                               dateTextOf(date).c_str()));
      }
      const auto checkClock = [&](const char* word, int hour, int minute, int second) {
        if (clockInRange(hour, minute, second)) return;
        const std::int64_t seconds =
            civilDays(fields.day, fields.month, fields.year) * kSecondsPerDay + clockSeconds(hour, minute, second);
        // Rounding down gives the day that the clock falls on: START 25:00:00 on 02.12.2024 is
        // 01:00:00 on 03.12.2024.
        const CivilDate on = civilDate(floorDiv(seconds, kSecondsPerDay));
        add(number, formatText("%s %s is read as %s on %s", word, writtenClock(hour, minute, second).c_str(),
                               secondsClock(seconds).c_str(), dateTextOf(on).c_str()));
      };
      checkClock("START", fields.startHour, fields.startMinute, fields.startSecond);
      checkClock("END", fields.endHour, fields.endMinute, fields.endSecond);
      const std::int64_t start = clockSeconds(fields.startHour, fields.startMinute, fields.startSecond);
      const std::int64_t end = clockSeconds(fields.endHour, fields.endMinute, fields.endSecond);
      const std::int64_t duration = std::int64_t{fields.durationMinutes} * 60 + fields.durationSeconds;
      // Compares clock times around the day, so midnight needs no special case: 23:55:00 plus 10
      // minutes is 86700, END 00:05:00 is 300, and the gap is 0. An END one second early gives
      // 86399, which the next line turns into 1.
      const std::int64_t gap = floorMod(end - (start + duration), kSecondsPerDay);
      const std::int64_t off = std::min(gap, kSecondsPerDay - gap);
      if (off > 1) {
        add(number, formatText("END %s differs from START plus DURATION (%s) by %lld seconds",
                               writtenClock(fields.endHour, fields.endMinute, fields.endSecond).c_str(),
                               secondsClock(start + duration).c_str(), static_cast<long long>(off)));
      }
      // A connection that begins in the very second in which the last one ended does not overlap
      // it.
      if (previous && span.start < previous->end) {
        add(number, formatText("connection begins at %s on %s, before the one of line %zu ended (%s on %s)",
                               secondsClock(span.start).c_str(),
                               dateTextOf(civilDate(floorDiv(span.start, kSecondsPerDay))).c_str(), previousLine,
                               secondsClock(previous->end).c_str(),
                               dateTextOf(civilDate(floorDiv(previous->end, kSecondsPerDay))).c_str()));
      }
    }
    // Done for unchecked connections too, so that one outside the month that runs into a checked
    // one is still found. Lines not read as a connection leave the previous one in place.
    if (readAsConnection) {
      previous = span;
      previousLine = number;
    }
  }
  return findings;
}

}  // namespace telmony
