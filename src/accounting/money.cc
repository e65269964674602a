#include "accounting/money.h"

namespace telmony {

TermsMoney termsMoneyOf(const MoneyTerms& terms, double unitPrice, std::int64_t connectionUnits,
                        const TermsUsage& usage) {
  TermsMoney money;
  money.minimumCost = costOf(usage.minimumUnits, unitPrice);
  money.includedCost = 0.0 - costOf(usage.freeUnits, unitPrice);
  money.connectionFees = connectionFeesOf(usage.feeConnections, connectionFeeOf(terms));
  money.periodFee = periodFeeOf(terms);
  money.units = connectionUnits + usage.minimumUnits - usage.freeUnits;
  money.cost = costOf(money.units, unitPrice) + money.connectionFees + money.periodFee;
  return money;
}

}  // namespace telmony
