#include "accounting/syslog_source.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "accounting/record.h"
#include "base/arith.h"
#include "base/calendar.h"
#include "io/system_time.h"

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
  parsed.offset.reset();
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
  if (literal(text, at, 'Z')) {
    parsed.offset = 0;
    return true;
  }
  const bool ahead = at < text.size() && text[at] == '+';
  if (!literal(text, at, '+') && !literal(text, at, '-')) return false;
  int hours = 0;
  int minutes = 0;
  // "+01:00", or "+0100" as journalctl's short-iso writes it.
  if (!digits(text, at, 2, hours)) return false;
  literal(text, at, ':');
  if (!digits(text, at, 2, minutes) || hours > 23 || minutes > 59) return false;
  parsed.offset = (ahead ? 1 : -1) * (hours * 3600 + minutes * 60);
  return true;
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

std::string_view trimmedEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A connection of pppd's process, from its start to `end`.
void close(SyslogProcess& process, long pid, std::int64_t end, bool terminated,
           std::vector<SyslogConnection>& connections) {
  SyslogConnection connection;
  connection.startAt = process.start;
  connection.endAt = std::max(end, process.start);
  connection.connectTenths = terminated ? process.connectTenths : std::nullopt;
  connection.file = process.file;
  connection.fileIndex = process.fileIndex;
  connection.line = process.line;
  connection.pid = pid;
  connection.terminated = terminated;
  connections.push_back(connection);
  process.connected = false;
}

// The instant of a line, and where its stamp is of the hour that the clock shows twice, its other
// reading.
struct LineInstant {
  std::int64_t at = 0;
  std::optional<std::int64_t> other;
};

// Where the stamps of a connection's start or end are of the hour that the clock shows twice and
// their time order cannot tell which time (no line in between shows the clock going back), the
// reading whose length pppd's own "Connect time" confirms.
void readByConnectTime(SyslogProcess& process, const LineInstant& end, std::int64_t& endAt) {
  if (!process.connectTenths || (!process.otherStart && !end.other)) return;
  const std::int64_t said = *process.connectTenths * 6;
  const auto off = [said](std::int64_t from, std::int64_t to) { return std::llabs(to - from - said); };
  if (off(process.start, endAt) <= kConnectTimeLeeway) return;
  for (const std::int64_t start : {process.start, process.otherStart.value_or(process.start)}) {
    for (const std::int64_t to : {endAt, end.other.value_or(endAt)}) {
      if (to >= start && off(start, to) <= kConnectTimeLeeway) {
        process.start = start;
        endAt = to;
        return;
      }
    }
  }
}

// One line of pppd, of process `pid`, at `at`, in file `file` (the `fileIndex`th of the reading).
void follow(SyslogProcess& process, const SyslogEvent& event, const LineInstant& line, std::string_view file,
            std::size_t fileIndex, std::vector<SyslogConnection>& connections) {
  std::int64_t at = line.at;
  using Kind = SyslogEvent::Kind;
  // A new start of the same process id (a pppd started anew, a redial): what was open ended before.
  if (process.connected && (event.kind == Kind::established || event.kind == Kind::startedAnew)) {
    close(process, event.pid, process.last, false, connections);
  }
  if (event.kind == Kind::established) {
    process.connected = true;
    process.start = at;
    process.otherStart = line.other;
    process.connectTenths.reset();
    process.file = file;
    process.fileIndex = fileIndex;
    process.line = event.line;
  } else if (process.connected && event.kind == Kind::connectTime) {
    process.connectTenths = event.connectTenths;
  } else if (process.connected && event.kind == Kind::terminated) {
    readByConnectTime(process, line, at);
    close(process, event.pid, at, true, connections);
  }
  process.last = at;
}

SyslogEvent::Kind kindOf(std::string_view message, std::int64_t& tenths) {
  using Kind = SyslogEvent::Kind;
  if (message == kEstablished) return Kind::established;
  if (message == kTerminated) return Kind::terminated;
  if (message.starts_with("pppd ") && message.find(" started by ") != std::string_view::npos) return Kind::startedAnew;
  if (const std::optional<std::int64_t> connect = connectTimeTenths(message)) {
    tenths = *connect;
    return Kind::connectTime;
  }
  return Kind::other;
}

// A stamp without year as a place in the year, to tell their order: its clock time in seconds since
// the start of a leap year.
std::int64_t placeInYear(int month, int day, std::int64_t clock) {
  return (civilDays(day, month, 2000) - civilDays(1, 1, 2000)) * kSecondsPerDay + clock;
}

constexpr std::int64_t clockOf(const SyslogLine& line) { return line.hour * 3600 + line.minute * 60 + line.second; }

// How far a stamp without year lies before the one above it at least where it is of the next year.
constexpr std::int64_t kNewYearStep = 7 * kSecondsPerDay;

// Where the time order of a file's stamps without year stands while it is read.
struct YearOrder {
  std::optional<std::int64_t> previous;  // the place in the year of the last such stamp
  std::int64_t stepBackFrom = 0;         // where the stamps last went back a little
  int years = 0;
  bool afterStepBack = false;

  // A stamp goes on into a new year where it lies more than a week before the one above it; where
  // it lies less than that before it, the clock went back (the night the clock goes back an hour,
  // or set right) or lines came late: the hours after it have been shown before.
  void next(SyslogEvent& event, std::int64_t place) {
    if (previous && place < *previous - kNewYearStep) {
      ++years;
      afterStepBack = false;
    } else if (previous && place < *previous) {
      afterStepBack = true;
      stepBackFrom = place;
    } else if (afterStepBack && place >= stepBackFrom + 3 * 3600) {
      afterStepBack = false;
    }
    previous = place;
    event.yearsBefore = years;
    event.afterStepBack = afterStepBack;
  }
};

}  // namespace

std::optional<std::int64_t> connectTimeTenths(std::string_view message) {
  constexpr std::string_view kBefore = "Connect time ";
  constexpr std::string_view kAfter = " minutes.";
  if (!message.starts_with(kBefore) || !message.ends_with(kAfter)) return std::nullopt;
  const std::string_view number = message.substr(kBefore.size(), message.size() - kBefore.size() - kAfter.size());
  const std::size_t point = number.find('.');
  if (point == std::string_view::npos || point == 0 || point > 9 || number.size() != point + 2) return std::nullopt;
  std::int64_t tenths = 0;
  for (const char c : number) {
    if (c == '.') continue;
    if (!isDigit(c)) return std::nullopt;
    tenths = tenths * 10 + (c - '0');
  }
  return tenths;
}

bool parseSyslogLine(std::string_view line, SyslogLine& parsed) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::size_t at = 0;
  const bool stamped = line.size() >= 3 && isDigit(line[0]) ? rfc3339Stamp(line, at, parsed)
                                                             : classicStamp(line, at, parsed);
  return stamped && inRange(parsed) && hostAndTag(line, at, parsed);
}

void SyslogReading::read(LineReader& log, std::string_view file, std::optional<std::int64_t> lastWritten) {
  SyslogFile& read = files_.emplace_back();
  read.name = file;
  read.lastWritten = log.lastWritten() ? log.lastWritten() : lastWritten;
  std::string spill;
  std::string_view view;
  LineNumbering numbering;
  SyslogLine parsed;
  YearOrder order;
  SyslogEvent event;
  while (log.next(spill, view)) {
    const std::size_t line = numbering.next(view);
    if (!parseSyslogLine(view, parsed)) continue;
    event = {};
    event.line = line;
    if (parsed.year != 0) {
      event.dated = true;
      // Without a zone the clock as written, as a stamp without year is read.
      const std::int64_t written = civilDays(parsed.day, parsed.month, parsed.year) * kSecondsPerDay + clockOf(parsed);
      event.at = zone_ != nullptr ? written - parsed.offset.value_or(0) : written;
    } else {
      event.month = parsed.month;
      event.day = parsed.day;
      event.at = clockOf(parsed);
      order.next(event, placeInYear(parsed.month, parsed.day, event.at));
      read.last = event;
    }
    if (!read.first) read.first = event;
    if (parsed.program != kProgram || parsed.pid < 0) continue;
    event.pid = parsed.pid;
    event.kind = kindOf(trimmedEnd(parsed.message), event.connectTenths);
    read.events.push_back(event);
  }
}

std::int64_t SyslogReading::instantOf(const SyslogEvent& event, int year, const SyslogProcess* process,
                                      std::optional<std::int64_t>* other) const {
  if (event.dated) return event.at;
  // So many New Years before the file's last write that they would lie before 1970, where no log
  // lies: 1970 (the stamps out of order), as an RFC 3339 stamp before it is no line at all.
  const std::int64_t clock = civilDays(event.day, event.month, std::max(year, 1970)) * kSecondsPerDay + event.at;
  if (zone_ == nullptr) return clock;
  const std::int64_t first = instantOfClock(*zone_, clock, false);
  const std::int64_t second = instantOfClock(*zone_, clock, true);
  // An hour that the clock shows twice: its second time after the clock went back, or where its
  // first would lie before the process's last message.
  const bool later = event.afterStepBack || (process != nullptr && process->seen && first < process->last);
  if (other != nullptr && first != second) *other = later ? first : second;
  return later ? second : first;
}

namespace {

// The year of the file's last stamp without year: that of `anchor` (an instant), or the year before
// where the stamp would lie more than a day after it.
int lastStampYear(const SyslogEvent& last, std::int64_t anchor, const TimeZone* zone) {
  const std::int64_t clock = zone != nullptr ? anchor + clockOffsetAt(*zone, anchor) : anchor;
  const std::int64_t days = floorDiv(clock, kSecondsPerDay);
  const CivilDate date = civilDate(days);
  const std::int64_t anchorPlace = placeInYear(static_cast<int>(date.month), static_cast<int>(date.day),
                                               clock - days * kSecondsPerDay);
  const int year = static_cast<int>(date.year);
  return placeInYear(last.month, last.day, last.at) > anchorPlace + kSecondsPerDay ? year - 1 : year;
}

}  // namespace

std::vector<SyslogConnection> SyslogReading::finish() {
  // The years of each file's stamps, from the newest file back: a rotation lies before the first
  // stamp of the file after it, even where compressing it later wrote it anew.
  std::vector<int> lastYears(files_.size(), 0);
  std::optional<std::int64_t> nextFirst;
  for (std::size_t i = files_.size(); i-- > 0;) {
    const SyslogFile& file = files_[i];
    std::int64_t anchor = file.lastWritten.value_or(systemTime().now());
    if (nextFirst) anchor = std::min(anchor, *nextFirst);
    if (file.last) lastYears[i] = lastStampYear(*file.last, anchor, zone_);
    if (file.first) {
      nextFirst = instantOf(*file.first, lastYears[i] - (file.last ? file.last->yearsBefore - file.first->yearsBefore : 0),
                            nullptr);
    }
  }
  std::unordered_map<long, SyslogProcess> processes;
  std::vector<SyslogConnection> connections;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const SyslogFile& file = files_[i];
    for (const SyslogEvent& event : file.events) {
      SyslogProcess& process = processes[event.pid];
      const int years = file.last ? file.last->yearsBefore - event.yearsBefore : 0;
      std::optional<std::int64_t> other;
      std::int64_t at = instantOf(event, lastYears[i] - years, &process, &other);
      // A process's time never runs back (a clock set back, lines merged out of order): its line is
      // taken at its last one's time, so that no connection ends before it starts.
      if (process.seen && at < process.last) at = process.last;
      process.seen = true;
      follow(process, event, {at, other}, file.name, i, connections);
    }
  }
  for (auto& [pid, process] : processes) {
    if (process.connected) close(process, pid, process.last, false, connections);
  }
  std::sort(connections.begin(), connections.end(), [](const SyslogConnection& a, const SyslogConnection& b) {
    return a.fileIndex != b.fileIndex ? a.fileIndex < b.fileIndex : a.line < b.line;
  });
  for (SyslogConnection& connection : connections) {
    const std::int64_t offset = zone_ != nullptr ? clockOffsetAt(*zone_, connection.startAt) : 0;
    connection.fields = connectionFieldsOf(connection.startAt + offset, connection.endAt - connection.startAt);
    if (zone_ != nullptr) {
      const ClockParts parts = clockPartsBetween(*zone_, connection.startAt, connection.endAt);
      if (parts.count == 2) connection.parts = parts;
    }
  }
  files_.clear();
  return connections;
}

bool connectTimeAgrees(const SyslogConnection& connection) {
  return !connection.connectTenths ||
         std::llabs(connection.endAt - connection.startAt - *connection.connectTenths * 6) <= kConnectTimeLeeway;
}

std::vector<SyslogConnection> readSyslogConnections(LineReader& log, const TimeZone* zone) {
  SyslogReading reading(zone);
  reading.read(log, {});
  return reading.finish();
}

void chargeSyslogConnections(const std::vector<SyslogConnection>& connections, const ReportDays& reportDays,
                             Charger& charger, HostUsage& usage, const ConnectionReceiver& receiver) {
  ChargedConnection connection;
  for (const SyslogConnection& found : connections) {
    connection.fields = found.fields;
    connection.file = found.file;
    connection.line = found.line;
    if (!chargeConnectionFields(connection, reportDays, charger, usage, found.parts.count > 0 ? &found.parts : nullptr)) {
      continue;
    }
    if (receiver) receiver(connection);
  }
}


}  // namespace telmony
