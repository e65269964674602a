#include "run/run.h"

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "accounting/charging.h"
#include "accounting/clock_change.h"
#include "accounting/log_charging.h"
#include "base/calendar.h"
#include "base/diagnostic.h"
#include "base/format.h"
#include "base/text.h"
#include "base/version.h"
#include "io/config_file.h"
#include "io/console.h"
#include "check/check_log.h"
#include "check/section_check.h"
#include "check/log_formats.h"
#include "io/output_file.h"
#include "report/currency_totals.h"
#include "run/exit_status.h"
#include "run/host_charging.h"
#include "report/host_result.h"
#include "report/output.h"
#include "report/range_summary.h"
#include "report/text_report.h"
#include "report/rated_as.h"
#include "report/views.h"
#include "run/bill_host.h"
#include "run/check.h"
#include "run/setting.h"
#include "run/files.h"
#include "run/host_pattern.h"
#include "run/list_hosts.h"
#include "run/month.h"
#include "run/options.h"
#include "run/output_guard.h"
#include "run/record.h"
#include "run/rotated_logs.h"
#include "run/host_log.h"
#include "run/notes.h"
#include "run/plan_acceptance.h"
#include "run/range.h"
#include "run/run_context.h"
#include "run/usage.h"
#include "tariff/plan.h"
#include "tariff/section.h"

namespace telmony {

namespace {

std::string monthNumbers(const ReportMonth& month) {
  return std::to_string(month.month) + "." + std::to_string(month.year);
}

// Leaves out of the host's comparison each section of --rate-as whose versions priced its month in
// more than one currency, which no Total adds, with the error that says so (once for each section and
// month), as a section that cannot be read is left out; nor does it price the month's line.
void leaveOutMixedVersions(const RunSettings& settings, RunNotes& notes, RunTotals& totals, DiagnosticSink& sink,
                           const ReportMonth& month, HostResult& result) {
  std::erase_if(result.rated, [&](const RatedResult& rated) {
    // A section whose amounts are no money (a price such as 1e308) is left out as well.
    std::optional<Diagnostic> refusal = amountsNotMoney(rated, settings.ratedPath);
    if (!rated.versionCurrencies.empty()) {
      refusal = diagnosticOf(DiagnosticKind::versionCurrencies, rated.section, settings.ratedPath);
      refusal->reason = rated.versionCurrencies;
      refusal->host = rated.section;
    }
    if (!refusal) return false;
    totals.ratedLeftOut = true;
    if (settings.options.together) totals.together.leftOut.push_back(rated.section);
    if (notes.notesPrinted.insert(keyOf(NoteAbout::ratedVersions, 0, rated.section, 0, monthNumbers(month))).second) {
      sink.report(*refusal);
    }
    return true;
  });
}

}  // namespace

void compareWithBill(RunContext& run, const HostLog& log, const TariffPlan& plan, const ReportMonth& month,
                     std::vector<LoggedCall>& logged, HostResult& result) {
  // Each connection names its file: the log's, where no rotation is read beside it.
  for (LoggedCall& call : logged) {
    if (call.file.empty()) call.file = log.log.path;
  }
  result.bill =
      compareHostBill(*run.settings.bill, log.sectionStart, plan, reportDaysOf(month), logged, result.precision);
  if (!result.bill->agrees()) run.totals.billDisagrees = true;
}

bool finishHost(RunContext& run, const ListedHost& host, const ReportMonth& month, const HostLog& log,
                const ReadOtherwise& readOtherwise, HostResult result, const std::optional<Diagnostic>& failure,
                CurrencyTotalList& totals) {
  // A host whose amounts are no money (a price such as 1e308) is refused, not billed as "inf".
  if (const std::optional<Diagnostic> refused = failure ? failure : amountsNotMoney(result, run.settings.configPath)) {
    // What was read of a log that failed part-way says nothing of the month: the host is skipped.
    run.output.abandonHost(result);
    skipHost(run.notes, run.sink, host.name, *refused);
    return false;
  }
  leaveOutMixedVersions(run.settings, run.notes, run.totals, run.sink, month, result);
  auto notes = notesOf(run.settings, run.notes, run.rotationFinder, host, month, log, readOtherwise);
  if (const std::optional<double> over = overBudget(result)) {
    notes.push_back(textNote(budgetNote(result, *over)));
  }
  for (const Note& note : notes) result.notes.push_back(note.text);
  run.output.endHost(result);
  // Standard output is the report's alone: the notes follow the host's other messages, once each.
  for (const Note& note : notes) printNote(run.notes, run.sink, note);
  addCurrencyTotal(totals, result.total.cost, result.currency, result.precision);
  if (run.totals.range) addToRange(*run.totals.range, result);
  if (run.settings.options.together) addToLines(run.totals.together, result);
  return true;
}

namespace {

// The month's hosts as lines under the sections of --rate-as (--together), to the output and the range.
void reportLines(RunTotals& totals, ReportOutput& output) {
  finishLines(totals.together);
  output.lines(totals.together);
  if (totals.range) {
    if (!totals.range->together) totals.range->together.emplace();
    addLinesToRange(*totals.range->together, totals.together);
  }
  totals.together = {};
}

// Reports every host for one month, adding the month's totals to the run's; false when a host or a
// section of --rate-as was skipped.
bool reportMonth(RunContext& run, MonthsOfRun& months, const StringList& hosts, const ReportMonth& month,
                 CurrencyTotalList& runTotals) {
  bool complete = readRatedPlans(run, months.ratedSections, month, hosts.names.front());
  run.output.beginMonth(month);
  CurrencyTotalList totals;
  for (std::size_t listed = 0; listed < hosts.names.size(); ++listed) {
    if (!reportOverRange(run, months, {hosts.names[listed], listed}, month, totals)) complete = false;
  }
  if (run.totals.ratedLeftOut) complete = false;
  run.totals.ratedLeftOut = false;
  // A strict report fails where a call of the bill does not agree with the log.
  if (run.settings.options.strict && run.totals.billDisagrees) complete = false;
  if (run.settings.options.together) reportLines(run.totals, run.output);
  run.output.endMonth(totals, hosts.names.size());
  for (const CurrencyTotal& entry : totals.entries) {
    addCurrencyTotal(runTotals, entry.amount, entry.currency, entry.precision);
  }
  return complete;
}

void printOptionError(DiagnosticSink& sink, const std::string& error) {
  sink.report(diagnosticOf(DiagnosticKind::invalidOption, error));
}

// The last month of the run: the first one, or the month of --to, which must not lie before it.
std::optional<ReportMonth> lastMonthOf(const Options& options, const ReportMonth& first, DiagnosticSink& sink) {
  if (!options.toMonth) return first;
  const ReportMonth last = reportMonthOf(*options.toMonth, currentLocalYear(), first.billingDay);
  if (monthIndex(last) < monthIndex(first)) {
    printOptionError(sink, "the month of '--to' (" + monthNumbers(last) + ") is before the first month (" +
                     monthNumbers(first) + ")");
    return std::nullopt;
  }
  return last;
}

// Whether a later version of a matching host's tariff holds by the end of the month or period `last`.
bool laterVersionHolds(const ConfigFile& config, const StringList& hosts, const ReportMonth& last) {
  const ReportDays days = reportDaysOf(last);
  for (const std::string& host : hosts.names) {
    const std::optional<std::size_t> start = findHostSection(config, host);
    if (!start) continue;
    const std::vector<std::int64_t> dates =
        versionDatesOf(std::span<const std::string>(config.lines).subspan(*start));
    if (!dates.empty() && dates.front() <= days.newYear + days.lastDay) return true;
  }
  return false;
}

// The months of the run, as its output is told them.
RunMonths runMonthsOf(const Options& options, const ConfigFile& config, const StringList& hosts,
                      const ReportMonth& first, const ReportMonth& last, const ReportOutput& output) {
  return {.first = first,
          .last = last,
          .summed = options.toMonth.has_value(),
          .versions = output.showsConnections() && laterVersionHolds(config, hosts, last)};
}

// The offers that --rate-as compares, from a file of their own where --tariffs names one; false,
// with its message and the output ended, where it cannot be read.
bool loadTariffsOf(const RunSetting& setting, std::optional<ConfigFile>& tariffs, ReportOutput& output) {
  if (!setting.files.tariffsPath()) return true;
  tariffs = setting.files.loadTariffs(setting.sink);
  if (!tariffs) {
    output.end({});
    return false;
  }
  output.usedFile({.host = {}, .path = *setting.files.tariffsPath(), .read = true, .role = UsedFile::Role::tariffs});
  return true;
}

// The bill of --bill, where one is named, read whole before the first month; false, with its
// message and the output ended, where it cannot be read or lacks a column.
bool loadBillOf(const RunSetting& setting, std::optional<BillFile>& bill, ReportOutput& output) {
  if (!setting.options.bill) return true;
  std::string error;
  if (!loadBill(*setting.options.bill, bill.emplace(), error)) {
    setting.sink.report(diagnosticOf(DiagnosticKind::billNotReadable, error, *setting.options.bill));
    output.end({});
    return false;
  }
  output.usedFile({.host = {}, .path = *setting.options.bill, .read = true, .role = UsedFile::Role::bill});
  return true;
}

// The reports of every matching host for every month of the run, once the configuration is read.
int reportMonths(const RunSetting& setting, const DataFileLookup& configFile, const ConfigFile& config,
                 const StringList& hosts, ReportOutput& output) {
  const Options& options = setting.options;
  std::optional<ConfigFile> tariffs;
  std::optional<BillFile> bill;
  if (!loadTariffsOf(setting, tariffs, output) || !loadBillOf(setting, bill, output)) return kStatusFailure;
  const std::optional<BillSetting> billSetting = billSettingOf(bill, config, configFile.path, options.billTolerance);
  const std::optional<ReportMonth> month = selectReportMonth(
      setting.monthText, setting.input, currentLocalYear(), options.billingDay, setting.promptStream, setting.sink);
  if (!month) {
    output.end({});
    return kStatusFailure;
  }
  const std::optional<ReportMonth> lastMonth = lastMonthOf(options, *month, setting.sink);
  if (!lastMonth) return kStatusUsage;

  RangeSummary range{*month, *lastMonth, {}, {}};
  RunContext run{.settings = {.options = options,
                              .files = setting.files,
                              .config = config,
                              .configPath = configFile.path,
                              .ratedConfig = tariffs ? *tariffs : config,
                              .ratedPath = tariffs ? *setting.files.tariffsPath() : configFile.path,
                              .logFormat = findLogFormat(options.logFormat),
                              .bill = billSetting ? &*billSetting : nullptr},
                 .output = output,
                 .sink = setting.sink,
                 .notes = {.rotationNotes = {},
                           .repeatedHeaders = checkRepeatedHeaders(
                               config, configFile.path,
                               [&](const std::string& name) {
                                 return std::find(hosts.names.begin(), hosts.names.end(), name) != hosts.names.end();
                               }),
                           .configNotes = {},
                           .ratedNotes = {},
                           .notesPrinted = {},
                           .skipNote = {}},
                 .totals = {.range = options.toMonth ? &range : nullptr},
                 .rotationFinder = {}};
  for (const std::string& note : passedOverNotes(configFile)) run.notes.configNotes.push_back(note);
  if (setting.files.configLookedUp() && hidesFileOfCurrentDirectory(configFile)) {
    run.notes.configNotes.push_back(hiddenNote(configFile, checkCommand(options, hosts.names.front(), *month, false)));
  }
  if (setting.monthText) {
    // A month read otherwise than it looks ("04/2001" is April of this year) is noted with every host.
    if (std::string reading = partlyReadMonthText(*setting.monthText, *month); !reading.empty()) {
      run.notes.configNotes.push_back("the " + reading);
    }
  }
  output.runMonths(runMonthsOf(options, config, hosts, *month, *lastMonth, output));
  output.begin();
  // Without --time-zone, the clock changes of the system's own zone.
  run.settings.timeZone = options.timeZone ? findTimeZone(*options.timeZone) : systemTimeZone();
  // The totals over every month of the run; one month's totals where no range is asked for.
  CurrencyTotalList runTotals;
  bool complete = true;
  MonthsOfRun months{.first = *month, .last = *lastMonth, .hosts = std::vector<std::unique_ptr<HostOverRange>>(hosts.names.size()),
                     .ratedSections = ratedSectionsOf(run.settings), .rated = {}};
  for (ReportMonth current = *month;; current = nextMonth(current)) {
    if (!reportMonth(run, months, hosts, current, runTotals)) complete = false;
    if (monthIndex(current) >= monthIndex(*lastMonth)) break;
  }
  if (const std::string note = currencyCaseNote(runTotals); !note.empty())
    printNote(run.notes, run.sink, textNote(note));
  if (run.totals.range) output.endRange(range);
  output.end(runTotals);
  return complete ? kStatusSuccess : kStatusFailure;
}

}  // namespace

// The report: every matching host for every month of the run. A run that ends before its first
// month ends its output all the same, so that a document is whole.
int runReport(const RunSetting& setting, ReportOutput& output) {
  std::optional<DataFileLookup> configFile = setting.files.openConfig(setting.sink);
  std::optional<ConfigFile> config;
  if (configFile && setting.files.checkLogDirectory(setting.sink)) {
    config = loadConfigFile(*configFile->reader);
    if (!configFileWasRead(*configFile, setting.sink)) config.reset();
  }
  if (configFile) output.usedFile({.host = {}, .path = configFile->path, .read = true});
  StringList hosts;
  const std::string hostArgument = lowered(setting.options.arguments[0]);
  if (config) hosts = listMatchingHosts(config->lines, hostArgument, setting.options.exact);
  if (config && hosts.names.empty()) {
    configFile->reader->close();
    setting.sink.report(diagnosticOf(DiagnosticKind::noMatchingHost, hostArgument, setting.files.configName()));
  }
  if (!config || hosts.names.empty()) {
    output.end({});
    return kStatusFailure;
  }
  const int status = reportMonths(setting, *configFile, *config, hosts, output);
  const bool closed = configFile->reader->close();
  return closed ? status : kStatusFailure;
}

namespace {

// The month argument and the month of --to: nothing when they are months, otherwise the status of
// the run after the message.
std::optional<int> refusedMonths(const Options& options, DiagnosticSink& sink) {
  if (options.arguments.size() >= 2 &&
      !validateMonthText(options.arguments[1], DiagnosticKind::invalidMonthArgument, sink)) {
    return kStatusUsage;
  }
  if (options.toMonth && !monthTextIsValid(*options.toMonth)) {
    printOptionError(sink, "invalid argument '" + *options.toMonth +
                     "' for '--to'; valid arguments are MONTH or MONTH.YEAR, with a month of 1 to 12 and a year of "
                     "1991 to 2089 or 1 to 189");
    return kStatusUsage;
  }
  return std::nullopt;
}

// Runs the report or the check into the output of the format, which starts before anything else
// happens and is told every problem.
template <typename OutputType>
int runInto(std::unique_ptr<OutputType> output, const RunSetting& setting,
            int (*run)(const RunSetting&, OutputType&)) {
  setting.sink.setListener([&output](const Diagnostic& diagnostic) {
    // A note reaches the output with its host's figures.
    if (diagnostic.severity == Severity::error) {
      output->problem(diagnostic);
    } else if (diagnostic.severity == Severity::warning) {
      output->warning(diagnostic);
    }
  });
  output->start();
  int status = kStatusUsage;
  if (setting.options.arguments.empty()) {
    printUsage();
  } else if (const std::optional<int> refused = refusedMonths(setting.options, setting.sink)) {
    status = *refused;
  } else {
    status = run(setting, *output);
  }
  setting.sink.setListener({});
  return status;
}

// The file of --output after the run: put in place when the run reached its end (status 0 or 1,
// a host skipped or a file read part-way included), as standard output would have had it; removed
// after a call that could not be run, or where it would replace a file the run read, and an older
// file of its name stays as it was.
int finishOutputFile(OutputFile& file, const std::string& path, int status, DiagnosticSink& sink) {
  if (status == kStatusUsage) {
    file.discard();
    return status;
  }
  if (const std::optional<Diagnostic> refusal = outputReplacesFileRead(file, path)) {
    file.discard();
    sink.report(*refusal);
    return kStatusUsage;
  }
  std::string reason;
  if (file.commit(reason)) return status;
  sink.report(diagnosticOf(DiagnosticKind::outputNotWritable, reason, path));
  return kStatusFailure;
}

// The report or the check, into the output of its format.
int runMode(const RunSetting& setting, const OutputFormatEntry& format, Writer& out) {
  if (setting.options.check) return runInto(format.makeCheck(out), setting, &runCheck);
  return runInto(format.make(outputOptionsOf(setting.options), out), setting, &runReport);
}

}  // namespace

int runTelmony(int argc, const char* const* argv, std::FILE* input) {
  setUpConsole();
  // A write beyond a limit of file size fails with its reason instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  DiagnosticSink sink;
  sink.showHints(errorStreamIsTerminal());
  Options options;
  std::string optionError;
  if (!parseOptions(argc, argv, options, optionError)) {
    printOptionError(sink, optionError);
    return kStatusUsage;
  }
  if (options.version) {
    printOut("telmony %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
    return kStatusSuccess;
  }
  const DataFiles files(options);
  if (options.help) {
    printBanner(standardOutput());
    printHelp();
    return kStatusSuccess;
  }
  // "-o -" and "-o /dev/stdout" are standard output as the shell opened it.
  const std::optional<std::string> outputPath =
      options.outputFile && !namesStandardOutput(*options.outputFile) ? options.outputFile : std::nullopt;
  // Recording prints nothing but its messages: it runs from scripts, pppd's among them.
  if (options.recordSeconds) return runRecord(options, sink);
  std::unique_ptr<OutputFile> file;
  if (outputPath) {
    if (const std::optional<Diagnostic> refusal = outputReplacesKnownInput(*outputPath, files)) {
      sink.report(*refusal);
      return kStatusUsage;
    }
    std::string reason;
    file = OutputFile::create(*outputPath, reason);
    if (!file) {
      sink.report(diagnosticOf(DiagnosticKind::outputNotWritable, reason, *outputPath));
      return kStatusFailure;
    }
  }
  Writer& out = file ? file->writer() : standardOutput();
  // The list is for reading by scripts as well: no banner, no prompt.
  if (options.listHosts) {
    const int status = runListHosts(options, files, sink, out);
    return file ? finishOutputFile(*file, *outputPath, status, sink) : status;
  }
  const OutputFormatEntry& format = *findOutputFormat(options.format);
  const RunSetting setting{.options = options,
                           .files = files,
                           .sink = sink,
                           .monthText = options.arguments.size() >= 2 ? std::optional(options.arguments[1])
                                                                      : std::nullopt,
                           // A prompt goes where the text report goes, if that is a terminal's.
                           .promptStream = format.document || file ? stderr : stdout,
                           .input = input};
  int status = runMode(setting, format, out);
  // A strict report fails where it says that its figures may not be what was meant: a note, or a
  // warning that a line is left out of the charging.
  if (options.strict && status == kStatusSuccess && sink.notesPrinted() + sink.warningsPrinted() > 0) {
    status = kStatusFailure;
  }
  return file ? finishOutputFile(*file, *outputPath, status, sink) : status;
}

}  // namespace telmony
