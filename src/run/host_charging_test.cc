#include "run/host_charging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "io/line_reader.h"
#include "report/output.h"
#include "support/temp_tree.h"
#include "tariff/section.h"

namespace telmony {
namespace {

std::unique_ptr<TariffPlan> planOf(const Lines& section) {
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  readTariffSection(section, *plan, 1998, diagnostics);
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_TRUE(validateTariffPlan(*plan, diagnostics));
  return plan;
}

// Counts the connections an output is handed.
class CountingOutput : public ReportOutput {
 public:
  explicit CountingOutput(bool shows) : shows_(shows) {}
  bool showsConnections() const override { return shows_; }
  void connection(const HostResult&, const ChargedConnection&) override { ++count; }
  int count = 0;

 private:
  bool shows_;
};

class HostChargingTest : public TempTreeTest {
 protected:
  // Charges the log through `charging`, as a report does.
  static HostResult charge(HostCharging& charging) {
    std::optional<LineReader> log = LineReader::open("home.log");
    EXPECT_TRUE(log.has_value());
    chargeLog(*log, charging.reportDays(), charging.charger(), charging.usage(), charging.receiver());
    return charging.finish();
  }

  const std::unique_ptr<TariffPlan> own_ = planOf({"u 0.12 DM\n", "t a 60 Minute\n", "d 01234567 a\n"});
  const ReportMonth april_{.month = 4, .year = 1998, .billingDay = 1};
};

// The plain loop serves where nothing needs single connections: no receiver is made.
TEST_F(HostChargingTest, MakesNoReceiverWhereNothingNeedsSingleConnections) {
  CountingOutput silent(false);
  HostCharging plain(*own_, april_, "home", {.days = false, .rated = {}, .output = &silent}, nullptr);
  EXPECT_FALSE(plain.receiver());
  CountingOutput showing(true);
  HostCharging listing(*own_, april_, "home", {.days = false, .rated = {}, .output = &showing}, nullptr);
  EXPECT_TRUE(listing.receiver());
  HostCharging daily(*own_, april_, "home", {.days = true, .rated = {}, .output = nullptr}, nullptr);
  EXPECT_TRUE(daily.receiver());
}

// Every view is fed the very connections the host's own charging charges: the days add up to the
// Total, the other tariff charges the same seconds with its own terms, and the output sees each.
TEST_F(HostChargingTest, FeedsEveryViewTheConnectionsOfTheLog) {
  writeFile("home.log",
            "DATE 01.04.1998 START 10:00:00 END 10:02:30 DURATION 2 min, 30 sec\n"
            "a modem message\n"
            "DATE 30.04.1998 START 23:59:00 END 00:01:00 DURATION 2 min, 0 sec\n"
            "DATE 01.05.1998 START 10:00:00 END 10:01:00 DURATION 1 min, 0 sec\n");
  const std::unique_ptr<TariffPlan> cheap =
      planOf({"u 0.10 DM\n", "t a 120 Minute\n", "d 01234567 a\n", "$ connection 0.05\n"});
  const std::vector<RatedPlan> rated = {{"cheap", cheap.get()}};
  CountingOutput output(true);
  HostCharging charging(*own_, april_, "home", {.days = true, .rated = rated, .output = &output}, nullptr);
  const HostResult result = charge(charging);

  // 150 s, and the connection dated 30 April whole, past midnight: 3 + 2 units of 60 s.
  EXPECT_EQ(result.total.seconds, 270);
  EXPECT_EQ(result.total.units, 5);
  EXPECT_EQ(result.connections, 2);
  EXPECT_EQ(output.count, 2);
  ASSERT_TRUE(result.days.has_value());
  EXPECT_EQ(result.days->rows[0].seconds, 150);
  EXPECT_EQ(result.days->rows[29].seconds, 120);
  EXPECT_EQ(result.days->units, result.total.units);
  ASSERT_EQ(result.rated.size(), 1u);
  EXPECT_EQ(result.rated[0].total.seconds, 270);
  EXPECT_EQ(result.rated[0].total.units, 3);                // 2 + 1 units of 120 s
  EXPECT_DOUBLE_EQ(result.rated[0].total.cost, 0.30 + 0.10);  // and two connection fees
}

// An offer whose price changes on 15 April 1998: each connection is priced by the version in force
// on the day it starts, for its whole length, and the period fee is the version's of the period's
// first day.
class RatedVersionsTest : public HostChargingTest {
 protected:
  RatedResult ratedIn(const ReportMonth& month, const Lines& offer) {
    const std::unique_ptr<TariffPlan> plan = planOf(offer);
    const std::vector<RatedPlan> rated = {{"offer", plan.get()}};
    HostCharging charging(*own_, month, "home", {.days = false, .rated = rated, .output = nullptr},
                          nullptr);
    HostResult result = charge(charging);
    EXPECT_EQ(result.rated.size(), 1u);
    return result.rated.empty() ? RatedResult{} : result.rated[0];
  }

  const Lines offer_ = {"u 0.10 DM\n",  "t a 60 Minute\n",   "d 01234567 a\n",  "$ period 2.00\n",
                        "$ from 15.04.1998\n", "u 0.20 DM\n", "$ period 5.00\n", "$ connection 0.05\n"};
  const std::int64_t april15_ = civilDays(15, 4, 1998);
};

TEST_F(RatedVersionsTest, ConnectionsJustBeforeAndAfterTheDateArePricedByTheirOwnVersion) {
  writeFile("home.log",
            "DATE 14.04.1998 START 23:58:00 END 00:03:00 DURATION 5 min, 0 sec\n"
            "DATE 15.04.1998 START 00:00:00 END 00:01:00 DURATION 1 min, 0 sec\n");
  const RatedResult rated = ratedIn(april_, offer_);
  ASSERT_EQ(rated.versions.size(), 2u);
  // The connection begun on the 14th is priced by the first version up to its end on the 15th.
  EXPECT_FALSE(rated.versions[0].from);
  EXPECT_EQ(rated.versions[0].total.seconds, 300);
  EXPECT_EQ(rated.versions[0].total.units, 5);
  EXPECT_NEAR(rated.versions[0].total.cost, 0.50 + 2.00, 1e-9);  // and the month's fee
  // The later version holds from the 15th's 00:00 on, with its connection fee and no period fee.
  EXPECT_EQ(rated.versions[1].from, april15_);
  EXPECT_EQ(rated.versions[1].total.units, 1);
  EXPECT_NEAR(rated.versions[1].total.cost, 0.20 + 0.05, 1e-9);
  ASSERT_TRUE(rated.versions[1].terms.has_value());
  EXPECT_FALSE(rated.versions[1].terms->offer.periodFee);
  EXPECT_EQ(rated.total.seconds, 360);
  EXPECT_EQ(rated.total.units, 6);
  EXPECT_NEAR(rated.total.cost, 2.75, 1e-9);
  EXPECT_FALSE(rated.terms.has_value());  // each version has its own
  EXPECT_TRUE(rated.versionCurrencies.empty());
  EXPECT_TRUE(rated.comparable);
  EXPECT_NEAR(rated.difference, 2.75 - 6 * 0.12, 1e-9);
  EXPECT_EQ(versionLabel(rated.versions, 0), "up to 14.04.1998");
  EXPECT_EQ(versionLabel(rated.versions, 1), "from 15.04.1998");
}

TEST_F(RatedVersionsTest, ThePeriodFeeIsThatOfTheVersionOfThePeriodsFirstDay) {
  writeFile("home.log",
            "DATE 10.03.1998 START 10:00:00 END 10:01:00 DURATION 1 min, 0 sec\n"
            "DATE 10.05.1998 START 10:00:00 END 10:01:00 DURATION 1 min, 0 sec\n");
  // May: the later version holds on its first day, and owes its own fee; the version of the day
  // before the month priced nothing in it and is not shown.
  const RatedResult may = ratedIn({.month = 5, .year = 1998, .billingDay = 1}, offer_);
  ASSERT_EQ(may.versions.size(), 1u);
  EXPECT_EQ(may.versions[0].from, april15_);
  EXPECT_NEAR(may.total.cost, 0.20 + 0.05 + 5.00, 1e-9);
  // March: the first version alone, as the section without versions prices it.
  const RatedResult march = ratedIn({.month = 3, .year = 1998, .billingDay = 1}, offer_);
  const RatedResult plain =
      ratedIn({.month = 3, .year = 1998, .billingDay = 1},
              {"u 0.10 DM\n", "t a 60 Minute\n", "d 01234567 a\n", "$ period 2.00\n"});
  EXPECT_TRUE(march.versions.empty());
  ASSERT_TRUE(march.terms.has_value());
  EXPECT_EQ(march.total.units, plain.total.units);
  EXPECT_DOUBLE_EQ(march.total.cost, plain.total.cost);
  EXPECT_NEAR(march.total.cost, 0.10 + 2.00, 1e-9);
}

TEST_F(RatedVersionsTest, VersionsInTwoCurrenciesCannotBeCompared) {
  writeFile("home.log",
            "DATE 10.04.1998 START 10:00:00 END 10:01:00 DURATION 1 min, 0 sec\n"
            "DATE 20.04.1998 START 10:00:00 END 10:01:00 DURATION 1 min, 0 sec\n");
  const RatedResult rated =
      ratedIn(april_, {"u 0.10 DM\n", "t a 60 Minute\n", "d 01234567 a\n", "$ from 15.04.1998\n", "u 0.05 EUR\n"});
  EXPECT_EQ(rated.versionCurrencies, "DM and EUR");
  EXPECT_FALSE(rated.comparable);
}

// The version of the day before the month charges what begins before the month; the first version
// of the month also takes what began even earlier, so that no connection is lost.
TEST_F(RatedVersionsTest, VersionsOfAMonthCoverEveryStartBeforeItsEnd) {
  const std::unique_ptr<TariffPlan> plan =
      planOf({"u 0.10 DM\n", "t a 60 Minute\n", "d 01234567 a\n", "$ from 01.04.1998\n", "u 0.20 DM\n",
              "$ from 20.04.1998\n", "u 0.30 DM\n", "$ from 01.05.1998\n", "u 0.40 DM\n"});
  const std::vector<VersionInMonth> versions = versionsInMonth(*plan, april_);
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_FALSE(versions[0].from);
  EXPECT_FALSE(versions[0].holdsInMonth);  // only on 31 March
  EXPECT_EQ(versions[0].since, std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(versions[1].firstDay);
  EXPECT_EQ(versions[1].until, civilDays(20, 4, 1998));
  EXPECT_FALSE(versions[2].firstDay);
  EXPECT_TRUE(versions[2].holdsInMonth);
  EXPECT_FALSE(versions[2].plan->terms.periodFee);
  EXPECT_EQ(versionLabelOf(versions[0]), "up to 31.03.1998");
  EXPECT_EQ(versionLabelOf(versions[2]), "from 20.04.1998");
  EXPECT_FALSE(versionShown(versions[0], 0, 0));
  EXPECT_TRUE(versionShown(versions[0], 60, 1));
  EXPECT_TRUE(versionShown(versions[2], 0, 0));
  EXPECT_EQ(monthVersionOf(versions), 1u);  // its currency and price are the month's
}

// A host whose amounts are no money (not finite, or too large for a double to hold their last
// decimal) is refused with the largest of them; amounts of any size that print to the cent are money.
TEST(AmountsNotMoney, RefusesAHostWhoseAmountsCannotBePrintedAsMoney) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double total;
    double level;
    double fee;
    int precision;
    const char* refused;  // the reason, empty where the host is billed
  } cases[] = {
      {51.24, 51.24, 0.0, 2, ""},
      {1e14, 1e14, 0.0, 0, ""},
      {9e13, 9e13, 0.0, 2, ""},
      {inf, 1.7e301, 0.0, 0, "inf EUR"},
      {std::nan(""), 0.0, 0.0, 2, "nan EUR"},
      {1e14, 1e14, 0.0, 2, "1e+14 EUR"},  // no cents in a double
      {2.04, inf, 0.0, 2, "inf EUR"},    // a level's cost
      {1e20, 2.04, 1e20, 2, "1e+20 EUR"},  // a fee
  };
  for (const auto& c : cases) {
    HostResult result;
    result.host = "home";
    result.currency = "EUR";
    result.precision = c.precision;
    result.total.cost = c.total;
    result.levels.emplace_back().cost = c.level;
    if (c.fee != 0.0) result.terms.emplace().periodFee = c.fee;
    const std::optional<Diagnostic> refused = amountsNotMoney(result, "telmony.cfg");
    EXPECT_EQ(refused ? refused->reason : "", c.refused) << c.total << " " << c.level << " " << c.fee;
  }
}

}  // namespace
}  // namespace telmony
