// The charging of one host's month: the host's own charger, the chargers of the other tariffs it is
// compared with, its days and its count of connections, all fed by the connections of its log.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/bill_match.h"
#include "accounting/charging.h"
#include "accounting/log_charging.h"
#include "accounting/record.h"
#include "base/month.h"
#include "report/host_result.h"
#include "tariff/plan.h"

namespace telmony {

class ReportOutput;
struct TimeZone;

// Another tariff that a host's connections are charged under as well: a section of --rate-as, its
// plan kept by the run's reading of the section.
struct RatedPlan {
  std::string section;
  const TariffPlan* plan = nullptr;
};

// A version of a tariff that holds in a month: its plan, the day it holds from (none for the section's
// first version) and the days whose connections it charges (by their start, in days since 1 January
// 1970).
struct VersionInMonth {
  std::shared_ptr<const TariffPlan> plan;
  std::optional<std::int64_t> from;
  std::int64_t since = std::numeric_limits<std::int64_t>::min();
  std::int64_t until = std::numeric_limits<std::int64_t>::max();
  bool firstDay = true;     // it holds on the first day of the month or period
  bool holdsInMonth = true;  // it holds on a day of the month or period, not only on the day before it
  // Decimals of every amount of the month: the most of the versions that hold on a day of it, so
  // that one table of the month has one number of decimals (a price written "u 0.10" and later
  // "u 0.100" shows every amount with 3).
  int precision = 0;
};

// The versions of the plan that hold on a day of the month or period, or on the day before it (a
// connection begun then is charged in it too), in the order of their dates; the first of them also
// charges a connection begun before its days that the month still holds. A version that does not
// hold on the period's first day owes no period fee and has no included units of its own: its plan
// is a copy without them.
std::vector<VersionInMonth> versionsInMonth(const TariffPlan& plan, const ReportMonth& month);

// Where one of the host's amounts (its Total, a level's cost, a term's, a version's Total) is no
// money, not finite or too large to be shown to its last decimal, as a price or fee such as
// "u 1e308 EUR" makes them: the reason to refuse the host, with the largest of them. Nothing where
// every amount is money.
std::optional<Diagnostic> amountsNotMoney(const HostResult& result, const std::string& configPath);

// The same of another tariff's price of a host's month (its Total, difference, terms and versions):
// the reason to leave the section out of the comparison, with `path`, the file that holds it.
std::optional<Diagnostic> amountsNotMoney(const RatedResult& rated, const std::string& path);

// The place among `versions` of the month's version, the one in force on its first day: its currency
// and price are the month's, not those of the version of the day before it, whose share the month
// holds only for a connection begun then.
std::size_t monthVersionOf(std::span<const VersionInMonth> versions);

// Whether a version's share of the month is shown: every version that holds on a day of it, and the
// version of the day before it only where a connection begun then ran into the month.
inline bool versionShown(const VersionInMonth& version, std::int64_t seconds, std::int64_t units) {
  return version.holdsInMonth || seconds != 0 || units != 0;
}

// When a version holds, as the views of single connections name it: "from 15.04.1999", or for the
// section's first version "up to 14.04.1999".
std::string versionLabelOf(const VersionInMonth& version);

// What a host's charging is asked to give beside the levels and the Total.
struct HostChargingViews {
  bool days = false;                 // the cost of every day of the month
  std::span<const RatedPlan> rated;  // the other tariffs
  ReportOutput* output = nullptr;    // where single connections go, where the output shows them
  std::vector<LoggedCall>* logged = nullptr;  // with a bill: where each connection begun in the month goes
};

// The host's connections priced under another tariff (a section of --rate-as) as under its own: each
// connection by the version of that tariff in force on the day it starts, for its whole length, and
// the period fee and included units by the version of the period's first day.
class RatedCharging {
 public:
  RatedCharging(const RatedPlan& rated, const ReportMonth& month);

  // Charges a connection that the host's charging handed on.
  void charge(const ChargedConnection& connection);

  // What the tariff makes of the connections charged, against the host's own result.
  RatedResult finish(const HostResult& own) const;

 private:
  std::size_t versionOf(const ChargedConnection& connection) const;

  const RatedPlan* rated_;
  std::vector<VersionInMonth> versions_;
  std::vector<std::unique_ptr<Charger>> chargers_;  // by version
  std::vector<HostUsage> usage_;
};

class HostCharging {
 public:
  // `timeZone`, when given, is the zone whose clock changes a connection may run over.
  HostCharging(const TariffPlan& plan, const ReportMonth& month, std::string_view hostName,
               const HostChargingViews& views, const TimeZone* timeZone);
  HostCharging(const HostCharging&) = delete;
  HostCharging& operator=(const HostCharging&) = delete;

  // The host's name, currency, precision, unit price and level names; its figures are empty.
  const HostResult& result() const { return result_; }
  const ReportDays& reportDays() const { return reportDays_; }
  Charger& charger() { return charger_; }
  HostUsage& usage() { return usage_; }

  // What the charging of the log hands each connection to: none where nothing needs single
  // connections, so that the plain charging loop serves. Valid as long as this charging lives.
  ConnectionReceiver receiver();

  // Charges only the connections that start on the days of `version`, the version of the tariff that
  // this charging's plan is, and names it to the view of single connections.
  void limitToVersion(const VersionInMonth& version);

  // Every figure of the host's month, once its log is charged.
  HostResult finish();

 private:
  void take(const ChargedConnection& connection);

  const TariffPlan& plan_;
  HostChargingViews views_;
  HostResult result_;
  ReportDays reportDays_;
  Charger charger_;
  HostUsage usage_;
  std::vector<RatedCharging> rated_;
};

}  // namespace telmony
