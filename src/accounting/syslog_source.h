// Host logs kept as pppd's messages in the system log: each connection runs from pppd's
// "Serial connection established." to the "Connection terminated." of the same process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "accounting/log_charging.h"
#include "accounting/log_line.h"
#include "io/line_reader.h"

namespace telmony {

// One line of the system log, as the system logger writes it: "Dec  8 06:14:37 host pppd[812]:
// message" (no year), or with an RFC 3339 stamp "2026-12-08T06:14:37.123456+01:00 host
// pppd[812]: message" (its clock time is taken as written, the offset left aside).
struct SyslogLine {
  int year = 0;  // 0 for a stamp without year
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::string_view program;  // the tag before "[PID]:" or ":"
  long pid = -1;             // -1 where the tag has none
  std::string_view message;  // behind "tag: ", without the line end
};

// False for a line of another layout or with a field out of its range.
bool parseSyslogLine(std::string_view line, SyslogLine& parsed);

// A connection of pppd, found in the system log.
struct SyslogConnection {
  ConnectionFields fields;  // DATE and START of its start, END of its end, DURATION between them
  std::size_t line = 0;     // the line of its "Serial connection established."
  long pid = 0;
  bool terminated = true;   // false: no "Connection terminated.", charged up to its process's last message
};

// Every connection of the log, in the order of their first lines. Stamps without year take the
// report month's year, or the year before where their month lies after the report month; an end
// that would lie before its start lies in the following year.
std::vector<SyslogConnection> readSyslogConnections(LineReader& log, int reportMonth, int reportYear);

// chargeLog for such a log: the connections of the report month, charged as the classic lines
// are; a connection without its end counts in `screen`.
void chargeSyslogLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
                     const ConnectionReceiver& receiver, std::string_view file, LogScreen* screen);

}  // namespace telmony
