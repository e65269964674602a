#include "run/host_charging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  std::vector<RatedPlan> rated;
  rated.push_back({"cheap", planOf({"u 0.10 DM\n", "t a 120 Minute\n", "d 01234567 a\n", "$ connection 0.05\n"})});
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

}  // namespace
}  // namespace telmony
