#include "report/host_result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/euro.h"
#include "tariff/euro_plan.h"
#include "tariff/section.h"

namespace telmony {
namespace {

TEST(DaysOf, MarkTheHolidaysAndSpecialDaysOfThePlanWithTheNamesOfTheirLines) {
  const std::vector<std::string> lines = {
      "u 0.12 DM\n",    "t a 90 Day\n",       "t b 240 Night\n", "d 0123456 a\n",        "d h b\n",
      "h 1.1 New Year\n", "h 24.12 Holy Eve\n", "h 25.12\n",       "s h 24.12 Christmas Eve\n",
      "h 6.1 Epiphany\n", "h 6.1 Three Kings\n",  // a later name wins
  };
  // A billing period from 10 December 1998 to 9 January 1999: the days of 1999 take that year's
  // holidays, as the charging does.
  const ReportMonth period{12, 1998, 10};
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  readTariffSection(lines, *plan, period.year, diagnostics);
  ASSERT_TRUE(diagnostics.empty());
  DaysResult days = daysOf(period, plan.get());
  nameDays(days, plan->dateNames);
  ASSERT_EQ(days.rows.size(), 31u);
  std::vector<std::tuple<int, int, bool, char, std::string>> marked;
  for (const DayResult& day : days.rows) {
    if (day.holiday || day.special != '\0') marked.emplace_back(day.day, day.month, day.holiday, day.special, day.name);
  }
  const std::vector<std::tuple<int, int, bool, char, std::string>> expected = {
      {24, 12, true, 'h', "Christmas Eve"},  // the special day's name, though a holiday too
      {25, 12, true, '\0', ""},
      {1, 1, true, '\0', "New Year"},
      {6, 1, true, '\0', "Three Kings"},
  };
  EXPECT_EQ(marked, expected);

  // Without a plan, and without the names, no day is marked or named.
  const DaysResult plain = daysOf(period);
  for (const DayResult& day : plain.rows) EXPECT_TRUE(!day.holiday && day.special == '\0' && day.name.empty());
}

// A budget is passed where the Total, as printed in the host's decimals, lies above it.
TEST(OverBudget, ComparesTheTotalAsPrintedWithTheBudget) {
  struct Case {
    std::optional<double> budget;
    double cost;
    int precision;
    std::optional<double> over;
  };
  const Case cases[] = {
      {std::nullopt, 9.99, 2, std::nullopt}, {2.00, 2.52, 2, 0.52}, {2.00, 2.00, 2, std::nullopt},
      {2.00, 2.004, 2, std::nullopt},        {2.00, 2.006, 2, 0.01}, {5.0, 4.0, 0, std::nullopt},
      {5.0, 6.4, 0, 1.0},                    {0.0, 0.01, 2, 0.01},
  };
  for (const Case& c : cases) {
    HostResult result;
    result.budget = c.budget;
    result.total.cost = c.cost;
    result.precision = c.precision;
    const std::optional<double> over = overBudget(result);
    ASSERT_EQ(over.has_value(), c.over.has_value()) << c.cost;
    if (over) {
      EXPECT_NEAR(*over, *c.over, 1e-9) << c.cost;
    }
  }
}

// A converted plan's Total is the amount billed in euro, to the cent: the totals over hosts and
// months add the amounts shown (1.04 + 1.53 EUR for 17 and 25 units at 0.12 DM, not the 2.58 EUR
// of 42 units). A plan that is not converted keeps its Total as it is.
TEST(TotalOf, AConvertedPlanIsBilledToTheCent) {
  const struct {
    std::vector<std::string> lines;
    std::int64_t units;
    std::int64_t feeConnections;
    double cost;
  } cases[] = {
      {{"u 0.12 DM"}, 17, 0, 1.04},
      {{"u 0.12 DM"}, 25, 0, 1.53},
      {{"u 0.12 DM"}, 42, 0, 2.58},
      {{"u 0.12 DM", "$ connection 0.20", "$ period 5"}, 17, 3, 3.91},  // 7.64 DM
      {{"u 0.0613 EUR"}, 17, 0, 17 * 0.0613},
      {{"u 0.0613 Euro"}, 17, 0, 17 * 0.0613},
  };
  for (const auto& c : cases) {
    auto plan = std::make_unique<TariffPlan>();
    DiagnosticList diagnostics;
    std::vector<std::string> lines = c.lines;
    lines.push_back("t a 60 Minute");
    readTariffSection(lines, *plan, 2001, diagnostics);
    convertPlanToEuro(*plan);
    HostUsage usage;
    usage.totalUnits = c.units;
    usage.terms.feeConnections = c.feeConnections;
    std::optional<TermsResult> terms;
    EXPECT_EQ(totalOf(*plan, usage, terms).cost, c.cost) << c.lines[0] << " " << c.units;
  }
}

// The parts of a bill in euro are rounded as its Total is, a half up on the exact value: a level of
// one unit at 0.55741155 DM is 0.285 EUR, shown 0.29 (a double's quotient lies a hair below the half).
TEST(SetFigures, ThePartsOfABillInEuroAreRoundedAsItsTotal) {
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  const std::vector<std::string> lines = {"u 0.55741155 DM", "t a 60 Minute", "$ period 0.55741155"};
  readTariffSection(lines, *plan, 2001, diagnostics);
  ASSERT_TRUE(diagnostics.empty());
  ASSERT_TRUE(convertPlanToEuro(*plan));
  HostUsage usage;
  usage.unitsPerLevel[0] = 1;
  usage.totalUnits = 1;
  HostResult result = hostHeaderOf({4, 2001}, "home", *plan);
  setFigures(result, *plan, usage);
  ASSERT_EQ(result.levels.size(), 1u);
  EXPECT_DOUBLE_EQ(result.levels[0].cost, 0.29);
  EXPECT_DOUBLE_EQ(result.terms->periodFee, 0.29);
  EXPECT_DOUBLE_EQ(result.total.cost, 0.57);  // 1.1148231 DM
}

// A month of several versions converted into euro is billed once, on the sum of their amounts: each
// version's Total, billed on its own, may add up to a cent less or more (0.06 + 0.18 EUR of 0.48 DM,
// which is 0.2454 EUR). A version in euro adds its exact amount; without a conversion the sum stays.
TEST(BilledCostOf, AConvertedMonthIsBilledOnceOverItsVersions) {
  const CurrencyConversion mark{"DM", *euroRateOf("DM")};
  const auto version = [&](std::int64_t units, double price, bool converted, double connectionFee = 0.0) {
    VersionResult result;
    result.unitPrice = converted ? euroAmountOf(price, mark.rate) : price;
    if (converted) result.conversion = mark;
    if (connectionFee != 0.0) {
      result.terms.emplace().offer.connectionFee = connectionFee;
      result.terms->usage.feeConnections = 1;
      result.terms->connectionFees = connectionFee;
    }
    result.total = {60 * units, units, 0.0};
    result.total.cost = billedCostOf(std::span(&result, 1), costOf(units, result.unitPrice) + connectionFee);
    return result;
  };
  const struct {
    std::vector<VersionResult> versions;
    double billed;
  } cases[] = {
      {{version(1, 0.12, true), version(4, 0.09, true)}, 0.25},
      {{version(57, 0.12, true), version(116, 0.09, true)}, 8.84},
      {{version(1, 0.12, true), version(4, 0.0125, false)}, 0.11},  // 0.0614 + 0.05 EUR
      {{version(1, 0.12, true, euroAmountOf(0.23, mark.rate)), version(4, 0.09, true)}, 0.36},  // 0.71 DM
      {{version(1, 0.12, false), version(4, 0.09, false)}, 0.12 + 0.36},
  };
  for (const auto& c : cases) {
    double sum = 0.0;
    for (const VersionResult& part : c.versions) sum += part.total.cost;
    EXPECT_DOUBLE_EQ(billedCostOf(c.versions, sum), c.billed) << c.versions.size();
  }
}

// A version's title writes its price as the unit line's decimals show it; a price that they do not
// show (converted into euro) keeps six significant digits rather than a rounded price.
TEST(VersionTitleOf, WritesThePriceWithTheDecimalsOfItsUnitLine) {
  const struct {
    double price;
    int precision;
    const char* currency;
    const char* title;
  } cases[] = {
      {0.10, 2, "DM", "Tariff from 20.04.1998 at 0.10 DM a unit:"},
      {0.1, 3, "DM", "Tariff from 20.04.1998 at 0.100 DM a unit:"},
      {0.0725, 4, "EUR", "Tariff from 20.04.1998 at 0.0725 EUR a unit:"},
      {2.0, 0, "Lit", "Tariff from 20.04.1998 at 2 Lit a unit:"},
      {0.12 / 1.95583, 2, "EUR", "Tariff from 20.04.1998 at 0.061355 EUR a unit:"},
      {0.125, 2, "DM", "Tariff from 20.04.1998 at 0.125 DM a unit:"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(versionTitleOf("from 20.04.1998", c.price, c.precision, c.currency), c.title) << c.price;
  }
}

}  // namespace
}  // namespace telmony
