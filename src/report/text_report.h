// The classic text output: the cost table of each host and the totals per currency.
#pragma once

#include <cstdint>
#include <string>

#include "report/currency_totals.h"
#include "report/host_result.h"

namespace telmony {

// Seconds as "%4dh %2dm %2ds".
std::string formatDuration(std::int64_t seconds);

// Prints the host's cost table on standard output.
void printHostReport(const HostResult& result);

// Prints the closing table "Total amount all hosts" on standard output.
void printCurrencyTotals(const CurrencyTotalList& list);

}  // namespace telmony
