// The check of the provider's itemised bill of --bill: what its reading passes over.
#pragma once

#include "base/diagnostic.h"
#include "io/bill_file.h"

namespace telmony {

// Each line of the bill that is no call, and each column passed over for a name that a column
// before it has, as findings of the check.
DiagnosticList checkBillFile(const BillFile& bill);

}  // namespace telmony
