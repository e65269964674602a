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

// The numbers of a section's "$ number NUMBER" lines, digits alone, up to its next header.
std::vector<std::string> sectionNumbers(std::span<const std::string> sectionLines);

// The numbers of every "$ number" line of the configuration, digits alone.
std::vector<std::string> configNumbers(const ConfigFile& config);

// The calls of the bill that belong to a host and start on a day of the month or period: where the
// bill names numbers, those of the host's `numbers`, or for a host without numbers those of no
// section's (`claimed`); every call otherwise. `otherMonths` counts the host's calls of other days.
std::vector<BillCall> hostCallsOf(const BillFile& bill, std::span<const std::string> numbers,
                                  std::span<const std::string> claimed, const ReportDays& days,
                                  std::size_t& otherMonths);

// The lines of the section from `start` (its first line after the header) that set the unit, the
// levels and the hours of each day type of the tariff's version `version` (0 for the first, 1 for
// the version of the first "$ from" line, ...), as read for `year`.
TariffLines tariffLinesOf(const ConfigFile& config, std::size_t start, const std::string& path, int year,
                          std::size_t version = 0);

// The host's month of the bill against its connections, in the currency of the bill: the one it
// names for its amounts, else the one the tariff's unit line is written in. `reportPrecision` is the
// decimals of the host's report.
struct HostBillSetting {
  const BillFile* bill = nullptr;
  std::int64_t tolerance = kDefaultBillTolerance;
  const ConfigFile* config = nullptr;
  std::string configPath;
  std::size_t sectionStart = 0;
};
BillResult compareHostBill(const HostBillSetting& setting, const TariffPlan& plan, const ReportDays& days,
                           const std::vector<LoggedCall>& logged, int reportPrecision);

}  // namespace telmony
