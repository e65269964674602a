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

// The connections of a log seen so far, by their start, in memory of a fixed size: finds a
// connection that the log holds twice, such as a month appended again, or that two of its files
// hold (a copy of the log left among its rotations). One whose place a later connection took is
// not found again.
struct SeenConnections {
  struct Entry {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::size_t line = 0;    // 0: an empty place
    std::uint32_t file = 0;  // which of the files read one after another holds it
  };
  std::array<Entry, 4096> entries{};
};

// The place of an earlier connection with the same start and end (its line 0 where there is
// none); remembers this one, of line `line` (not 0) of file `file`.
SeenConnections::Entry repeatedConnection(SeenConnections& seen, std::int64_t start, std::int64_t end, std::size_t line,
                                          std::uint32_t file = 0);

// The screening of a log while it is charged: lines that the check mode may find read otherwise
// than written (a connection whose length is not its DURATION, a date that carries over, a
// connection logged twice, a line with digits that gives no connection, one
// written for the report month that is not charged in it). Counted, never kept: a clean log costs
// a few comparisons per line, and the check is asked only when the count is not 0.
struct LogScreen {
  std::size_t suspects = 0;
  // A key of each connection screened, by its place: kept over the files of a log read with its
  // rotations, so that a connection that two of them hold is looked at closer.
  std::array<std::uint64_t, 256> seen{};
};

// Whether a line that gives no connection of the month may be one that the check finds read
// otherwise: `fields` are those read from it, when `hasFields`.
bool rejectedLineIsSuspect(std::string_view line, bool hasFields, const ConnectionFields& fields,
                           const ReportDays& reportDays);

// Charges a connection that another source than the log's lines found (see the table of log
// formats): its record for the report month is made of `connection.fields`, and the rest of
// `connection` is filled as chargeLog fills it; where `parts` are given (a connection over a clock
// change), those of them that lie in the month are charged instead. False when it lies outside
// the month.
bool chargeConnectionFields(ChargedConnection& connection, const ReportDays& reportDays, Charger& charger,
                            HostUsage& usage, const ClockParts* parts = nullptr);

// The signature of chargeLog, which each format of the table of log formats has.
using ChargeLogFunction = void (*)(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
                                   const ConnectionReceiver& receiver, std::string_view file, LogScreen* screen);

// Charges every connection of the report month that the log holds, in the order of the log, into
// `usage`, and hands each to `receiver` when one is given, named by `file` and its line. The plan's
// money terms, where it has any, are applied to each connection and summed in `usage.terms`.
// `screen`, when given, counts the lines to look at closer.
void chargeLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
               const ConnectionReceiver& receiver = {}, std::string_view file = {}, LogScreen* screen = nullptr);

// One month's (or billing period's) share of a pass over a log that charges several at once: what
// chargeLog takes for that month alone.
struct MonthCharging {
  const ReportDays* reportDays = nullptr;
  Charger* charger = nullptr;
  HostUsage* usage = nullptr;
  ConnectionReceiver receiver;  // may be empty
  LogScreen* screen = nullptr;  // may be null
};

// Charges every month of `months` in one reading of the log: each month gets what chargeLog would
// give it alone (the same usage, the same connections handed to its receiver in the order of the
// log, the same count of lines to look at closer), and the log is read once. The months share the
// time zone of the first. The entries may also be the versions of a tariff in one month, each
// limited to its days (ReportDays::versionFrom): a line is then charged and screened by the version
// in force at its start alone.
void chargeLogMonths(LineReader& log, std::span<MonthCharging> months, std::string_view file = {});

}  // namespace telmony
