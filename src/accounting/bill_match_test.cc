#include "accounting/bill_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/calendar.h"

namespace telmony {
namespace {

const std::int64_t kDay = civilDays(6, 4, 1998);

BillCall billed(std::int64_t start, std::int64_t seconds, std::int64_t units, double amount) {
  BillCall call;
  call.line = static_cast<std::size_t>(start % 1000);
  call.day = kDay;
  call.startSecond = start;
  call.seconds = seconds;
  call.units = units;
  call.amount = amount;
  return call;
}

LoggedCall logged(std::int64_t start, std::int64_t seconds, std::int64_t units, double amount) {
  LoggedCall call;
  call.start = kDay * kSecondsPerDay + start;
  call.seconds = seconds;
  call.units = units;
  call.amount = amount;
  return call;
}

std::vector<BillStatus> statusesOf(const BillResult& result) {
  std::vector<BillStatus> statuses;
  for (const BillEntry& entry : result.entries) statuses.push_back(entry.status);
  return statuses;
}

TEST(BillMatch, EachCallTakesTheClosestConnectionAndEachConnectionOneCall) {
  // Two connections a minute apart and two calls: the call at 10:00:50 lies closer to 10:01:00, so the
  // call at 10:00:10 takes 10:00:00, although it lies within the tolerance of both.
  const std::vector<BillCall> calls = {billed(36010, 60, 1, 0.12), billed(36050, 60, 1, 0.12)};
  const std::vector<LoggedCall> log = {logged(36000, 60, 1, 0.12), logged(36060, 60, 1, 0.12)};
  const BillResult result = compareBill(calls, log, BillComparison{});
  ASSERT_EQ(result.entries.size(), 2u);
  EXPECT_EQ(result.entries[0].logged->start, log[0].start);
  EXPECT_EQ(result.entries[1].logged->start, log[1].start);
  EXPECT_TRUE(result.agrees());
}

TEST(BillMatch, StatusesAndTotals) {
  struct Case {
    const char* name;
    BillCall call;
    LoggedCall connection;
    std::vector<BillStatus> statuses;
  };
  const Case cases[] = {
      {"agrees", billed(36000, 300, 5, 0.60), logged(36000, 300, 5, 0.60), {BillStatus::agrees}},
      {"units", billed(36000, 300, 6, 0.72), logged(36000, 300, 5, 0.60), {BillStatus::unitsDiffer}},
      {"amount", billed(36000, 300, 5, 0.61), logged(36000, 300, 5, 0.60), {BillStatus::amountDiffers}},
      {"a rounding below the cent agrees", billed(36000, 300, 5, 0.6000001), logged(36000, 300, 5, 0.60),
       {BillStatus::agrees}},
      {"start too far", billed(36000, 300, 5, 0.60), logged(36121, 300, 5, 0.60),
       {BillStatus::notLogged, BillStatus::notBilled}},
      {"length too far", billed(36000, 300, 5, 0.60), logged(36000, 421, 5, 0.60),
       {BillStatus::notLogged, BillStatus::notBilled}},
      {"within the tolerance", billed(36000, 300, 5, 0.60), logged(36120, 420, 5, 0.60), {BillStatus::agrees}},
  };
  for (const Case& each : cases) {
    const BillResult result = compareBill({each.call}, {each.connection}, BillComparison{});
    EXPECT_EQ(statusesOf(result), each.statuses) << each.name;
    EXPECT_DOUBLE_EQ(result.billedTotal, *each.call.amount) << each.name;
    EXPECT_DOUBLE_EQ(result.computedTotal, each.connection.amount) << each.name;
    EXPECT_DOUBLE_EQ(result.difference, *each.call.amount - each.connection.amount) << each.name;
  }
}

TEST(BillMatch, AClockOffsetOverAllMatchesIsNamedAndTakenOff) {
  // The log runs 100 s behind: the third call lies 130 s from its connection, beyond the tolerance
  // alone, but 30 s once the offset of the others is taken off.
  const std::vector<BillCall> calls = {billed(36100, 60, 1, 0.12), billed(40100, 60, 1, 0.12),
                                       billed(44130, 60, 1, 0.12)};
  const std::vector<LoggedCall> log = {logged(36000, 60, 1, 0.12), logged(40000, 60, 1, 0.12),
                                       logged(44000, 60, 1, 0.12)};
  const BillResult result = compareBill(calls, log, BillComparison{});
  EXPECT_EQ(result.clockOffset, -100);
  EXPECT_TRUE(result.agrees());
  ASSERT_FALSE(result.causes.empty());
  EXPECT_EQ(result.causes.front(), "the log's clock runs 100 s behind the bill's");
}

TEST(BillMatch, SecondsPerUnitThatTheBillImpliesForALevel) {
  TariffPlan plan;
  plan.unitPrice = 0.12;
  plan.currency = "DM";
  plan.levels[0] = {90.0, "Day"};
  TariffLines lines;
  lines.file = "telmony.cfg";
  lines.levelLines[0] = 3;
  BillComparison comparison;
  comparison.plan = &plan;
  comparison.lines = &lines;
  comparison.currency = "DM";
  // 600 s billed as 10 units and 300 s as 5: 60 to 66 s a unit (600 / 10 up to below 600 / 9); the
  // tariff's 90 s give 7 and 4.
  std::vector<LoggedCall> log = {logged(36000, 600, 7, 0.84), logged(40000, 300, 4, 0.48)};
  for (LoggedCall& call : log) call.level = 0;
  const BillResult result =
      compareBill({billed(36000, 600, 10, 1.20), billed(40000, 300, 5, 0.60)}, log, comparison);
  EXPECT_EQ(result.causes, std::vector<std::string>{"the calls at Day imply 60 to 66 s a unit; telmony.cfg:3 says 90"});
}

TEST(BillMatch, TheConnectionsAreComparedInTheBillsCurrency) {
  // Connections of a tariff in DM: 5 units of 0.12 DM and 1 unit. A bill in euro bills each call to
  // the cent from its DM amount (0.60 DM is 0.3068 EUR, 0.12 DM 0.0614 EUR); a report in euro holds
  // the amounts in euro unrounded, which a bill in DM bills as DM.
  const std::optional<EuroRate> mark = euroRateOf("DM");
  ASSERT_TRUE(mark);
  const double perEuro = mark->perEuro;
  struct Case {
    const char* name;
    BillMoney money;
    double connection;  // the amount of each unit as charged
    std::vector<double> billed;
    std::vector<BillStatus> statuses;
    double computedTotal;
  };
  const Case cases[] = {
      {"in DM as charged", {}, 0.12, {0.60, 0.12}, {BillStatus::agrees, BillStatus::agrees}, 0.72},
      {"in euro from DM, call by call", {.factor = 1.0 / perEuro, .euroFrom = mark}, 0.12, {0.31, 0.06},
       {BillStatus::agrees, BillStatus::agrees}, 0.37},
      {"in euro, a cent off", {.factor = 1.0 / perEuro, .euroFrom = mark}, 0.12, {0.30, 0.06},
       {BillStatus::amountDiffers, BillStatus::agrees}, 0.37},
      {"in DM for a report in euro", {.factor = perEuro, .euroFrom = std::nullopt}, 0.12 / perEuro, {0.60, 0.12},
       {BillStatus::agrees, BillStatus::agrees}, 0.72},
      {"in euro for a report in euro", {.factor = 1.0, .euroFrom = mark}, 0.12 / perEuro, {0.31, 0.06},
       {BillStatus::agrees, BillStatus::agrees}, 0.37},
  };
  for (const Case& each : cases) {
    BillComparison comparison;
    comparison.money = each.money;
    const std::vector<LoggedCall> log = {logged(36000, 300, 5, 5 * each.connection),
                                         logged(40000, 60, 1, each.connection)};
    const BillResult result = compareBill({billed(36000, 300, 5, each.billed[0]), billed(40000, 60, 1, each.billed[1])},
                                          log, comparison);
    EXPECT_EQ(statusesOf(result), each.statuses) << each.name;
    EXPECT_NEAR(result.computedTotal, each.computedTotal, 1e-9) << each.name;
  }
}

TEST(BillMatch, ABillOfUnitsAloneIsBilledAtTheUnitPriceInTheBillsCurrency) {
  // 5 units of 0.12 DM billed in euro: 0.60 DM is 0.31 EUR, as the connection's amount in euro.
  TariffPlan plan;
  plan.unitPrice = 0.12;
  BillComparison comparison;
  comparison.plan = &plan;
  comparison.money = {.factor = 1.0 / euroRateOf("DM")->perEuro, .euroFrom = euroRateOf("DM")};
  BillCall call = billed(36000, 300, 5, 0.0);
  call.amount.reset();
  const BillResult result = compareBill({call}, {logged(36000, 300, 5, 0.60)}, comparison);
  EXPECT_TRUE(result.agrees());
  EXPECT_NEAR(result.billedTotal, 0.31, 1e-9);
  EXPECT_NEAR(result.difference, 0.0, 1e-9);
}

TEST(BillMatch, ABillInEuroThatDoesNotSaySoIsTold) {
  // The bill names no currency and is read as the tariff's DM: its amounts are the DM amounts in euro.
  TariffPlan plan;
  plan.unitPrice = 0.12;
  plan.currency = "DM";
  TariffLines lines;
  lines.file = "telmony.cfg";
  lines.unitLine = 2;
  BillComparison comparison;
  comparison.plan = &plan;
  comparison.lines = &lines;
  comparison.currency = "DM";
  comparison.unnamedLegacy = euroRateOf("DM");
  comparison.amountColumn = "Betrag";
  const BillResult result =
      compareBill({billed(36000, 600, 10, 0.61), billed(40000, 300, 5, 0.31)},
                  {logged(36000, 600, 10, 1.20), logged(40000, 300, 5, 0.60)}, comparison);
  EXPECT_EQ(result.counts[static_cast<std::size_t>(BillStatus::amountDiffers)], 2u);
  ASSERT_EQ(result.causes.size(), 2u);
  EXPECT_EQ(result.causes[1], "the bill's amounts are the DM amounts in EUR (1 EUR = 1.95583 DEM): a bill in EUR names "
                              "it in the header of its amounts, such as \"Betrag (EUR)\"");
}

}  // namespace
}  // namespace telmony
