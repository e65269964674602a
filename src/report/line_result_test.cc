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

}  // namespace
}  // namespace telmony
