// The bill of a host in the CSV output: a row per call and per connection not billed, with its status.
#pragma once

#include <string>

#include "io/writer.h"
#include "report/host_result.h"

namespace telmony {

// The columns of a row after host, before the currency's.
inline constexpr const char* kBillCsvColumns =
    "status,date,start,seconds,billed_units,billed_amount,computed_units,computed_amount,bill_line,log_file,log_line";

// The rows of the host's bill: each begins with `rowStart` (month, year, host) and ends with
// `rowEnd` (its currency fields and the line end).
void writeBillRows(Writer& out, const std::string& rowStart, const std::string& rowEnd, const HostResult& result);

}  // namespace telmony
