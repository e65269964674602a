#include "check/check_log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "accounting/log_charging.h"
#include "accounting/log_line.h"
#include "accounting/record.h"
#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"
#include "base/text.h"

namespace telmony {

namespace {

constexpr std::int64_t kHalfDay = kSecondsPerDay / 2;
using log_layout::kFieldWords;
constexpr std::string_view kLineForm = log_layout::kForm;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string secondsClock(std::int64_t seconds) {
  seconds = floorMod(seconds, kSecondsPerDay);
  return formatText("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                    static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

// "14:05:00 on 05.12.2024" of seconds since 1 January 1970.
std::string momentText(std::int64_t seconds) {
  return secondsClock(seconds) + " on " + dateTextOf(civilDate(floorDiv(seconds, kSecondsPerDay)));
}

std::string lengthText(std::int64_t seconds) {
  return formatText("%lld h %lld min %lld s", static_cast<long long>(seconds / 3600),
                    static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

std::int64_t clockSeconds(std::int64_t hour, std::int64_t minute, std::int64_t second) {
  return hour * 3600 + minute * 60 + second;
}

std::string writtenClock(int hour, int minute, int second) { return formatText("%02d:%02d:%02d", hour, minute, second); }

bool sameLetters(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lowerAscii(text[i]) != lowerAscii(word[i])) return false;
  }
  return true;
}

// The line with the first occurrence of each keyword, in whatever case, written in capitals.
std::string withCapitalKeywords(std::string_view line) {
  std::string fixed(line);
  for (const std::string_view word : kFieldWords) {
    for (std::size_t at = 0; at < fixed.size(); ++at) {
      if (!sameLetters(std::string_view(fixed).substr(at), word)) continue;
      fixed.replace(at, word.size(), word);
      break;
    }
  }
  return fixed;
}

bool holdsFieldWord(std::string_view line) {
  for (const std::string_view word : kFieldWords) {
    if (line.find(word) != std::string_view::npos) return true;
  }
  return false;
}

bool holdsDigit(std::string_view line) {
  for (const char c : line) {
    if (isDigit(c)) return true;
  }
  return false;
}

// The digits that begin at `at`, up to `most` of them.
std::size_t digitRun(std::string_view text, std::size_t at, std::size_t most = 8) {
  std::size_t end = at;
  while (end < text.size() && end - at < most && isDigit(text[end])) ++end;
  return end - at;
}

// Clock times (h:mm or hh:mm, seconds optional) and dates in forms other than ours (yyyy-mm-dd,
// d/m/y, a month's name and a day) that stand in the text.
struct TimeMarks {
  int clocks = 0;
  bool otherDate = false;
};

// isalpha() of the C locale, which the program keeps, without a call.
constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The three letters at `at`, lowered, as one number: "Jan" and "jan" alike.
constexpr std::uint32_t letterCode(std::string_view text, std::size_t at) {
  return std::uint32_t{static_cast<unsigned char>(lowerAscii(text[at]))} << 16 |
         std::uint32_t{static_cast<unsigned char>(lowerAscii(text[at + 1]))} << 8 |
         std::uint32_t{static_cast<unsigned char>(lowerAscii(text[at + 2]))};
}

TimeMarks timeMarksOf(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  static constexpr std::array<std::uint32_t, 12> kMonthCodes = [] {
    std::array<std::uint32_t, 12> codes{};
    for (std::size_t i = 0; i < kMonths.size(); ++i) codes[i] = letterCode(kMonths[i], 0);
    return codes;
  }();
  TimeMarks marks;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (at > 0 && (isDigit(text[at - 1]) || text[at - 1] == ':')) continue;  // inside a number
    if (!isDigit(text[at])) {
      // A month's name begins a word.
      if (!isLetter(text[at]) || (at > 0 && isLetter(text[at - 1])) || at + 3 > text.size()) continue;
      const std::uint32_t code = letterCode(text, at);
      for (const std::uint32_t month : kMonthCodes) {
        if (code == month) {
          std::size_t next = at + 3;
          while (next < text.size() && isLetter(text[next])) ++next;
          while (next < text.size() && text[next] == ' ') ++next;
          if (digitRun(text, next) >= 1 && digitRun(text, next) <= 2) marks.otherDate = true;
        }
      }
      continue;
    }
    const std::size_t digits = digitRun(text, at);
    const std::size_t after = at + digits;
    const char separator = after < text.size() ? text[after] : '\0';
    if (separator == ':' && digits <= 2 && digitRun(text, after + 1) == 2) ++marks.clocks;
    if (separator == '-' && digits == 4 && digitRun(text, after + 1) >= 1) marks.otherDate = true;
    if (separator == '/' && digits <= 4 && digitRun(text, after + 1) >= 1) marks.otherDate = true;
    at = after - 1;
  }
  return marks;
}

// The first byte of the line that no text file holds.
std::optional<unsigned char> binaryByte(std::string_view line) {
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (isBinaryByte(byte)) return byte;
  }
  return std::nullopt;
}

struct Span {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The reading of one log, line by line.
struct LogCheck {
  const FindingReceiver* findings;  // where the findings go; none when they are only counted
  const std::string& logPath;
  const std::string& hostName;
  std::optional<ReportDays> reportDays;
  const TimeZone* timeZone = nullptr;  // whose clock changes a connection may run over
  std::size_t number = 0;            // the line being checked, from 1
  std::optional<Span> previous;      // the last connection read, and its line
  std::size_t previousLine = 0;
  std::optional<Span> monthPrevious;  // with a month: the last connection of the month read, and its line
  std::size_t monthPreviousLine = 0;
  std::size_t connections = 0;       // lines read as a connection, in any month
  std::size_t firstContentLine = 0;  // the first line with a digit that is no connection
  bool binary = false;               // binary content was named
  FindingCounts counted;        // when findings are only counted
  LogFilesSeen* filesSeen = nullptr;  // the connections of the month read so far, in every file of the log

  // Every finding of a log but the order of its lines is of a line that gives no connection, or
  // gives another than written.
  void add(DiagnosticKind kind, std::string message, std::optional<std::int64_t> date = std::nullopt) {
    Diagnostic finding = findingOf(kind, {}, number, {}, std::move(message));
    finding.date = date;
    if (findings == nullptr) {
      counted.count(finding);
      return;
    }
    finding.file = logPath;
    finding.host = hostName;
    (*findings)(std::move(finding));
  }
};

// A line that gives no connection: lower-case keywords, another layout of our fields, another
// program's log or binary content. Empty lines, comments, a header line (our field names and no
// number) and modem messages pass.
void checkOtherLine(LogCheck& check, std::string_view line) {
  if (line.empty() || line.find_first_not_of(" \t\r\v\f") == std::string_view::npos) return;
  const char first = line[line.find_first_not_of(" \t\r\v\f")];
  if (first == ';' || first == '#') return;
  if (!check.binary && check.number == 1 && (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF"))) {
    check.add(DiagnosticKind::utf16Log, "the log is UTF-16 text (it begins with the bytes FF FE or FE FF), which is read as bytes: no line "
              "is read as a connection");
    check.binary = true;
    return;
  }
  if (const std::optional<unsigned char> byte = binaryByte(line)) {
    if (!check.binary) check.add(DiagnosticKind::binaryLog, formatText("binary content (byte 0x%02X): the log is no text file", *byte));
    check.binary = true;
    return;
  }
  if (!holdsDigit(line)) return;
  if (check.firstContentLine == 0) check.firstContentLine = check.number;
  ConnectionFields fields;
  // Read in capitals, the line is a connection only where it holds every keyword in some case.
  const bool everyKeyword = std::all_of(kFieldWords.begin(), kFieldWords.end(), [line](std::string_view word) {
    const char initial = lowerAscii(word[0]);
    for (std::size_t at = 0; at + word.size() <= line.size(); ++at) {
      if (lowerAscii(line[at]) == initial && sameLetters(line.substr(at), word)) return true;
    }
    return false;
  });
  if (everyKeyword) {
    const std::string capitals = withCapitalKeywords(line);
    if (capitals != line && readConnectionFields(capitals, fields)) {
      check.add(DiagnosticKind::lowerCaseKeywords, "the keywords are read in capitals only, so the line is no connection; probably meant: " + capitals);
      return;
    }
  }
  if (holdsFieldWord(line)) {
    check.add(DiagnosticKind::fieldsNotRead, concat({"line names a field of a connection but is not read as one (the form is ", kLineForm, ")"}));
    return;
  }
  const TimeMarks marks = timeMarksOf(line);
  if (marks.clocks >= 2 || (marks.clocks >= 1 && marks.otherDate)) {
    check.add(DiagnosticKind::otherProgramLog, "line looks like another program's connection log (clock times or a date, but none of the fields "
              "DATE, START, END and DURATION); it is not read");
  }
}

// Clock fields out of range carry into the next minute, hour or day.
void checkClocks(LogCheck& check, const ConnectionFields& fields, const RecordFacts& facts) {
  const auto checkClock = [&](const char* word, int hour, int minute, int second) {
    const std::int64_t seconds = facts.dateDays * kSecondsPerDay + clockSeconds(hour, minute, second);
    check.add(DiagnosticKind::clockCarried, formatText("%s %s is read as %s", word, writtenClock(hour, minute, second).c_str(),
                         momentText(seconds).c_str()));
  };
  if (facts.startCarried) checkClock("START", fields.startHour, fields.startMinute, fields.startSecond);
  if (facts.endCarried) checkClock("END", fields.endHour, fields.endMinute, fields.endSecond);
}

// Whether a length is off by what a clock change moves, beside whole days: a quarter hour to two
// hours either way.
bool offByClockChange(std::int64_t off) {
  const std::int64_t rest = floorMod(off, kSecondsPerDay);
  const std::int64_t shift = std::min(rest, kSecondsPerDay - rest);
  return shift != 0 && shift <= 7200 && shift % 900 == 0;
}

// What reads a connection whose length is off by a clock change as DURATION says: --time-zone, with
// this system's zone where its clock changed around that day.
std::string zoneHint(std::int64_t dateDays) {
  if (const std::optional<TimeZone> zone = systemTimeZone(); zone && clockChangesAround(*zone, dateDays)) {
    return "; the clock of this system's zone changed then: --time-zone=" + zone->name + " reads it as DURATION says";
  }
  return "; if the clock changed during the connection, --time-zone=ZONE (such as --time-zone=Europe/Berlin) reads it "
         "as DURATION says";
}

// The length that is charged against what DURATION says; a second off is the logger's rounding.
void checkLength(LogCheck& check, const ConnectionFields& fields, const RecordFacts& facts) {
  const std::int64_t off = facts.chargedSeconds - facts.durationSeconds;
  if (std::llabs(off) <= 1) return;
  const std::string end = writtenClock(fields.endHour, fields.endMinute, fields.endSecond);
  // Off by what a clock change moves, where the zone's clock did not change then (else the line
  // would have been read over the change, had its DURATION been the real time).
  const bool clockChange = offByClockChange(off) &&
                           (check.timeZone == nullptr || !clockChangesAround(*check.timeZone, facts.dateDays));
  const std::string hint = clockChange ? zoneHint(facts.dateDays) : "";
  const char* zoneHint = hint.c_str();
  const std::optional<std::int64_t> clockChangeDate = clockChange ? std::optional(facts.dateDays) : std::nullopt;
  if (off > kHalfDay) {
    check.add(clockChange ? DiagnosticKind::lengthOverClockChange : DiagnosticKind::endNextDay, formatText("the connection is charged %s (END %s is read on the day after START), but DURATION says "
                         "%d min, %d sec%s",
                         lengthText(facts.chargedSeconds).c_str(), end.c_str(), fields.durationMinutes,
                         fields.durationSeconds, zoneHint),
              clockChangeDate);
    return;
  }
  const std::int64_t start = clockSeconds(fields.startHour, fields.startMinute, fields.startSecond);
  check.add(clockChange ? DiagnosticKind::lengthOverClockChange : DiagnosticKind::endOffDuration,
            formatText("END %s differs from START plus DURATION (%s) by %lld seconds%s", end.c_str(),
                       secondsClock(start + facts.durationSeconds).c_str(), static_cast<long long>(std::llabs(off)),
                       zoneHint),
            clockChangeDate);
}

// What is said of a line's DATE in the month it was written for as well as in the month it is read in.
void checkDate(LogCheck& check, const ConnectionFields& fields, const RecordFacts& facts) {
  if (facts.dateCarried) {
    check.add(DiagnosticKind::logDateCarried, formatText("date %02d.%02d.%04d is read as %s", fields.day, fields.month, fields.year,
                         dateTextOf(civilDate(facts.dateDays)).c_str()));
  }
  if (fields.year >= 0 && fields.year < 100) {
    check.add(DiagnosticKind::twoDigitYear, formatText("the year %d is read as written, not as %lld: the line is charged in no month of that "
                         "year; probably meant: DATE %02d.%02d.%04lld",
                         fields.year, static_cast<long long>(expandedYear(fields.year)), fields.day, fields.month,
                         static_cast<long long>(expandedYear(fields.year))));
  }
}

// Logs are written in time order. With a month, a line after the month's lines that is dated more
// than a day before the last of them, or whose date does not exist, has a mistyped date: it falls out
// of the month, and its connection is charged in none of the report. (Without a month, every line
// that begins before the one above it ended is named already.)
void checkOrder(LogCheck& check, const ConnectionFields& written, const RecordFacts& facts, bool inMonth,
                bool meantForMonth) {
  // A line meant for the month has its date named already; one of a two-digit year, in the check of
  // the month it was meant for.
  if (inMonth || meantForMonth || written.year < 100 || !check.reportDays || !check.monthPrevious) return;
  const std::string date = formatText("%02d.%02d.%04d", written.day, written.month, written.year);
  if (facts.dateCarried) {
    check.add(DiagnosticKind::nonexistentDate, formatText("DATE %s does not exist and is read as %s, among the lines of the month (line %zu above): "
                         "the connection is charged in no month of the report; probably a mistyped date",
                         date.c_str(), dateTextOf(civilDate(facts.dateDays)).c_str(), check.monthPreviousLine));
    return;
  }
  // By DATE: a day before the last connection's date may be a connection over midnight logged late.
  if (facts.dateDays >= floorDiv(check.monthPrevious->start, kSecondsPerDay) - 1) return;
  check.add(DiagnosticKind::dateOutOfOrder, formatText("DATE %s lies more than a day before the connection of line %zu (%s), but a log is written in "
                       "time order: the connection falls out of the month; probably a mistyped date",
                       date.c_str(), check.monthPreviousLine, momentText(check.monthPrevious->start).c_str()));
}

// Names a connection that the log, or another of its files read before, holds already at `earlier`.
[[gnu::noinline]] void nameRepeated(LogCheck& check, const Span& span, const SeenConnections::Entry& earlier,
                                    std::uint32_t file) {
  const LogFilesSeen* files = check.filesSeen;
  const std::string where = earlier.file == file
                                ? formatText("line %zu", earlier.line)
                                : formatText("line %zu of %s", earlier.line, files->paths[earlier.file].c_str());
  check.add(DiagnosticKind::repeatedConnection, formatText("the same connection as %s (%s to %s): it is charged twice", where.c_str(),
                       momentText(span.start).c_str(), momentText(span.end).c_str()));
}

// A connection that the log, or another of its files read before, holds already.
inline void checkRepeated(LogCheck& check, const Span& span) {
  LogFilesSeen& files = *check.filesSeen;
  const auto file = static_cast<std::uint32_t>(files.paths.size() - 1);
  const SeenConnections::Entry earlier = repeatedConnection(files.connections, span.start, span.end, check.number, file);
  if (earlier.line != 0) nameRepeated(check, span, earlier, file);
}

void checkConnection(LogCheck& check, const ConnectionFields& written) {
  ++check.connections;
  // Over a clock change of the zone, the line is read as the report reads it: END moved to START
  // plus DURATION.
  ConnectionFields fields = written;
  const bool overClockChange =
      check.timeZone != nullptr && readOverClockChange(*check.timeZone, written, fields);
  const CivilDate date = civilDate(civilDays(fields.day, fields.month, fields.year));
  ConnectionRecord record;
  RecordFacts facts;
  const bool readAsConnection =
      connectionRecordOf(fields, record, reportDaysOf({.month = date.month, .year = static_cast<int>(date.year), .billingDay = 1}), facts);
  bool inMonth = true;
  bool meantForMonth = true;
  if (const std::optional<ReportDays>& month = check.reportDays) {
    // Dated within the month or billing period.
    const std::int64_t dayNumber = civilDays(date.day, date.month, date.year) - month->newYear;
    const bool ownMonth = dayNumber >= month->firstDay && dayNumber <= month->lastDay;
    inMonth = connectionRecordOf(fields, record, *month) || (ownMonth && !readAsConnection);
    meantForMonth = fields.month == month->month &&
                    (fields.year == month->year || (fields.year < 100 && expandedYear(fields.year) == month->year));
  }
  if (inMonth && !readAsConnection) {
    check.add(DiagnosticKind::endBeforeStart, "line is not read as a connection: its clock fields put the end before the start");
  }
  if (inMonth || meantForMonth) checkDate(check, fields, facts);
  const Span span{facts.startAt, facts.endAt};
  if (inMonth && overClockChange) {
    check.add(DiagnosticKind::readOverClockChange,  // read as --time-zone asks
              formatText("END %s is read over a clock change of %s: the connection is charged %s, as DURATION says",
                         writtenClock(written.endHour, written.endMinute, written.endSecond).c_str(),
                         check.timeZone->name.c_str(), lengthText(facts.chargedSeconds).c_str()));
  }
  if (inMonth) {
    checkClocks(check, fields, facts);
    checkLength(check, fields, facts);
    if (facts.chargedSeconds > kLongestPlausibleSeconds) {
      check.add(DiagnosticKind::implausibleLength,
                formatText("the connection is charged %s, more than %lld days, which no dial-up connection lasts: "
                           "charged in every month it covers",
                           lengthText(facts.chargedSeconds).c_str(),
                           static_cast<long long>(kLongestPlausibleSeconds / kSecondsPerDay)));
    }
    // Counted, the findings are those read otherwise alone: an overlap is not worded for nothing.
    if (check.findings != nullptr && check.previous && span.start < check.previous->end) {
      check.add(DiagnosticKind::overlappingConnection,
                formatText("connection begins at %s, before the one of line %zu ended (%s)",
                           momentText(span.start).c_str(), check.previousLine, momentText(check.previous->end).c_str()));
    }
    if (readAsConnection) checkRepeated(check, span);
  }
  checkOrder(check, written, facts, inMonth, meantForMonth);
  if (readAsConnection) {
    check.previous = span;
    check.previousLine = check.number;
    if (inMonth && check.reportDays) {
      check.monthPrevious = span;
      check.monthPreviousLine = check.number;
    }
  }
}

// A connection line as plain as a logger writes it: every field within its range, a year of four
// digits, a duration of less than half a day and END at START plus DURATION within the logger's
// second. The check finds nothing of such a line but a repetition or its order, in any month; what
// it needs of it is worked out once for every month that counts.
struct PlainConnection {
  std::int64_t dateDays = 0;  // the day of DATE, in days since 1 January 1970
  Span span;
  // END is START plus DURATION to the second: a time zone reads the line as written, whatever
  // clock change lies around it.
  bool exact = false;
};

// `lastMonth` is the day before the 1st of the month of the line before (year * 12 + month, and the
// day), kept from line to line: nearly every line is dated in the month of the one before it.
std::optional<PlainConnection> plainConnectionOf(const ConnectionFields& fields,
                                                 std::pair<std::int64_t, std::int64_t>& lastMonth) {
  // Each field within its range: one comparison of its value less the least, without sign.
  const auto within = [](int value, int least, unsigned count) {
    return static_cast<unsigned>(value) - static_cast<unsigned>(least) < count;
  };
  if (fields.year < 100 || !within(fields.month, 1, 12) || !within(fields.day, 1, 31) ||
      !within(fields.startHour, 0, 24) || !within(fields.startMinute, 0, 60) || !within(fields.startSecond, 0, 60) ||
      !within(fields.endHour, 0, 24) || !within(fields.endMinute, 0, 60) || !within(fields.endSecond, 0, 60)) {
    return std::nullopt;
  }
  if (fields.day > 28 && fields.day > daysOfMonth(fields.month, fields.year)) return std::nullopt;
  const std::int64_t duration = loggedSeconds(fields);
  if (duration < 0 || duration >= kHalfDay) return std::nullopt;
  const std::int64_t start = clockSeconds(fields.startHour, fields.startMinute, fields.startSecond);
  const std::int64_t end = clockSeconds(fields.endHour, fields.endMinute, fields.endSecond);
  const std::int64_t length = end >= start ? end - start : end + kSecondsPerDay - start;
  if (std::llabs(length - duration) > 1) return std::nullopt;
  PlainConnection plain;
  const std::int64_t month = std::int64_t{fields.year} * 12 + fields.month;
  if (month != lastMonth.first) lastMonth = {month, civilDays(0, fields.month, fields.year)};
  plain.dateDays = lastMonth.second + fields.day;
  plain.span.start = plain.dateDays * kSecondsPerDay + start;
  plain.span.end = plain.span.start + length;
  plain.exact = length == duration;
  return plain;
}

// checkConnection of a plain connection where the findings are counted: false, with nothing done,
// where checkConnection must judge it (a line dated before the month's lines that may be out of order).
bool countPlainConnection(LogCheck& check, const ConnectionFields& fields, const PlainConnection& plain) {
  const ReportDays& days = *check.reportDays;
  // A record of the month starts in it (the end of a line rolled over stays on its start day).
  const bool inMonth = plain.dateDays - days.newYear >= days.firstDay && plain.dateDays - days.newYear <= days.lastDay;
  const bool meantForMonth = fields.month == days.month && fields.year == days.year;
  if (!inMonth && !meantForMonth && check.monthPrevious &&
      plain.dateDays < floorDiv(check.monthPrevious->start, kSecondsPerDay) - 1) {
    return false;
  }
  ++check.connections;
  if (inMonth) checkRepeated(check, plain.span);
  check.previous = plain.span;
  check.previousLine = check.number;
  if (inMonth) {
    check.monthPrevious = plain.span;
    check.monthPreviousLine = check.number;
  }
  return true;
}

// Checks line `number` of the log (without its line feed), a connection where `fields` is given.
void checkLine(LogCheck& check, std::size_t number, std::string_view line, const ConnectionFields* fields) {
  check.number = number;
  if (fields != nullptr) {
    checkConnection(check, *fields);
  } else {
    checkOtherLine(check, line);
  }
}

// What the check finds of the log as a whole once its lines are read; `failed`: the reading failed
// part-way.
void finishLog(LogCheck& check, bool failed) {
  if (check.connections == 0 && check.firstContentLine != 0 && !check.binary && !failed) {
    check.number = check.firstContentLine;
    check.add(DiagnosticKind::noConnectionLine, concat({"no line of the log is read as a connection (the form is ", kLineForm, ")"}));
  }
}

// Text behind NUL bytes, which a log that a crash cut holds before the lines written after it; in a
// log already named binary, NUL bytes are no surprise.
void checkTextBehindNul(LogCheck& check, std::size_t number) {
  if (check.binary) return;
  check.number = number;
  check.add(DiagnosticKind::textBehindNul, "the line holds text behind NUL bytes (as a crash leaves a log), which is "
            "not read: a connection written there is not charged");
}

// Reads the log line by line into the check.
void readLog(LineReader& log, LogCheck& check) {
  std::string text;
  LineNumbering numbering;
  while (log.next(text)) {
    const std::size_t number = numbering.next(text);
    const std::string_view line = visibleText(std::string_view(text).substr(0, text.find('\n')));
    ConnectionFields fields;
    checkLine(check, number, line, readConnectionFields(line, fields) ? &fields : nullptr);
    if (log.hidTextBehindNul()) checkTextBehindNul(check, number);
  }
  finishLog(check, log.failed());
}

// A fresh check of a log whose findings go to `findings`, or are only counted where it is null.
LogCheck freshCheck(const FindingReceiver* findings, const std::string& logPath, const std::string& hostName,
                    const std::optional<ReportMonth>& month, const TimeZone* timeZone) {
  return LogCheck{.findings = findings,
                  .logPath = logPath,
                  .hostName = hostName,
                  .reportDays = month ? std::optional(reportDaysOf(*month)) : std::nullopt,
                  .timeZone = timeZone,
                  .number = 0,
                  .previous = std::nullopt,
                  .previousLine = 0,
                  .monthPrevious = std::nullopt,
                  .monthPreviousLine = 0,
                  .connections = 0,
                  .firstContentLine = 0,
                  .binary = false,
                  .counted = {.host = hostName, .file = logPath, .lines = 0, .kinds = {}, .clockChangeDate = {},
                              .lastLine = 0},
                  .filesSeen = nullptr};
}

// Reads the log, the one file of its reading, into a fresh check.
void checkLogInto(LineReader& log, const FindingReceiver* findings, const std::string& logPath,
                  const std::string& hostName, const std::optional<ReportMonth>& month, const TimeZone* timeZone) {
  LogFilesSeen seen;
  seen.paths.push_back(logPath);
  LogCheck check = freshCheck(findings, logPath, hostName, month, timeZone);
  check.filesSeen = &seen;
  readLog(log, check);
}

}  // namespace

DiagnosticList checkLog(LineReader& log, const std::string& logPath, const std::string& hostName,
                          const std::optional<ReportMonth>& month, const TimeZone* timeZone) {
  DiagnosticList findings;
  const FindingReceiver receiver = [&findings](Diagnostic&& finding) { findings.push_back(std::move(finding)); };
  checkLogInto(log, &receiver, logPath, hostName, month, timeZone);
  return findings;
}

void checkLog(LineReader& log, const std::string& logPath, const std::string& hostName,
              const std::optional<ReportMonth>& month, const TimeZone* timeZone, const FindingReceiver& receiver) {
  checkLogInto(log, &receiver, logPath, hostName, month, timeZone);
}

void checkLogFile(LineReader& log, const std::string& logPath, const std::string& hostName,
                  const std::optional<ReportMonth>& month, const TimeZone* timeZone,
                  const FindingReceiver& receiver, LogFilesSeen& seen) {
  seen.paths.push_back(logPath);
  // The check is large (its own table of connections): on the heap, off the stack of deep callers.
  auto check = std::make_unique<LogCheck>(freshCheck(&receiver, logPath, hostName, month, timeZone));
  check->filesSeen = &seen;
  readLog(log, *check);
}

// A month of the count: its check of the file being read, the connections seen in every file, and
// the counts of the files read.
struct LogFindingCount::Month {
  ReportMonth month;
  LogFilesSeen seen;
  std::unique_ptr<LogCheck> check;
  std::vector<FindingCounts> files;
};

LogFindingCount::LogFindingCount(std::span<const ReportMonth> months, std::string hostName, const TimeZone* timeZone) {
  restart(months, std::move(hostName), timeZone);
}

void LogFindingCount::restart(std::span<const ReportMonth> months, std::string hostName, const TimeZone* timeZone) {
  hostName_ = std::move(hostName);
  timeZone_ = timeZone;
  lastMonth_ = {-1, 0};
  if (months_.size() < months.size()) months_.resize(months.size());
  monthCount_ = months.size();
  for (std::size_t i = 0; i < months.size(); ++i) {
    Month& month = months_[i];
    month.month = months[i];
    month.check.reset();
    month.files.clear();
    month.seen.paths.clear();
    month.seen.connections.used.fill(0);
  }
}

std::span<LogFindingCount::Month> LogFindingCount::counted() { return std::span(months_).first(monthCount_); }

LogFindingCount::~LogFindingCount() = default;

void LogFindingCount::beginFile(const std::string& path) {
  for (Month& month : counted()) {
    month.check.reset();
    month.seen.paths.push_back(path);
    month.check = std::make_unique<LogCheck>(freshCheck(nullptr, month.seen.paths.back(), hostName_, month.month, timeZone_));
    month.check->filesSeen = &month.seen;
  }
}

void LogFindingCount::otherLine(std::span<Month> months, std::size_t number, std::string_view text) {
  const std::string_view line = text.substr(0, text.find('\n'));
  // What the check finds of a line that is no connection does not depend on the month: found once,
  // and counted in every month.
  DiagnosticList found;
  const FindingReceiver collect = [&found](Diagnostic&& finding) { found.push_back(std::move(finding)); };
  LogCheck& first = *months.front().check;
  first.findings = &collect;
  checkLine(first, number, line, nullptr);
  first.findings = nullptr;
  for (Month& month : months) {
    LogCheck& check = *month.check;
    check.number = number;
    check.binary = first.binary;
    check.firstContentLine = first.firstContentLine;
    for (const Diagnostic& finding : found) check.counted.count(finding);
  }
}

void LogFindingCount::line(std::size_t number, std::string_view text, const ConnectionFields* fields) {
  const std::span<Month> months = counted();
  if (months.empty()) return;
  if (fields == nullptr) {
    otherLine(months, number, text);
    return;
  }
  std::optional<PlainConnection> plain = plainConnectionOf(*fields, lastMonth_);
  if (plain && timeZone_ != nullptr && !plain->exact) plain.reset();
  for (Month& month : months) {
    LogCheck& check = *month.check;
    check.number = number;
    if (!plain || !countPlainConnection(check, *fields, *plain)) checkLine(check, number, {}, fields);
  }
}

void LogFindingCount::textBehindNul(std::size_t number) {
  for (Month& month : months_) {
    if (month.check) checkTextBehindNul(*month.check, number);
  }
}

void LogFindingCount::finding(Diagnostic&& finding, const ConnectionFields& fields) {
  ConnectionRecord record;
  for (Month& month : counted()) {
    if (!connectionRecordOf(fields, record, reportDaysOf(month.month))) continue;
    const auto file = std::find_if(month.files.begin(), month.files.end(),
                                   [&](const FindingCounts& counts) { return counts.file == finding.file; });
    if (file != month.files.end()) {
      file->count(finding);
    } else if (month.check) {
      month.check->counted.count(finding);
    } else if (!month.files.empty()) {
      month.files.back().count(finding);
    }
  }
}

void LogFindingCount::endFile(bool failed) {
  for (Month& month : counted()) {
    if (!month.check) continue;
    finishLog(*month.check, failed);
    month.files.push_back(std::move(month.check->counted));
    month.check.reset();
  }
}

std::vector<FindingCounts> LogFindingCount::countsOf(std::size_t index) const { return months_[index].files; }

}  // namespace telmony
