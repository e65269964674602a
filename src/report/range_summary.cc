#include "report/range_summary.h"

#include "report/rated_as.h"

namespace telmony {

namespace {

void addConversion(std::vector<CurrencyConversion>& conversions, const CurrencyConversion& conversion) {
  for (const CurrencyConversion& known : conversions) {
    if (known.from == conversion.from) return;
  }
  conversions.push_back(conversion);
}

}  // namespace

void addToRange(RangeSummary& summary, const HostResult& result) {
  auto place = summary.places.find(std::pair<std::string_view, std::string_view>(result.host, result.currency));
  if (place == summary.places.end()) {
    place = summary.places.try_emplace({result.host, result.currency}, summary.hosts.size()).first;
    RangeHost& added = summary.hosts.emplace_back();
    added.host = result.host;
    added.currency = result.currency;
  }
  RangeHost* host = &summary.hosts[place->second];
  if (host->precision < result.precision) host->precision = result.precision;
  host->rows.push_back({result.month, result.total});
  if (result.conversion) addConversion(host->conversions, *result.conversion);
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
    if (month.conversion) rated->conversion = month.conversion;
    addTotal(rated->total, month.total);
  }
  // The host's own total has grown too: every difference is formed anew.
  for (RatedResult& rated : host->rated) compareWithOwn(rated, host->total, host->currency, host->precision);
  addCurrencyTotal(summary.totals, result.total.cost, result.currency, result.precision);
}

}  // namespace telmony
