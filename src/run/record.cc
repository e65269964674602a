#include "run/record.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "accounting/clock_change.h"
#include "accounting/log_line.h"
#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"
#include "base/text.h"
#include "io/data_file.h"
#include "io/file_system.h"
#include "io/log_append.h"
#include "io/system_time.h"
#include "run/exit_status.h"

namespace telmony {

namespace {

// Reads the fields of "YYYY-MM-DDTHH:MM:SS", digits where the layout has 0.
bool readEndFields(std::string_view text, LocalClock& clock) {
  constexpr std::string_view kLayout = "0000-00-00T00:00:00";
  if (text.size() != kLayout.size()) return false;
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kLayout[i] == '0' ? !digit : text[i] != kLayout[i]) return false;
  }
  const auto number = [text](std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  clock = {number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2)};
  return true;
}

// The clock of the machine's zone (universal time where it has none) at `instant`.
LocalClock localClockOf(const std::optional<TimeZone>& zone, std::int64_t instant) {
  const std::int64_t clock = instant + (zone ? clockOffsetAt(*zone, instant) : 0);
  const CivilDate date = civilDate(floorDiv(clock, kSecondsPerDay));
  const auto second = static_cast<int>(floorMod(clock, kSecondsPerDay));
  return {static_cast<int>(date.year), date.month, date.day, second / 3600, second / 60 % 60, second % 60};
}

// The moment of a local date and clock time; nothing for a clock time that the local clock skips.
// Where the clock shows it twice, the first time.
std::optional<std::int64_t> instantOfLocalClock(const std::optional<TimeZone>& zone, const LocalClock& clock) {
  const std::int64_t clockSeconds = daysBetween(1, 1, 1970, clock.day, clock.month, clock.year) * kSecondsPerDay +
                                    clock.hour * 3600 + clock.minute * 60 + clock.second;
  const std::int64_t instant = zone ? instantOfClock(*zone, clockSeconds, false) : clockSeconds;
  const LocalClock back = localClockOf(zone, instant);
  if (back.hour != clock.hour || back.minute != clock.minute || back.day != clock.day) return std::nullopt;
  return instant;
}

// Why a host name cannot name a log of the directory: empty, a path, a hidden or relative name, a
// control character. Empty when it can.
std::string hostNameRefusal(std::string_view host) {
  if (host.empty()) return "it is empty";
  if (host.find('/') != std::string_view::npos) return "it holds a '/'";
  if (host.front() == '.') return "it begins with a '.'";
  for (const char c : host) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "it holds a control character";
  }
  return {};
}

// The name as a message shows it: a control character as \xNN, so that it cannot steer a terminal.
std::string shownName(std::string_view host) {
  std::string shown;
  for (const char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7F ? formatText("\\x%02X", byte) : std::string(1, c);
  }
  return shown;
}

// The log as the report finds it: below --log-dir, or the first of ../ and ./ that holds it; a log
// found nowhere is made in ./, where the report reads it.
std::string recordedLogPath(const Options& options, const std::string& host) {
  const std::string name = dataFileName(host, ".log");
  if (options.logDirectory) {
    const std::string& directory = *options.logDirectory;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
  }
  if (isRegularFile("../" + name)) return "../" + name;
  return name;
}

void refuse(DiagnosticSink& sink, const std::string& text) {
  sink.report(diagnosticOf(DiagnosticKind::invalidOption, text));
}

}  // namespace

bool endTimeIsValid(std::string_view text) {
  LocalClock clock;
  return readEndFields(text, clock) && clock.year >= 1970 && clock.month >= 1 && clock.month <= 12 &&
         clock.day >= 1 && clock.day <= daysOfMonth(clock.month, clock.year) &&
         clockInRange(clock.hour, clock.minute, clock.second);
}

int runRecord(const Options& options, DiagnosticSink& sink) {
  if (options.arguments.size() != 1) {
    refuse(sink, "'--record' takes one argument, the host whose log the connection goes to");
    return kStatusUsage;
  }
  const std::string& host = options.arguments[0];
  if (const std::string why = hostNameRefusal(host); !why.empty()) {
    refuse(sink, concat({"invalid host name '", shownName(host), "' for '--record': ", why}));
    return kStatusUsage;
  }
  const std::optional<TimeZone> zone = systemTimeZone();
  std::int64_t end = systemTime().now();
  if (options.recordEnd) {
    LocalClock clock;
    readEndFields(*options.recordEnd, clock);
    const std::optional<std::int64_t> time = instantOfLocalClock(zone, clock);
    if (!time) {
      refuse(sink, concat({"the time '", *options.recordEnd, "' of '--end' is skipped by the local clock"}));
      return kStatusUsage;
    }
    end = *time;
  }
  const long long seconds = *options.recordSeconds;
  if (seconds > kLongestPlausibleSeconds) {
    refuse(sink, concat({"the connection of '--record=", std::to_string(seconds), "' would last more than ",
                         std::to_string(kLongestPlausibleSeconds / 86400),
                         " days, which no dial-up connection does: a clock set while it ran, or a length that is "
                         "no connection's; nothing is recorded"}));
    return kStatusUsage;
  }
  const LocalClock start = localClockOf(zone, end - seconds);
  if (start.year < 1970 || start.year > 9999) {
    refuse(sink, concat({"the connection of '--record=", std::to_string(seconds),
                         "' would start in a year that a log line cannot hold"}));
    return kStatusUsage;
  }
  const std::string line = connectionLineOf(recordedConnectionFields(start, localClockOf(zone, end), seconds));
  const std::string path = recordedLogPath(options, host);
  std::string reason;
  if (!appendLogLine(path, line, std::chrono::milliseconds(kRecordLockWaitMs), reason)) {
    sink.report(diagnosticOf(DiagnosticKind::logNotWritable, reason, path));
    return kStatusFailure;
  }
  return kStatusSuccess;
}

}  // namespace telmony
