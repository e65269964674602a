#include "run/run.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "accounting/charging.h"
#include "accounting/log_charging.h"
#include "accounting/record.h"
#include "base/diagnostic.h"
#include "base/text.h"
#include "base/version.h"
#include "io/config_file.h"
#include "io/console.h"
#include "report/csv_output.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/json_output.h"
#include "report/text_report.h"
#include "report/views.h"
#include "run/check.h"
#include "run/files.h"
#include "run/host_pattern.h"
#include "run/month.h"
#include "run/options.h"
#include "run/usage.h"
#include "tariff/plan.h"
#include "tariff/section.h"

namespace telmony {

namespace {

constexpr int kStatusSuccess = 0;
constexpr int kStatusFailure = 1;
constexpr int kStatusUsage = 2;

constexpr const char* kConfigName = "Telmony.CFG";

using Output = std::variant<TextOutput, CsvOutput, JsonOutput>;

Output outputOf(const Options& options) {
  switch (options.format) {
    case OutputFormat::csv: {
      CsvOutput csv;
      csv.table = options.connections ? CsvTable::connections : options.daily ? CsvTable::days : CsvTable::levels;
      return csv;
    }
    case OutputFormat::json: {
      JsonOutput json;
      json.connections = options.connections;
      json.daily = options.daily;
      return json;
    }
    case OutputFormat::text: break;
  }
  TextOutput text;
  text.connections = options.connections;
  text.daily = options.daily;
  return text;
}

struct RunContext {
  const Options& options;
  const ConfigFile& config;
  Output& output;
};

// The last message of a skipped host, as the document lists it: without its empty line, its
// "Error: " and its line end.
std::string problemText(std::string message) {
  if (message.starts_with("\nError: ")) message.erase(0, 8);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

// Prints the message that skips a host and hands its text to the output.
void skipHost(RunContext& run, const std::string& hostName, const std::string& message) {
  printError("%s", message.c_str());
  std::visit([&](auto& output) { output.skipHost(hostName, problemText(message)); }, run.output);
}

// Reads a host's section into a plan, prints what the reading found, and gives the plan when it
// may be charged.
std::unique_ptr<TariffPlan> readPlan(RunContext& run, const std::string& hostName, std::size_t sectionStart,
                                     int year) {
  // The plan holds 34 minute maps; on the heap it stays off the stack of deep callers.
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  readTariffSection(std::span<const std::string>(run.config.lines).subspan(sectionStart), *plan, year, diagnostics);
  const bool valid = validateTariffPlan(*plan, diagnostics);
  if (!valid && !diagnostics.empty()) {
    const std::string refusal = diagnostics.back().text;
    diagnostics.pop_back();
    printDiagnostics(diagnostics);
    skipHost(run, hostName, refusal);
    return nullptr;
  }
  printDiagnostics(diagnostics);
  return plan;
}

enum class HostOutcome { reported, skipped };

// Treats one matching host: its log, its section, its plan, its connections and its report.
HostOutcome reportHost(RunContext& run, const std::string& hostName, const ReportMonth& month,
                       CurrencyTotalList& totals) {
  DataFileLookup log = findHostLog(run.options, hostName);
  if (!log.reader) {
    printLogNotFound(run.options, log);
    skipHost(run, hostName, "\nError: log file " + hostName + ".LOG not found\n");
    return HostOutcome::skipped;
  }
  std::optional<std::size_t> sectionStart = findHostSection(run.config, hostName);
  if (!sectionStart) {
    log.reader->close();
    printError("\nError: No section [%s] found in configuration file (%s).\n", hostName.c_str(), kConfigName);
    skipHost(run, hostName, "\nError: host definition for " + hostName + " not found\n");
    return HostOutcome::skipped;
  }
  const std::unique_ptr<TariffPlan> plan = readPlan(run, hostName, *sectionStart, month.year);
  if (!plan) return HostOutcome::skipped;

  HostUsage usage;
  Charger charger(*plan);
  const ReportDays reportDays = reportDaysOf(month.month, month.year);
  const bool classic = std::holds_alternative<TextOutput>(run.output) && !run.options.connections && !run.options.daily;
  if (classic) {
    chargeLog(*log.reader, reportDays, charger, usage);
    const HostResult result = hostResultOf(month, hostName, *plan, usage);
    printHostReport(result);
    addCurrencyTotal(totals, result.total.cost, result.currency, result.precision);
    return HostOutcome::reported;
  }

  const HostHeader header{month, hostName, plan->currency, plan->precision, plan->unitPrice};
  std::optional<DayTally> days;
  if (run.options.daily) days = dayTallyOf(month);
  std::visit([&](auto& output) { output.beginHost(header); }, run.output);
  chargeLog(*log.reader, reportDays, charger, usage, [&](const ChargedConnection& connection) {
    if (days) addToDays(*days, reportDays, connection);
    std::visit([&](auto& output) { output.connection(header, connection); }, run.output);
  });
  const HostResult result = hostResultOf(month, hostName, *plan, usage);
  std::visit([&](auto& output) { output.endHost(result, days ? &*days : nullptr); }, run.output);
  addCurrencyTotal(totals, result.total.cost, result.currency, result.precision);
  return HostOutcome::reported;
}

void printOptionError(const std::string& error) {
  printError("telmony: %s\nTry 'telmony --help' for more information.\n", error.c_str());
}

}  // namespace

int runTelmony(int argc, const char* const* argv, std::FILE* input) {
  setUpConsole();
  Options options;
  std::string optionError;
  if (!parseOptions(argc, argv, options, optionError)) {
    printOptionError(optionError);
    return kStatusUsage;
  }
  if (options.version) {
    printOut("telmony %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
    return kStatusSuccess;
  }
  // A document on standard output holds the document alone; the banner is the text report's.
  const bool document = options.format != OutputFormat::text && !options.help;
  if (!document) printBanner();
  if (options.help) {
    printHelp();
    return kStatusSuccess;
  }
  if (options.arguments.empty()) {
    printUsage();
    return kStatusUsage;
  }

  std::optional<std::string> monthText;
  if (options.arguments.size() >= 2) {
    monthText = options.arguments[1];
    if (!validateMonthText(*monthText, "parameter")) return kStatusUsage;
  }
  if (options.check) return runCheck(options, monthText);

  std::optional<DataFileLookup> configFile = openConfigFile(options);
  if (!configFile) return kStatusFailure;
  if (!checkLogDirectory(options)) return kStatusFailure;
  const ConfigFile config = loadConfigFile(*configFile->reader);

  const std::string hostArgument = lowered(options.arguments[0]);
  const StringList hosts = listMatchingHosts(config.lines, hostArgument);
  if (hosts.names.empty()) {
    configFile->reader->close();
    printError("\nError: No defined host in %s corresponds to \"%s\"\n", kConfigName, hostArgument.c_str());
    return kStatusFailure;
  }

  const std::optional<ReportMonth> month =
      selectReportMonth(monthText, input, currentLocalYear(), document ? stderr : stdout);
  if (!month) return kStatusFailure;

  Output output = outputOf(options);
  RunContext run{options, config, output};
  if (auto* csv = std::get_if<CsvOutput>(&output)) csv->begin();
  if (auto* json = std::get_if<JsonOutput>(&output)) json->begin();
  std::visit([&](auto& out) { out.beginMonth(*month); }, output);
  CurrencyTotalList totals;
  bool anySkipped = false;
  for (const std::string& hostName : hosts.names) {
    if (reportHost(run, hostName, *month, totals) == HostOutcome::skipped) anySkipped = true;
  }
  std::visit([&](auto& out) { out.endMonth(totals, hosts.names.size() > 1); }, output);
  std::visit([&](auto& out) { out.end(totals); }, output);

  const bool closed = configFile->reader->close();
  return (anySkipped || !closed) ? kStatusFailure : kStatusSuccess;
}

}  // namespace telmony
