#include "report/range_summary.h"

#include <array>
#include <cinttypes>

#include "base/format.h"
#include "io/console.h"
#include "report/text_report.h"

namespace telmony {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",
                                                     "May",     "June",     "July",      "August",
                                                     "September", "October", "November", "December"};

// The columns of the host's table, with the Sec/Unit column left empty.
constexpr int kMonthWidth = 16;
constexpr int kTimeWidth = 15;
constexpr int kSecondsPerUnitWidth = 11;
constexpr int kUnitsWidth = 8;
constexpr int kCostWidth = 13;
constexpr int kCurrencyWidth = 3;

void printRow(const char* label, const TotalResult& total, int precision) {
  printOut("%-*.*s %*s%*s%*" PRId64 "%*.*f\n", kMonthWidth, kMonthWidth, label, kTimeWidth,
           formatDuration(total.seconds).c_str(), kSecondsPerUnitWidth, "", kUnitsWidth, total.units, kCostWidth,
           precision, total.cost);
}

}  // namespace

void addToRange(RangeSummary& summary, const HostResult& result) {
  RangeHost* host = nullptr;
  for (RangeHost& candidate : summary.hosts) {
    if (candidate.host == result.host && candidate.currency == result.currency) {
      host = &candidate;
      break;
    }
  }
  if (host == nullptr) {
    host = &summary.hosts.emplace_back();
    host->host = result.host;
    host->currency = result.currency;
  }
  if (host->precision < result.precision) host->precision = result.precision;
  host->rows.push_back({result.month, result.total});
  host->total.seconds += result.total.seconds;
  host->total.units += result.total.units;
  host->total.cost += result.total.cost;
  addCurrencyTotal(summary.totals, result.total.cost, result.currency, result.precision);
}

std::string monthName(const ReportMonth& month) {
  return formatText("%s %d", kMonthNames[static_cast<std::size_t>(month.month - 1)], month.year);
}

void printRangeSummary(const RangeSummary& summary) {
  printOut("\nSummary: %s to %s\n", monthName(summary.first).c_str(), monthName(summary.last).c_str());
  for (const RangeHost& host : summary.hosts) {
    printOut("\nHost definition: %s\n\n", host.host.c_str());
    printOut("%-*s %*s%*s%*s%*s%*s%*s\n", kMonthWidth, "Month", kTimeWidth, "Time (sec)", kSecondsPerUnitWidth, "",
             kUnitsWidth, "Units", kCostWidth - kCurrencyWidth - 1, "Cost (", kCurrencyWidth, host.currency.c_str(), 1,
             ")");
    printRule(kRuleWidth, '-');
    for (const RangeRow& row : host.rows) printRow(monthName(row.month).c_str(), row.total, host.precision);
    printRule(kRuleWidth, '-');
    printRow("Total", host.total, host.precision);
    printRule(kRuleWidth, '*');
  }
  printOut("\nTotal amount all months\n");
  printRule(kRuleWidth, '-');
  for (const CurrencyTotal& entry : summary.totals.entries) {
    printOut("%12.*f  %s\n", entry.precision, entry.amount, entry.currency.c_str());
  }
  printRule(kRuleWidth, '*');
}

}  // namespace telmony
