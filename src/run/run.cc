#include "run/run.h"

#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "accounting/charging.h"
#include "accounting/record.h"
#include "report/currency_totals.h"
#include "report/host_report.h"
#include "run/console.h"
#include "run/data_file.h"
#include "run/host_pattern.h"
#include "run/month.h"
#include "run/text.h"
#include "tariff/plan.h"
#include "tariff/section.h"

namespace telmony {

namespace {

constexpr int kStatusSuccess = 0;
constexpr int kStatusFailure = 1;
constexpr int kStatusUsage = 2;

enum class HostOutcome { reported, skipped };

// Treats one matching host: its log, its section, its plan, its connections and its report.
HostOutcome reportHost(const std::string& hostName, const ConfigFile& config, const ReportMonth& month,
                       CurrencyTotalList& totals, std::string& line) {
  std::optional<DataFile> log = openDataFile(hostName, "Host logfile", ".log");
  if (!log) {
    printError("\nError: log file %s.LOG not found\n", hostName.c_str());
    return HostOutcome::skipped;
  }
  std::optional<std::size_t> sectionStart = findHostSection(config, hostName);
  if (!sectionStart) {
    closeDataFile(*log);
    printError("\nError: host definition for %s not found\n", hostName.c_str());
    return HostOutcome::skipped;
  }

  // The plan holds 34 minute maps; on the heap it stays off the stack of deep callers.
  auto plan = std::make_unique<TariffPlan>();
  HostUsage usage;
  readTariffSection(std::span<const std::string>(config.lines).subspan(*sectionStart), *plan, month.year);
  if (!validateTariffPlan(*plan)) return HostOutcome::skipped;

  const ReportDays reportDays = reportDaysOf(month.month, month.year);
  ChargingMemo memo;
  std::string_view view;
  // Each connection is charged after the next line has been read: parsing a line and charging the
  // connection before it do not depend on each other, so the processor can overlap the two long
  // chains of work. Connections are still charged one by one in the order of the log.
  ConnectionRecord pending;
  bool hasPending = false;
  while (readLine(*log, line, view)) {
    ConnectionRecord record;
    const bool parsed = parseConnectionLine(view, record, reportDays);
    if (hasPending) chargeConnection(pending, *plan, memo, usage);
    hasPending = parsed;
    if (parsed) pending = record;
  }
  if (hasPending) chargeConnection(pending, *plan, memo, usage);
  printHostReport(month, hostName, *plan, usage);
  addCurrencyTotal(totals, static_cast<double>(usage.totalUnits) * plan->unitPrice, plan->currency,
                   plan->precision);
  return HostOutcome::reported;
}

}  // namespace

int runTelmony(int argc, const char* const* argv, std::FILE* input) {
  setUpConsole();
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    printOut("telmony 0.14\n");
    return kStatusSuccess;
  }
  printBanner();
  if (argc < 2) {
    printUsage();
    return kStatusUsage;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    printUsageTo(stdout);
    return kStatusSuccess;
  }

  std::optional<std::string> monthText;
  if (argc >= 3) {
    monthText = argv[2];
    if (!validateMonthText(*monthText, "parameter")) return kStatusUsage;
  }

  std::optional<DataFile> configFile = openDataFile("Telmony.CFG", "Configuration file", ".cfg");
  if (!configFile) return kStatusFailure;
  const ConfigFile config = loadConfigFile(*configFile);

  const std::string hostArgument = lowered(argv[1]);
  const StringList hosts = listMatchingHosts(config.lines, hostArgument);
  if (hosts.names.empty()) {
    closeDataFile(*configFile);
    printError("\nError: No defined host in %s corresponds to \"%s\"\n", "Telmony.CFG", hostArgument.c_str());
    return kStatusFailure;
  }

  const std::optional<ReportMonth> month = selectReportMonth(monthText, input, currentLocalYear());
  if (!month) return kStatusFailure;

  CurrencyTotalList totals;
  std::string line;
  line.reserve(kLineBufferSize);
  bool anySkipped = false;
  for (const std::string& hostName : hosts.names) {
    if (reportHost(hostName, config, *month, totals, line) == HostOutcome::skipped) anySkipped = true;
  }
  if (hosts.names.size() > 1 && !totals.entries.empty()) printCurrencyTotals(totals);

  const bool closed = closeDataFile(*configFile);
  return (anySkipped || !closed) ? kStatusFailure : kStatusSuccess;
}

}  // namespace telmony
