#include "accounting/log_charging.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/clock_change.h"
#include "base/arith.h"
#include "base/calendar.h"
#include "base/text.h"

namespace telmony {

std::int64_t connectionStartDay(const ConnectionFields& fields) {
  const std::int64_t clock =
      std::int64_t{fields.startHour} * 3600 + std::int64_t{fields.startMinute} * 60 + fields.startSecond;
  const std::int64_t date = civilDays(fields.day, fields.month, fields.year);
  return clock >= 0 && clock < kSecondsPerDay ? date : date + floorDiv(clock, kSecondsPerDay);
}

void chargeUnderOtherPlan(Charger& charger, const ChargedConnection& connection, HostUsage& usage) {
  const std::int64_t seconds = usage.totalSeconds;
  const std::int64_t units = usage.totalUnits;
  charger.charge(chargedRecords(connection), usage);
  const MoneyTerms& terms = charger.plan().terms;
  if (terms.any()) {
    addConnectionTerms(usage.terms, terms, usage.totalSeconds - seconds, usage.totalUnits - units, connection.dated);
  }
}

namespace {

// Hands line `number` of the log to the watcher, if any, and the text that a NUL byte hid in it.
void watch(LogWatcher* watcher, const LineReader& log, std::size_t number, std::string_view view,
           const ConnectionFields* fields) {
  if (watcher == nullptr) return;
  watcher->line(number, view, fields);
  if (log.hidTextBehindNul()) watcher->textBehindNul(number);
}

// Whether a connection starts on a day of the version of the tariff being charged.
bool startsInVersion(const ConnectionFields& fields, const ReportDays& reportDays) {
  const std::int64_t day = connectionStartDay(fields);
  return day >= reportDays.versionFrom && day < reportDays.versionUntil;
}

// The parts of a connection over a clock change that lie in the report month, as records.
void partRecords(const ClockParts& parts, ChargedConnection& connection, const ReportDays& reportDays) {
  for (std::size_t i = 0; i < parts.count; ++i) {
    ConnectionRecord& record = connection.clockParts[connection.clockPartCount];
    if (connectionRecordOf(parts.parts[i], record, reportDays)) ++connection.clockPartCount;
  }
  // A connection whose parts all lie outside the month is charged as its record says.
}

void clockPartRecords(const TimeZone& zone, ChargedConnection& connection, const ReportDays& reportDays) {
  partRecords(clockPartsOf(zone, connection.fields), connection, reportDays);
}

// The classic report: nothing but the sums.
void chargeQuietly(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
                   LogWatcher* watcher) {
  std::string spill;
  spill.reserve(kLineBufferSize);
  std::string_view view;
  // Each connection is charged after the next line has been read: parsing a line and charging the
  // connection before it do not depend on each other, so the processor can overlap the two long
  // chains of work. Connections are still charged one by one in the order of the log.
  ConnectionRecord pending;
  bool hasPending = false;
  LineNumbering numbering;
  // Filled anew by every line that is read as a connection; kept out of the loop so that a line
  // pays nothing for their construction.
  ConnectionRecord record;
  ConnectionFields fields;
  while (log.next(spill, view)) {
    const bool hasFields = readConnectionFields(view, fields);
    const bool parsed = hasFields && connectionRecordOf(fields, record, reportDays);
    if (hasPending) charger.charge(pending, usage);
    hasPending = parsed;
    if (parsed) pending = record;
    watch(watcher, log, numbering.next(view), view, hasFields ? &fields : nullptr);
  }
  if (hasPending) charger.charge(pending, usage);
}

// Charges the record of `connection` into its own usage and into `usage`, with the plan's money terms
// where it has any.
inline void chargeRecord(ChargedConnection& connection, const ReportDays& reportDays, Charger& charger,
                         HostUsage& usage, const MoneyTerms& terms, bool hasTerms) {
  // Only the levels of the last connection need clearing.
  for (LevelSet levels = connection.levels; levels != 0; levels &= levels - 1) {
    const auto level = static_cast<std::size_t>(std::countr_zero(levels));
    connection.usage.secondsPerLevel[level] = 0;
    connection.usage.unitsPerLevel[level] = 0;
  }
  connection.usage.totalSeconds = 0;
  connection.usage.totalUnits = 0;
  // Over a clock change, the parts before and after it, each on the clock of its time.
  connection.levels = connection.clockPartCount > 0 ? charger.charge(chargedRecords(connection), connection.usage)
                                                    : charger.charge(connection.record, connection.usage);
  addUsage(usage, connection.usage, connection.levels);
  connection.dated = datedInPeriod(connection.fields, reportDays);
  if (hasTerms) {
    connection.terms = addConnectionTerms(usage.terms, terms, connection.usage.totalSeconds,
                                          connection.usage.totalUnits, connection.dated);
  }
}

// Where one month of a pass over several stands: its last connection.
struct MonthPass {
  ChargedConnection connection;
  bool hasTerms = false;
  bool sumsOnly = false;  // no money terms, and no receiver of single connections
  std::int64_t firstDay = 0;  // of the month or period, in days since 1 January 1970
  std::int64_t lastDay = 0;
};

// The day of DATE (in days since 1 January 1970) where it alone decides which month a connection
// is charged in: clock fields within their ranges and a duration of at most half a day, so that no
// day is carried and none added; otherwise nothing, and every month reads the line.
std::optional<std::int64_t> decidingDate(const ConnectionFields& fields) {
  const auto clockInRange = [](int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
  };
  if (!clockInRange(fields.startHour, fields.startMinute, fields.startSecond) ||
      !clockInRange(fields.endHour, fields.endMinute, fields.endSecond) ||
      loggedSeconds(fields) > 43200) {
    return std::nullopt;
  }
  return civilDays(fields.day, fields.month, fields.year);
}

// Charges a connection of the month from its fields (as written, and as charged where they differ),
// with its line number and its fields as written; nothing where the line gives no connection of the
// month. `overClockChange` is the zone over whose clock change it runs, or none.
void chargeMonthLine(MonthCharging& month, MonthPass& pass, const ConnectionFields& fields,
                     const ConnectionFields& chargedFields, const TimeZone* overClockChange, std::size_t lineNumber) {
  const ReportDays& reportDays = *month.reportDays;
  ChargedConnection& connection = pass.connection;
  if (!connectionRecordOf(chargedFields, connection.record, reportDays)) return;
  if (pass.sumsOnly && overClockChange == nullptr) {
    // Nobody looks at the connection on its own: it is charged into the month's sums.
    month.charger->charge(connection.record, *month.usage);
    return;
  }
  connection.fields = fields;
  connection.clockPartCount = 0;
  if (overClockChange != nullptr) clockPartRecords(*overClockChange, connection, reportDays);
  connection.line = lineNumber;
  chargeRecord(connection, reportDays, *month.charger, *month.usage, month.charger->plan().terms, pass.hasTerms);
  if (month.receiver) month.receiver(connection);
}

}  // namespace

bool chargeConnectionFields(ChargedConnection& connection, const ReportDays& reportDays, Charger& charger,
                            HostUsage& usage, const ClockParts* parts) {
  if (!connectionRecordOf(connection.fields, connection.record, reportDays)) return false;
  if (reportDays.versioned() && !startsInVersion(connection.fields, reportDays)) return false;
  connection.clockPartCount = 0;
  if (parts != nullptr) partRecords(*parts, connection, reportDays);
  const MoneyTerms& terms = charger.plan().terms;
  chargeRecord(connection, reportDays, charger, usage, terms, terms.any());
  return true;
}

void chargeLogMonths(LineReader& log, std::span<MonthCharging> months, std::string_view file, LogWatcher* watcher) {
  if (months.empty()) return;
  std::vector<MonthPass> passes(months.size());
  bool versioned = false;  // an entry is a version of a tariff, which charges the connections that start while it holds
  bool oneMonth = true;    // the entries share their days: one month, or its versions
  for (std::size_t i = 0; i < months.size(); ++i) {
    passes[i].connection.file = file;
    passes[i].hasTerms = months[i].charger->plan().terms.any();
    passes[i].sumsOnly = !passes[i].hasTerms && !months[i].receiver;
    passes[i].firstDay = months[i].reportDays->newYear + months[i].reportDays->firstDay;
    passes[i].lastDay = months[i].reportDays->newYear + months[i].reportDays->lastDay;
    versioned = versioned || months[i].reportDays->versioned();
    oneMonth = oneMonth && passes[i].firstDay == passes[0].firstDay && passes[i].lastDay == passes[0].lastDay;
  }
  // The zone of the months whose clock changes: a range's other months read the lines near its
  // changes alike.
  const TimeZone* timeZone = nullptr;
  for (const MonthCharging& month : months) {
    if (timeZone == nullptr) timeZone = month.reportDays->timeZone;
  }
  std::string spill;
  spill.reserve(kLineBufferSize);
  std::string_view view;
  LineNumbering numbering;
  ConnectionFields fields;
  ConnectionFields shifted;  // the fields as charged, over a clock change
  while (log.next(spill, view)) {
    const std::size_t lineNumber = numbering.next(view);
    const bool hasFields = readConnectionFields(view, fields);
    watch(watcher, log, lineNumber, view, hasFields ? &fields : nullptr);
    const bool overClockChange = hasFields && timeZone != nullptr && readOverClockChange(*timeZone, fields, shifted);
    const ConnectionFields& chargedFields = overClockChange ? shifted : fields;
    if (!hasFields) continue;
    // Most lines belong to one month at most, found by their date: the others pass them over.
    const std::optional<std::int64_t> date = oneMonth ? std::nullopt : decidingDate(chargedFields);
    const std::int64_t dateDay = date.value_or(0);
    const std::int64_t startDay = versioned ? connectionStartDay(fields) : 0;
    for (std::size_t i = 0; i < months.size(); ++i) {
      // Another version of the tariff charges it.
      const ReportDays& days = *months[i].reportDays;
      if (days.versioned() && (startDay < days.versionFrom || startDay >= days.versionUntil)) continue;
      const bool mayHold = !date || (dateDay >= passes[i].firstDay && dateDay <= passes[i].lastDay);
      if (mayHold) {
        chargeMonthLine(months[i], passes[i], fields, chargedFields, overClockChange ? timeZone : nullptr, lineNumber);
      }
      // The versions of one month hold on days of their own: none after the one in force has the line.
      if (oneMonth && days.versioned()) break;
    }
  }
}

void chargeLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
               const ConnectionReceiver& receiver, std::string_view file, LogWatcher* watcher) {
  // A clock change needs the fields first, money terms and single connections look at each
  // connection on its own, and a version charges some connections alone: the month is the one
  // entry of the pass of entries. Otherwise the quiet loop charges the sums.
  if (reportDays.timeZone != nullptr || receiver || charger.plan().terms.any() || reportDays.versioned()) {
    MonthCharging month{&reportDays, &charger, &usage, receiver};
    chargeLogMonths(log, std::span(&month, 1), file, watcher);
  } else {
    chargeQuietly(log, reportDays, charger, usage, watcher);
  }
}

}  // namespace telmony
