#include "report/host_result.h"

#include "base/calendar.h"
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

HostResult hostHeaderOf(const ReportMonth& month, std::string_view hostName, const TariffPlan& plan) {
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
    row.secondsPerUnit = tariffLevel.secondsPerUnit;
  }
  return result;
}

void setFigures(HostResult& result, const TariffPlan& plan, const HostUsage& usage) {
  for (LevelResult& row : result.levels) {
    const auto level = static_cast<std::size_t>(row.letter - 'a');
    row.seconds = usage.secondsPerLevel[level];
    row.units = usage.unitsPerLevel[level];
    row.cost = costOf(row.units, plan.unitPrice);
  }
  result.total = {usage.totalSeconds, usage.totalUnits, costOf(usage.totalUnits, plan.unitPrice)};
}

HostResult hostResultOf(const ReportMonth& month, std::string_view hostName, const TariffPlan& plan,
                        const HostUsage& usage) {
  HostResult result = hostHeaderOf(month, hostName, plan);
  setFigures(result, plan, usage);
  return result;
}

DaysResult daysOf(const ReportMonth& month) {
  DaysResult days;
  days.month = month;
  const std::int64_t first = civilDays(month.billingDay, month.month, month.year);
  const std::int64_t next = civilDays(month.billingDay, std::int64_t{month.month} + 1, month.year);
  for (std::int64_t day = first; day < next; ++day) {
    const CivilDate date = civilDate(day);
    DayResult& row = days.rows.emplace_back();
    row.day = date.day;
    row.month = date.month;
    row.year = static_cast<int>(date.year);
    row.weekday = date.weekday;
  }
  return days;
}

void finishDays(DaysResult& days, double unitPrice) {
  days = DaysResult{days.month, std::move(days.rows)};
  for (DayResult& row : days.rows) {
    row.cost = costOf(row.units, unitPrice);
    days.seconds += row.seconds;
    days.connections += row.connections;
    days.units += row.units;
    if (row.units > days.mostUnits) days.mostUnits = row.units;
  }
  days.cost = costOf(days.units, unitPrice);
}

}  // namespace telmony
