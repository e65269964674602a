#include "report/currency_totals.h"

namespace telmony {

// Placeholder until the currency totals land.
CurrencyTotal& addCurrencyTotal(CurrencyTotalList& list, double, std::string_view, int) {
  return list.entries.emplace_back();
}
void printCurrencyTotals(const CurrencyTotalList&) {}

}  // namespace telmony
