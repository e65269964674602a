// Running totals per currency over the hosts of a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telmony {

struct CurrencyTotal {
  double amount = 0.0;
  std::string currency;  // compared byte for byte, case-sensitively
  int precision = 0;     // the largest precision of the hosts added
};

// Entries in the order in which their currencies were first added.
struct CurrencyTotalList {
  std::vector<CurrencyTotal> entries;
};

// Adds an amount to its currency's entry, creating the entry at the end when the currency is new.
CurrencyTotal& addCurrencyTotal(CurrencyTotalList& list, double amount, std::string_view currency,
                                int precision);

}  // namespace telmony
