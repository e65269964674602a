#include "accounting/log_charging.h"

#include <bit>
#include <string>
#include <string_view>

#include "accounting/clock_change.h"

namespace telmony {

namespace {

// The classic report: nothing but the sums.
void chargeQuietly(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage) {
  std::string spill;
  spill.reserve(kLineBufferSize);
  std::string_view view;
  // Each connection is charged after the next line has been read: parsing a line and charging the
  // connection before it do not depend on each other, so the processor can overlap the two long
  // chains of work. Connections are still charged one by one in the order of the log.
  ConnectionRecord pending;
  bool hasPending = false;
  while (log.next(spill, view)) {
    ConnectionRecord record;
    const bool parsed = parseConnectionLine(view, record, reportDays);
    if (hasPending) charger.charge(pending, usage);
    hasPending = parsed;
    if (parsed) pending = record;
  }
  if (hasPending) charger.charge(pending, usage);
}

// Every connection on its own as well, with its line number and its fields as written; with
// kClockChanges, a connection over a clock change of the report's time zone is charged as its
// DURATION says (a loop of its own, so that the plain one pays nothing for it).
template <bool kClockChanges>
void chargeEach(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
                const ConnectionReceiver& receiver, std::string_view file) {
  std::string spill;
  spill.reserve(kLineBufferSize);
  std::string_view view;
  std::size_t lineNumber = 0;
  bool lineEnded = true;  // a long line arrives in pieces; its number is that of its first piece
  ChargedConnection connection;
  connection.file = file;
  [[maybe_unused]] ConnectionFields shifted;  // the fields as charged, over a clock change
  const MoneyTerms& terms = charger.plan().terms;
  const bool hasTerms = terms.any();
  while (log.next(spill, view)) {
    if (lineEnded) ++lineNumber;
    lineEnded = view.back() == '\n';
    if (!readConnectionFields(view, connection.fields)) continue;
    if constexpr (kClockChanges) {
      // The fields stay as written; the record is made of the fields as charged.
      const bool shiftedEnd = readOverClockChange(*reportDays.timeZone, connection.fields, shifted);
      if (!connectionRecordOf(shiftedEnd ? shifted : connection.fields, connection.record, reportDays)) continue;
    } else if (!connectionRecordOf(connection.fields, connection.record, reportDays)) {
      continue;
    }
    connection.line = lineNumber;
    // Only the levels of the last connection need clearing.
    for (LevelSet levels = connection.levels; levels != 0; levels &= levels - 1) {
      const auto level = static_cast<std::size_t>(std::countr_zero(levels));
      connection.usage.secondsPerLevel[level] = 0;
      connection.usage.unitsPerLevel[level] = 0;
    }
    connection.usage.totalSeconds = 0;
    connection.usage.totalUnits = 0;
    connection.levels = charger.charge(connection.record, connection.usage);
    addUsage(usage, connection.usage, connection.levels);
    connection.dated = datedInPeriod(connection.fields, reportDays);
    if (hasTerms) {
      connection.terms = addConnectionTerms(usage.terms, terms, connection.usage.totalSeconds,
                                            connection.usage.totalUnits, connection.dated);
    }
    if (receiver) receiver(connection);
  }
}

}  // namespace

void chargeLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
               const ConnectionReceiver& receiver, std::string_view file) {
  if (reportDays.timeZone != nullptr) {
    // The quiet loop reads every line as written; a clock change needs the fields first.
    chargeEach<true>(log, reportDays, charger, usage, receiver, file);
  } else if (receiver || charger.plan().terms.any()) {
    // Money terms look at each connection on its own.
    chargeEach<false>(log, reportDays, charger, usage, receiver, file);
  } else {
    chargeQuietly(log, reportDays, charger, usage);
  }
}

}  // namespace telmony
