// Host logs kept as pppd's messages in the system log: each connection runs from pppd's
// "Serial connection established." to the "Connection terminated." of the same process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "accounting/clock_change.h"
#include "accounting/log_charging.h"
#include "accounting/log_line.h"
#include "io/line_reader.h"

namespace telmony {

// One line of the system log, as the system logger writes it: "Dec  8 06:14:37 host pppd[812]:
// message" (no year, on the clock of the machine's zone), or with an RFC 3339 stamp
// "2026-12-08T06:14:37.123456+01:00 host pppd[812]: message", the instant it names. journalctl's
// "-o short" and "-o short-iso" ("2026-12-08T06:14:37+0100") write the same lines.
struct SyslogLine {
  int year = 0;  // 0 for a stamp without year
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::optional<int> offset;  // of an RFC 3339 stamp: how far its clock is ahead of universal time, in seconds
  std::string_view program;  // the tag before "[PID]:" or ":"
  long pid = -1;             // -1 where the tag has none
  std::string_view message;  // behind "tag: ", without the line end
};

// False for a line of another layout or with a field out of its range.
bool parseSyslogLine(std::string_view line, SyslogLine& parsed);

// pppd's own length of a connection, "Connect time 20.3 minutes.", in tenths of a minute; nothing
// for another message. pppd rounds it to the nearest tenth.
std::optional<std::int64_t> connectTimeTenths(std::string_view message);

// A connection of pppd, found in the system log.
struct SyslogConnection {
  std::int64_t startAt = 0;  // its "Serial connection established.", in seconds since 1970 (universal time)
  std::int64_t endAt = 0;    // its "Connection terminated.", or its process's last message
  // As the zone's clock showed it: DATE and START of its start, DURATION the real time that passed,
  // and END that far from START on the clock of the start.
  ConnectionFields fields;
  // Where the zone's clock changed while it ran, the parts before and after the change, each on
  // the clock of its time; otherwise none.
  ClockParts parts;
  std::optional<std::int64_t> connectTenths;  // pppd's "Connect time" of it, where it logged one
  std::string_view file;    // the file of its start, as given to SyslogReading::read
  std::size_t fileIndex = 0;  // that file's place in the reading, from 0
  std::size_t line = 0;     // the line of its "Serial connection established."
  long pid = 0;
  bool terminated = true;   // false: no "Connection terminated.", charged up to its process's last message
};

// How far pppd's "Connect time" may lie from the time between the stamps: pppd rounds it to a tenth
// of a minute, the stamps are whole seconds, and the link is negotiated for a few seconds between
// the stamps and pppd's count (authentication, the network protocols).
inline constexpr std::int64_t kConnectTimeLeeway = 30;

// Whether the connection's stamps agree with pppd's "Connect time" of it (true where it has none).
bool connectTimeAgrees(const SyslogConnection& connection);

// What pppd's process has said so far.
struct SyslogProcess {
  std::int64_t start = 0;
  // Where the start's stamp is of the hour that the clock shows twice: its other reading.
  std::optional<std::int64_t> otherStart;
  std::int64_t last = 0;  // its last message
  std::optional<std::int64_t> connectTenths;  // of the open connection
  std::string_view file;  // of the open connection's start
  std::size_t fileIndex = 0;
  std::size_t line = 0;
  bool connected = false;
  bool seen = false;  // it has said something before
};

// A line of pppd kept until the year of its stamp is known.
struct SyslogEvent {
  enum class Kind : unsigned char { other, established, terminated, startedAnew, connectTime };
  long pid = 0;
  std::size_t line = 0;
  std::int64_t at = 0;  // the instant of an RFC 3339 stamp; else the clock time of its day within the year
  std::int64_t connectTenths = 0;
  int month = 0;        // of a stamp without year: its month and day, and the file's years before it
  int day = 0;
  int yearsBefore = 0;  // how many times the file's stamps went on into a new year before it
  bool dated = false;   // an RFC 3339 stamp
  bool afterStepBack = false;  // the stamps went back a little before it (the clock went back an hour)
  Kind kind = Kind::other;
};

// One file of a reading, kept until the reading is finished.
struct SyslogFile {
  std::string_view name;
  std::optional<std::int64_t> lastWritten;  // its modification time
  std::vector<SyslogEvent> events;
  std::optional<SyslogEvent> first;  // its first stamped line, of any program
  std::optional<SyslogEvent> last;   // its last line with a stamp without year
};

// A reading of the system log in one or more files, the older first (a log's rotations, then the
// log), as one log: a connection may start in one file and end in the next. A stamp without year is
// a clock time of `zone` (with no zone, the clock as written, and an RFC 3339 stamp too): its year
// follows from the file's time order, anchored on the file's last write, the last stamp lying
// before it (a rotation older than the file after it lies before that one's first stamp): a stamp
// more than a week before the one above it lies in the next year, one that goes back less is the
// clock going back or a line come late (where the zone's clock shows an hour twice, its second
// time; where the stamps alone cannot tell which, the reading that agrees with pppd's "Connect
// time").
class SyslogReading {
 public:
  explicit SyslogReading(const TimeZone* zone) : zone_(zone) {}

  // Reads the next file; `file` names its connections and must outlive the reading. `lastWritten`
  // is the file's modification time where the reader has none (the current moment where neither).
  void read(LineReader& log, std::string_view file, std::optional<std::int64_t> lastWritten = std::nullopt);

  // Every connection found, in the order of their first lines; those still open end at their
  // process's last message.
  std::vector<SyslogConnection> finish();

 private:
  void resolveYears();
  // The instant of the event's stamp, in `year` where it has none; in `other`, where the clock shows
  // that time twice, the reading not taken.
  std::int64_t instantOf(const SyslogEvent& event, int year, const SyslogProcess* process,
                         std::optional<std::int64_t>* other = nullptr) const;

  const TimeZone* zone_;
  std::vector<SyslogFile> files_;
};

// The connections of one file, as a reading of it alone finds them.
std::vector<SyslogConnection> readSyslogConnections(LineReader& log, const TimeZone* zone);

// Charges the connections of the report month, each named by its file and line, as chargeLog
// does.
void chargeSyslogConnections(const std::vector<SyslogConnection>& connections, const ReportDays& reportDays,
                             Charger& charger, HostUsage& usage, const ConnectionReceiver& receiver);

}  // namespace telmony
