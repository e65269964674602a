#include "accounting/money.h"

#include <algorithm>

namespace telmony {

TermsMoney termsMoneyOf(const MoneyTerms& terms, double unitPrice, std::int64_t connectionUnits,
                        const TermsUsage& usage) {
  TermsMoney money;
  money.minimumCost = costOf(usage.minimumUnits, unitPrice);
  money.includedCost = 0.0 - costOf(usage.freeUnits, unitPrice);
  money.connectionFees = connectionFeesOf(usage.feeConnections, connectionFeeOf(terms));
  money.periodFee = periodFeeOf(terms);
  money.units = connectionUnits + usage.minimumUnits - usage.freeUnits;
  money.cost = periodCostOf(money.units, unitPrice, money.connectionFees, money.periodFee);
  return money;
}

LineMoney lineMoneyOf(const MoneyTerms& terms, double unitPrice, std::int64_t connectionUnits,
                      const TermsUsage& summed) {
  LineMoney line;
  line.usage = summed;
  // The included units go to the line's connections until they are used up: to the units that the
  // connections cost, the minimum included.
  const std::int64_t billable = connectionUnits + summed.minimumUnits;
  line.usage.freeUnits =
      terms.includedUnits ? std::clamp<std::int64_t>(*terms.includedUnits, 0, std::max<std::int64_t>(billable, 0)) : 0;
  line.money = termsMoneyOf(terms, unitPrice, connectionUnits, line.usage);
  return line;
}

}  // namespace telmony
