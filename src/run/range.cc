#include "run/range.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "accounting/log_charging.h"
#include "base/text.h"
#include "run/files.h"
#include "run/host_charging.h"
#include "run/notes.h"
#include "run/rotated_logs.h"
#include "run/run_context.h"

namespace telmony {

namespace {

// What HostCharging::result() gives before any connection, made of the month's figures: the host's
// name, currency, precision, unit price, terms and levels, and its days, every figure 0.
HostResult headerOf(const HostResult& result) {
  HostResult header;
  header.month = result.month;
  header.host = result.host;
  header.currency = result.currency;
  header.precision = result.precision;
  header.unitPrice = result.unitPrice;
  if (result.terms) header.terms.emplace().offer = result.terms->offer;
  header.budget = result.budget;
  header.conversion = result.conversion;
  header.levels.reserve(result.levels.size());
  for (const LevelResult& level : result.levels) {
    header.levels.push_back({.letter = level.letter, .name = level.name, .secondsPerUnit = level.secondsPerUnit});
  }
  if (result.days) {
    DaysResult& days = header.days.emplace();
    days.month = result.days->month;
    if (result.days->terms) days.terms.emplace().offer = result.days->terms->offer;
    days.rows.reserve(result.days->rows.size());
    for (const DayResult& day : result.days->rows) {
      days.rows.push_back({.day = day.day, .month = day.month, .year = day.year, .weekday = day.weekday,
                           .holiday = day.holiday, .special = day.special, .name = day.name});
    }
  }
  return header;
}

// The month's place in the range, from 0.
std::size_t rangeIndex(const RangeSummary& range, const ReportMonth& month) {
  return static_cast<std::size_t>(monthIndex(month) - monthIndex(range.first));
}

// Looks up a host's log and section once for the range, as openHost does for a month.
void lookUpOverRange(RunContext& run, const std::string& hostName, const ReportMonth& month, HostOverRange& host) {
  host.lookedUp = true;
  FoundLog found = findHostLog(run.settings, run.rotationFinder, hostName, month);
  host.usedLog = found.used;
  if (found.notFound) {
    host.notFound = std::move(found);
    return;
  }
  DataFileLookup& lookup = found.lookup;
  std::vector<Rotation>& rotations = found.rotations;
  if (lookup.reader && lookup.reader->failed()) {
    host.skip = readFailure(DiagnosticKind::logReadFailed, lookup);
    return;
  }
  const std::optional<std::size_t> sectionStart = findHostSection(run.settings.config, hostName);
  if (!sectionStart) {
    if (lookup.reader) lookup.reader->close();
    host.skip = diagnosticOf(DiagnosticKind::hostNotDefined, hostName, run.settings.files.configName());
    return;
  }
  host.log.rotations = lookup.reader ? rotationsOf(run.rotationFinder, lookup) : std::move(rotations);
  host.log.log = std::move(lookup);
  host.log.sectionStart = *sectionStart;
}

// Whether the host's plan for the month may be charged, its section read once per year; reported as
// openHost reports it unless `quiet`.
bool planOverRange(RunContext& run, HostOverRange& host, const std::string& hostName, std::size_t listed,
                   const ReportMonth& month, Diagnostic& refusal, bool quiet) {
  const SectionReading section{
      run.settings.config, run.settings.configPath, hostName, host.log.sectionStart, false, listed};
  auto [entry, isNew] = host.plans.try_emplace(month.year);
  if (isNew) entry->second = readYearPlan(section, month.year, true, run.settings.options.currency.has_value());
  return acceptYearPlan(run, section, entry->second, month, refusal, quiet);
}

// The sections of --rate-as that can be read for each month of the range, read without a word: each
// month's own reading tells what it finds, where a run of that month alone would.
const std::vector<std::vector<RatedPlan>>& ratedOverRange(RunContext& run) {
  if (run.ratedOverRange) return *run.ratedOverRange;
  run.ratedOverRange.emplace();
  for (ReportMonth month = run.totals.range->first;; month = nextMonth(month)) {
    std::vector<RatedPlan>& plans = run.ratedOverRange->emplace_back();
    for (const std::string& name : run.settings.options.rateAs) {
      const std::string section = lowered(name);
      const std::optional<std::size_t> sectionStart = findHostSection(run.settings.ratedConfig, section);
      if (!sectionStart) continue;
      const SectionReading reading{run.settings.ratedConfig, run.settings.ratedPath, section, *sectionStart, true};
      YearPlan read = readYearPlan(reading, month.year, false, run.settings.options.currency.has_value());
      Diagnostic refusal;
      if (acceptYearPlan(run, reading, read, month, refusal, true)) {
        plans.push_back({section, std::move(read.plan)});
      }
    }
    if (monthIndex(month) >= monthIndex(run.totals.range->last)) break;
  }
  return *run.ratedOverRange;
}

// Keeps a month's result: as figures where it holds nothing but its figures and the year's plan.
void keepMonth(HostOverRange& host, MonthOverRange& kept, HostResult result) {
  const bool figuresOnly = !result.days && result.rated.empty() && !result.terms && result.versions.empty() &&
                           result.notes.empty() && result.chargedBy.empty() && !result.chargedFrom;
  if (!figuresOnly) {
    kept.result = std::make_unique<HostResult>(std::move(result));
    return;
  }
  kept.month = result.month;
  kept.total = result.total;
  kept.connections = result.connections;
  if (host.levelFigures.empty()) host.levelFigures.reserve(host.months.size() * result.levels.size());
  kept.firstLevelFigure = host.levelFigures.size();
  for (LevelResult& level : result.levels) {
    host.levelFigures.push_back({level.seconds, level.units, level.cost});
    level.seconds = 0;
    level.units = 0;
    level.cost = 0.0;
  }
  if (!host.yearResults.contains(result.month.year)) {
    result.total = {};
    result.connections = 0;
    host.yearResults.emplace(result.month.year, std::move(result));
  }
}

// A month's result as it was kept, the output told of the host before its figures.
HostResult monthResult(RunContext& run, HostOverRange& host, MonthOverRange& kept) {
  if (kept.result) {
    if (!kept.begun) run.output.beginHost(kept.header ? *kept.header : headerOf(*kept.result));
    return std::move(*kept.result);
  }
  // The result of the year, its figures 0, is the header of the month.
  HostResult result = host.yearResults.at(kept.month.year);
  result.month = kept.month;
  run.output.beginHost(result);
  result.total = kept.total;
  result.connections = kept.connections;
  for (std::size_t i = 0; i < result.levels.size(); ++i) {
    const LevelFigures& figures = host.levelFigures[kept.firstLevelFigure + i];
    result.levels[i].seconds = figures.seconds;
    result.levels[i].units = figures.units;
    result.levels[i].cost = figures.cost;
  }
  return result;
}

// The chargings of a host's month: one of its plan, or one for each version of its tariff that holds
// in it with the offers of --rate-as over all its connections, as a month alone charges them. Never
// moved: the pass over the log points into it.
struct MonthChargings {
  std::vector<VersionInMonth> versions;  // none where the plan alone charges the month
  std::vector<std::unique_ptr<HostCharging>> chargings;
  std::vector<RatedCharging> rated;

  // What the output is told of the host before its connections.
  const HostResult& header() const { return chargings[versions.empty() ? 0 : monthVersionOf(versions)]->result(); }
  // What the charging of the log hands a connection of entry `i` to.
  ConnectionReceiver receiver(std::size_t i) {
    return versions.empty() ? chargings[i]->receiver() : versionReceiver(*chargings[i], rated);
  }
};

// The versions of the plan that hold in the month, where it has more than the plan itself.
std::vector<VersionInMonth> laterVersionsIn(const TariffPlan& plan, const ReportMonth& month) {
  if (plan.later.empty()) return {};
  std::vector<VersionInMonth> versions = versionsInMonth(plan, month);
  if (versions.size() > 1 || versions.front().from) return versions;
  return {};
}

std::unique_ptr<MonthChargings> monthChargingsOf(const RunSettings& settings, const TariffPlan& plan,
                                                 const ReportMonth& month, const std::string& hostName,
                                                 HostChargingViews views) {
  auto made = std::make_unique<MonthChargings>();
  made->versions = laterVersionsIn(plan, month);
  if (made->versions.empty()) {
    made->chargings.push_back(std::make_unique<HostCharging>(plan, month, hostName, views, settings.zone()));
    return made;
  }
  made->rated.reserve(views.rated.size());
  for (const RatedPlan& other : views.rated) made->rated.emplace_back(other, month);
  views.rated = {};
  for (const VersionInMonth& version : made->versions) {
    HostCharging& charging = *made->chargings.emplace_back(
        std::make_unique<HostCharging>(*version.plan, month, hostName, views, settings.zone()));
    charging.limitToVersion(version);
  }
  return made;
}

// The month's result once the log is charged. Versions priced in more than one currency leave
// `mixed` set, which skips the host.
HostResult finishMonth(MonthChargings& month, bool failed, const std::string& hostName, const std::string& configPath,
                       std::optional<Diagnostic>& mixed) {
  if (failed || month.versions.empty()) return month.chargings.front()->finish();
  return finishVersions({month.versions, month.chargings, month.rated}, hostName, configPath, mixed);
}

// The sections of --rate-as that price the month.
std::span<const RatedPlan> ratedIn(RunContext& run, const ReportMonth& month) {
  if (run.settings.options.rateAs.empty()) return {};
  return ratedOverRange(run)[rangeIndex(*run.totals.range, month)];
}

// The views of a month's charging, as a month alone has them; single connections only where `live`.
HostChargingViews monthViews(RunContext& run, const ReportMonth& month, MonthOverRange& kept, bool live) {
  return {.days = run.settings.options.daily,
          .rated = ratedIn(run, month),
          .output = live ? &run.output : nullptr,
          .logged = run.settings.bill != nullptr ? &kept.logged : nullptr};
}

// Holds each connection that entry `entry` of a month charges, for the month's turn.
ConnectionReceiver holderOf(HeldMonth& held, std::uint32_t entry) {
  return [&held, entry](const ChargedConnection& connection) {
    HeldConnection& kept = held.connections.emplace_back();
    kept.fields = connection.fields;
    kept.record = connection.record;
    kept.file = connection.file;
    kept.line = connection.line;
    kept.entry = entry;
    if (connection.clockPartCount > 0) {
      held.clockParts.emplace_back(connection.clockParts, connection.clockPartCount);
      kept.clockParts = static_cast<std::uint32_t>(held.clockParts.size());
    }
  };
}

// The months of one reading of a host's log: their chargings, the charger that a year's months
// share, and the entries of the pass.
struct RangeReading {
  std::vector<std::unique_ptr<MonthChargings>> months;  // by month from the range's first; none where not charged
  std::map<int, Charger> chargers;  // by year
  std::vector<MonthCharging> entries;
  std::vector<ReportMonth> counted;  // the months charged, whose findings read otherwise are counted
};

// Adds a month to the reading. The month being reported (`live`) hands its connections to the
// output as they are read; where the output shows single connections, a later month's are held and
// the month is charged from them at its turn.
void addToReading(RunContext& run, HostOverRange& host, const std::string& hostName, const ReportMonth& month,
                  bool live, RangeReading& reading) {
  const std::size_t index = rangeIndex(*run.totals.range, month);
  MonthOverRange& kept = host.months[index];
  const TariffPlan& plan = *host.plans.at(month.year).plan;
  const bool held = !live && run.output.showsConnections();
  if (held) kept.held = std::make_unique<HeldMonth>();
  MonthChargings& chargings = *(reading.months[index] = monthChargingsOf(
                                    run.settings, plan, month, hostName,
                                    held ? HostChargingViews{} : monthViews(run, month, kept, live)));
  for (std::size_t i = 0; i < chargings.chargings.size(); ++i) {
    HostCharging& charging = *chargings.chargings[i];
    // The months of a year share one charger, as they share the plan: its memory of the plan is made once.
    Charger* charger =
        chargings.versions.empty() ? &reading.chargers.try_emplace(month.year, plan).first->second : &charging.charger();
    reading.entries.push_back({&charging.reportDays(), charger, &charging.usage(),
                               held ? holderOf(*kept.held, static_cast<std::uint32_t>(i)) : chargings.receiver(i)});
  }
  if (!live && !held && !chargings.versions.empty()) kept.header = std::make_unique<HostResult>(chargings.header());
  reading.counted.push_back(month);
}

// Charges the months of the pass in one reading of the host's log (and its rotations), counting
// what it holds read otherwise; why the reading failed, where it did. The log is let go after it.
std::optional<Diagnostic> readOverRange(RunContext& run, HostOverRange& host, const std::string& hostName,
                                        std::span<MonthCharging> months, LogFindingCount& count) {
  DataFileLookup& log = host.log.log;
  if (host.reopen) log = run.settings.files.openLog(hostName);
  std::optional<Diagnostic> failure;
  Diagnostic problem;
  if (run.settings.options.rotated) {
    if (!chargeRotatedLog(host.log.rotations, log, months, problem, &count, *run.settings.logFormat)) {
      failure = problem;
    }
  } else if (!log.reader) {
    failure = run.settings.files.logNotFound(hostName, log);
  } else if (log.reader->failed()) {
    failure = readFailure(DiagnosticKind::logReadFailed, log);
  } else {
    chargeLogFile(*run.settings.logFormat, *log.reader, months, log.path, &count);
    if (log.reader->failed()) failure = readFailure(DiagnosticKind::logReadFailed, log);
  }
  // The reader and its buffer of 128 kB go: a range of many hosts keeps no log open.
  host.log.hidesOther = run.settings.files.logsLookedUp() && hidesFileOfCurrentDirectory(log);
  host.log.passedOver = passedOverNotes(log);
  log.reader.reset();
  return failure;
}

// Charges the host's log once for every month of the range from `from` on whose plan may be charged.
void chargeOverRange(RunContext& run, HostOverRange& host, const std::string& hostName, std::size_t listed,
                     const ReportMonth& from) {
  host.charged = true;
  host.months.resize(rangeIndex(*run.totals.range, run.totals.range->last) + 1);
  RangeReading reading;
  reading.months.resize(host.months.size());
  for (ReportMonth month = from;; month = nextMonth(month)) {
    Diagnostic refusal;
    if (planOverRange(run, host, hostName, listed, month, refusal, true)) {
      addToReading(run, host, hostName, month, monthIndex(month) == monthIndex(from), reading);
    }
    if (monthIndex(month) >= monthIndex(run.totals.range->last)) break;
  }
  const std::size_t first = rangeIndex(*run.totals.range, from);
  run.output.beginHost(reading.months[first]->header());
  host.months[first].begun = true;
  LogFindingCount& count = *run.readOtherwise;
  count.restart(reading.counted, hostName, run.settings.zone());
  std::optional<Diagnostic> failure = readOverRange(run, host, hostName, reading.entries, count);
  for (std::size_t index = 0; index < reading.months.size(); ++index) {
    if (!reading.months[index]) continue;
    MonthOverRange& kept = host.months[index];
    kept.failed = failure.has_value();
    if (kept.held) continue;
    HostResult result =
        finishMonth(*reading.months[index], kept.failed, hostName, run.settings.configPath, kept.mixedCurrencies);
    if (index == first) {
      kept.result = std::make_unique<HostResult>(std::move(result));
    } else {
      keepMonth(host, kept, std::move(result));
    }
  }
  for (std::size_t i = 0; i < reading.counted.size(); ++i) {
    std::vector<FindingCounts> files = count.countsOf(i);
    std::erase_if(files, [](const FindingCounts& file) { return file.lines == 0; });
    host.months[rangeIndex(*run.totals.range, reading.counted[i])].linesReadOtherwise = std::move(files);
  }
  host.failure = std::move(failure);
  // Every month left is validated: the plans, 50 kB each, need not stay for the months to come,
  // unless a month is charged at its turn or compared with a bill.
  if (run.settings.bill == nullptr && !run.output.showsConnections()) {
    for (auto& entry : host.plans) entry.second.plan.reset();
  }
}

// A later month whose connections were held: charged now from them, in the order of the log, as a
// month alone charges its log, the output told of each.
HostResult chargeHeldMonth(RunContext& run, HostOverRange& host, const std::string& hostName,
                           const ReportMonth& month, MonthOverRange& kept) {
  const std::unique_ptr<MonthChargings> made = monthChargingsOf(
      run.settings, *host.plans.at(month.year).plan, month, hostName, monthViews(run, month, kept, true));
  MonthChargings& chargings = *made;
  run.output.beginHost(chargings.header());
  std::vector<ConnectionReceiver> receivers;
  for (std::size_t i = 0; i < chargings.chargings.size(); ++i) receivers.push_back(chargings.receiver(i));
  // One connection for each entry, as the reading keeps: what one version's terms made stays its own.
  std::vector<ChargedConnection> connections(chargings.chargings.size());
  for (const HeldConnection& held : kept.held->connections) {
    HostCharging& charging = *chargings.chargings[held.entry];
    ChargedConnection& connection = connections[held.entry];
    connection.fields = held.fields;
    connection.record = held.record;
    connection.file = held.file;
    connection.line = held.line;
    connection.clockPartCount = 0;
    if (held.clockParts > 0) {
      std::tie(connection.clockParts, connection.clockPartCount) = kept.held->clockParts[held.clockParts - 1];
    }
    chargeConnectionRecord(connection, charging.reportDays(), charging.charger(), charging.usage());
    if (receivers[held.entry]) receivers[held.entry](connection);
  }
  kept.held.reset();
  return finishMonth(chargings, kept.failed, hostName, run.settings.configPath, kept.mixedCurrencies);
}

}  // namespace

// Treats one matching host for a month of a range, as reportHost does, its log charged for every
// month at the first.
bool reportOverRange(RunContext& run, const std::string& hostName, std::size_t listed, const ReportMonth& month,
                     CurrencyTotalList& totals) {
  HostOverRange& host = run.overRange[listed];
  if (!host.lookedUp) lookUpOverRange(run, hostName, month, host);
  run.output.usedFile(host.usedLog);
  if (host.notFound) {
    skipNotFound(run.notes, run.sink, hostName, *host.notFound);
    return false;
  }
  if (host.skip) {
    skipHost(run.notes, run.sink, hostName, *host.skip);
    return false;
  }
  Diagnostic refusal;
  if (!planOverRange(run, host, hostName, listed, month, refusal, false)) {
    // No log stays open for a month that may never come.
    if (!host.charged && host.log.log.reader) {
      host.log.log.reader.reset();
      host.reopen = true;
    }
    skipHost(run.notes, run.sink, hostName, refusal);
    return false;
  }
  if (run.settings.options.rotated) {
    for (const Rotation& rotation : host.log.rotations) {
      run.output.usedFile({.host = hostName, .path = rotation.path, .read = true});
    }
  }
  if (!host.charged) chargeOverRange(run, host, hostName, listed, month);
  MonthOverRange& charged = host.months[rangeIndex(*run.totals.range, month)];
  HostResult result = charged.held ? chargeHeldMonth(run, host, hostName, month, charged) : monthResult(run, host, charged);
  if (run.settings.bill != nullptr && !charged.failed && !charged.mixedCurrencies) {
    compareWithBill(run, host.log, *host.plans.at(month.year).plan, month, charged.logged, result);
    charged.logged = {};
  }
  const FindingCounts& sectionReadOtherwise = host.plans[month.year].readOtherwise;
  return finishHost(run, {hostName, listed}, month, host.log, {sectionReadOtherwise, charged.linesReadOtherwise},
                    std::move(result), charged.failed ? host.failure : charged.mixedCurrencies, totals);
}

}  // namespace telmony
