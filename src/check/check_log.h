// Checking a host's log: every line that the classic reading passes over or reads otherwise than
// written. Values only; the caller prints them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/clock_change.h"
#include "accounting/log_charging.h"
#include "base/month.h"
#include "io/line_reader.h"
#include "check/finding_counts.h"
#include "check/section_check.h"

namespace telmony {

// Checks the lines of a host's log: every line without a month; with one, the lines that the
// classic report charges in that month, those written for it, and those that give no connection.
// The log as a whole is named when it holds lines but no connection, or binary content. With a
// time zone, a connection over one of its clock changes is read as DURATION says, and named.
DiagnosticList checkLog(LineReader& log, const std::string& logPath, const std::string& hostName,
                          const std::optional<ReportMonth>& month, const TimeZone* timeZone = nullptr);

// Where the findings of a log go, one by one in the order of its lines.
using FindingReceiver = std::function<void(Diagnostic&&)>;

// checkLog, with each finding handed to `receiver` as it is found: nothing is held, whatever the
// size of the log. A log whose reading fails part-way is not named as a whole (no connection in it).
void checkLog(LineReader& log, const std::string& logPath, const std::string& hostName,
              const std::optional<ReportMonth>& month, const TimeZone* timeZone, const FindingReceiver& receiver);

// What the check of a log's files read one after another (its rotations, the older first, then the
// log) keeps from file to file: the connections seen, so that one that two files hold is named.
struct LogFilesSeen {
  SeenConnections connections;
  std::vector<std::string> paths;  // of the files read so far
};

// checkLog on one of a log's files read one after another; `seen` is kept from file to file.
void checkLogFile(LineReader& log, const std::string& logPath, const std::string& hostName,
                  const std::optional<ReportMonth>& month, const TimeZone* timeZone,
                  const FindingReceiver& receiver, LogFilesSeen& seen);

// The count below for one of a log's files read one after another, for each of `months` in one
// reading of the file; `seen` holds one table per month, kept from file to file.
std::vector<FindingCounts> countLogFileLinesReadOtherwise(LineReader& log, const std::string& logPath,
                                                               std::span<const ReportMonth> months,
                                                               const TimeZone* timeZone,
                                                               std::span<LogFilesSeen> seen);

// The lines of a host's log that checkLog, for the month, finds read otherwise than written (with
// `timeZone` as checkLog); they are counted, not kept.
FindingCounts countLogLinesReadOtherwise(LineReader& log, const ReportMonth& month,
                                              const TimeZone* timeZone = nullptr);

// The same count for each of `months`, in one reading of the log.
std::vector<FindingCounts> countLogLinesReadOtherwise(LineReader& log, std::span<const ReportMonth> months,
                                                           const TimeZone* timeZone = nullptr);

}  // namespace telmony
