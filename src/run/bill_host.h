// A host's share of the provider's itemised bill: its calls of the month, the lines of its section
// that the causes name, and the comparison with its logged connections.
#pragma once

#include <cstddef>
#include <optional>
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

// What the section says of the tariff, where the causes name its lines: the lines that made `plan`,
// a version of the section that begins at `start` (its first line after the header) in `config`.
TariffLines tariffLinesOf(const TariffPlan& plan, const ConfigFile& config, std::size_t start, const std::string& path);

// The bill of a run and what it is compared with, the same for every host and month.
struct BillSetting {
  const BillFile* bill = nullptr;
  std::int64_t tolerance = kDefaultBillTolerance;
  const ConfigFile* config = nullptr;
  std::string configPath;
  // The numbers of every section, found once: a host without numbers of its own takes none of them.
  std::vector<std::string> claimed;
};
// The setting of the bill that a run read, where it read one; without a tolerance, the default.
std::optional<BillSetting> billSettingOf(const std::optional<BillFile>& bill, const ConfigFile& config,
                                         const std::string& configPath, std::optional<long long> tolerance);

// The host's month of the bill against its connections, in the currency of the bill: the one it
// names for its amounts, else the one the tariff's unit line is written in. `sectionStart` is the
// first line of the host's section, `plan` as read from it; `reportPrecision` is the decimals of the
// host's report.
BillResult compareHostBill(const BillSetting& setting, std::size_t sectionStart, const TariffPlan& plan,
                           const ReportDays& days, const std::vector<LoggedCall>& logged, int reportPrecision);

}  // namespace telmony
