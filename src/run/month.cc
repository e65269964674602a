#include "run/month.h"

namespace telmony {

// Placeholder until the month selection lands.
bool validateMonthText(const std::string&, const char*) { return false; }
ReportMonth reportMonthOf(const std::string&, int currentYear) { return {1, currentYear}; }
int currentLocalYear() { return 1970; }
std::optional<ReportMonth> selectReportMonth(const std::optional<std::string>&, std::FILE*, int) {
  return std::nullopt;
}

}  // namespace telmony
