#include "accounting/money.h"

#include <gtest/gtest.h>

#include <vector>

namespace telmony {
namespace {

// A connection of a host's month: its seconds and units as charged, and whether it is dated in it.
struct Connection {
  std::int64_t seconds;
  std::int64_t units;
  bool dated = true;
};

// A host's month under the terms: its connection units and its terms, as the charging sums them.
struct HostMonth {
  std::int64_t connectionUnits = 0;
  TermsUsage usage;
};

HostMonth monthOf(const MoneyTerms& terms, const std::vector<Connection>& connections) {
  HostMonth month;
  for (const Connection& c : connections) {
    month.connectionUnits += c.units;
    addConnectionTerms(month.usage, terms, c.seconds, c.units, c.dated);
  }
  return month;
}

struct LineCase {
  const char* name;
  MoneyTerms terms;
  std::vector<std::vector<Connection>> hosts;
  // The line: its units billed, included units used, units the minimum added, connections paying
  // the fee, and its cost.
  std::int64_t units;
  std::int64_t freeUnits;
  std::int64_t minimumUnits;
  std::int64_t feeConnections;
  double cost;
};

MoneyTerms termsOf(std::optional<double> periodFee, std::optional<std::int64_t> included,
                   std::optional<std::int64_t> minimum, std::optional<double> connectionFee) {
  MoneyTerms terms;
  terms.periodFee = periodFee;
  terms.includedUnits = included;
  terms.minimumUnits = minimum;
  terms.connectionFee = connectionFee;
  return terms;
}

// At 0.10 a unit.
const LineCase kLineCases[] = {
    // Each host alone would use 30 and 40 of its 50 included units and pay the fee twice.
    {"fee and included units once", termsOf(9.90, 50, std::nullopt, std::nullopt),
     {{{600, 30}}, {{700, 25}, {200, 15}}}, 20, 50, 0, 0, 9.90 + 2.0},
    // The included units outlast the line's units: nothing billed but the fee.
    {"included units more than used", termsOf(5.0, 100, std::nullopt, std::nullopt),
     {{{60, 3}}, {{60, 4}}}, 0, 7, 0, 0, 5.0},
    // The minimum raises each connection of each host; the included units then cover the raised units.
    {"minimum per connection", termsOf(std::nullopt, 4, 3, std::nullopt),
     {{{20, 1}, {500, 5}}, {{10, 1}, {0, 0}}}, 7 + 4 - 4, 4, 4, 0, 0.7},
    // The included units go to the units the minimum raised as well: 5 included, more than the 3 units
    // that the connections cost but fewer than the 9 the minimum makes of them.
    {"included units within the raised units", termsOf(std::nullopt, 5, 3, std::nullopt),
     {{{20, 1}, {20, 1}}, {{20, 1}}}, 3 + 6 - 5, 5, 6, 0, 0.4},
    // A connection continued from the month before is not raised and pays no fee.
    {"connection fee per connection", termsOf(1.0, std::nullopt, 2, 0.06),
     {{{20, 1}, {300, 3, false}}, {{30, 1}, {0, 0}}}, 5 + 2, 0, 2, 2, 0.7 + 0.12 + 1.0},
    // A plan without terms: the units at the price.
    {"no terms", MoneyTerms{}, {{{60, 2}}, {{60, 3}}}, 5, 0, 0, 0, 0.5},
};

TEST(LineMoney, PeriodTermsOnceForTheLineAndConnectionTermsPerConnection) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    std::int64_t connectionUnits = 0;
    TermsUsage summed;
    // The whole line as one host: every connection in turn, the terms charged once for all of them.
    HostMonth together;
    for (const std::vector<Connection>& host : c.hosts) {
      const HostMonth month = monthOf(c.terms, host);
      connectionUnits += month.connectionUnits;
      addTermsUsage(summed, month.usage);
      for (const Connection& connection : host) {
        together.connectionUnits += connection.units;
        addConnectionTerms(together.usage, c.terms, connection.seconds, connection.units, connection.dated);
      }
    }
    const LineMoney line = lineMoneyOf(c.terms, 0.10, connectionUnits, summed);
    EXPECT_EQ(line.money.units, c.units);
    EXPECT_EQ(line.usage.freeUnits, c.freeUnits);
    EXPECT_EQ(line.usage.minimumUnits, c.minimumUnits);
    EXPECT_EQ(line.usage.feeConnections, c.feeConnections);
    EXPECT_NEAR(line.money.cost, c.cost, 1e-9);
    EXPECT_EQ(line.money.periodFee, c.terms.periodFee.value_or(0.0));
    const TermsMoney asOneHost = termsMoneyOf(c.terms, 0.10, together.connectionUnits, together.usage);
    EXPECT_EQ(line.money.units, asOneHost.units);
    EXPECT_NEAR(line.money.cost, asOneHost.cost, 1e-9);
  }
}

TEST(LineMoney, SumOfHostsPaysThePeriodTermsOncePerHost) {
  // The same two hosts billed one by one: two fees, and each host's own included units.
  const LineCase& c = kLineCases[0];
  double separately = 0.0;
  for (const std::vector<Connection>& host : c.hosts) {
    const HostMonth month = monthOf(c.terms, host);
    separately += termsMoneyOf(c.terms, 0.10, month.connectionUnits, month.usage).cost;
  }
  EXPECT_NEAR(separately, 2 * 9.90, 1e-9);
  EXPECT_LT(lineMoneyOf(c.terms, 0.10, 70, monthOf(c.terms, {{600, 30}, {700, 25}, {200, 15}}).usage).money.cost,
            separately);
}

}  // namespace
}  // namespace telmony
