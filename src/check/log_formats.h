// The formats a host log may be kept in, as --log-format names them: each reads a whole log,
// for the report and for the check. The format is chosen once per run; the plain loop of the
// classic lines stays as it is.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "accounting/clock_change.h"
#include "accounting/log_charging.h"
#include "base/month.h"
#include "check/check_log.h"
#include "check/section_check.h"
#include "io/line_reader.h"

namespace telmony {

// A reading of a log with its rotations, the older first: read() is handed each file in turn, then
// finish() charges what is left. The classic lines are charged file by file as they are read; a
// connection of the system log may start in one file and end in the next.
class LogFilesReading {
 public:
  virtual ~LogFilesReading() = default;
  // `file` names the file's connections and must outlive the reading; `watcher`, when given, is
  // shown what the reading reads (every line of the classic lines, the findings of the system log).
  virtual void read(LineReader& log, std::string_view file, LogWatcher* watcher) = 0;
  virtual void finish() = 0;
};

// The check of a log with its rotations, the older first: read() hands the findings of each file to
// `receiver` as they are found, finish() gives those that span the files (a start of the system log
// whose end no file holds).
class LogFilesCheck {
 public:
  virtual ~LogFilesCheck() = default;
  virtual void read(LineReader& log, const std::string& logPath, const FindingReceiver& receiver) = 0;
  virtual DiagnosticList finish() = 0;
};

// The format of the log lines that the dial-up program writes, read unless another is asked for.
inline constexpr std::string_view kClassicLogFormat = "classic";

struct LogFormatEntry {
  std::string_view name;  // as --log-format names it
  // What the help says behind the name, with its punctuation: " lines" ("classic lines").
  std::string_view gloss;
  // The check's findings on the log (checkLog for the classic lines).
  DiagnosticList (*check)(LineReader& log, const std::string& logPath, const std::string& hostName,
                            const std::optional<ReportMonth>& month, const TimeZone* timeZone);
  // A reading of a log and its rotations that charges every entry of `months` in one reading of
  // each file, as chargeLogMonths does for the classic lines; the entries must outlive it.
  std::unique_ptr<LogFilesReading> (*readFiles)(std::span<MonthCharging> months);
  // The check of a log and its rotations, for the month where one is given.
  std::unique_ptr<LogFilesCheck> (*checkFiles)(const std::string& hostName, const std::optional<ReportMonth>& month,
                                               const TimeZone* timeZone);
};

// Every format, the classic lines first.
std::span<const LogFormatEntry> logFormats();

// The entry of the name, or nullptr.
const LogFormatEntry* findLogFormat(std::string_view name);

// "'classic' and 'syslog'".
std::string logFormatNames();

// Reads one of a log's files into `reading`, its connections named by `file`; `count`, where
// given, counts the findings read otherwise of it in the same reading, as those of `path`.
void readLogFile(LogFilesReading& reading, LineReader& log, const std::string& path, std::string_view file,
                 LogFindingCount* count);

// Charges every entry of `months` in one reading of a log without its rotations, kept in `format`;
// `count` counts as readLogFile does.
void chargeLogFile(const LogFormatEntry& format, LineReader& log, std::span<MonthCharging> months,
                   const std::string& path, LogFindingCount* count);

}  // namespace telmony
