// What the money terms of a plan make of its connections: the minimum per connection, the units
// of the month or period that cost nothing, and the connections that pay a fee.
#pragma once

#include <cstdint>

#include "accounting/log_line.h"
#include "accounting/record.h"
#include "tariff/plan.h"

namespace telmony {

// One connection under the terms.
struct ConnectionTerms {
  std::int64_t units = 0;      // its units, raised to the minimum
  std::int64_t raisedBy = 0;   // what the minimum added
  std::int64_t freeUnits = 0;  // of those, the units still included in the month or period
  bool paysFee = false;        // it pays the connection fee
};

// The terms over the connections of a month or period so far.
struct TermsUsage {
  std::int64_t minimumUnits = 0;       // units the minimum added
  std::int64_t raisedConnections = 0;  // connections the minimum raised
  std::int64_t freeUnits = 0;          // included units used
  std::int64_t feeConnections = 0;     // connections that pay the connection fee
};

// Adds the terms of another host's month to a sum, as the months of one telephone line: what each
// connection added (the minimum, the fee) adds up; the included units used are formed again for the
// whole line (see lineMoneyOf).
inline void addTermsUsage(TermsUsage& sum, const TermsUsage& part) {
  sum.minimumUnits += part.minimumUnits;
  sum.raisedConnections += part.raisedConnections;
  sum.freeUnits += part.freeUnits;
  sum.feeConnections += part.feeConnections;
}

// Adds a connection of `seconds` seconds and `units` whole units. Only a connection dated in the
// month or period (its first second charged there) and of more than 0 seconds is raised to the
// minimum and pays the fee; the part of a connection continued from the month before is charged as
// it is. The included units go to the month's connections in the order they are charged, so that
// the connections' costs add up to the month's.
ConnectionTerms addConnectionTerms(TermsUsage& usage, const MoneyTerms& terms, std::int64_t seconds,
                                   std::int64_t units, bool dated);

// Whether a connection's DATE lies in the month or period (rather than before it, for a connection
// continued from the month before).
bool datedInPeriod(const ConnectionFields& fields, const ReportDays& report);

}  // namespace telmony
