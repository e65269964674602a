/*
 * Prints a host's costs as a fixed-width text table: month and host, a row for each named tariff
 * level, then the Total. Costs are worked out while printing, as units times the plan's unit
 * price, and durations go through formatDuration to line up in their column.
 */
#include "report/host_report.h"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "run/console.h"

namespace telmony {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",
                                                     "May",     "June",     "July",      "August",
                                                     "September", "October", "November", "December"};

// Column widths; with the blank after the first column they add up to the 64 of a rule line.
constexpr int kTariffWidth = 16;
constexpr int kTimeWidth = 15;
constexpr int kSecondsPerUnitWidth = 11;
constexpr int kUnitsWidth = 8;
constexpr int kCostWidth = 13;
// A currency of up to this many characters keeps the Cost header as wide as its column.
constexpr int kCurrencyWidth = 3;
constexpr int kRuleLength = 64;

}  // namespace

// Hours are the largest unit and are not split into days: 90061 seconds give 25h 1m 1s. Up to 9999
// hours the text has 13 characters, two less than the time column.
std::string formatDuration(std::int64_t seconds) {
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = (seconds % 3600) / 60;
  const std::int64_t secs = (seconds % 3600) % 60;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%4" PRId64 "h %2" PRId64 "m %2" PRId64 "s", hours,
                                   minutes, secs);
  return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

void printHostReport(const ReportMonth& month, std::string_view hostName, const TariffPlan& plan,
                     const HostUsage& usage) {
  const std::string host(hostName);
  // The month must be 1 to 12, as it indexes the names unchecked.
  printOut("\nMonth: %s %d\n", kMonthNames[static_cast<std::size_t>(month.month - 1)], month.year);
  printOut("Host definition: %s\n", host.c_str());
  printOut("\n");
  // The Cost heading is printed in pieces of 9, 3 and 1 characters, together the 13 of its column.
  printOut("%-*.*s %*s%*s%*s%*s%*s%*s\n", kTariffWidth, kTariffWidth, "Tariff", kTimeWidth, "Time (sec)",
           kSecondsPerUnitWidth, "Sec/Unit", kUnitsWidth, "Units", kCostWidth - kCurrencyWidth - 1, "Cost (",
           kCurrencyWidth, plan.currency.c_str(), 1, ")");
  printRule(kRuleLength, '-');
  for (std::size_t level = 0; level < plan.levels.size(); ++level) {
    const TariffLevel& tariffLevel = plan.levels[level];
    // Skipped in place, as the same index has to serve the plan's levels and the usage.
    if (!tariffLevel.name) continue;
    const std::int64_t units = usage.unitsPerLevel[level];
    // Width and precision are both 16, so a longer name is cut instead of pushing the columns
    // right.
    printOut("%-*.*s %*s%*.2lf%*" PRId64 "%*.*lf\n", kTariffWidth, kTariffWidth, tariffLevel.name->c_str(),
             kTimeWidth, formatDuration(usage.secondsPerLevel[level]).c_str(), kSecondsPerUnitWidth,
             tariffLevel.secondsPerUnit, kUnitsWidth, units, kCostWidth, plan.precision,
             static_cast<double>(units) * plan.unitPrice);
  }
  printRule(kRuleLength, '-');
  // Taken from the usage's own totals, not summed from the rows above; the empty string fills the
  // Sec/Unit column.
  printOut("%-*.*s %*s%*s%*" PRId64 "%*.*lf\n", kTariffWidth, kTariffWidth, "Total", kTimeWidth,
           formatDuration(usage.totalSeconds).c_str(), kSecondsPerUnitWidth, "", kUnitsWidth, usage.totalUnits,
           kCostWidth, plan.precision, static_cast<double>(usage.totalUnits) * plan.unitPrice);
  printRule(kRuleLength, '*');
}

}  // namespace telmony
