// A host's share of the provider's itemised bill: its calls of the month, the lines of its section
// that the causes name, and the comparison with its logged connections.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "accounting/bill_match.h"
#include "accounting/record.h"
#include "io/bill_file.h"
#include "io/config_file.h"
#include "tariff/plan.h"

namespace telmony {

// Seconds that a billed call's start and length may differ from the logged connection's, where
// --bill-tolerance sets none: two clocks that disagree by a minute or two.
inline constexpr std::int64_t kDefaultBillTolerance = 120;

// The numbers of a section's "$ number NUMBER" lines, digits alone, up to its next header.
std::vector<std::string> sectionNumbers(std::span<const std::string> sectionLines);

// The calls of the bill that belong to a host: those of its numbers where the bill names numbers and
// the section names any (every call otherwise), that start on a day of the month or period.
// `otherMonths` counts the host's calls of other days.
std::vector<BillCall> hostCallsOf(const BillFile& bill, std::span<const std::string> numbers, const ReportDays& days,
                                  std::size_t& otherMonths);

// The lines of the section from `start` (its first line after the header) that set the unit, the
// levels and the hours of each day type of the tariff's first version, as read for `year`.
TariffLines tariffLinesOf(const ConfigFile& config, std::size_t start, const std::string& path, int year);

// The host's month of the bill against its connections.
struct HostBillSetting {
  const BillFile* bill = nullptr;
  std::int64_t tolerance = 120;
  const ConfigFile* config = nullptr;
  std::string configPath;
  std::size_t sectionStart = 0;
};
BillResult compareHostBill(const HostBillSetting& setting, const TariffPlan& plan, const ReportDays& days,
                           const std::vector<LoggedCall>& logged, int precision, const std::string& currency);

}  // namespace telmony
