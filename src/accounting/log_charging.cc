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

// A connection of a month's sums, charged once the next line has been read: parsing a line and
// charging the connection before it do not depend on each other, so the processor can overlap the
// two long chains of work. The connections are still charged one by one in the order of the log.
struct DeferredCharge {
  ConnectionRecord pending;
  bool hasPending = false;

  // Charges the connection held, if any, and holds `next` where `parsed`.
  void hold(Charger& charger, HostUsage& usage, bool parsed, const ConnectionRecord& next) {
    if (hasPending) charger.charge(pending, usage);
    hasPending = parsed;
    if (parsed) pending = next;
  }
  void flush(Charger& charger, HostUsage& usage) {
    if (hasPending) charger.charge(pending, usage);
    hasPending = false;
  }
};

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
  DeferredCharge sums;    // where sumsOnly: the connection charged after the next line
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
    pass.sums.hold(*month.charger, *month.usage, true, connection.record);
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

void chargeConnectionRecord(ChargedConnection& connection, const ReportDays& reportDays, Charger& charger,
                            HostUsage& usage) {
  const MoneyTerms& terms = charger.plan().terms;
  chargeRecord(connection, reportDays, charger, usage, terms, terms.any());
}

bool chargeConnectionFields(ChargedConnection& connection, const ReportDays& reportDays, Charger& charger,
                            HostUsage& usage, const ClockParts* parts) {
  if (!connectionRecordOf(connection.fields, connection.record, reportDays)) return false;
  if (reportDays.versioned() && !startsInVersion(connection.fields, reportDays)) return false;
  connection.clockPartCount = 0;
  if (parts != nullptr) partRecords(*parts, connection, reportDays);
  chargeConnectionRecord(connection, reportDays, charger, usage);
  return true;
}

namespace {

// What a pass over a log knows of its entries before it reads a line.
struct PassShape {
  bool versioned = false;  // an entry is a version of a tariff, which charges the connections that start while it holds
  bool oneMonth = true;    // the entries share their days: one month, or its versions
  bool numbered = false;   // a line's number is needed: a watcher, or an entry that looks at single connections
  // The zone of the months whose clock changes: a range's other months read the lines near its
  // changes alike.
  const TimeZone* timeZone = nullptr;
  // One entry, of nothing but sums, with no clock change and no version: the classic report, whose
  // lines pay for no more than their own parsing and charging.
  bool sumsAlone = false;
};

PassShape shapeOf(std::span<MonthCharging> months, std::span<MonthPass> passes, std::string_view file,
                  const LogWatcher* watcher) {
  PassShape shape;
  shape.numbered = watcher != nullptr;
  for (std::size_t i = 0; i < months.size(); ++i) {
    const ReportDays& days = *months[i].reportDays;
    passes[i].connection.file = file;
    passes[i].hasTerms = months[i].charger->plan().terms.any();
    passes[i].sumsOnly = !passes[i].hasTerms && !months[i].receiver;
    passes[i].firstDay = days.newYear + days.firstDay;
    passes[i].lastDay = days.newYear + days.lastDay;
    shape.versioned = shape.versioned || days.versioned();
    shape.oneMonth = shape.oneMonth && passes[i].firstDay == passes[0].firstDay && passes[i].lastDay == passes[0].lastDay;
    shape.numbered = shape.numbered || !passes[i].sumsOnly;
    if (shape.timeZone == nullptr) shape.timeZone = days.timeZone;
  }
  shape.sumsAlone = months.size() == 1 && passes[0].sumsOnly && shape.timeZone == nullptr && !shape.versioned;
  return shape;
}

// Charges a line's connection, read into `fields`, in every entry whose month and version it may
// belong to.
void chargeEntries(std::span<MonthCharging> months, std::span<MonthPass> passes, const PassShape& shape,
                   const ConnectionFields& fields, ConnectionFields& shifted, std::size_t lineNumber) {
  const bool overClockChange = shape.timeZone != nullptr && readOverClockChange(*shape.timeZone, fields, shifted);
  const ConnectionFields& chargedFields = overClockChange ? shifted : fields;
  // Most lines belong to one month at most, found by their date: the others pass them over.
  const std::optional<std::int64_t> date = shape.oneMonth ? std::nullopt : decidingDate(chargedFields);
  const std::int64_t dateDay = date.value_or(0);
  const std::int64_t startDay = shape.versioned ? connectionStartDay(fields) : 0;
  for (std::size_t i = 0; i < months.size(); ++i) {
    // Another version of the tariff charges it.
    const ReportDays& days = *months[i].reportDays;
    if (days.versioned() && (startDay < days.versionFrom || startDay >= days.versionUntil)) continue;
    const bool mayHold = !date || (dateDay >= passes[i].firstDay && dateDay <= passes[i].lastDay);
    if (mayHold) {
      chargeMonthLine(months[i], passes[i], fields, chargedFields, overClockChange ? shape.timeZone : nullptr,
                      lineNumber);
    }
    // The versions of one month hold on days of their own: none after the one in force has the line.
    if (shape.oneMonth && days.versioned()) break;
  }
}

// The pass itself; `kSumsAlone` is the shape's sumsAlone, known to the compiler so that the
// classic report's lines take the shortest way.
template <bool kSumsAlone>
void readPass(LineReader& log, std::span<MonthCharging> months, std::span<MonthPass> passes, const PassShape& shape,
              LogWatcher* watcher) {
  std::string spill;
  spill.reserve(kLineBufferSize);
  std::string_view view;
  LineNumbering numbering;
  // Filled anew by every line that is read as a connection; kept out of the loop so that a line
  // pays nothing for their construction.
  ConnectionFields fields;
  ConnectionFields shifted;  // the fields as charged, over a clock change
  ConnectionRecord record;
  // The one entry of sums alone, taken out of the span so that no charge makes the loop read them
  // anew.
  DeferredCharge sums;
  const ReportDays& days = *months.front().reportDays;
  Charger& charger = *months.front().charger;
  HostUsage& usage = *months.front().usage;
  while (log.next(spill, view)) {
    const std::size_t lineNumber = shape.numbered ? numbering.next(view) : 0;
    const bool hasFields = readConnectionFields(view, fields);
    if constexpr (kSumsAlone) {
      sums.hold(charger, usage, hasFields && connectionRecordOf(fields, record, days), record);
    } else if (hasFields) {
      chargeEntries(months, passes, shape, fields, shifted, lineNumber);
    }
    watch(watcher, log, lineNumber, view, hasFields ? &fields : nullptr);
  }
  if constexpr (kSumsAlone) sums.flush(charger, usage);
  for (std::size_t i = 0; i < months.size(); ++i) passes[i].sums.flush(*months[i].charger, *months[i].usage);
}

}  // namespace

void chargeLogMonths(LineReader& log, std::span<MonthCharging> months, std::string_view file, LogWatcher* watcher) {
  if (months.empty()) return;
  // A month alone, as most readings are, takes no memory of its own.
  MonthPass one;
  std::vector<MonthPass> many(months.size() > 1 ? months.size() : 0);
  const std::span<MonthPass> passes = months.size() > 1 ? std::span(many) : std::span(&one, 1);
  const PassShape shape = shapeOf(months, passes, file, watcher);
  if (shape.sumsAlone) {
    readPass<true>(log, months, passes, shape, watcher);
  } else {
    readPass<false>(log, months, passes, shape, watcher);
  }
}

void chargeLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
               const ConnectionReceiver& receiver, std::string_view file, LogWatcher* watcher) {
  MonthCharging month{&reportDays, &charger, &usage, receiver};
  chargeLogMonths(log, std::span(&month, 1), file, watcher);
}

}  // namespace telmony
