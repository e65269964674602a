/*
 * Checks the conversion on plans read from section lines instead of filled in by hand, so currency
 * names and decimals arrive as the section reader leaves them. Each case gets a fresh plan from
 * planOf, since the conversion changes the plan it is given.
 */
#include "tariff/euro_plan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tariff/section.h"

namespace telmony {
namespace {

// The plan of a section of these lines, read for 2001.
std::unique_ptr<TariffPlan> planOf(const std::vector<std::string>& lines) {
  auto plan = std::make_unique<TariffPlan>();
  // Warnings are collected and dropped; the tests judge the plan by its fields.
  DiagnosticList diagnostics;
  readTariffSection(lines, *plan, 2001, diagnostics);
  return plan;
}

TEST(EuroPlan, ALegacyCurrencyHasItsPriceAndMoneyTermsInEuroWithTwoDecimals) {
  const auto plan = planOf({"u 0.121 DM", "t a 60 Minute", "d 01234567 a", "$ connection 0.20", "$ period 9.50",
                            "$ budget 40", "$ included 30", "$ minimum 2"});
  ASSERT_TRUE(convertPlanToEuro(*plan));
  EXPECT_EQ(plan->currency, "EUR");
  EXPECT_EQ(plan->precision, 2);
  // Unrounded: 100 units are 12.10 DM, so 6.19 EUR, not 100 x 0.06.
  EXPECT_DOUBLE_EQ(plan->unitPrice, 0.121 / 1.95583);
  EXPECT_DOUBLE_EQ(*plan->terms.connectionFee, 0.20 / 1.95583);
  EXPECT_DOUBLE_EQ(*plan->terms.periodFee, 9.50 / 1.95583);
  EXPECT_DOUBLE_EQ(*plan->terms.budget, 40 / 1.95583);
  // Units stay units.
  EXPECT_EQ(*plan->terms.includedUnits, 30);
  EXPECT_EQ(*plan->terms.minimumUnits, 2);
  // Asserted, not expected: the next lines dereference the optional, which must not happen when it
  // is empty.
  ASSERT_TRUE(plan->conversion);
  // The name as written stays apart from the rate's own code, DEM.
  EXPECT_EQ(plan->conversion->from, "DM");
  EXPECT_EQ(plan->conversion->rate.code, "DEM");
}

TEST(EuroPlan, TheEuroUnderAnotherNameIsRenamedAndOtherCurrenciesStayAsTheyAre) {
  // Names match by exact case, so "dm" stays unconverted. 150 Lit become 150 / 1936.27, about
  // 0.0775 EUR. A plan already in euro keeps its 4 decimals, while a converted one gets 2.
  const struct {
    const char* unitLine;
    const char* currency;  // after the conversion
    double price;
    int precision;
    bool converted;
  } cases[] = {
      {"u 0.0613 EUR", "EUR", 0.0613, 4, false},
      {"u 0.05 Euro", "EUR", 0.05, 2, false},
      {"u 0.05 \xE2\x82\xAC", "EUR", 0.05, 2, false},
      {"u 0.10 CHF", "CHF", 0.10, 2, false},
      {"u 0.12 dm", "dm", 0.12, 2, false},
      {"u 150 Lit", "EUR", 150 / 1936.27, 2, true},
      {"u 0.8 FF", "EUR", 0.8 / 6.55957, 2, true},
  };
  for (const auto& c : cases) {
    const auto plan = planOf({c.unitLine, "t a 60 Minute"});
    EXPECT_EQ(convertPlanToEuro(*plan), c.converted) << c.unitLine;
    EXPECT_EQ(plan->currency, c.currency) << c.unitLine;
    EXPECT_DOUBLE_EQ(plan->unitPrice, c.price) << c.unitLine;
    EXPECT_EQ(plan->precision, c.precision) << c.unitLine;
    EXPECT_EQ(plan->conversion.has_value(), c.converted) << c.unitLine;
  }
}

// The price stays negative without a unit line, which ends the conversion before a rate is looked
// up.
TEST(EuroPlan, APlanWithoutUnitLineIsLeftForItsValidationToRefuse) {
  const auto plan = planOf({"t a 60 Minute"});
  EXPECT_FALSE(convertPlanToEuro(*plan));
  EXPECT_LT(plan->unitPrice, 0.0);
  EXPECT_FALSE(plan->conversion);
}

}  // namespace
}  // namespace telmony
