#include "report/line_result.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace telmony {
namespace {

// A host's month at 0.10 a unit, priced under the offer "flat" (9.90 a month, 100 units included,
// 0.09 a unit) in DM.
HostResult hostOf(const std::string& name, const std::string& currency, std::int64_t units) {
  HostResult host;
  host.month = {4, 1998};
  host.host = name;
  host.currency = currency;
  host.precision = 2;
  host.total = {units * 60, units, static_cast<double>(units) * 0.10};
  RatedResult& flat = host.rated.emplace_back();
  flat.section = "flat";
  flat.currency = "DM";
  flat.precision = 2;
  flat.unitPrice = 0.09;
  TermsResult& terms = flat.terms.emplace();
  terms.offer.periodFee = 9.90;
  terms.offer.includedUnits = 100;
  terms.connectionUnits = units;
  terms.usage.freeUnits = std::min<std::int64_t>(units, 100);
  flat.total = {units * 60, std::max<std::int64_t>(units - 100, 0), 9.90};
  return host;
}

TEST(LineResult, HostsOfTheSectionsCurrencyShareOneFeeAndTheIncludedUnits) {
  TogetherResult month;
  addToLines(month, hostOf("home", "DM", 70));
  addToLines(month, hostOf("swiss", "CHF", 500));
  addToLines(month, hostOf("office", "DM", 51));
  HostResult unrated = hostOf("alone", "DM", 10);
  unrated.rated.clear();  // no section could price it: it is no host of the line
  addToLines(month, unrated);
  finishLines(month);
  ASSERT_EQ(month.lines.size(), 1u);
  const LineResult& line = month.lines[0];
  EXPECT_EQ(line.hosts, (std::vector<std::string>{"home", "office"}));
  EXPECT_EQ(line.own.units, 121);
  EXPECT_NEAR(line.own.cost, 12.10, 1e-9);
  ASSERT_EQ(line.rated.size(), 1u);
  const RatedResult& flat = line.rated[0];
  EXPECT_EQ(flat.total.seconds, 121 * 60);
  EXPECT_EQ(flat.total.units, 21);
  EXPECT_NEAR(flat.total.cost, 9.90 + 21 * 0.09, 1e-9);
  EXPECT_EQ(flat.terms->usage.freeUnits, 100);
  EXPECT_NEAR(flat.terms->periodFee, 9.90, 1e-9);
  EXPECT_TRUE(flat.comparable);
  EXPECT_NEAR(flat.difference, 11.79 - 12.10, 1e-9);
  EXPECT_EQ(cheapestSection(line), "flat");
  const std::vector<LineHost> left = hostsNotIn(month, line);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].host, "swiss");
  EXPECT_EQ(left[0].currency, "CHF");
}

TEST(LineResult, ARangeAddsTheMonthsEachBilledOnItsOwn) {
  TogetherResult range;
  for (const std::int64_t units : {70, 20}) {
    TogetherResult month;
    addToLines(month, hostOf("home", "DM", units));
    addToLines(month, hostOf("office", "DM", 51));
    finishLines(month);
    addLinesToRange(range, month);
  }
  ASSERT_EQ(range.lines.size(), 1u);
  const LineResult& line = range.lines[0];
  EXPECT_EQ(line.hosts, (std::vector<std::string>{"home", "office"}));
  EXPECT_EQ(line.own.units, 121 + 71);
  const RatedResult& flat = line.rated[0];
  // April: 21 units over the included; May: none over, the fee alone.
  EXPECT_EQ(flat.total.units, 21);
  EXPECT_NEAR(flat.total.cost, 11.79 + 9.90, 1e-9);
  EXPECT_FALSE(flat.terms.has_value());
  EXPECT_NEAR(flat.difference, 21.69 - 19.20, 1e-9);
  EXPECT_EQ(cheapestSection(line), "");
}

// Over a range whose hosts change currency (the mark's months, then the euro's), the line of the
// mark holds their mark months: what it leaves out is their months in euro, not the hosts, which it
// names as its own.
TEST(LineResult, ARangeLeavesOutTheMonthsOfAHostInAnotherCurrencyNotTheHost) {
  TogetherResult range;
  for (const char* currency : {"DM", "EUR"}) {
    TogetherResult month;
    addToLines(month, hostOf("home", currency, 70));
    addToLines(month, hostOf("swiss", "CHF", 10));
    finishLines(month);
    addLinesToRange(range, month);
  }
  ASSERT_EQ(range.lines.size(), 1u);
  const LineResult& line = range.lines[0];
  EXPECT_EQ(line.hosts, (std::vector<std::string>{"home"}));
  const std::vector<LineHost> left = hostsNotIn(range, line);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(leftOutText(left[0]), "swiss (CHF)");  // in the order reported
  EXPECT_EQ(leftOutText(left[1]), "home (its months in EUR)");
}

// A host's month priced under an offer whose price changes on 15 April: the first version (0.09 a
// unit, 9.90 a month, 100 units included) prices `before` units, where it priced any, and the later one
// (0.05 a unit, 0.10 a connection, no fee of the month of its own) `after` units of `calls` connections.
HostResult versionedHostOf(const std::string& name, std::int64_t before, std::int64_t after, std::int64_t calls,
                           bool first = true) {
  HostResult host;
  host.month = {4, 1998};
  host.host = name;
  host.currency = "DM";
  host.precision = 2;
  host.total = {(before + after) * 60, before + after, static_cast<double>(before + after) * 0.10};
  RatedResult& offer = host.rated.emplace_back();
  offer.section = "offer";
  offer.currency = "DM";
  offer.precision = 2;
  offer.unitPrice = 0.05;
  if (first) {
    VersionResult& version = offer.versions.emplace_back();
    version.unitPrice = 0.09;
    version.currency = "DM";
    TermsResult& terms = version.terms.emplace();
    terms.offer.periodFee = 9.90;
    terms.offer.includedUnits = 100;
    terms.connectionUnits = before;
    terms.usage.freeUnits = std::min<std::int64_t>(before, 100);
    version.total = {before * 60, std::max<std::int64_t>(before - 100, 0), 0.0};
  }
  VersionResult& later = offer.versions.emplace_back();
  later.from = 10331;  // 15.04.1998
  later.unitPrice = 0.05;
  later.currency = "DM";
  TermsResult& terms = later.terms.emplace();
  terms.offer.connectionFee = 0.10;
  terms.connectionUnits = after;
  terms.usage.feeConnections = calls;
  later.total = {after * 60, after, 0.0};
  for (const VersionResult& version : offer.versions) addTotal(offer.total, version.total);
  return host;
}

// Each version prices the connections of every host that start while it holds: the first version's
// fee and included units once for the line, the later version's connection fees for each connection.
TEST(LineResult, EachVersionOfASectionPricesTheLinesConnectionsOfItsDays) {
  TogetherResult month;
  // A host whose connections all start after the change has no share of the first version.
  addToLines(month, versionedHostOf("office", 0, 20, 1, false));
  addToLines(month, versionedHostOf("home", 121, 30, 2));
  finishLines(month);
  ASSERT_EQ(month.lines.size(), 1u);
  const RatedResult& offer = month.lines[0].rated[0];
  ASSERT_EQ(offer.versions.size(), 2u);
  EXPECT_FALSE(offer.versions[0].from);  // in the order of the dates
  EXPECT_EQ(offer.versions[0].total.units, 21);
  EXPECT_NEAR(offer.versions[0].total.cost, 21 * 0.09 + 9.90, 1e-9);
  EXPECT_EQ(offer.versions[1].from, 10331);
  EXPECT_EQ(offer.versions[1].total.units, 50);
  EXPECT_NEAR(offer.versions[1].total.cost, 50 * 0.05 + 3 * 0.10, 1e-9);
  EXPECT_EQ(offer.total.seconds, 171 * 60);
  EXPECT_EQ(offer.total.units, 71);
  EXPECT_NEAR(offer.total.cost, 11.79 + 2.80, 1e-9);
  EXPECT_NEAR(offer.difference, 14.59 - 17.10, 1e-9);
}

// A section that could not price a host's month is in no line.
TEST(LineResult, ASectionLeftOutForAHostPricesNoLine) {
  TogetherResult month;
  addToLines(month, hostOf("home", "DM", 70));
  addToLines(month, hostOf("office", "DM", 51));
  month.leftOut.push_back("flat");
  finishLines(month);
  ASSERT_EQ(month.lines.size(), 1u);
  EXPECT_TRUE(month.lines[0].rated.empty());
}

}  // namespace
}  // namespace telmony
