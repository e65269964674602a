// Charging a whole host log: every line that gives a connection of the report month.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "accounting/charging.h"
#include "accounting/clock_change.h"
#include "accounting/log_line.h"
#include "accounting/record.h"
#include "base/diagnostic.h"
#include "io/line_reader.h"

namespace telmony {

// One charged connection, as the views of single connections and days see it.
struct ChargedConnection {
  std::size_t line = 0;     // its line in the log, from 1
  std::string_view file;    // the file it was read from, where a log's rotations are read too; else empty
  ConnectionFields fields;  // the numbers as the log writes them
  ConnectionRecord record;  // clipped to the month
  // Over a clock change of the report's time zone: the parts before and after the change, each on
  // the clock of its time, as charged (`record` then runs for the real length from START, on one
  // clock). Otherwise none, and `record` is charged.
  std::array<ConnectionRecord, 2> clockParts{};
  std::size_t clockPartCount = 0;
  HostUsage usage;          // its own seconds and whole units, per level and in total
  LevelSet levels = 0;      // the levels it reached; every other level of `usage` is 0
  bool dated = false;       // its DATE lies in the month or period: not continued from before it
  ConnectionTerms terms;    // what the plan's money terms make of it, where it has any
};

// The records a connection is charged as: its parts over a clock change, or its record.
inline std::span<const ConnectionRecord> chargedRecords(const ChargedConnection& connection) {
  if (connection.clockPartCount > 0) return std::span(connection.clockParts).first(connection.clockPartCount);
  return std::span(&connection.record, 1);
}

// The day a connection starts on, in days since 1 January 1970, by DATE and START as written: the
// version of a tariff in force on it charges the whole connection.
std::int64_t connectionStartDay(const ConnectionFields& fields);

// Charges a connection that the charging of a log handed on once more, under another plan's
// `charger`, into `usage`: its records as charged, and that plan's money terms where it has any.
void chargeUnderOtherPlan(Charger& charger, const ChargedConnection& connection, HostUsage& usage);

using ConnectionReceiver = std::function<void(const ChargedConnection&)>;

// What a reading that charges a log shows of what it reads to the rules that find what is read
// otherwise than written (the check's): each line in the order of the log, with its fields where it
// has them, and the findings that a format's own rules make of what it read (the connections of the
// system log without an end). The rules count in the same pass, so the charging needs no second
// reading to learn what they find.
class LogWatcher {
 public:
  // Line `number` (from 1; the pieces of a long line share it) as delivered, with the fields of a
  // connection where `fields` is given.
  virtual void line(std::size_t number, std::string_view text, const ConnectionFields* fields) = 0;
  // Line `number` held text behind a NUL byte, which the line as delivered does not show.
  virtual void textBehindNul(std::size_t number) = 0;
  // A finding of the format's own rules on the connection of `fields` (as the format found it): it
  // belongs to each month that the connection touches.
  virtual void finding(Diagnostic&& finding, const ConnectionFields& fields) = 0;

 protected:
  ~LogWatcher() = default;
};

// Charges a connection that another source than the log's lines found (see the table of log
// formats): its record for the report month is made of `connection.fields`, and the rest of
// `connection` is filled as chargeLog fills it; where `parts` are given (a connection over a clock
// change), those of them that lie in the month are charged instead. False when it lies outside
// the month.
bool chargeConnectionFields(ChargedConnection& connection, const ReportDays& reportDays, Charger& charger,
                            HostUsage& usage, const ClockParts* parts = nullptr);

// Charges a connection whose record (and its parts over a clock change) a reading of the log made
// for the month already, as that reading charges it, and fills the rest of `connection`: a month whose
// connections were held while the log was read for another is charged from them when its turn comes.
void chargeConnectionRecord(ChargedConnection& connection, const ReportDays& reportDays, Charger& charger,
                            HostUsage& usage);

// Charges every connection of the report month that the log holds, in the order of the log, into
// `usage`, and hands each to `receiver` when one is given, named by `file` and its line. The plan's
// money terms, where it has any, are applied to each connection and summed in `usage.terms`.
// `watcher`, when given, is shown every line as it is read.
void chargeLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
               const ConnectionReceiver& receiver = {}, std::string_view file = {}, LogWatcher* watcher = nullptr);

// One month's (or billing period's) share of a pass over a log that charges several at once: what
// chargeLog takes for that month alone.
struct MonthCharging {
  const ReportDays* reportDays = nullptr;
  Charger* charger = nullptr;
  HostUsage* usage = nullptr;
  ConnectionReceiver receiver;  // may be empty
};

// Charges every month of `months` in one reading of the log: each month gets what chargeLog would
// give it alone (the same usage, the same connections handed to its receiver in the order of the
// log), and the log is read once; `watcher`, when given, is shown every line once. The months share
// the time zone of any whose clock changes (each month's is that zone or none). The entries may
// also be the versions of a tariff in one month, each limited to its days (ReportDays::versionFrom):
// a line is then charged by the version in force at its start alone.
void chargeLogMonths(LineReader& log, std::span<MonthCharging> months, std::string_view file = {},
                     LogWatcher* watcher = nullptr);

}  // namespace telmony
