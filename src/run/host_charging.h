// The charging of one host's month: the host's own charger, the chargers of the other tariffs it is
// compared with, its days and its count of connections, all fed by the connections of its log.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/charging.h"
#include "accounting/log_charging.h"
#include "accounting/record.h"
#include "base/month.h"
#include "report/host_result.h"
#include "tariff/plan.h"

namespace telmony {

class ReportOutput;
struct TimeZone;

// Another tariff that a host's connections are charged under as well: a section of --rate-as.
struct RatedPlan {
  std::string section;
  std::unique_ptr<TariffPlan> plan;
};

// What a host's charging is asked to give beside the levels and the Total.
struct HostChargingViews {
  bool days = false;                 // the cost of every day of the month
  std::span<const RatedPlan> rated;  // the other tariffs
  ReportOutput* output = nullptr;    // where single connections go, where the output shows them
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

  // Charges only the connections that start from the day `from` up to the day before `until` (days
  // since 1 January 1970): those of the version of the tariff that this charging's plan is.
  void limitToVersion(std::int64_t from, std::int64_t until) {
    reportDays_.versionFrom = from;
    reportDays_.versionUntil = until;
  }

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
  std::vector<std::unique_ptr<Charger>> ratedChargers_;
  std::vector<HostUsage> ratedUsage_;
};

}  // namespace telmony
