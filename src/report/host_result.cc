#include "report/host_result.h"

#include "base/format.h"

namespace telmony {

std::string formatAmount(double amount, int precision) {
  RowText text;
  text.putFixed(amount, precision);
  return std::string(text.view());
}

void CostTexts::reset(double unitPrice, int precision) {
  unitPrice_ = unitPrice;
  precision_ = precision;
  texts_.assign(static_cast<std::size_t>(kKept), std::string());
}

void CostTexts::putNew(RowText& row, std::int64_t units) {
  if (units < 0 || units >= kKept || texts_.empty()) {
    row.putFixed(costOf(units, unitPrice_), precision_);
    return;
  }
  std::string& text = texts_[static_cast<std::size_t>(units)];
  if (text.empty()) text = formatAmount(costOf(units, unitPrice_), precision_);
  row.put(text);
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
