// The bill of a host in the JSON document: its calls with their statuses, its totals and causes.
#pragma once

#include "report/host_result.h"
#include "report/json_document.h"

namespace telmony {

// The member "bill" of a host, its amounts in the bill's currency.
json billJson(const BillResult& bill);

}  // namespace telmony
