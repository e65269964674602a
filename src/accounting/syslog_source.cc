#include "accounting/syslog_source.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <utility>

#include "accounting/record.h"
#include "base/calendar.h"

namespace telmony {

namespace {

constexpr std::string_view kEstablished = "Serial connection established.";
constexpr std::string_view kTerminated = "Connection terminated.";
constexpr std::string_view kProgram = "pppd";

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` digits at `at`, moving it behind them.
bool digits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
  if (at > text.size() || text.size() - at < count) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!isDigit(text[at + i])) return false;
    value = value * 10 + (text[at + i] - '0');
  }
  at += count;
  return true;
}

bool literal(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// "hh:mm:ss".
bool clock(std::string_view text, std::size_t& at, SyslogLine& parsed) {
  return digits(text, at, 2, parsed.hour) && literal(text, at, ':') && digits(text, at, 2, parsed.minute) &&
         literal(text, at, ':') && digits(text, at, 2, parsed.second);
}

// "Dec  8 06:14:37": the month's name, blanks, the day of one or two digits, a blank and the clock.
bool classicStamp(std::string_view text, std::size_t& at, SyslogLine& parsed) {
  const auto name = std::find(kMonthNames.begin(), kMonthNames.end(), text.substr(0, 3));
  if (name == kMonthNames.end()) return false;
  parsed.month = static_cast<int>(name - kMonthNames.begin()) + 1;
  parsed.year = 0;
  at = 3;
  if (!literal(text, at, ' ')) return false;
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t dayDigits = at + 1 < text.size() && isDigit(text[at + 1]) ? 2 : 1;
  return digits(text, at, dayDigits, parsed.day) && literal(text, at, ' ') && clock(text, at, parsed);
}

// "2026-12-08T06:14:37", a fraction of the second, then "Z" or the offset "+01:00".
bool rfc3339Stamp(std::string_view text, std::size_t& at, SyslogLine& parsed) {
  at = 0;
  if (!(digits(text, at, 4, parsed.year) && literal(text, at, '-') && digits(text, at, 2, parsed.month) &&
        literal(text, at, '-') && digits(text, at, 2, parsed.day) && literal(text, at, 'T') &&
        clock(text, at, parsed))) {
    return false;
  }
  if (literal(text, at, '.')) {
    const std::size_t fraction = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    if (at == fraction) return false;
  }
  if (literal(text, at, 'Z')) return true;
  if (!literal(text, at, '+') && !literal(text, at, '-')) return false;
  int hours = 0;
  int minutes = 0;
  // "+01:00", or "+0100" as some tools write it.
  if (!digits(text, at, 2, hours)) return false;
  literal(text, at, ':');
  return digits(text, at, 2, minutes);
}

bool inRange(const SyslogLine& parsed) {
  // Before 1970 lies before every log, and outside the day numbers of the charging.
  if ((parsed.year != 0 && parsed.year < 1970) || parsed.month < 1 || parsed.month > 12 || parsed.day < 1) return false;
  // Without a year, 29 February may be of a leap year.
  const int year = parsed.year != 0 ? parsed.year : 2000;
  const std::int64_t monthDays = civilDays(1, parsed.month % 12 + 1, year + parsed.month / 12) -
                                 civilDays(1, parsed.month, year);
  return parsed.day <= monthDays && clockInRange(parsed.hour, parsed.minute, parsed.second);
}

// " host tag[pid]: message" behind the stamp.
bool hostAndTag(std::string_view text, std::size_t at, SyslogLine& parsed) {
  if (!literal(text, at, ' ')) return false;
  const std::size_t hostEnd = text.find(' ', at);
  if (hostEnd == std::string_view::npos || hostEnd == at) return false;
  at = hostEnd + 1;
  const std::size_t tagEnd = text.find_first_of("[: ", at);
  if (tagEnd == std::string_view::npos || tagEnd == at || text[tagEnd] == ' ') return false;
  parsed.program = text.substr(at, tagEnd - at);
  at = tagEnd;
  parsed.pid = -1;
  if (literal(text, at, '[')) {
    const std::size_t pidStart = at;
    long pid = 0;
    for (; at < text.size() && isDigit(text[at]) && at - pidStart < 10; ++at) pid = pid * 10 + (text[at] - '0');
    if (at == pidStart || !literal(text, at, ']')) return false;
    parsed.pid = pid;
  }
  if (!literal(text, at, ':')) return false;
  literal(text, at, ' ');
  parsed.message = text.substr(at);
  return true;
}

// The local clock time of a line in seconds since 1 January 1970, in `year` where it has none.
std::int64_t secondsOf(const SyslogLine& line, int year) {
  return civilDays(line.day, line.month, line.year != 0 ? line.year : year) * kSecondsPerDay + line.hour * 3600 +
         line.minute * 60 + line.second;
}

ConnectionFields fieldsOf(std::int64_t start, std::int64_t end) {
  // No longer than DURATION's minutes can say: stamps thousands of years apart are no connection's.
  constexpr std::int64_t kLongest = std::int64_t{INT_MAX} * 60 + 59;
  const std::int64_t seconds = std::min(end - start, kLongest);
  const CivilDate startDate = civilDate(start / kSecondsPerDay);
  const std::int64_t startClock = start % kSecondsPerDay;
  const std::int64_t endClock = (start + seconds) % kSecondsPerDay;
  ConnectionFields fields;
  fields.day = startDate.day;
  fields.month = startDate.month;
  fields.year = static_cast<int>(startDate.year);
  fields.startHour = static_cast<int>(startClock / 3600);
  fields.startMinute = static_cast<int>(startClock / 60 % 60);
  fields.startSecond = static_cast<int>(startClock % 60);
  fields.endHour = static_cast<int>(endClock / 3600);
  fields.endMinute = static_cast<int>(endClock / 60 % 60);
  fields.endSecond = static_cast<int>(endClock % 60);
  fields.durationMinutes = static_cast<int>(seconds / 60);
  fields.durationSeconds = static_cast<int>(seconds % 60);
  return fields;
}

std::string_view trimmedEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

void close(SyslogProcess& process, long pid, std::int64_t end, bool terminated,
           std::vector<SyslogConnection>& connections) {
  connections.push_back({fieldsOf(process.start, std::max(end, process.start)), process.file, process.fileIndex,
                         process.line, pid, terminated});
  process.connected = false;
}

// One line of pppd, of process `pid`, at `at`, in file `file` (the `fileIndex`th of the reading).
void follow(SyslogProcess& process, long pid, std::int64_t at, std::string_view message, std::string_view file,
            std::size_t fileIndex, std::size_t line, std::vector<SyslogConnection>& connections) {
  // A new start of the same process id (a pppd started anew, a redial): what was open ended before.
  const bool established = message == kEstablished;
  const bool startedAnew = message.starts_with("pppd ") && message.find(" started by ") != std::string_view::npos;
  if (process.connected && (established || startedAnew)) close(process, pid, process.last, false, connections);
  if (established) {
    process.connected = true;
    process.start = at;
    process.file = file;
    process.fileIndex = fileIndex;
    process.line = line;
  } else if (process.connected && message == kTerminated) {
    close(process, pid, at, true, connections);
  }
  process.last = at;
}

}  // namespace

bool parseSyslogLine(std::string_view line, SyslogLine& parsed) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::size_t at = 0;
  const bool stamped = line.size() >= 3 && isDigit(line[0]) ? rfc3339Stamp(line, at, parsed)
                                                             : classicStamp(line, at, parsed);
  return stamped && inRange(parsed) && hostAndTag(line, at, parsed);
}

void SyslogReading::read(LineReader& log, std::string_view file) {
  const std::size_t fileIndex = files_++;
  std::string spill;
  std::string_view view;
  LineNumbering numbering;
  SyslogLine parsed;
  while (log.next(spill, view)) {
    const std::size_t line = numbering.next(view);
    if (!parseSyslogLine(view, parsed) || parsed.program != kProgram || parsed.pid < 0) continue;
    SyslogProcess& process = processes_[parsed.pid];
    const int year = parsed.month > month_ ? year_ - 1 : year_;
    std::int64_t at = secondsOf(parsed, year);
    // Over a New Year, a stamp without year that lies before the process's last one is of the next year.
    if (parsed.year == 0 && process.seen && at < process.last) at = secondsOf(parsed, year + 1);
    // A process's time never runs back (a clock set back, lines merged out of order): its line is
    // taken at its last one's time, so that no connection ends before it starts.
    if (process.seen && at < process.last) at = process.last;
    process.seen = true;
    follow(process, parsed.pid, at, trimmedEnd(parsed.message), file, fileIndex, line, connections_);
  }
}

std::vector<SyslogConnection> SyslogReading::finish() {
  for (auto& [pid, process] : processes_) {
    if (process.connected) close(process, pid, process.last, false, connections_);
  }
  std::sort(connections_.begin(), connections_.end(), [](const SyslogConnection& a, const SyslogConnection& b) {
    return a.fileIndex != b.fileIndex ? a.fileIndex < b.fileIndex : a.line < b.line;
  });
  return std::move(connections_);
}

std::vector<SyslogConnection> readSyslogConnections(LineReader& log, int reportMonth, int reportYear) {
  SyslogReading reading(reportMonth, reportYear);
  reading.read(log, {});
  return reading.finish();
}

void chargeSyslogConnections(const std::vector<SyslogConnection>& connections, const ReportDays& reportDays,
                             Charger& charger, HostUsage& usage, const ConnectionReceiver& receiver,
                             LogScreen* screen) {
  ChargedConnection connection;
  for (const SyslogConnection& found : connections) {
    connection.fields = found.fields;
    connection.file = found.file;
    connection.line = found.line;
    if (!chargeConnectionFields(connection, reportDays, charger, usage)) continue;
    if (!found.terminated && screen != nullptr) ++screen->suspects;
    if (receiver) receiver(connection);
  }
}

void chargeSyslogLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
                     const ConnectionReceiver& receiver, std::string_view file, LogScreen* screen) {
  SyslogReading reading(reportDays.month, reportDays.year);
  reading.read(log, file);
  chargeSyslogConnections(reading.finish(), reportDays, charger, usage, receiver, screen);
}

}  // namespace telmony
