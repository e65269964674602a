// The check mode: what the classic reading of a configuration and its logs passes over.
#pragma once

#include <optional>
#include <string>

#include "report/check_output.h"
#include "run/setting.h"

namespace telmony {

// Checks the hosts that match the first argument, for the month argument or for every line without
// one, and hands the findings, the plans as read and the files used to the output. Returns the exit
// status: 0 without findings, 1 with some or when the configuration cannot be read.
int runCheck(const RunSetting& setting, CheckOutput& output);

}  // namespace telmony
