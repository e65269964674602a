#include "report/host_result.h"

#include "base/format.h"

namespace telmony {

std::string formatAmount(double amount, int precision) {
  std::string text;
  appendFixed(text, amount, precision);
  return text;
}

HostResult hostResultOf(const ReportMonth& month, std::string_view hostName, const TariffPlan& plan,
                        const HostUsage& usage) {
  HostResult result;
  result.month = month;
  result.host = std::string(hostName);
  result.currency = plan.currency;
  result.precision = plan.precision;
  result.unitPrice = plan.unitPrice;
  for (std::size_t level = 0; level < plan.levels.size(); ++level) {
    const TariffLevel& tariffLevel = plan.levels[level];
    if (!tariffLevel.name) continue;
    LevelResult& row = result.levels.emplace_back();
    row.letter = static_cast<char>('a' + level);
    row.name = *tariffLevel.name;
    row.seconds = usage.secondsPerLevel[level];
    row.secondsPerUnit = tariffLevel.secondsPerUnit;
    row.units = usage.unitsPerLevel[level];
    row.cost = costOf(row.units, plan.unitPrice);
  }
  result.total = {usage.totalSeconds, usage.totalUnits, costOf(usage.totalUnits, plan.unitPrice)};
  return result;
}

}  // namespace telmony
