#include "report/host_report.h"

namespace telmony {

// Placeholder until the host report lands.
std::string formatDuration(std::int64_t) { return {}; }
void printHostReport(const ReportMonth&, std::string_view, const TariffPlan&, const HostUsage&) {}

}  // namespace telmony
