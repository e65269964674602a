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

// The month's place in the run's months, from 0.
std::size_t rangeIndex(const MonthsOfRun& months, const ReportMonth& month) {
  return static_cast<std::size_t>(monthIndex(month) - monthIndex(months.first));
}

// Looks up a host's log and section once for the run's months, at the first of them.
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

// Whether the host's plan for the month may be charged, its section read once per year; what the
// reading and the validation found reported as a run of that month alone reports it, unless `quiet`.
bool planOverRange(RunContext& run, HostOverRange& host, const std::string& hostName, std::size_t listed,
                   const ReportMonth& month, Diagnostic& refusal, bool quiet) {
  const SectionReading section{
      run.settings.config, run.settings.configPath, hostName, host.log.sectionStart, false, listed};
  return acceptPlanOfYear(run, section, host.plans, month, refusal, quiet);
}

// The sections of --rate-as that can price each month of the range, accepted without a word: each
// month's own turn tells what they hold (readRatedPlans), where a run of that month alone would.
const std::vector<std::vector<RatedPlan>>& ratedOverRange(RunContext& run, MonthsOfRun& months) {
  if (months.rated) return *months.rated;
  months.rated.emplace();
  for (ReportMonth month = months.first;; month = nextMonth(month)) {
    std::vector<RatedPlan>& plans = months.rated->emplace_back();
    for (RatedSection& section : months.ratedSections) {
      Diagnostic refusal;
      if (const TariffPlan* plan = acceptRatedPlan(run, section, month, refusal, true)) {
        plans.push_back({section.name, plan});
      }
    }
    if (monthIndex(month) >= monthIndex(months.last)) break;
  }
  return *months.rated;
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

// "DM and EUR" where the versions that charged the month are priced in more than one currency;
// empty where they share one.
std::string versionCurrencies(std::span<const HostResult> parts) {
  std::vector<std::string> currencies;
  for (const HostResult& part : parts) currencies.push_back(part.currency);
  return mixedCurrencies(currencies);
}

// The versions of the plan that hold in the month, where it has more than the plan itself.
std::vector<VersionInMonth> laterVersionsIn(const TariffPlan& plan, const ReportMonth& month) {
  if (plan.later.empty()) return {};
  std::vector<VersionInMonth> versions = versionsInMonth(plan, month);
  if (versions.size() > 1 || versions.front().from) return versions;
  return {};
}

// The chargings of a host's month: one of its plan, or one for each version of its tariff that holds
// in it with the offers of --rate-as over all its connections, as a month alone charges them. Never
// moved: the pass over the log points into it.
class MonthChargings {
 public:
  MonthChargings(const RunSettings& settings, const TariffPlan& plan, const ReportMonth& month,
                 const std::string& hostName, HostChargingViews views)
      : versions_(laterVersionsIn(plan, month)) {
    if (versions_.empty()) {
      plain_.emplace(plan, month, hostName, views, settings.zone());
      return;
    }
    rated_.reserve(views.rated.size());
    for (const RatedPlan& other : views.rated) rated_.emplace_back(other, month);
    views.rated = {};
    for (const VersionInMonth& version : versions_) {
      HostCharging& charging = *versioned_.emplace_back(
          std::make_unique<HostCharging>(*version.plan, month, hostName, views, settings.zone()));
      charging.limitToVersion(version);
    }
  }
  MonthChargings(const MonthChargings&) = delete;
  MonthChargings& operator=(const MonthChargings&) = delete;

  bool hasVersions() const { return !versions_.empty(); }
  // The entries of the pass: the plan's charging, or one for each version.
  std::size_t size() const { return plain_ ? 1 : versioned_.size(); }
  HostCharging& at(std::size_t i) { return plain_ ? *plain_ : *versioned_[i]; }
  // What the output is told of the host before its connections.
  const HostResult& header() const { return plain_ ? plain_->result() : versioned_[monthVersionOf(versions_)]->result(); }
  // What the charging of the log hands a connection of entry `i` to: its charging, and the offers of
  // --rate-as over the versions.
  ConnectionReceiver receiver(std::size_t i) {
    ConnectionReceiver own = at(i).receiver();
    if (rated_.empty()) return own;
    return [this, own](const ChargedConnection& connection) {
      if (own) own(connection);
      for (RatedCharging& other : rated_) other.charge(connection);
    };
  }

  // The month's result once the log is charged. Versions priced in more than one currency leave
  // `mixed` set, which skips the host.
  HostResult finish(bool failed, const std::string& hostName, const std::string& configPath,
                    std::optional<Diagnostic>& mixed) {
    if (failed || plain_) return at(0).finish();
    return finishVersions(hostName, configPath, mixed);
  }

 private:
  HostResult finishVersions(const std::string& hostName, const std::string& configPath,
                            std::optional<Diagnostic>& mixed);

  std::vector<VersionInMonth> versions_;  // none where the plan alone charges the month
  std::optional<HostCharging> plain_;
  std::vector<std::unique_ptr<HostCharging>> versioned_;
  std::vector<RatedCharging> rated_;
};

// One result of the versions: their shares of the month, and the offers of --rate-as over them all.
HostResult MonthChargings::finishVersions(const std::string& hostName, const std::string& configPath,
                                          std::optional<Diagnostic>& mixed) {
  std::vector<HostResult> parts;
  std::vector<std::optional<std::int64_t>> froms;
  for (std::size_t i = 0; i < versioned_.size(); ++i) {
    HostResult part = versioned_[i]->finish();
    if (!versionShown(versions_[i], part.total.seconds, part.total.units)) continue;
    parts.push_back(std::move(part));
    froms.push_back(versions_[i].from);
  }
  if (std::string currencies = versionCurrencies(parts); !currencies.empty()) {
    // No Total adds amounts of two currencies: the host is skipped, as one whose log failed is.
    Diagnostic failure = diagnosticOf(DiagnosticKind::versionCurrencies, hostName, configPath);
    failure.reason = std::move(currencies);
    mixed = std::move(failure);
    return std::move(parts.front());
  }
  HostResult result = combinedVersions(std::move(parts), froms);
  for (const RatedCharging& other : rated_) result.rated.push_back(other.finish(result));
  return result;
}

// The sections of --rate-as that price the month.
std::span<const RatedPlan> ratedIn(RunContext& run, MonthsOfRun& months, const ReportMonth& month) {
  if (run.settings.options.rateAs.empty()) return {};
  return ratedOverRange(run, months)[rangeIndex(months, month)];
}

// The views of a month's charging, as a month alone has them; single connections only where `live`.
HostChargingViews monthViews(RunContext& run, MonthsOfRun& months, const ReportMonth& month, MonthOverRange& kept,
                             bool live) {
  return {.days = run.settings.options.daily,
          .rated = ratedIn(run, months, month),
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
  // By month from the range's first; none where not charged.
  std::unique_ptr<std::optional<MonthChargings>[]> months;
  std::map<int, Charger*> chargers;  // by year
  std::vector<MonthCharging> entries;
  std::vector<ReportMonth> counted;  // the months charged, whose findings read otherwise are counted
};

// Adds a month to the reading. The month being reported (`live`) hands its connections to the
// output as they are read; where the output shows single connections, a later month's are held and
// the month is charged from them at its turn.
void addToReading(RunContext& run, MonthsOfRun& months, HostOverRange& host, const std::string& hostName,
                  const ReportMonth& month, bool live, RangeReading& reading) {
  const std::size_t index = rangeIndex(months, month);
  MonthOverRange& kept = host.months[index];
  const TariffPlan& plan = *host.plans.at(month.year).plan;
  const bool held = !live && run.output.showsConnections();
  if (held) kept.held = std::make_unique<HeldMonth>();
  MonthChargings& chargings = reading.months[index].emplace(
      run.settings, plan, month, hostName, held ? HostChargingViews{} : monthViews(run, months, month, kept, live));
  for (std::size_t i = 0; i < chargings.size(); ++i) {
    HostCharging& charging = chargings.at(i);
    // The months of a year share the charger of the first of them, as they share the plan: its memory
    // of the plan is made once.
    Charger* charger = &charging.charger();
    if (!chargings.hasVersions()) {
      Charger*& shared = reading.chargers[month.year];
      if (shared == nullptr) shared = charger;
      charger = shared;
    }
    reading.entries.push_back({&charging.reportDays(), charger, &charging.usage(),
                               held ? holderOf(*kept.held, static_cast<std::uint32_t>(i)) : chargings.receiver(i)});
  }
  if (!live && !held && chargings.hasVersions()) kept.header = std::make_unique<HostResult>(chargings.header());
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

// Charges the host's log once for every month of the range from `from` on whose plan may be charged,
// `from` itself the month being reported, whose plan was accepted: its result.
HostResult chargeOverRange(RunContext& run, MonthsOfRun& months, HostOverRange& host, const ListedHost& listed,
                           const ReportMonth& from) {
  const std::string& hostName = listed.name;
  host.charged = true;
  host.months.resize(rangeIndex(months, months.last) + 1);
  RangeReading reading;
  reading.months = std::make_unique<std::optional<MonthChargings>[]>(host.months.size());
  for (ReportMonth month = from;; month = nextMonth(month)) {
    const bool live = monthIndex(month) == monthIndex(from);
    Diagnostic refusal;
    if (live || planOverRange(run, host, hostName, listed.listed, month, refusal, true)) {
      addToReading(run, months, host, hostName, month, live, reading);
    }
    if (monthIndex(month) >= monthIndex(months.last)) break;
  }
  const std::size_t first = rangeIndex(months, from);
  run.output.beginHost(reading.months[first]->header());
  LogFindingCount& count = *run.readOtherwise;
  count.restart(reading.counted, hostName, run.settings.zone());
  std::optional<Diagnostic> failure = readOverRange(run, host, hostName, reading.entries, count);
  for (std::size_t index = 0; index < host.months.size(); ++index) {
    MonthOverRange& kept = host.months[index];
    if (!reading.months[index] || index == first) continue;
    kept.failed = failure.has_value();
    if (kept.held) continue;
    keepMonth(host, kept,
              reading.months[index]->finish(kept.failed, hostName, run.settings.configPath, kept.mixedCurrencies));
  }
  for (std::size_t i = 0; i < reading.counted.size(); ++i) {
    std::vector<FindingCounts> files = count.countsOf(i);
    std::erase_if(files, [](const FindingCounts& file) { return file.lines == 0; });
    host.months[rangeIndex(months, reading.counted[i])].linesReadOtherwise = std::move(files);
  }
  host.failure = std::move(failure);
  MonthOverRange& live = host.months[first];
  live.failed = host.failure.has_value();
  HostResult result =
      reading.months[first]->finish(live.failed, hostName, run.settings.configPath, live.mixedCurrencies);
  // Every month left is validated: the plans, 50 kB each, need not stay for the months to come,
  // unless a month is charged at its turn or compared with a bill.
  if (run.settings.bill == nullptr && !run.output.showsConnections()) {
    for (auto& entry : host.plans) entry.second.plan.reset();
  }
  return result;
}

// A later month whose connections were held: charged now from them, in the order of the log, as a
// month alone charges its log, the output told of each.
HostResult chargeHeldMonth(RunContext& run, MonthsOfRun& months, HostOverRange& host, const std::string& hostName,
                           const ReportMonth& month, MonthOverRange& kept) {
  MonthChargings chargings(run.settings, *host.plans.at(month.year).plan, month, hostName,
                           monthViews(run, months, month, kept, true));
  run.output.beginHost(chargings.header());
  std::vector<ConnectionReceiver> receivers;
  for (std::size_t i = 0; i < chargings.size(); ++i) receivers.push_back(chargings.receiver(i));
  // One connection for each entry, as the reading keeps: what one version's terms made stays its own.
  std::vector<ChargedConnection> connections(chargings.size());
  for (const HeldConnection& held : kept.held->connections) {
    HostCharging& charging = chargings.at(held.entry);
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
  return chargings.finish(kept.failed, hostName, run.settings.configPath, kept.mixedCurrencies);
}

// A month after the one the log was charged in: charged now from its connections held, or as kept.
HostResult laterMonth(RunContext& run, MonthsOfRun& months, HostOverRange& host, const std::string& hostName,
                      const ReportMonth& month) {
  MonthOverRange& kept = host.months[rangeIndex(months, month)];
  return kept.held ? chargeHeldMonth(run, months, host, hostName, month, kept) : monthResult(run, host, kept);
}

// Treats one matching host for a month: its log looked up and its section read at the first month,
// its log charged for every month at the first it is charged in.
bool reportHostMonth(RunContext& run, MonthsOfRun& months, const ListedHost& listed, const ReportMonth& month,
                     CurrencyTotalList& totals) {
  const std::string& hostName = listed.name;
  std::unique_ptr<HostOverRange>& kept = months.hosts[listed.listed];
  if (!kept) kept = std::make_unique<HostOverRange>();
  HostOverRange& host = *kept;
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
  if (!planOverRange(run, host, hostName, listed.listed, month, refusal, false)) {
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
  HostResult result = host.charged ? laterMonth(run, months, host, hostName, month)
                                    : chargeOverRange(run, months, host, listed, month);
  MonthOverRange& charged = host.months[rangeIndex(months, month)];
  if (run.settings.bill != nullptr && !charged.failed && !charged.mixedCurrencies) {
    compareWithBill(run, host.log, *host.plans.at(month.year).plan, month, charged.logged, result);
    charged.logged = {};
  }
  const FindingCounts& sectionReadOtherwise = host.plans[month.year].readOtherwise;
  return finishHost(run, listed, month, host.log, {sectionReadOtherwise, charged.linesReadOtherwise},
                    std::move(result), charged.failed ? host.failure : charged.mixedCurrencies, totals);
}

}  // namespace

bool reportOverRange(RunContext& run, MonthsOfRun& months, const ListedHost& listed, const ReportMonth& month,
                     CurrencyTotalList& totals) {
  const bool shown = reportHostMonth(run, months, listed, month, totals);
  // After the run's last month nothing of the host is asked again: a run of many hosts keeps none.
  if (monthIndex(month) >= monthIndex(months.last)) months.hosts[listed.listed].reset();
  return shown;
}

}  // namespace telmony
