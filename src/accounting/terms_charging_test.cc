/*
 * Runs a row of connections through addConnectionTerms with one shared usage, checking each result
 * and then the sums, and tries datedInPeriod on both sides of a billing period's edges.
 */
#include "accounting/terms_charging.h"

#include <gtest/gtest.h>

namespace telmony {
namespace {

struct Connection {
  std::int64_t seconds;
  std::int64_t units;
  bool dated;
  ConnectionTerms expected;
};

TEST(TermsCharging, MinimumFirstThenIncludedUnitsInOrderAndFeesOnlyForDatedConnections) {
  MoneyTerms terms;
  terms.minimumUnits = 2;
  terms.includedUnits = 4;
  terms.connectionFee = 0.06;
  // The order matters: the 4 included units go as 1, 2, 0 and 1, which leaves none for the last
  // row.
  const Connection connections[] = {
      {300, 1, false, {1, 0, 1, false}},  // continued from the month before: as charged, no fee
      {20, 1, true, {2, 1, 2, true}},     // raised to the minimum
      {0, 0, true, {0, 0, 0, false}},     // a failed dial: nothing
      {600, 5, true, {5, 0, 1, true}},    // takes the last included unit
      {60, 3, true, {3, 0, 0, true}},
  };
  TermsUsage usage;
  for (const Connection& c : connections) {
    const ConnectionTerms got = addConnectionTerms(usage, terms, c.seconds, c.units, c.dated);
    EXPECT_EQ(got.units, c.expected.units);
    EXPECT_EQ(got.raisedBy, c.expected.raisedBy);
    EXPECT_EQ(got.freeUnits, c.expected.freeUnits);
    EXPECT_EQ(got.paysFee, c.expected.paysFee);
  }
  EXPECT_EQ(usage.minimumUnits, 1);
  EXPECT_EQ(usage.raisedConnections, 1);
  EXPECT_EQ(usage.freeUnits, 4);
  // The rows of 20, 600 and 60 seconds pay; the undated one and the one of 0 seconds do not.
  EXPECT_EQ(usage.feeConnections, 3);
}

TEST(TermsCharging, AConnectionIsDatedInThePeriodOfItsDate) {
  const ReportDays period = reportDaysOf({.month = 4, .year = 1998, .billingDay = 15});  // 15.04. to 14.05.1998
  ConnectionFields fields;
  fields.year = 1998;
  // Only the first element names std::tuple, which is enough to deduce the list's type.
  for (const auto& [day, month, dated] : {std::tuple{14, 4, false}, {15, 4, true}, {14, 5, true}, {31, 3, false}}) {
    fields.day = day;
    fields.month = month;
    EXPECT_EQ(datedInPeriod(fields, period), dated) << day << "." << month;
  }
}

}  // namespace
}  // namespace telmony
