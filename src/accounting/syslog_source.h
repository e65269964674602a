// Host logs kept as pppd's messages in the system log: each connection runs from pppd's
// "Serial connection established." to the "Connection terminated." of the same process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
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
  std::string_view file;    // the file of its start, as given to SyslogReading::read
  std::size_t fileIndex = 0;  // that file's place in the reading, from 0
  std::size_t line = 0;     // the line of its "Serial connection established."
  long pid = 0;
  bool terminated = true;   // false: no "Connection terminated.", charged up to its process's last message
};

// What pppd's process has said so far.
struct SyslogProcess {
  std::int64_t start = 0;
  std::int64_t last = 0;  // its last message
  std::string_view file;  // of the open connection's start
  std::size_t fileIndex = 0;
  std::size_t line = 0;
  bool connected = false;
  bool seen = false;  // it has said something before
};

// A reading of the system log in one or more files, the older first (a log's rotations, then the
// log), as one log: a connection may start in one file and end in the next. Stamps without year
// take the report month's year, or the year before where their month lies after the report month;
// a stamp that would lie before its process's last one lies in the following year.
class SyslogReading {
 public:
  SyslogReading(int reportMonth, int reportYear) : month_(reportMonth), year_(reportYear) {}

  // Reads the next file; `file` names its connections and must outlive the reading.
  void read(LineReader& log, std::string_view file);

  // Every connection found, in the order of their first lines; those still open end at their
  // process's last message.
  std::vector<SyslogConnection> finish();

 private:
  int month_;
  int year_;
  std::size_t files_ = 0;
  std::unordered_map<long, SyslogProcess> processes_;
  std::vector<SyslogConnection> connections_;
};

// The connections of one file, as a reading of it alone finds them.
std::vector<SyslogConnection> readSyslogConnections(LineReader& log, int reportMonth, int reportYear);

// Charges the connections of the report month, each named by its file and line, as chargeLog
// does; a connection without its end counts in `screen`.
void chargeSyslogConnections(const std::vector<SyslogConnection>& connections, const ReportDays& reportDays,
                             Charger& charger, HostUsage& usage, const ConnectionReceiver& receiver,
                             LogScreen* screen);

// chargeLog for such a log: the connections of the report month, charged as the classic lines
// are; a connection without its end counts in `screen`.
void chargeSyslogLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
                     const ConnectionReceiver& receiver, std::string_view file, LogScreen* screen);

}  // namespace telmony
