// The check mode: what the classic reading of a configuration and its logs passes over.
#pragma once

#include <optional>
#include <string>

#include "run/options.h"

namespace telmony {

// Checks the hosts that match the first argument, for the month of `monthText` or for every line
// without one, and prints the findings, the plans as read and the files used. Returns the exit
// status: 0 without findings, 1 with some or when the configuration cannot be read.
int runCheck(const Options& options, const std::optional<std::string>& monthText);

}  // namespace telmony
