/*
 * Rewrites a tariff plan in place from a legacy currency to euro, after two early exits for plans
 * that need no division by a rate.
 */
#include "tariff/euro_plan.h"

#include <optional>
#include <string>

namespace telmony {

namespace {

void convertAmount(std::optional<double>& amount, const EuroRate& rate) {
  if (amount) *amount = euroAmountOf(*amount, rate);
}

}  // namespace

bool convertPlanToEuro(TariffPlan& plan) {
  if (plan.unitPrice < 0.0) return false;
  if (isEuro(plan.currency)) {
    plan.currency = std::string(kEuroCode);
    return false;
  }
  const std::optional<EuroRate> rate = euroRateOf(plan.currency);
  if (!rate) return false;
  // Must come before the currency is overwritten below, so that `from` keeps the name as written,
  // such as "DM".
  plan.conversion = CurrencyConversion{.from = plan.currency, .rate = *rate};
  plan.unitPrice = euroAmountOf(plan.unitPrice, *rate);
  convertAmount(plan.terms.connectionFee, *rate);
  convertAmount(plan.terms.periodFee, *rate);
  convertAmount(plan.terms.budget, *rate);
  plan.currency = std::string(kEuroCode);
  plan.precision = 2;
  return true;
}

}  // namespace telmony
