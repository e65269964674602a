// A host's log priced under other sections' tariffs, beside what its own tariff makes of it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "accounting/charging.h"
#include "report/host_result.h"
#include "tariff/plan.h"

namespace telmony {

// What another tariff makes of the host's connections, with its difference to the host's own cost
// where the currency is the same.
RatedResult ratedResultOf(std::string_view section, const TariffPlan& plan, const HostUsage& usage,
                          const HostResult& own);

// A version of another tariff that holds in the month, and what it made of the connections that start
// while it holds.
struct RatedVersionUsage {
  const TariffPlan* plan = nullptr;  // the version's plan, with the terms it has in the month
  std::optional<std::int64_t> from;   // the day it holds from; none for the section's first version
  const HostUsage* usage = nullptr;
};

// What the versions of another tariff that hold in the month make of the host's connections, in the
// order of their dates: each version's Total under its own price and terms, and their sum. Where the
// section's first version alone prices the month, the result of that plan alone, with no versions.
RatedResult ratedResultOf(std::string_view section, std::span<const RatedVersionUsage> versions,
                          const HostResult& own);

// The difference of a cost to the host's own cost, where both are in one currency.
void compareWithOwn(RatedResult& rated, const TotalResult& own, std::string_view ownCurrency, int ownPrecision);

// How a comparison table shows its rows: every cost and difference with `decimals`, the most that
// any compared tariff prints, and the cheapest row among those in the host's currency: 0 for the
// host's own tariff, i for rated[i - 1] (the first of equal costs).
struct Comparison {
  int decimals = 0;
  std::size_t cheapest = 0;
};
Comparison comparisonOf(std::string_view currency, int precision, const TotalResult& own,
                        std::span<const RatedResult> rated);

// The name of the comparison's cheapest row: the host's or the other tariff's section.
std::string cheapestName(const Comparison& comparison, std::string_view host, std::span<const RatedResult> rated);

// A difference with the table's decimals, "+0.00" where it is below the last of them.
std::string differenceText(const RatedResult& rated, int decimals);

}  // namespace telmony
