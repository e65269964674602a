// A host's log priced under other sections' tariffs, beside what its own tariff makes of it.
#pragma once

#include <string_view>

#include "accounting/charging.h"
#include "report/host_result.h"
#include "tariff/plan.h"

namespace telmony {

// What another tariff makes of the host's connections, with its difference to the host's own cost
// where the currency is the same.
RatedResult ratedResultOf(std::string_view section, const TariffPlan& plan, const HostUsage& usage,
                          const HostResult& own);

// The difference of a cost to the host's own cost, where both are in one currency.
void compareWithOwn(RatedResult& rated, const TotalResult& own, std::string_view ownCurrency, int ownPrecision);

}  // namespace telmony
