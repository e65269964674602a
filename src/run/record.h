// The record mode: one connection appended to a host's log, in the line the report reads.
#pragma once

#include <string_view>

#include "io/diagnostic_sink.h"
#include "run/files.h"
#include "run/options.h"

namespace telmony {

// The longest connection a log line holds: its minutes must fit the reader's int.
inline constexpr long long kLongestRecordedSeconds = 2147483647LL * 60 + 59;

// How long a recording waits for another one to finish with the log, in milliseconds.
inline constexpr int kRecordLockWaitMs = 5000;

// True for "YYYY-MM-DDTHH:MM:SS" with every field in its range (the date one of the calendar).
bool endTimeIsValid(std::string_view text);

// Appends the connection of --record to the log of the host argument: of options.recordSeconds,
// ending now or at --end (local time). The log is the one the report reads: below --log-dir, or
// ../ and then ./ where either holds it, else created in ./. No configuration is read: a host needs
// no section to be recorded. Returns 0 when the line was written; 1, after a message that names the
// log and the reason, when it could not be; 2 for a host name that would leave the log's directory
// or name no file, a missing or second argument, a start that a log line cannot hold, or a length
// of more than three days (kLongestPlausibleSeconds), which is no connection's.
int runRecord(const Options& options, DiagnosticSink& sink);

}  // namespace telmony
