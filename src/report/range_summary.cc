#include "report/range_summary.h"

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

}  // namespace telmony
