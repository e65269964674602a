/*
 * Folds the months of a range, one host's result per call, into running sums per host, per other
 * tariff and per currency. Each call finds or creates the host's entry, appends the month as a
 * row, adds its figures and then forms the comparisons again, so the summary is consistent after
 * every call. The summary's first and last month must be set before the first call, since they
 * size the rows.
 */
#include "report/range_summary.h"

#include <algorithm>

#include "report/rated_as.h"

namespace telmony {

namespace {

// Only `from` is compared: the first conversion met for a currency stays.
void addConversion(std::vector<CurrencyConversion>& conversions, const CurrencyConversion& conversion) {
  for (const CurrencyConversion& known : conversions) {
    if (known.from == conversion.from) return;
  }
  conversions.push_back(conversion);
}

}  // namespace

namespace {

// The place in `summary.hosts` of the result's host and currency, added where it is new.
std::size_t placeOf(RangeSummary& summary, const HostResult& result) {
  // With hosts A and B, adding B wraps nextPlace to 0, so the next month's A is found without the
  // map. A wrong guess costs only the lookup.
  const std::size_t guess = summary.nextPlace;
  if (guess < summary.hosts.size() && summary.hosts[guess].host == result.host &&
      summary.hosts[guess].currency == result.currency) {
    return guess;
  }
  const auto found = summary.places.find(std::pair<std::string_view, std::string_view>(result.host, result.currency));
  if (found != summary.places.end()) return found->second;
  // The size is read before the host is appended, so it is the new host's index.
  summary.places.try_emplace({result.host, result.currency}, summary.hosts.size());
  RangeHost& added = summary.hosts.emplace_back();
  added.host = result.host;
  added.currency = result.currency;
  // April to June reserves 3 rows. The floor of 1 keeps a reversed range from turning a negative
  // count into a huge size.
  added.rows.reserve(static_cast<std::size_t>(std::max(1, monthIndex(summary.last) - monthIndex(summary.first) + 1)));
  return summary.hosts.size() - 1;
}

}  // namespace

void addToRange(RangeSummary& summary, const HostResult& result) {
  const std::size_t place = placeOf(summary, result);
  summary.nextPlace = place + 1 < summary.hosts.size() ? place + 1 : 0;
  RangeHost* host = &summary.hosts[place];
  if (host->precision < result.precision) host->precision = result.precision;
  host->rows.push_back({result.month, result.total});
  if (result.conversion) addConversion(host->conversions, *result.conversion);
  addTotal(host->total, result.total);
  for (const RatedResult& month : result.rated) {
    RatedResult* rated = nullptr;
    for (RatedResult& candidate : host->rated) {
      // A section priced in two currencies keeps two entries, as their amounts cannot be summed.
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
  // Adds the month's cost alone: host->total already holds the earlier months and would count them
  // twice.
  addCurrencyTotal(summary.totals, result.total.cost, result.currency, result.precision);
}

}  // namespace telmony
