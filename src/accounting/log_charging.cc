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

SeenConnections::Entry repeatedConnection(SeenConnections& seen, std::int64_t start, std::int64_t end, std::size_t line,
                                          std::uint32_t file) {
  SeenConnections::Entry& entry =
      seen.entries[static_cast<std::uint64_t>(start) * 0x9E3779B97F4A7C15u >> 52 & (seen.entries.size() - 1)];
  const SeenConnections::Entry earlier =
      entry.line != 0 && entry.start == start && entry.end == end ? entry : SeenConnections::Entry{};
  entry = {start, end, line, file};
  return earlier;
}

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

// The days of a month of a year of four digits or more.
int daysOfMonth(int month, int year) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

// Whether the DATE of a line carries into another date, or has a year of two digits: what makes a
// line of another month one to look at closer, whatever the report month.
bool dateIsSuspect(const ConnectionFields& fields) {
  if (fields.year < 100 || fields.day < 1 || fields.month < 1 || fields.month > 12) return true;
  // The 29th to the 31st of another month carry only past that month's last day: a log of many
  // months is not looked at closer for each of them.
  return fields.day > 28 && fields.day > daysOfMonth(fields.month, fields.year);
}

}  // namespace

bool rejectedLineIsSuspect(std::string_view line, bool hasFields, const ConnectionFields& fields,
                           const ReportDays& reportDays) {
  // Written for the report month, or with a day or month that carries into another date.
  if (hasFields) return fields.month == reportDays.month || dateIsSuspect(fields);
  if (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF")) return true;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || isBinaryByte(byte)) {
      return true;
    }
  }
  return false;
}

namespace {

// Where the screening stands: a key of each connection seen, by its place. A key found again is
// most likely a connection logged twice, which the check then confirms. The table is small, so that
// a host of a few connections pays little for it; a month logged twice is still found where some
// of its connections keep their places until they come again.
struct Screening {
  // The keys are those of the screen where one is given, which keeps them from file to file.
  Screening() = default;
  explicit Screening(LogScreen* screen) { keepIn(screen); }
  Screening(const Screening&) = delete;
  Screening& operator=(const Screening&) = delete;
  void keepIn(LogScreen* screen) { seen = screen != nullptr ? screen->seen.data() : own.data(); }

  std::size_t suspects = 0;
  std::array<std::uint64_t, 256> own{};
  std::uint64_t* seen = own.data();
  bool monthSeen = false;  // a connection of the month was read

  // A line that gives no connection of the month: the rule of rejectedLineIsSuspect, and a line
  // dated before the month after the month's lines (logs are written in time order).
  bool rejected(std::string_view line, bool hasFields, const ConnectionFields& fields, const ReportDays& reportDays) {
    if (!hasFields) return rejectedLineIsSuspect(line, false, fields, reportDays);
    return rejectedFields(dateIsSuspect(fields), fields, std::int64_t{fields.year} * 12 + fields.month,
                          reportDays.month, std::int64_t{reportDays.year} * 12 + reportDays.month);
  }

  // rejected() of a line with fields, with what does not depend on the month given, so that a pass
  // over many months works it out once for the line: `oddDate` is dateIsSuspect(fields), `lineMonth`
  // and `reportMonth` are year * 12 + month of the line's DATE and of the report.
  bool rejectedFields(bool oddDate, const ConnectionFields& fields, std::int64_t lineMonth, int reportMonthOfYear,
                      std::int64_t reportMonth) const {
    return oddDate || fields.month == reportMonthOfYear || (monthSeen && lineMonth < reportMonth);
  }

  // A connection of the month: its length against DURATION (a second off is the logger's
  // rounding; a connection clipped to the month differs too), a DURATION of more than a connection
  // lasts, a date of another month or past the month's days, and whether the log held it before.
  void connection(const ConnectionFields& fields, const ConnectionRecord& record, const ReportDays& reportDays) {
    const std::int64_t off = record.endSecond - record.startSecond -
                             loggedSeconds(fields);
    const std::uint64_t key = static_cast<std::uint64_t>(record.startDay * kSecondsPerWeek + record.startSecond) *
                                  0x9E3779B97F4A7C15u +
                              static_cast<std::uint64_t>(record.endSecond);
    std::uint64_t& place = seen[key >> 56];
    monthSeen = true;
    suspects += (static_cast<std::uint64_t>(off + 1) > 2u) | (loggedSeconds(fields) > kLongestPlausibleSeconds) |
                (static_cast<unsigned>(fields.day - 1) >= static_cast<unsigned>(reportDays.monthDays)) |
                (place == key);
    place = key;
  }
};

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
                   LogScreen* screen) {
  std::string spill;
  spill.reserve(kLineBufferSize);
  std::string_view view;
  // Each connection is charged after the next line has been read: parsing a line and charging the
  // connection before it do not depend on each other, so the processor can overlap the two long
  // chains of work. Connections are still charged one by one in the order of the log.
  ConnectionRecord pending;
  bool hasPending = false;
  Screening screening(screen);
  // Filled anew by every line that is read as a connection; kept out of the loop so that a line
  // pays nothing for their construction.
  ConnectionRecord record;
  ConnectionFields fields;
  while (log.next(spill, view)) {
    const bool hasFields = readConnectionFields(view, fields);
    const bool parsed = hasFields && connectionRecordOf(fields, record, reportDays);
    if (hasPending) charger.charge(pending, usage);
    hasPending = parsed;
    if (parsed) {
      pending = record;
      screening.connection(fields, record, reportDays);
    } else if (screening.rejected(view.substr(0, view.find('\n')), hasFields, fields, reportDays)) {
      ++screening.suspects;
    }
  }
  if (hasPending) charger.charge(pending, usage);
  if (screen != nullptr) screen->suspects += screening.suspects;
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

// Every connection on its own as well, with its line number and its fields as written; with
// kClockChanges, a connection over a clock change of the report's time zone is charged as its
// DURATION says (a loop of its own, so that the plain one pays nothing for it).
template <bool kClockChanges>
void chargeEach(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
                const ConnectionReceiver& receiver, std::string_view file, LogScreen* screen) {
  std::string spill;
  spill.reserve(kLineBufferSize);
  std::string_view view;
  LineNumbering numbering;
  ChargedConnection connection;
  connection.file = file;
  [[maybe_unused]] ConnectionFields shifted;  // the fields as charged, over a clock change
  const MoneyTerms& terms = charger.plan().terms;
  const bool hasTerms = terms.any();
  Screening screening(screen);
  while (log.next(spill, view)) {
    const std::size_t lineNumber = numbering.next(view);
    const bool hasFields = readConnectionFields(view, connection.fields);
    bool charged = hasFields;
    if constexpr (kClockChanges) {
      // The fields stay as written; the record is made of the fields as charged, and the parts
      // before and after a clock change are charged each on the clock of its time.
      const bool shiftedEnd = charged && readOverClockChange(*reportDays.timeZone, connection.fields, shifted);
      charged = charged && connectionRecordOf(shiftedEnd ? shifted : connection.fields, connection.record, reportDays);
      connection.clockPartCount = 0;
      if (charged && shiftedEnd) clockPartRecords(*reportDays.timeZone, connection, reportDays);
    } else {
      charged = charged && connectionRecordOf(connection.fields, connection.record, reportDays);
    }
    if (!charged) {
      if (screening.rejected(view.substr(0, view.find('\n')), hasFields, connection.fields, reportDays)) {
        ++screening.suspects;
      }
      continue;
    }
    // Another version of the tariff charges it.
    if (reportDays.versioned() && !startsInVersion(connection.fields, reportDays)) continue;
    screening.connection(connection.fields, connection.record, reportDays);
    connection.line = lineNumber;
    chargeRecord(connection, reportDays, charger, usage, terms, hasTerms);
    if (receiver) receiver(connection);
  }
  if (screen != nullptr) screen->suspects += screening.suspects;
}

// Where one month of a pass over several stands: its last connection and its screening.
struct MonthPass {
  ChargedConnection connection;
  Screening screening;
  bool hasTerms = false;
  bool sumsOnly = false;  // no money terms, and no receiver of single connections
  std::int64_t firstDay = 0;  // of the month or period, in days since 1 January 1970
  std::int64_t lastDay = 0;
  std::int64_t reportMonth = 0;  // year * 12 + month of the report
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
// as chargeEach does; false when the line gives no connection of the month.
bool chargeMonthLine(MonthCharging& month, MonthPass& pass, const ConnectionFields& fields,
                     const ConnectionFields& chargedFields, bool overClockChange, std::size_t lineNumber) {
  const ReportDays& reportDays = *month.reportDays;
  ChargedConnection& connection = pass.connection;
  if (!connectionRecordOf(chargedFields, connection.record, reportDays)) return false;
  if (pass.sumsOnly && !overClockChange) {
    // Nobody looks at the connection on its own: it is charged into the month's sums.
    pass.screening.connection(fields, connection.record, reportDays);
    month.charger->charge(connection.record, *month.usage);
    return true;
  }
  connection.fields = fields;
  connection.clockPartCount = 0;
  if (overClockChange) clockPartRecords(*reportDays.timeZone, connection, reportDays);
  pass.screening.connection(fields, connection.record, reportDays);
  connection.line = lineNumber;
  chargeRecord(connection, reportDays, *month.charger, *month.usage, month.charger->plan().terms, pass.hasTerms);
  if (month.receiver) month.receiver(connection);
  return true;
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

namespace {

// Whether the entries are versions of a tariff in one month that need no connection on its own (no
// receiver, no money terms, no time zone): the plain loop then serves them all.
bool quietVersions(std::span<const MonthCharging> months) {
  const ReportDays& first = *months.front().reportDays;
  return std::all_of(months.begin(), months.end(), [&first](const MonthCharging& month) {
    const ReportDays& days = *month.reportDays;
    return days.versioned() && days.timeZone == nullptr && days.newYear == first.newYear &&
           days.firstDay == first.firstDay && days.lastDay == first.lastDay && !month.receiver &&
           !month.charger->plan().terms.any();
  });
}

// The plain loop of chargeQuietly over the versions of a tariff in one month: each connection of
// the month is charged by the version in force at its start.
void chargeVersionsQuietly(LineReader& log, std::span<MonthCharging> versions) {
  const ReportDays& reportDays = *versions.front().reportDays;
  std::string spill;
  spill.reserve(kLineBufferSize);
  std::string_view view;
  Screening screening(versions.front().screen);
  ConnectionRecord record;
  ConnectionFields fields;
  while (log.next(spill, view)) {
    const bool hasFields = readConnectionFields(view, fields);
    if (hasFields && connectionRecordOf(fields, record, reportDays)) {
      const std::int64_t day = connectionStartDay(fields);
      for (MonthCharging& version : versions) {
        if (day < version.reportDays->versionFrom || day >= version.reportDays->versionUntil) continue;
        version.charger->charge(record, *version.usage);
        screening.connection(fields, record, reportDays);
        break;
      }
    } else if (screening.rejected(view.substr(0, view.find('\n')), hasFields, fields, reportDays)) {
      ++screening.suspects;
    }
  }
  if (versions.front().screen != nullptr) versions.front().screen->suspects += screening.suspects;
}

}  // namespace

void chargeLogMonths(LineReader& log, std::span<MonthCharging> months, std::string_view file) {
  if (months.empty()) return;
  if (quietVersions(months)) {
    chargeVersionsQuietly(log, months);
    return;
  }
  // Never moved: each screening may point into its pass.
  std::vector<MonthPass> passes(months.size());
  for (std::size_t i = 0; i < months.size(); ++i) {
    passes[i].screening.keepIn(months[i].screen);
    passes[i].connection.file = file;
    passes[i].hasTerms = months[i].charger->plan().terms.any();
    passes[i].sumsOnly = !passes[i].hasTerms && !months[i].receiver;
    passes[i].firstDay = months[i].reportDays->newYear + months[i].reportDays->firstDay;
    passes[i].lastDay = months[i].reportDays->newYear + months[i].reportDays->lastDay;
    passes[i].reportMonth = std::int64_t{months[i].reportDays->year} * 12 + months[i].reportDays->month;
  }
  const TimeZone* timeZone = months.front().reportDays->timeZone;
  std::string spill;
  spill.reserve(kLineBufferSize);
  std::string_view view;
  LineNumbering numbering;
  ConnectionFields fields;
  ConnectionFields shifted;  // the fields as charged, over a clock change
  while (log.next(spill, view)) {
    const std::size_t lineNumber = numbering.next(view);
    const bool hasFields = readConnectionFields(view, fields);
    const bool overClockChange = hasFields && timeZone != nullptr && readOverClockChange(*timeZone, fields, shifted);
    const ConnectionFields& chargedFields = overClockChange ? shifted : fields;
    // Most lines belong to one month at most, found by their date: the others pass them over.
    const std::optional<std::int64_t> date = hasFields ? decidingDate(chargedFields) : std::nullopt;
    // Whether a line without fields is one to look at closer does not depend on the month, nor
    // does most of what decides it for a line with fields.
    std::optional<bool> suspectWithoutFields;
    const bool oddDate = hasFields && dateIsSuspect(fields);
    const std::int64_t lineMonth = std::int64_t{fields.year} * 12 + fields.month;
    for (std::size_t i = 0; i < months.size(); ++i) {
      // Another version of the tariff charges it, and screens it.
      if (hasFields && months[i].reportDays->versioned() && !startsInVersion(fields, *months[i].reportDays)) continue;
      const bool mayHold = !date || (*date >= passes[i].firstDay && *date <= passes[i].lastDay);
      if (hasFields && mayHold && chargeMonthLine(months[i], passes[i], fields, chargedFields, overClockChange, lineNumber)) continue;
      // A line with fields is judged by them alone.
      bool suspect = false;
      if (hasFields) {
        suspect = passes[i].screening.rejectedFields(oddDate, fields, lineMonth, months[i].reportDays->month,
                                                     passes[i].reportMonth);
      } else {
        if (!suspectWithoutFields) {
          suspectWithoutFields =
              rejectedLineIsSuspect(view.substr(0, view.find('\n')), false, fields, *months[i].reportDays);
        }
        suspect = *suspectWithoutFields;
      }
      passes[i].screening.suspects += suspect ? 1 : 0;
    }
  }
  for (std::size_t i = 0; i < months.size(); ++i) {
    if (months[i].screen != nullptr) months[i].screen->suspects += passes[i].screening.suspects;
  }
}

void chargeLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
               const ConnectionReceiver& receiver, std::string_view file, LogScreen* screen) {
  if (reportDays.timeZone != nullptr) {
    // The quiet loop reads every line as written; a clock change needs the fields first.
    chargeEach<true>(log, reportDays, charger, usage, receiver, file, screen);
  } else if (receiver || charger.plan().terms.any() || reportDays.versioned()) {
    // Money terms look at each connection on its own.
    chargeEach<false>(log, reportDays, charger, usage, receiver, file, screen);
  } else {
    chargeQuietly(log, reportDays, charger, usage, screen);
  }
}

}  // namespace telmony
