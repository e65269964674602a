// The text output's section of the provider's itemised bill, after the host's table.
#pragma once

#include <string>

#include "io/writer.h"
#include "report/host_result.h"

namespace telmony {

// "+0.12", "-0.12"; "0.00" where the amount rounds to nothing at `precision`.
std::string signedAmountText(double amount, int precision);

// "1:35" or "1:02:05": a length as a bill writes it.
std::string billLengthText(std::int64_t seconds);

// "3 agree, 1 units differ, 1 not logged": the count of each status that a call has.
std::string billCountsText(const BillResult& bill);

// The bill of the host: a row per call that does not agree, the totals and their difference, the
// counts and the likely causes.
void printBill(Writer& out, const HostResult& result);

}  // namespace telmony
