// Checking a host's log: every line that the classic reading passes over or reads otherwise than
// written. Values only; the caller prints them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "accounting/clock_change.h"
#include "base/month.h"
#include "io/line_reader.h"
#include "check/section_check.h"

namespace telmony {

// Checks the lines of a host's log: every line without a month; with one, the lines that the
// classic report charges in that month, those written for it, and those that give no connection.
// The log as a whole is named when it holds lines but no connection, or binary content. With a
// time zone, a connection over one of its clock changes is read as DURATION says, and named.
CheckFindingList checkLog(LineReader& log, const std::string& logPath, const std::string& hostName,
                          const std::optional<ReportMonth>& month, const TimeZone* timeZone = nullptr);

// Where the findings of a log go, one by one in the order of its lines.
using CheckFindingReceiver = std::function<void(CheckFinding&&)>;

// checkLog, with each finding handed to `receiver` as it is found: nothing is held, whatever the
// size of the log. A log whose reading fails part-way is not named as a whole (no connection in it).
void checkLog(LineReader& log, const std::string& logPath, const std::string& hostName,
              const std::optional<ReportMonth>& month, const TimeZone* timeZone, const CheckFindingReceiver& receiver);

// The number of lines of a host's log that checkLog, for the month, finds read otherwise than
// written (with `timeZone` as checkLog); they are counted, not kept.
std::size_t countLogLinesReadOtherwise(LineReader& log, const ReportMonth& month, const TimeZone* timeZone = nullptr);

// The same count for each of `months`, in one reading of the log.
std::vector<std::size_t> countLogLinesReadOtherwise(LineReader& log, std::span<const ReportMonth> months,
                                                    const TimeZone* timeZone = nullptr);

}  // namespace telmony
