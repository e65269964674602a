#include "run/run.h"

#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "accounting/charging.h"
#include "accounting/log_charging.h"
#include "accounting/record.h"
#include "base/diagnostic.h"
#include "base/text.h"
#include "base/version.h"
#include "io/config_file.h"
#include "io/console.h"
#include "io/data_file.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/text_report.h"
#include "run/host_pattern.h"
#include "run/month.h"
#include "run/usage.h"
#include "tariff/plan.h"
#include "tariff/section.h"

namespace telmony {

namespace {

constexpr int kStatusSuccess = 0;
constexpr int kStatusFailure = 1;
constexpr int kStatusUsage = 2;

constexpr const char* kConfigName = "Telmony.CFG";

enum class HostOutcome { reported, skipped };

void printNotFound(const char* label, const DataFileLookup& lookup) {
  printError("\nError: %s <..\\%s> or <%s> not found.\n", label, lookup.name.c_str(), lookup.name.c_str());
}

// Treats one matching host: its log, its section, its plan, its connections and its report.
HostOutcome reportHost(const std::string& hostName, const ConfigFile& config, const ReportMonth& month,
                       CurrencyTotalList& totals) {
  DataFileLookup log = lookUpDataFile(hostName, ".log");
  if (!log.reader) {
    printNotFound("Host logfile", log);
    printError("\nError: log file %s.LOG not found\n", hostName.c_str());
    return HostOutcome::skipped;
  }
  std::optional<std::size_t> sectionStart = findHostSection(config, hostName);
  if (!sectionStart) {
    log.reader->close();
    printError("\nError: No section [%s] found in configuration file (%s).\n", hostName.c_str(), kConfigName);
    printError("\nError: host definition for %s not found\n", hostName.c_str());
    return HostOutcome::skipped;
  }

  // The plan holds 34 minute maps; on the heap it stays off the stack of deep callers.
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  readTariffSection(std::span<const std::string>(config.lines).subspan(*sectionStart), *plan, month.year,
                    diagnostics);
  const bool valid = validateTariffPlan(*plan, diagnostics);
  printDiagnostics(diagnostics);
  if (!valid) return HostOutcome::skipped;

  HostUsage usage;
  Charger charger(*plan);
  chargeLog(*log.reader, reportDaysOf(month.month, month.year), charger, usage);
  const HostResult result = hostResultOf(month, hostName, *plan, usage);
  printHostReport(result);
  addCurrencyTotal(totals, result.total.cost, result.currency, result.precision);
  return HostOutcome::reported;
}

}  // namespace

int runTelmony(int argc, const char* const* argv, std::FILE* input) {
  setUpConsole();
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    printOut("telmony %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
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

  DataFileLookup configFile = lookUpDataFile(kConfigName, ".cfg");
  if (!configFile.reader) {
    printNotFound("Configuration file", configFile);
    return kStatusFailure;
  }
  const ConfigFile config = loadConfigFile(*configFile.reader);

  const std::string hostArgument = lowered(argv[1]);
  const StringList hosts = listMatchingHosts(config.lines, hostArgument);
  if (hosts.names.empty()) {
    configFile.reader->close();
    printError("\nError: No defined host in %s corresponds to \"%s\"\n", kConfigName, hostArgument.c_str());
    return kStatusFailure;
  }

  const std::optional<ReportMonth> month = selectReportMonth(monthText, input, currentLocalYear());
  if (!month) return kStatusFailure;

  CurrencyTotalList totals;
  bool anySkipped = false;
  for (const std::string& hostName : hosts.names) {
    if (reportHost(hostName, config, *month, totals) == HostOutcome::skipped) anySkipped = true;
  }
  if (hosts.names.size() > 1 && !totals.entries.empty()) printCurrencyTotals(totals);

  const bool closed = configFile.reader->close();
  return (anySkipped || !closed) ? kStatusFailure : kStatusSuccess;
}

}  // namespace telmony
