/*
 * Applies a plan's money terms to one connection at a time and keeps the running sums in the
 * caller's TermsUsage, so the order of the calls decides which connections get the included units.
 */
#include "accounting/terms_charging.h"

#include <algorithm>

#include "base/calendar.h"

namespace telmony {

ConnectionTerms addConnectionTerms(TermsUsage& usage, const MoneyTerms& terms, std::int64_t seconds,
                                   std::int64_t units, bool dated) {
  ConnectionTerms connection;
  connection.units = units;
  if (dated && seconds > 0) {
    if (terms.minimumUnits && units < *terms.minimumUnits) {
      connection.raisedBy = *terms.minimumUnits - units;
      connection.units = *terms.minimumUnits;
      usage.minimumUnits += connection.raisedBy;
      ++usage.raisedConnections;
    }
    if (terms.connectionFee) {
      connection.paysFee = true;
      ++usage.feeConnections;
    }
  }
  // Comes after the minimum, so raised units use up included ones too: 1 unit raised to 2 takes 2.
  if (terms.includedUnits) {
    const std::int64_t left = std::max<std::int64_t>(*terms.includedUnits - usage.freeUnits, 0);
    connection.freeUnits = std::min(left, connection.units);
    usage.freeUnits += connection.freeUnits;
  }
  return connection;
}

bool datedInPeriod(const ConnectionFields& fields, const ReportDays& report) {
  // Both ways must give the same day count, so monthDay0 is the day before the month's first.
  const std::int64_t dateDays = fields.month == report.month && fields.year == report.year
                                    ? report.monthDay0 + fields.day
                                    : civilDays(fields.day, fields.month, fields.year);
  return dateDays - report.newYear >= report.firstDay;
}

}  // namespace telmony
