#include "run/run.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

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
#include "report/range_summary.h"
#include "report/rated_as.h"
#include "report/text_report.h"
#include "report/views.h"
#include "run/check.h"
#include "run/files.h"
#include "run/host_pattern.h"
#include "run/list_hosts.h"
#include "run/month.h"
#include "run/options.h"
#include "run/usage.h"
#include "tariff/plan.h"
#include "tariff/section.h"

namespace telmony {

namespace {

using Output = std::variant<TextOutput, CsvOutput, JsonOutput>;

Output outputOf(const Options& options) {
  switch (options.format) {
    case OutputFormat::csv: {
      CsvOutput csv;
      csv.table = options.connections ? CsvTable::connections : options.daily ? CsvTable::days : CsvTable::levels;
      csv.ratedAs = csv.table == CsvTable::levels && !options.rateAs.empty();
      return csv;
    }
    case OutputFormat::json: {
      JsonOutput json;
      json.connections = options.connections;
      json.daily = options.daily;
      json.ratedAs = !options.rateAs.empty();
      return json;
    }
    case OutputFormat::text: break;
  }
  TextOutput text;
  text.connections = options.connections;
  text.daily = options.daily;
  text.ratedAs = !options.rateAs.empty();
  return text;
}

// A section of --rate-as, read for the year of the month being reported.
struct RatedPlan {
  std::string section;
  std::unique_ptr<TariffPlan> plan;
};

struct RunContext {
  const Options& options;
  const ConfigFile& config;
  Output& output;
  std::vector<RatedPlan> rated;    // the sections of --rate-as that could be read for this month
  RangeSummary* range = nullptr;   // with --to: where each host's month is added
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

// Reads a section into a plan and prints what the reading found but the refusal; gives the plan
// when it may be charged, otherwise nothing and the refusal's message.
std::unique_ptr<TariffPlan> readSectionPlan(const ConfigFile& config, std::size_t sectionStart, int year,
                                            std::string& refusal) {
  // The plan holds 34 minute maps; on the heap it stays off the stack of deep callers.
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  readTariffSection(std::span<const std::string>(config.lines).subspan(sectionStart), *plan, year, diagnostics);
  const bool valid = validateTariffPlan(*plan, diagnostics);
  if (!valid && !diagnostics.empty()) {
    refusal = diagnostics.back().text;
    diagnostics.pop_back();
    printDiagnostics(diagnostics);
    return nullptr;
  }
  printDiagnostics(diagnostics);
  return plan;
}

// Reads a host's section into a plan, prints what the reading found, and gives the plan when it
// may be charged.
std::unique_ptr<TariffPlan> readPlan(RunContext& run, const std::string& hostName, std::size_t sectionStart,
                                     int year) {
  std::string refusal;
  std::unique_ptr<TariffPlan> plan = readSectionPlan(run.config, sectionStart, year, refusal);
  if (!plan) skipHost(run, hostName, refusal);
  return plan;
}

// Reads the sections of --rate-as for a month's year, printing their messages as a report of each
// would; false when one of them is missing or refused.
bool readRatedPlans(RunContext& run, int year) {
  run.rated.clear();
  bool allRead = true;
  for (const std::string& name : run.options.rateAs) {
    const std::string section = lowered(name);
    const std::optional<std::size_t> sectionStart = findHostSection(run.config, section);
    if (!sectionStart) {
      const std::string message =
          "\nError: No section [" + section + "] found in configuration file (" + kConfigName + ").\n";
      printError("%s", message.c_str());
      std::visit([&](auto& output) { output.skipHost(section, problemText(message)); }, run.output);
      allRead = false;
      continue;
    }
    std::string refusal;
    std::unique_ptr<TariffPlan> plan = readSectionPlan(run.config, *sectionStart, year, refusal);
    if (!plan) {
      printError("%s", refusal.c_str());
      std::visit([&](auto& output) { output.skipHost(section, problemText(refusal)); }, run.output);
      allRead = false;
      continue;
    }
    run.rated.push_back({section, std::move(plan)});
  }
  return allRead;
}

enum class HostOutcome { reported, skipped };

// A log whose read failed: the host is skipped with the reason, whatever part of it was read.
HostOutcome skipUnreadLog(RunContext& run, const std::string& hostName, const DataFileLookup& log) {
  skipHost(run, hostName, readFailureMessage("Host logfile", log));
  return HostOutcome::skipped;
}

// Treats one matching host: its log, its section, its plan, its connections and its report.
HostOutcome reportHost(RunContext& run, const std::string& hostName, const ReportMonth& month,
                       CurrencyTotalList& totals) {
  DataFileLookup log = findHostLog(run.options, hostName);
  if (!log.reader) {
    printLogNotFound(run.options, log);
    skipHost(run, hostName, "\nError: log file " + hostName + ".LOG not found\n");
    return HostOutcome::skipped;
  }
  if (log.reader->failed()) return skipUnreadLog(run, hostName, log);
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
  const bool classic = std::holds_alternative<TextOutput>(run.output) && !run.options.connections &&
                       !run.options.daily && run.options.rateAs.empty();
  if (classic) {
    chargeLog(*log.reader, reportDays, charger, usage);
    if (log.reader->failed()) return skipUnreadLog(run, hostName, log);
    const HostResult result = hostResultOf(month, hostName, *plan, usage);
    printHostReport(result);
    addCurrencyTotal(totals, result.total.cost, result.currency, result.precision);
    if (run.range) addToRange(*run.range, result);
    return HostOutcome::reported;
  }

  // Each other tariff charges the very connections the host's own charging hands on.
  std::vector<std::unique_ptr<Charger>> ratedChargers;
  std::vector<HostUsage> ratedUsage(run.rated.size());
  for (const RatedPlan& rated : run.rated) ratedChargers.push_back(std::make_unique<Charger>(*rated.plan));

  const HostHeader header{month, hostName, plan->currency, plan->precision, plan->unitPrice};
  std::optional<DayTally> days;
  if (run.options.daily) days = dayTallyOf(month);
  std::visit(
      [&](auto& output) {
        output.beginHost(header);
        chargeLog(*log.reader, reportDays, charger, usage, [&](const ChargedConnection& connection) {
          if (days) addToDays(*days, reportDays, connection);
          for (std::size_t i = 0; i < ratedChargers.size(); ++i) {
            ratedChargers[i]->charge(connection.record, ratedUsage[i]);
          }
          output.connection(header, connection);
        });
      },
      run.output);
  const HostResult result = hostResultOf(month, hostName, *plan, usage);
  std::vector<RatedResult> rated;
  for (std::size_t i = 0; i < run.rated.size(); ++i) {
    rated.push_back(ratedResultOf(run.rated[i].section, *run.rated[i].plan, ratedUsage[i]));
  }
  // The text output prints nothing of a host before its end; a document ends the host it has begun.
  const bool unread = log.reader->failed();
  if (!unread || !std::holds_alternative<TextOutput>(run.output)) {
    std::visit([&](auto& output) { output.endHost(result, days ? &*days : nullptr, rated); }, run.output);
  }
  if (unread) return skipUnreadLog(run, hostName, log);
  addCurrencyTotal(totals, result.total.cost, result.currency, result.precision);
  if (run.range) addToRange(*run.range, result);
  return HostOutcome::reported;
}

void printOptionError(const std::string& error) {
  printError("telmony: %s\nTry 'telmony --help' for more information.\n", error.c_str());
}

std::string monthNumbers(const ReportMonth& month) {
  return std::to_string(month.month) + "." + std::to_string(month.year);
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
  // The list is for reading by scripts as well: no banner, no prompt.
  if (options.listHosts && !options.help) return runListHosts(options);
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
  if (options.toMonth && !monthTextIsValid(*options.toMonth)) {
    printOptionError("invalid argument '" + *options.toMonth +
                     "' for '--to'; valid arguments are MONTH or MONTH.YEAR, with a month of 1 to 12 and a year of "
                     "1991 to 2089 or 1 to 189");
    return kStatusUsage;
  }
  if (options.check) return runCheck(options, monthText);

  std::optional<DataFileLookup> configFile = openConfigFile(options);
  if (!configFile) return kStatusFailure;
  if (!checkLogDirectory(options)) return kStatusFailure;
  const ConfigFile config = loadConfigFile(*configFile->reader);
  if (!configFileWasRead(*configFile)) return kStatusFailure;

  const std::string hostArgument = lowered(options.arguments[0]);
  const StringList hosts = listMatchingHosts(config.lines, hostArgument);
  if (hosts.names.empty()) {
    configFile->reader->close();
    printNoMatchingHost(kConfigName, hostArgument);
    return kStatusFailure;
  }

  const std::optional<ReportMonth> month =
      selectReportMonth(monthText, input, currentLocalYear(), document ? stderr : stdout);
  if (!month) return kStatusFailure;
  ReportMonth lastMonth = *month;
  if (options.toMonth) {
    lastMonth = reportMonthOf(*options.toMonth, currentLocalYear());
    if (monthIndex(lastMonth) < monthIndex(*month)) {
      printOptionError("the month of '--to' (" + monthNumbers(lastMonth) + ") is before the first month (" +
                       monthNumbers(*month) + ")");
      return kStatusUsage;
    }
  }

  Output output = outputOf(options);
  RangeSummary range{*month, lastMonth, {}, {}};
  RunContext run{options, config, output, {}, options.toMonth ? &range : nullptr};
  if (auto* csv = std::get_if<CsvOutput>(&output)) csv->begin();
  if (auto* json = std::get_if<JsonOutput>(&output)) json->begin();
  // The totals over every month of the run; one month's totals where no range is asked for.
  CurrencyTotalList runTotals;
  bool anySkipped = false;
  for (ReportMonth current = *month;; current = nextMonth(current)) {
    if (!options.rateAs.empty() && !readRatedPlans(run, current.year)) anySkipped = true;
    std::visit([&](auto& out) { out.beginMonth(current); }, output);
    CurrencyTotalList totals;
    for (const std::string& hostName : hosts.names) {
      if (reportHost(run, hostName, current, totals) == HostOutcome::skipped) anySkipped = true;
    }
    std::visit([&](auto& out) { out.endMonth(totals, hosts.names.size() > 1); }, output);
    for (const CurrencyTotal& entry : totals.entries) {
      addCurrencyTotal(runTotals, entry.amount, entry.currency, entry.precision);
    }
    if (monthIndex(current) >= monthIndex(lastMonth)) break;
  }
  if (run.range) std::visit([&](auto& out) { out.endRange(range); }, output);
  std::visit([&](auto& out) { out.end(runTotals); }, output);

  const bool closed = configFile->reader->close();
  return (anySkipped || !closed) ? kStatusFailure : kStatusSuccess;
}

}  // namespace telmony
