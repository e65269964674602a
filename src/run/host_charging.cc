#include "run/host_charging.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "accounting/clock_change.h"
#include "base/format.h"

#include "report/output.h"
#include "report/rated_as.h"
#include "report/views.h"

namespace telmony {

std::vector<VersionInMonth> versionsInMonth(const TariffPlan& plan, const ReportMonth& month) {
  const ReportDays days = reportDaysOf(month);
  const std::int64_t first = days.newYear + days.firstDay;
  const std::int64_t last = days.newYear + days.lastDay;
  std::vector<VersionInMonth> versions;
  const std::shared_ptr<const TariffPlan> none;
  for (std::size_t i = 0; i <= plan.later.size(); ++i) {
    VersionInMonth version;
    version.plan = i == 0 ? std::shared_ptr<const TariffPlan>(none, &plan) : plan.later[i - 1].plan;
    if (i > 0) version.from = version.since = plan.later[i - 1].from;
    if (i < plan.later.size()) version.until = plan.later[i].from;
    if (version.until < first || version.since > last) continue;
    version.firstDay = version.since <= first && version.until > first;
    version.holdsInMonth = version.until > first;
    if (!version.firstDay) {
      auto share = std::make_shared<TariffPlan>(*version.plan);
      share->terms.periodFee.reset();
      share->terms.includedUnits.reset();
      share->terms.budget.reset();
      version.plan = std::move(share);
    }
    versions.push_back(std::move(version));
  }
  // A connection that began before the days of the first of them, and that its length carries into
  // the month, is charged rather than lost.
  versions.front().since = std::numeric_limits<std::int64_t>::min();
  int precision = 0;
  for (const VersionInMonth& version : versions) {
    if (version.holdsInMonth) precision = std::max(precision, version.plan->precision);
  }
  for (VersionInMonth& version : versions) version.precision = precision;
  return versions;
}

namespace {

// An amount that prints as money: finite, and small enough that a double holds its last decimal.
bool isMoney(double amount, int precision) {
  return std::isfinite(amount) && std::fabs(amount) * std::pow(10.0, precision) < 9007199254740992.0;  // 2^53
}

void addTermAmounts(std::vector<double>& amounts, const std::optional<TermsResult>& terms) {
  if (!terms) return;
  for (const double amount : {terms->minimumCost, terms->includedCost, terms->connectionFees, terms->periodFee}) {
    amounts.push_back(amount);
  }
}

// A connection that runs past the end of the month or period is billed whole, on the bill of the
// month it starts in: as the bill compares it, its units over its whole length (the report charges
// the rest in the next month). Charged again only where it reaches the month's last day, and read
// as the report reads it: over a clock change, for the real time passed, each part on its clock.
LoggedCall billedWhole(const ChargedConnection& connection, const TariffPlan& plan, const ReportDays& days,
                       double unitPrice) {
  const MoneyTerms* terms = plan.terms.any() ? &plan.terms : nullptr;
  LoggedCall call = loggedCallOf(connection, unitPrice, terms);
  if (connection.record.endDay < days.lastDay) return call;
  constexpr std::int64_t kDaysBeyond = 31;  // longer than a connection the bill lists as one call
  ReportDays whole = days;
  whole.lastDay += kDaysBeyond;
  ChargedConnection all;
  all.fields = connection.fields;
  ClockParts parts;
  if (connection.clockPartCount > 0 && days.timeZone != nullptr &&
      readOverClockChange(*days.timeZone, connection.fields, all.fields)) {
    parts = clockPartsOf(*days.timeZone, connection.fields);
  }
  Charger charger(plan);
  HostUsage usage;
  if (!chargeConnectionFields(all, whole, charger, usage, parts.count > 0 ? &parts : nullptr) ||
      usage.totalSeconds <= connection.usage.totalSeconds) {
    return call;
  }
  const LoggedCall longer = loggedCallOf(all, unitPrice, terms);
  call.units = longer.units;
  call.amount = longer.amount;
  return call;
}


void addVersionAmounts(std::vector<double>& amounts, std::span<const VersionResult> versions) {
  for (const VersionResult& version : versions) {
    amounts.push_back(version.total.cost);
    addTermAmounts(amounts, version.terms);
  }
}

// The refusal of what `subject` names, where one of `amounts` is no money.
std::optional<Diagnostic> refusalOf(std::span<const double> amounts, int precision, const std::string& subject,
                                    const std::string& currency, const std::string& path) {
  std::optional<double> worst;
  for (const double amount : amounts) {
    if (!isMoney(amount, precision) && (!worst || !(std::fabs(amount) <= std::fabs(*worst)))) worst = amount;
  }
  if (!worst) return std::nullopt;
  Diagnostic refused = diagnosticOf(DiagnosticKind::amountsNotMoney, subject, path);
  refused.reason = formatText("%g %s", *worst, currency.c_str());
  return refused;
}

}  // namespace

std::optional<Diagnostic> amountsNotMoney(const HostResult& result, const std::string& configPath) {
  std::vector<double> amounts = {result.total.cost};
  for (const LevelResult& level : result.levels) amounts.push_back(level.cost);
  addTermAmounts(amounts, result.terms);
  addVersionAmounts(amounts, result.versions);
  return refusalOf(amounts, result.precision, result.host, result.currency, configPath);
}

std::optional<Diagnostic> amountsNotMoney(const RatedResult& rated, const std::string& path) {
  std::vector<double> amounts = {rated.total.cost, rated.difference};
  addTermAmounts(amounts, rated.terms);
  addVersionAmounts(amounts, rated.versions);
  std::optional<Diagnostic> refused = refusalOf(amounts, rated.precision, rated.section, rated.currency, path);
  if (refused) refused->host = rated.section;
  return refused;
}

std::size_t monthVersionOf(std::span<const VersionInMonth> versions) {
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (versions[i].firstDay) return i;
  }
  return 0;
}

std::string versionLabelOf(const VersionInMonth& version) {
  return versionLabelOf(version.from, version.until == std::numeric_limits<std::int64_t>::max()
                                          ? std::nullopt
                                          : std::optional<std::int64_t>(version.until));
}

RatedCharging::RatedCharging(const RatedPlan& rated, const ReportMonth& month)
    : rated_(&rated), versions_(versionsInMonth(*rated.plan, month)), usage_(versions_.size()) {
  // Chargers, usages and versions share one index, which versionOf() returns.
  for (const VersionInMonth& version : versions_) chargers_.push_back(std::make_unique<Charger>(*version.plan));
}

std::size_t RatedCharging::versionOf(const ChargedConnection& connection) const {
  if (versions_.size() == 1) return 0;
  const std::int64_t day = connectionStartDay(connection.fields);
  // Finds the last version whose `since` is not after the day. With later versions starting on
  // days 100 and 115, day 114 gives index 1 and day 115 gives index 2.
  std::size_t index = 0;
  while (index + 1 < versions_.size() && day >= versions_[index + 1].since) ++index;
  return index;
}

void RatedCharging::charge(const ChargedConnection& connection) {
  const std::size_t version = versionOf(connection);
  chargeUnderOtherPlan(*chargers_[version], connection, usage_[version]);
}

RatedResult RatedCharging::finish(const HostResult& own) const {
  std::vector<RatedVersionUsage> parts;
  for (std::size_t i = 0; i < versions_.size(); ++i) {
    if (!versionShown(versions_[i], usage_[i].totalSeconds, usage_[i].totalUnits)) continue;
    // The parts only point to plans and usages held by this object.
    parts.push_back({versions_[i].plan.get(), versions_[i].from, &usage_[i]});
  }
  return ratedResultOf(rated_->section, parts, own);
}

HostCharging::HostCharging(const TariffPlan& plan, const ReportMonth& month, std::string_view hostName,
                           const HostChargingViews& views, const TimeZone* timeZone)
    : plan_(plan),
      views_(views),
      result_(hostHeaderOf(month, hostName, plan)),
      reportDays_(reportDaysOf(month)),
      charger_(plan) {
  // A zone whose clock does not change around the month reads every line as written: the plain loop
  // charges it.
  reportDays_.clockZone = timeZone;
  const std::int64_t first = reportDays_.newYear + reportDays_.firstDay;
  const std::int64_t last = reportDays_.newYear + reportDays_.lastDay;
  if (timeZone != nullptr && clockChangesWithin(*timeZone, first - 2, last + 2)) reportDays_.timeZone = timeZone;
  if (views.days) {
    result_.days = daysOf(month, &plan);
    nameDays(*result_.days, plan.dateNames);
  }
  // Each other tariff charges the very connections the host's own charging hands on.
  rated_.reserve(views.rated.size());
  for (const RatedPlan& rated : views.rated) rated_.emplace_back(rated, month);
  if (views_.output != nullptr && !views_.output->showsConnections()) views_.output = nullptr;
}

ConnectionReceiver HostCharging::receiver() {
  if (views_.output == nullptr && !result_.days && rated_.empty() && views_.logged == nullptr) return {};
  return [this](const ChargedConnection& connection) { take(connection); };
}

void HostCharging::take(const ChargedConnection& connection) {
  if (result_.days) addToDays(*result_.days, reportDays_, connection);
  for (RatedCharging& rated : rated_) rated.charge(connection);
  ++result_.connections;
  if (views_.output != nullptr) views_.output->connection(result_, connection);
  // A connection continued from the month before is billed with that month.
  if (views_.logged != nullptr && connection.dated) {
    views_.logged->push_back(billedWhole(connection, plan_, reportDays_, result_.unitPrice));
  }
}

void HostCharging::limitToVersion(const VersionInMonth& version) {
  reportDays_.versionFrom = version.since;
  reportDays_.versionUntil = version.until;
  result_.chargedBy = versionLabelOf(version);
  result_.chargedFrom = version.from;
  result_.precision = version.precision;
}

HostResult HostCharging::finish() {
  setFigures(result_, plan_, usage_);
  if (result_.days) finishDays(*result_.days, plan_.unitPrice, plan_.conversion);
  for (const RatedCharging& rated : rated_) result_.rated.push_back(rated.finish(result_));
  return std::move(result_);
}

}  // namespace telmony
