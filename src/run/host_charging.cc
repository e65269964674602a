#include "run/host_charging.h"

#include "report/output.h"
#include "report/rated_as.h"
#include "report/views.h"

namespace telmony {

HostCharging::HostCharging(const TariffPlan& plan, const ReportMonth& month, std::string_view hostName,
                           const HostChargingViews& views, const TimeZone* timeZone)
    : plan_(plan),
      views_(views),
      result_(hostHeaderOf(month, hostName, plan)),
      reportDays_(reportDaysOf(month)),
      charger_(plan),
      ratedUsage_(views.rated.size()) {
  reportDays_.timeZone = timeZone;
  if (views.days) {
    result_.days = daysOf(month, &plan);
    nameDays(*result_.days, plan.dateNames);
  }
  // Each other tariff charges the very connections the host's own charging hands on.
  for (const RatedPlan& rated : views.rated) ratedChargers_.push_back(std::make_unique<Charger>(*rated.plan));
  if (views_.output != nullptr && !views_.output->showsConnections()) views_.output = nullptr;
}

ConnectionReceiver HostCharging::receiver() {
  if (views_.output == nullptr && !result_.days && ratedChargers_.empty()) return {};
  return [this](const ChargedConnection& connection) { take(connection); };
}

void HostCharging::take(const ChargedConnection& connection) {
  if (result_.days) addToDays(*result_.days, reportDays_, connection);
  for (std::size_t i = 0; i < ratedChargers_.size(); ++i) chargeUnderOtherPlan(*ratedChargers_[i], connection, ratedUsage_[i]);
  ++result_.connections;
  if (views_.output != nullptr) views_.output->connection(result_, connection);
}

HostResult HostCharging::finish() {
  setFigures(result_, plan_, usage_);
  if (result_.days) finishDays(*result_.days, plan_.unitPrice);
  for (std::size_t i = 0; i < views_.rated.size(); ++i) {
    result_.rated.push_back(ratedResultOf(views_.rated[i].section, *views_.rated[i].plan, ratedUsage_[i], result_));
  }
  return std::move(result_);
}

}  // namespace telmony
