// A range of months: each host's figures month by month, and the totals per currency over the
// range.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/month.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/line_result.h"

namespace telmony {

struct RangeRow {
  ReportMonth month;
  TotalResult total;
};

// A host (with one currency) over the months in which it was reported.
struct RangeHost {
  std::string host;
  std::string currency;
  int precision = 0;
  std::vector<RangeRow> rows;  // in the order the months were added
  TotalResult total;           // the sums of the rows
  // Each other tariff's figures summed over the months in which it priced the host, with its
  // difference to `total` where the currency is the same; in the order first met.
  std::vector<RatedResult> rated;
  // What the amounts of its months were converted into euro from, each currency once, in the order
  // first met.
  std::vector<CurrencyConversion> conversions{};
};

struct RangeSummary {
  ReportMonth first;
  ReportMonth last;
  std::vector<RangeHost> hosts;  // in the order each was first added
  CurrencyTotalList totals;      // over every host and month
  // The place in `hosts` of each host and currency: a range of many hosts finds each at once.
  struct HostAndCurrencyOrder {
    using is_transparent = void;
    static std::pair<std::string_view, std::string_view> view(const auto& key) { return {key.first, key.second}; }
    bool operator()(const auto& a, const auto& b) const { return view(a) < view(b); }
  };
  std::map<std::pair<std::string, std::string>, std::size_t, HostAndCurrencyOrder> places{};
  // Where the next host is looked for first: each month of a range adds its hosts in the order of
  // the month before.
  std::size_t nextPlace = 0;
  // With --together: the months' lines summed over the range.
  std::optional<TogetherResult> together{};
};

// Adds one host's month to the summary, its other tariffs included.
void addToRange(RangeSummary& summary, const HostResult& result);

// The title of a range's totals per currency, whose first month or period is `first`: "Total
// amount all months", or "Total amount all periods" for billing periods.
constexpr const char* rangeTotalsTitle(const ReportMonth& first) {
  return isBillingPeriod(first) ? "Total amount all periods" : "Total amount all months";
}


}  // namespace telmony
