#include "report/text_report.h"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "io/console.h"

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

}  // namespace

std::string formatDuration(std::int64_t seconds) {
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = (seconds % 3600) / 60;
  const std::int64_t secs = (seconds % 3600) % 60;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%4" PRId64 "h %2" PRId64 "m %2" PRId64 "s", hours,
                                   minutes, secs);
  return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

void printHostReport(const HostResult& result) {
  printOut("\nMonth: %s %d\n", kMonthNames[static_cast<std::size_t>(result.month.month - 1)], result.month.year);
  printOut("Host definition: %s\n", result.host.c_str());
  printOut("\n");
  printOut("%-*.*s %*s%*s%*s%*s%*s%*s\n", kTariffWidth, kTariffWidth, "Tariff", kTimeWidth, "Time (sec)",
           kSecondsPerUnitWidth, "Sec/Unit", kUnitsWidth, "Units", kCostWidth - kCurrencyWidth - 1, "Cost (",
           kCurrencyWidth, result.currency.c_str(), 1, ")");
  printRule(kRuleWidth, '-');
  for (const LevelResult& level : result.levels) {
    printOut("%-*.*s %*s%*.2lf%*" PRId64 "%*.*lf\n", kTariffWidth, kTariffWidth, level.name.c_str(), kTimeWidth,
             formatDuration(level.seconds).c_str(), kSecondsPerUnitWidth, level.secondsPerUnit, kUnitsWidth,
             level.units, kCostWidth, result.precision, level.cost);
  }
  printRule(kRuleWidth, '-');
  printOut("%-*.*s %*s%*s%*" PRId64 "%*.*lf\n", kTariffWidth, kTariffWidth, "Total", kTimeWidth,
           formatDuration(result.total.seconds).c_str(), kSecondsPerUnitWidth, "", kUnitsWidth, result.total.units,
           kCostWidth, result.precision, result.total.cost);
  printRule(kRuleWidth, '*');
}

void printCurrencyTotals(const CurrencyTotalList& list) {
  printOut("\nTotal amount all hosts\n");
  printRule(kRuleWidth, '-');
  for (const CurrencyTotal& entry : list.entries) {
    printOut("%12.*lf  %s\n", entry.precision, entry.amount, entry.currency.c_str());
  }
  printRule(kRuleWidth, '*');
}

}  // namespace telmony
