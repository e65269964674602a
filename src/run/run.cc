#include "run/run.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "accounting/charging.h"
#include "accounting/log_charging.h"
#include "accounting/record.h"
#include "base/diagnostic.h"
#include "base/format.h"
#include "base/text.h"
#include "base/version.h"
#include "io/config_file.h"
#include "io/console.h"
#include "report/check_log.h"
#include "report/check_report.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/output.h"
#include "report/range_summary.h"
#include "report/rated_as.h"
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

// A section of --rate-as, read for the year of the month being reported.
struct RatedPlan {
  std::string section;
  std::unique_ptr<TariffPlan> plan;
};

struct RunContext {
  const Options& options;
  const ConfigFile& config;
  const std::string& configName;  // as the messages name the configuration
  // Where the sections of --rate-as are read: the configuration, or the file of --tariffs.
  const ConfigFile& ratedConfig;
  ReportOutput& output;
  std::vector<RatedPlan> rated;    // the sections of --rate-as that could be read for this month
  RangeSummary* range = nullptr;   // with --to: where each host's month is added
  // How often each message of a section's reading was printed so far: a range reads the sections
  // again for every month, and prints what it found once.
  std::map<std::string, int> printed;
  const std::string& configPath;     // the configuration as opened, as the notes name it
  CheckFindingList repeatedHeaders;  // the headers of matching hosts that are never read
  std::vector<std::string> configNotes;  // of the configuration itself, for every host
  std::vector<std::string> ratedNotes;   // of the sections of --rate-as, this month
  std::set<std::string> notesPrinted;    // the keys of the notes printed so far
};

// An argument as a shell reads it back: quoted where it holds anything but plain characters.
std::string shellWord(const std::string& text) {
  constexpr std::string_view kPlain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/:=+,@%-";
  if (!text.empty() && text.find_first_not_of(kPlain) == std::string::npos) return text;
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command of the check that lists what a note names: the options that choose the files read
// and the days, the sections of --rate-as where they are concerned, the host and the month.
std::string checkCommand(const Options& options, const std::string& host, const ReportMonth& month, bool rated) {
  std::string command = "telmony --check";
  if (options.configFile) command += " " + shellWord("--config=" + *options.configFile);
  if (options.logDirectory) command += " " + shellWord("--log-dir=" + *options.logDirectory);
  if (options.billingDay != 1) command += formatText(" --billing-day=%d", options.billingDay);
  if (rated) {
    if (options.tariffsFile) command += " " + shellWord("--tariffs=" + *options.tariffsFile);
    for (const std::string& section : options.rateAs) command += " " + shellWord("--rate-as=" + section);
  }
  if (host.starts_with("--")) command += " --";
  return command + " " + shellWord(host) + formatText(" %d.%d", month.month, month.year);
}

// "Note: 3 lines of home.log are read otherwise than written: telmony --check home 4.1998 lists them".
std::string linesNote(std::size_t count, const std::string& where, const std::string& command) {
  return formatText("Note: %zu line%s of %s %s read otherwise than written: %s lists %s", count,
                    count == 1 ? "" : "s", where.c_str(), count == 1 ? "is" : "are", command.c_str(),
                    count == 1 ? "it" : "them");
}

std::string hiddenNote(const DataFileLookup& lookup, const std::string& command) {
  return concat({"Note: ", lookup.path, " is read in place of ", lookup.name,
                 " in the current directory: ", command, " lists it"});
}

// Prints a note once per key: a range reports every month, and says each thing once.
void printNote(RunContext& run, const std::string& key, const std::string& note) {
  if (run.notesPrinted.insert(key).second) printError("\n%s\n", note.c_str());
}

// Prints the message that skips a host, or a section of --rate-as, and hands what it says to the
// output.
void skipHost(RunContext& run, const std::string& hostName, const Diagnostic& problem) {
  printError("%s", classicText(problem).c_str());
  run.output.skipHost(hostName, problemText(problem));
}

// Prints the messages of a reading (a host's section, or a section of --rate-as) that earlier
// months of the run have not printed yet, in their order.
void printNewDiagnostics(RunContext& run, const std::string& reading, const DiagnosticList& diagnostics) {
  DiagnosticList fresh;
  std::map<std::string, int> seen;
  for (const Diagnostic& diagnostic : diagnostics) {
    const std::string key = concat({reading, "\n", classicText(diagnostic)});
    int& printed = run.printed[key];
    const int occurrence = ++seen[key];
    if (occurrence <= printed) continue;
    printed = occurrence;
    fresh.push_back(diagnostic);
  }
  printDiagnostics(fresh);
}

// Reads a section into a plan for the month's year and prints what the reading found but the
// refusal; gives the plan when it may be charged, otherwise nothing and the refusal's message.
// `readOtherwise`, when given, receives the number of the section's lines that are read otherwise
// than written, as the check finds them.
std::unique_ptr<TariffPlan> readSectionPlan(RunContext& run, const ConfigFile& config, const std::string& reading,
                                            std::size_t sectionStart, const ReportMonth& month, Diagnostic& refusal,
                                            std::size_t* readOtherwise = nullptr,
                                            const std::string& section = {}, const std::string& path = {}) {
  // The plan holds 34 minute maps; on the heap it stays off the stack of deep callers.
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  const std::span<const std::string> lines = std::span<const std::string>(config.lines).subspan(sectionStart);
  readTariffSection(lines, *plan, month.year, diagnostics);
  // The section is read a second time, with the facts of its lines, only when its text may hold a
  // line read otherwise: nearly every section pays a glance at its text alone.
  if (readOtherwise != nullptr && sectionMayReadOtherwise(lines)) {
    auto again = std::make_unique<TariffPlan>();
    DiagnosticList ignored;
    SectionFacts facts;
    readTariffSection(lines, *again, month.year, ignored,
                      std::span<const std::size_t>(config.lineNumbers).subspan(std::min(sectionStart, config.lineNumbers.size())),
                      &facts);
    *readOtherwise = linesReadOtherwise(checkSectionLinesRead(config, path, sectionStart, section, *again, facts));
  }
  // December's connections of 31 December, and a billing period that begins in December, run on
  // into the following year's days.
  const ChargedYears years = month.month == 12 ? ChargedYears::withFollowingYear : ChargedYears::reportYear;
  const bool valid = validateTariffPlan(*plan, diagnostics, years);
  if (!valid && !diagnostics.empty()) {
    refusal = diagnostics.back();
    diagnostics.pop_back();
    printNewDiagnostics(run, reading, diagnostics);
    return nullptr;
  }
  printNewDiagnostics(run, reading, diagnostics);
  return plan;
}

Diagnostic sectionNotFound(const RunContext& run, const std::string& section) {
  return diagnosticOf(DiagnosticKind::sectionNotFound, section, run.configName);
}

// A section of --rate-as that the file of --tariffs, where it is named, or the configuration lacks.
Diagnostic ratedSectionNotFound(const RunContext& run, const std::string& section) {
  if (!run.options.tariffsFile) return sectionNotFound(run, section);
  return diagnosticOf(DiagnosticKind::tariffsSectionNotFound, section, *run.options.tariffsFile);
}

// Reads the sections of --rate-as for a month, printing their messages as a report of each would;
// false when one of them is missing or refused.
bool readRatedPlans(RunContext& run, const ReportMonth& month, const std::string& firstHost) {
  run.rated.clear();
  run.ratedNotes.clear();
  bool allRead = true;
  const std::string& path = run.options.tariffsFile ? *run.options.tariffsFile : run.configPath;
  for (const std::string& name : run.options.rateAs) {
    const std::string section = lowered(name);
    const std::optional<std::size_t> sectionStart = findHostSection(run.ratedConfig, section);
    Diagnostic refusal;
    std::unique_ptr<TariffPlan> plan;
    std::size_t readOtherwise = 0;
    if (!sectionStart) {
      refusal = ratedSectionNotFound(run, section);
    } else {
      plan = readSectionPlan(run, run.ratedConfig, "rated " + section, *sectionStart, month, refusal, &readOtherwise,
                             section, path);
    }
    if (readOtherwise > 0) {
      const std::string note = linesNote(readOtherwise, concat({"the section [", section, "] in ", path}),
                                         checkCommand(run.options, firstHost, month, true));
      run.ratedNotes.push_back(note);
      printNote(run, "rated " + section, note);
    }
    if (!plan) {
      skipHost(run, section, refusal);
      allRead = false;
      continue;
    }
    run.rated.push_back({section, std::move(plan)});
  }
  return allRead;
}

// The log and the plan of a host, or nothing after the message that skips it.
std::unique_ptr<TariffPlan> openHost(RunContext& run, const std::string& hostName, std::size_t listed,
                                     const ReportMonth& month, DataFileLookup& log, std::size_t& sectionReadOtherwise) {
  DataFileLookup lookup = findHostLog(run.options, hostName);
  if (!lookup.reader) {
    printLogNotFound(run.options, lookup);
    skipHost(run, hostName, diagnosticOf(DiagnosticKind::logNotFound, hostName));
    return nullptr;
  }
  if (lookup.reader->failed()) {
    skipHost(run, hostName, readFailure(DiagnosticKind::logReadFailed, lookup));
    return nullptr;
  }
  const std::optional<std::size_t> sectionStart = findHostSection(run.config, hostName);
  if (!sectionStart) {
    lookup.reader->close();
    printError("%s", classicText(sectionNotFound(run, hostName)).c_str());
    skipHost(run, hostName, diagnosticOf(DiagnosticKind::hostNotDefined, hostName));
    return nullptr;
  }
  Diagnostic refusal;
  // Keyed by the host's place in the list: a name listed twice (two sections of one name) is two
  // hosts, each of which prints its section's messages once over the months of a range.
  std::unique_ptr<TariffPlan> plan =
      readSectionPlan(run, run.config, concat({"host ", std::to_string(listed), " ", hostName}), *sectionStart, month,
                      refusal, &sectionReadOtherwise, hostName, run.configPath);
  if (!plan) {
    skipHost(run, hostName, refusal);
    return nullptr;
  }
  log = std::move(lookup);
  return plan;
}

// Charges the host's log and gives every figure of its month: the levels and the Total, and the
// days, the other tariffs and the single connections where they are asked for.
HostResult chargeHost(RunContext& run, LineReader& log, const TariffPlan& plan, const ReportMonth& month,
                      const std::string& hostName, LogScreen& screen) {
  HostResult result = hostHeaderOf(month, hostName, plan);
  run.output.beginHost(result);
  const ReportDays reportDays = reportDaysOf(month.month, month.year, month.billingDay);
  if (run.options.daily) result.days = daysOf(month);
  // Each other tariff charges the very connections the host's own charging hands on.
  std::vector<std::unique_ptr<Charger>> ratedChargers;
  std::vector<HostUsage> ratedUsage(run.rated.size());
  for (const RatedPlan& rated : run.rated) ratedChargers.push_back(std::make_unique<Charger>(*rated.plan));

  const bool showsConnections = run.output.showsConnections();
  ConnectionReceiver receiver;
  if (showsConnections || result.days || !ratedChargers.empty()) {
    receiver = [&](const ChargedConnection& connection) {
      if (result.days) addToDays(*result.days, reportDays, connection);
      for (std::size_t i = 0; i < ratedChargers.size(); ++i) ratedChargers[i]->charge(connection.record, ratedUsage[i]);
      ++result.connections;
      if (showsConnections) run.output.connection(result, connection);
    };
  }
  HostUsage usage;
  Charger charger(plan);
  chargeLog(log, reportDays, charger, usage, receiver, &screen);

  setFigures(result, plan, usage);
  if (result.days) finishDays(*result.days, plan.unitPrice);
  for (std::size_t i = 0; i < run.rated.size(); ++i) {
    result.rated.push_back(ratedResultOf(run.rated[i].section, *run.rated[i].plan, ratedUsage[i], result));
  }
  return result;
}

// What the host's reading holds that is read otherwise than written, each note with the key that
// prints it once: the section's lines, the log's lines (counted by the check only when the
// screening of the charging found some to look at), a log or configuration that hides another,
// a second header of the host's name and the sections of --rate-as.
std::vector<std::pair<std::string, std::string>> notesOf(RunContext& run, const std::string& hostName,
                                                         std::size_t listed, const ReportMonth& month,
                                                         const DataFileLookup& log, std::size_t sectionReadOtherwise,
                                                         const LogScreen& screen) {
  std::vector<std::pair<std::string, std::string>> notes;
  const auto command = [&] { return checkCommand(run.options, hostName, month, false); };
  const std::string host = "host " + std::to_string(listed) + " ";
  for (const CheckFinding& header : run.repeatedHeaders) {
    if (header.host != hostName) continue;
    notes.emplace_back(concat({host, "header ", std::to_string(header.line)}),
                       formatText("Note: the section at line %zu of %s is never read (a second section of host "
                                  "%s): %s lists it",
                                  header.line, run.configPath.c_str(), hostName.c_str(), command().c_str()));
  }
  for (const std::string& note : run.configNotes) notes.emplace_back(note, note);
  if (sectionReadOtherwise > 0) {
    notes.emplace_back(host + "section",
                       linesNote(sectionReadOtherwise, concat({"the section [", hostName, "] in ", run.configPath}),
                                 command()));
  }
  if (!run.options.logDirectory && hidesFileOfCurrentDirectory(log)) {
    notes.emplace_back(host + "hidden log", hiddenNote(log, command()));
  }
  if (screen.suspects > 0) {
    DataFileLookup again = findHostLog(run.options, hostName);
    const std::size_t count = again.reader ? countLogLinesReadOtherwise(*again.reader, month) : 0;
    if (count > 0) {
      const std::string note = linesNote(count, log.path, command());
      notes.emplace_back(host + note, note);
    }
  }
  for (const std::string& note : run.ratedNotes) notes.emplace_back("rated", note);
  return notes;
}

// Treats one matching host: its log, its section, its plan, its connections and its report. False
// when the host was skipped.
bool reportHost(RunContext& run, const std::string& hostName, std::size_t listed, const ReportMonth& month,
                CurrencyTotalList& totals) {
  DataFileLookup log;
  std::size_t sectionReadOtherwise = 0;
  const std::unique_ptr<TariffPlan> plan = openHost(run, hostName, listed, month, log, sectionReadOtherwise);
  if (!plan) return false;
  LogScreen screen;
  HostResult result = chargeHost(run, *log.reader, *plan, month, hostName, screen);
  if (log.reader->failed()) {
    // What was read of a log that failed part-way says nothing of the month: the host is skipped.
    run.output.abandonHost(result);
    skipHost(run, hostName, readFailure(DiagnosticKind::logReadFailed, log));
    return false;
  }
  const auto notes = notesOf(run, hostName, listed, month, log, sectionReadOtherwise, screen);
  for (const auto& note : notes) result.notes.push_back(note.second);
  run.output.endHost(result);
  // Standard output is the report's alone: the notes follow the host's other messages.
  for (const auto& [key, note] : notes) printNote(run, key, note);
  addCurrencyTotal(totals, result.total.cost, result.currency, result.precision);
  if (run.range) addToRange(*run.range, result);
  return true;
}

// Reports every host for one month, adding the month's totals to the run's; false when a host or a
// section of --rate-as was skipped.
bool reportMonth(RunContext& run, const StringList& hosts, const ReportMonth& month, CurrencyTotalList& runTotals) {
  bool complete = run.options.rateAs.empty() || readRatedPlans(run, month, hosts.names.front());
  run.output.beginMonth(month);
  CurrencyTotalList totals;
  for (std::size_t listed = 0; listed < hosts.names.size(); ++listed) {
    if (!reportHost(run, hosts.names[listed], listed, month, totals)) complete = false;
  }
  run.output.endMonth(totals, hosts.names.size());
  for (const CurrencyTotal& entry : totals.entries) {
    addCurrencyTotal(runTotals, entry.amount, entry.currency, entry.precision);
  }
  return complete;
}

void printOptionError(const std::string& error) {
  printError("telmony: %s\nTry 'telmony --help' for more information.\n", error.c_str());
}

std::string monthNumbers(const ReportMonth& month) {
  return std::to_string(month.month) + "." + std::to_string(month.year);
}

// The last month of the run: the first one, or the month of --to, which must not lie before it.
std::optional<ReportMonth> lastMonthOf(const Options& options, const ReportMonth& first) {
  if (!options.toMonth) return first;
  ReportMonth last = reportMonthOf(*options.toMonth, currentLocalYear());
  last.billingDay = first.billingDay;
  if (monthIndex(last) < monthIndex(first)) {
    printOptionError("the month of '--to' (" + monthNumbers(last) + ") is before the first month (" +
                     monthNumbers(first) + ")");
    return std::nullopt;
  }
  return last;
}

// The reports of every matching host for every month of the run.
int runReport(const Options& options, const std::optional<std::string>& monthText, std::FILE* input) {
  const OutputFormatEntry& format = *findOutputFormat(options.format);
  std::optional<ConfigSource> source = openConfigSource(options);
  if (!source) return kStatusFailure;
  if (!checkLogDirectory(options)) return kStatusFailure;
  const ConfigFile config = loadConfigFile(*source->file.reader);
  if (!configFileWasRead(source->file)) return kStatusFailure;

  const std::string hostArgument = lowered(options.arguments[0]);
  const StringList hosts = listMatchingHosts(config.lines, hostArgument);
  if (hosts.names.empty()) {
    source->file.reader->close();
    printNoMatchingHost(source->shownName, hostArgument);
    return kStatusFailure;
  }

  // The offers that --rate-as compares, from a file of their own.
  std::optional<ConfigFile> tariffs;
  if (options.tariffsFile) {
    tariffs = loadTariffsFile(*options.tariffsFile);
    if (!tariffs) return kStatusFailure;
  }

  std::optional<ReportMonth> month =
      selectReportMonth(monthText, input, currentLocalYear(), format.document ? stderr : stdout);
  if (!month) return kStatusFailure;
  month->billingDay = options.billingDay;
  const std::optional<ReportMonth> lastMonth = lastMonthOf(options, *month);
  if (!lastMonth) return kStatusUsage;

  const std::unique_ptr<ReportOutput> output = format.make(outputOptionsOf(options));
  RangeSummary range{*month, *lastMonth, {}, {}};
  RunContext run{options, config, source->shownName, tariffs ? *tariffs : config, *output, {},
                 options.toMonth ? &range : nullptr, {}, source->file.path, {}, {}, {}, {}};
  run.repeatedHeaders = checkRepeatedHeaders(config, source->file.path, [&](const std::string& name) {
    return std::find(hosts.names.begin(), hosts.names.end(), name) != hosts.names.end();
  });
  if (!options.configFile && hidesFileOfCurrentDirectory(source->file)) {
    run.configNotes.push_back(hiddenNote(source->file, checkCommand(options, hosts.names.front(), *month, false)));
  }
  output->begin();
  // The totals over every month of the run; one month's totals where no range is asked for.
  CurrencyTotalList runTotals;
  bool complete = true;
  for (ReportMonth current = *month;; current = nextMonth(current)) {
    if (!reportMonth(run, hosts, current, runTotals)) complete = false;
    if (monthIndex(current) >= monthIndex(*lastMonth)) break;
  }
  if (run.range) output->endRange(range);
  output->end(runTotals);

  const bool closed = source->file.reader->close();
  return (complete && closed) ? kStatusSuccess : kStatusFailure;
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
  if (options.help || !findOutputFormat(options.format)->document) printBanner();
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
  return runReport(options, monthText, input);
}

}  // namespace telmony
