#include "report/range_summary.h"

#include "report/rated_as.h"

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
  addTotal(host->total, result.total);
  for (const RatedResult& month : result.rated) {
    RatedResult* rated = nullptr;
    for (RatedResult& candidate : host->rated) {
      if (candidate.section == month.section && candidate.currency == month.currency) rated = &candidate;
    }
    if (rated == nullptr) {
      rated = &host->rated.emplace_back();
      rated->section = month.section;
      rated->currency = month.currency;
    }
    if (rated->precision < month.precision) rated->precision = month.precision;
    addTotal(rated->total, month.total);
  }
  // The host's own total has grown too: every difference is formed anew.
  for (RatedResult& rated : host->rated) compareWithOwn(rated, host->total, host->currency, host->precision);
  addCurrencyTotal(summary.totals, result.total.cost, result.currency, result.precision);
}

}  // namespace telmony
