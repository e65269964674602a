// A host's log priced under other sections' tariffs, beside what its own tariff makes of it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "accounting/charging.h"
#include "report/host_result.h"
#include "tariff/plan.h"

namespace telmony {

// What one other tariff makes of a host's connections of the month.
struct RatedResult {
  std::string section;  // the section whose tariff priced the log
  std::string currency;
  int precision = 0;
  TotalResult total;
};

RatedResult ratedResultOf(std::string_view section, const TariffPlan& plan, const HostUsage& usage);

// A line of the comparison table: the tariff's name, currency, time, units and cost, and, where
// `own` is given and has the same currency, the difference to its cost.
std::string ratedLine(std::string_view name, std::string_view currency, int precision, const TotalResult& total,
                      const HostResult* own);

// Prints the comparison table after the host's table: its own tariff first, then each other one.
void printRatedAs(const HostResult& own, std::span<const RatedResult> rated);

}  // namespace telmony
