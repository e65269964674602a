// A tariff plan's amounts in euro, for reports that show every amount of the euro's legacy
// currencies in euro.
#pragma once

#include "tariff/plan.h"

namespace telmony {

// Converts a plan whose currency the euro replaced into euro at its fixed rate: the unit price and
// the money terms' amounts (fees, budget) divided by the rate, unrounded, so that every amount made
// of them is the legacy amount in euro; the currency becomes "EUR" with 2 decimals, and `conversion`
// says from what. A plan in euro under another of its names ("€", "Euro") is renamed "EUR". A plan in
// any other currency, or without a unit line, stays as it is. True when the plan was converted.
bool convertPlanToEuro(TariffPlan& plan);

}  // namespace telmony
