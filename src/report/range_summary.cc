#include "report/range_summary.h"

#include "base/format.h"
#include "io/console.h"
#include "report/text_report.h"

namespace telmony {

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

std::string monthAndYear(const ReportMonth& month) { return formatText("%s %d", monthName(month.month), month.year); }

void printRangeSummary(const RangeSummary& summary) {
  printOut("\nSummary: %s to %s\n", monthAndYear(summary.first).c_str(), monthAndYear(summary.last).c_str());
  for (const RangeHost& host : summary.hosts) {
    printOut("\nHost definition: %s\n\n", host.host.c_str());
    printTableHead("Month", "", host.currency);
    for (const RangeRow& row : host.rows) printTotalRow(monthAndYear(row.month).c_str(), row.total, host.precision);
    printRule(kRuleWidth, '-');
    printTotalRow("Total", host.total, host.precision);
    printRule(kRuleWidth, '*');
  }
  printCurrencyTable("Total amount all months", summary.totals);
}

}  // namespace telmony
