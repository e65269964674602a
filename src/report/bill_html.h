// The bill of a host in the HTML page: beside the tariff's figures, a row per call with the
// connection it matched, the calls that do not agree marked.
#pragma once

#include <string>

#include "report/host_result.h"

namespace telmony {

// The table of the host's bill, its totals and the likely causes; empty where it has none.
std::string htmlBill(const HostResult& host);

}  // namespace telmony
