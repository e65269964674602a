// The cost table of one host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "accounting/charging.h"
#include "run/month.h"
#include "tariff/plan.h"

namespace telmony {

// Seconds as "%4dh %2dm %2ds".
std::string formatDuration(std::int64_t seconds);

// Prints the host's cost table on standard output.
void printHostReport(const ReportMonth& month, std::string_view hostName, const TariffPlan& plan,
                     const HostUsage& usage);

}  // namespace telmony
