#include "report/rated_as.h"

#include <cmath>
#include <string>

namespace telmony {

void compareWithOwn(RatedResult& rated, const TotalResult& own, std::string_view ownCurrency, int ownPrecision) {
  rated.comparable = rated.currency == ownCurrency;
  if (!rated.comparable) return;
  // The wider precision of the two, so that neither amount loses a digit.
  rated.differencePrecision = rated.precision > ownPrecision ? rated.precision : ownPrecision;
  rated.difference = rated.total.cost - own.cost;
  // Equal amounts that differ below the last decimal show as +0.00, never as -0.00.
  if (std::fabs(rated.difference) < 0.5 * std::pow(10.0, -rated.differencePrecision)) rated.difference = 0.0;
}

RatedResult ratedResultOf(std::string_view section, const TariffPlan& plan, const HostUsage& usage,
                          const HostResult& own) {
  RatedResult rated;
  rated.section = std::string(section);
  rated.currency = plan.currency;
  rated.precision = plan.precision;
  rated.total = {usage.totalSeconds, usage.totalUnits, costOf(usage.totalUnits, plan.unitPrice)};
  compareWithOwn(rated, own.total, own.currency, own.precision);
  return rated;
}

}  // namespace telmony
