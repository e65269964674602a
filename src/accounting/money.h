// The money of a host's month: whole units at the unit price, and the money terms of its plan. Every
// amount of every output is computed here.
#pragma once

#include <cstdint>

#include "accounting/terms_charging.h"
#include "tariff/plan.h"

namespace telmony {

// The cost of whole units.
inline double costOf(std::int64_t units, double unitPrice) { return static_cast<double>(units) * unitPrice; }

// The cost of a connection's units with the connection fee it pays.
inline double costWithFeeOf(std::int64_t units, double unitPrice, double connectionFee) {
  return costOf(units, unitPrice) + connectionFee;
}

// The fee of one connection and the fee of the month or period under the terms: 0 where they set none.
inline double connectionFeeOf(const MoneyTerms& terms) { return terms.connectionFee.value_or(0.0); }
inline double periodFeeOf(const MoneyTerms& terms) { return terms.periodFee.value_or(0.0); }

// The fees of `connections` connections that pay the fee of `connectionFee` each.
inline double connectionFeesOf(std::int64_t connections, double connectionFee) {
  return static_cast<double>(connections) * connectionFee;
}

// The cost of a day: its units, and the fees of its connections that pay one.
inline double dayCostOf(std::int64_t units, double unitPrice, std::int64_t feeConnections, double connectionFee) {
  double cost = costOf(units, unitPrice);
  if (feeConnections > 0) cost += connectionFeesOf(feeConnections, connectionFee);
  return cost;
}

// What the money terms make of a month's or period's units: each term's amount, the units billed
// (the connections' units raised to the minimum, less the included units used) and the cost of it all.
struct TermsMoney {
  double minimumCost = 0.0;     // of the units the minimum added
  double includedCost = 0.0;    // of the included units used: 0 or less
  double connectionFees = 0.0;  // the fee times the connections that pay it
  double periodFee = 0.0;
  std::int64_t units = 0;
  double cost = 0.0;
};
TermsMoney termsMoneyOf(const MoneyTerms& terms, double unitPrice, std::int64_t connectionUnits,
                        const TermsUsage& usage);

// What the terms make of the months of several hosts bought as one telephone line: `connectionUnits`
// and `summed` are the sums of the hosts' connection units and terms under the same plan. The terms
// of each connection (the minimum, the connection fee) stay as the hosts' sums have them; the terms
// of the month or period apply once to the line: the included units to the sum of the units, the
// period fee once.
struct LineMoney {
  TermsUsage usage;  // `summed`, with the included units that the line used
  TermsMoney money;
};
LineMoney lineMoneyOf(const MoneyTerms& terms, double unitPrice, std::int64_t connectionUnits,
                      const TermsUsage& summed);

// The cost of a month or period under terms: its units, its connection fees and the fee of the
// period, added in this order by the Total and by the sum of the days alike.
inline double periodCostOf(std::int64_t units, double unitPrice, double connectionFees, double periodFee) {
  return costOf(units, unitPrice) + connectionFees + periodFee;
}

}  // namespace telmony
