// Checking a host's log: every line that the classic reading passes over or reads otherwise than
// written. Values only; the caller prints them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/month.h"
#include "io/line_reader.h"
#include "report/check_report.h"

namespace telmony {

// Checks the lines of a host's log: every line without a month; with one, the lines that the
// classic report charges in that month, those written for it, and those that give no connection.
// The log as a whole is named when it holds lines but no connection, or binary content.
CheckFindingList checkLog(LineReader& log, const std::string& logPath, const std::string& hostName,
                          const std::optional<ReportMonth>& month);

// The number of lines of a host's log that checkLog, for the month, finds read otherwise than
// written; they are counted, not kept.
std::size_t countLogLinesReadOtherwise(LineReader& log, const ReportMonth& month);

}  // namespace telmony
