#include "run/range.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "accounting/log_charging.h"
#include "base/text.h"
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

// The views of a host's months over a range: no single connections, which a range with a view of
// them charges month by month.
HostChargingViews viewsOverRange(const RunSettings& settings, std::span<const RatedPlan> rated) {
  return {.days = settings.options.daily, .rated = rated, .output = nullptr};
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
    run.output.beginHost(kept.header ? *kept.header : headerOf(*kept.result));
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

// Charges the host's log once for every month of the range from `from` on whose plan may be charged.
// The months of a year share one charger, as they share the plan: its memory of the plan is made once.
// A month of the range whose tariff has versions in it: a charging for each version, and the offers
// of --rate-as over all its connections. Never moved: the chargings of the pass point into it.
struct VersionedMonth {
  std::vector<VersionInMonth> versions;
  std::vector<std::unique_ptr<HostCharging>> chargings;
  std::vector<RatedCharging> rated;
};

// The versions of the plan that hold in the month, where it has more than the plan itself.
std::vector<VersionInMonth> laterVersionsIn(const TariffPlan& plan, const ReportMonth& month) {
  if (plan.later.empty()) return {};
  std::vector<VersionInMonth> versions = versionsInMonth(plan, month);
  if (versions.size() > 1 || versions.front().from) return versions;
  return {};
}

// Adds the chargings of a month of versions to the pass, as a month alone charges them.
void addVersionedMonth(RunContext& run, VersionedMonth& month, const ReportMonth& reportMonth,
                       const std::string& hostName, std::span<const RatedPlan> rated,
                       std::vector<MonthCharging>& pass) {
  month.rated.reserve(rated.size());
  for (const RatedPlan& plan : rated) month.rated.emplace_back(plan, reportMonth);
  const HostChargingViews views = viewsOverRange(run.settings, {});
  for (const VersionInMonth& version : month.versions) {
    HostCharging& charging = *month.chargings.emplace_back(std::make_unique<HostCharging>(
        *version.plan, reportMonth, hostName, views, run.settings.zone()));
    charging.limitToVersion(version);
    pass.push_back({&charging.reportDays(), &charging.charger(), &charging.usage(), versionReceiver(charging, month.rated)});
  }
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
  log.reader.reset();
  return failure;
}

void chargeOverRange(RunContext& run, HostOverRange& host, const std::string& hostName, std::size_t listed,
                     const ReportMonth& from) {
  host.charged = true;
  const std::vector<std::vector<RatedPlan>> none;
  const std::vector<std::vector<RatedPlan>>& rated = run.settings.options.rateAs.empty() ? none : ratedOverRange(run);
  host.months.resize(rangeIndex(*run.totals.range, run.totals.range->last) + 1);
  std::vector<std::optional<HostCharging>> chargings(host.months.size());  // never moved: the months point into them
  std::vector<std::unique_ptr<VersionedMonth>> versioned(host.months.size());
  std::map<int, Charger> chargers;  // by year
  std::vector<MonthCharging> months;
  std::vector<ReportMonth> counted;  // the months charged, whose findings read otherwise are counted
  for (ReportMonth month = from;; month = nextMonth(month)) {
    const std::size_t index = rangeIndex(*run.totals.range, month);
    Diagnostic refusal;
    if (planOverRange(run, host, hostName, listed, month, refusal, true)) {
      const TariffPlan& plan = *host.plans.at(month.year).plan;
      const std::span<const RatedPlan> monthRated = rated.empty() ? std::span<const RatedPlan>() : rated[index];
      counted.push_back(month);
      if (std::vector<VersionInMonth> versions = laterVersionsIn(plan, month); !versions.empty()) {
        VersionedMonth& versionedMonth = *(versioned[index] = std::make_unique<VersionedMonth>());
        versionedMonth.versions = std::move(versions);
        addVersionedMonth(run, versionedMonth, month, hostName, monthRated, months);
        host.months[index].header = std::make_unique<HostResult>(
            versionedMonth.chargings[monthVersionOf(versionedMonth.versions)]->result());
        if (monthIndex(month) >= monthIndex(run.totals.range->last)) break;
        continue;
      }
      const HostChargingViews views = viewsOverRange(run.settings, monthRated);
      HostCharging& charging = chargings[index].emplace(plan, month, hostName, views,
                                                        run.settings.zone());
      Charger& charger = chargers.try_emplace(month.year, plan).first->second;
      months.push_back({&charging.reportDays(), &charger, &charging.usage(), charging.receiver()});
    }
    if (monthIndex(month) >= monthIndex(run.totals.range->last)) break;
  }
  LogFindingCount& count = *run.readOtherwise;
  count.restart(counted, hostName, run.settings.zone());
  std::optional<Diagnostic> failure = readOverRange(run, host, hostName, months, count);
  for (std::size_t index = 0; index < chargings.size(); ++index) {
    MonthOverRange& kept = host.months[index];
    if (const VersionedMonth* month = versioned[index].get()) {
      keepMonth(host, kept,
                failure ? month->chargings.front()->finish()
                        : finishVersions({month->versions, month->chargings, month->rated}, hostName,
                                         run.settings.configPath, kept.mixedCurrencies));
    } else if (chargings[index]) {
      keepMonth(host, kept, chargings[index]->finish());
    } else {
      continue;
    }
    kept.failed = failure.has_value();
  }
  for (std::size_t i = 0; i < counted.size(); ++i) {
    std::vector<FindingCounts> files = count.countsOf(i);
    std::erase_if(files, [](const FindingCounts& file) { return file.lines == 0; });
    host.months[rangeIndex(*run.totals.range, counted[i])].linesReadOtherwise = std::move(files);
  }
  host.failure = std::move(failure);
  // Every month left is validated: the plans, 50 kB each, need not stay for the months to come.
  for (auto& entry : host.plans) entry.second.plan.reset();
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
  HostResult result = monthResult(run, host, charged);
  const FindingCounts& sectionReadOtherwise = host.plans[month.year].readOtherwise;
  return finishHost(run, {hostName, listed}, month, host.log, {sectionReadOtherwise, charged.linesReadOtherwise},
                    std::move(result), charged.failed ? host.failure : charged.mixedCurrencies, totals);
}

}  // namespace telmony
