/*
 * Finds a currency's running total by a linear search, or starts a new one, then adds the amount
 * to it.
 */
#include "report/currency_totals.h"

namespace telmony {

CurrencyTotal& addCurrencyTotal(CurrencyTotalList& list, double amount, std::string_view currency,
                                int precision) {
  CurrencyTotal* entry = nullptr;
  for (CurrencyTotal& candidate : list.entries) {
    if (candidate.currency == currency) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    // Growing the vector can move its entries, which invalidates references returned by earlier
    // calls.
    entry = &list.entries.emplace_back();
    entry->currency = std::string(currency);
  }
  entry->amount += amount;
  if (entry->precision < precision) entry->precision = precision;
  return *entry;
}

}  // namespace telmony
