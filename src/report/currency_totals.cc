#include "report/currency_totals.h"

#include "run/console.h"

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
    entry = &list.entries.emplace_back();
    entry->currency = std::string(currency);
  }
  entry->amount += amount;
  if (entry->precision < precision) entry->precision = precision;
  return *entry;
}

void printCurrencyTotals(const CurrencyTotalList& list) {
  printOut("\nTotal amount all hosts\n");
  printRule(64, '-');
  for (const CurrencyTotal& entry : list.entries) {
    printOut("%12.*lf  %s\n", entry.precision, entry.amount, entry.currency.c_str());
  }
  printRule(64, '*');
}

}  // namespace telmony
