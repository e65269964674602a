#include "run/check.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/month.h"
#include "base/text.h"
#include "io/bill_file.h"
#include "io/config_file.h"
#include "io/console.h"
#include "io/data_file.h"
#include "io/file_system.h"
#include "check/bill_check.h"
#include "check/check_log.h"
#include "check/log_formats.h"
#include "io/rotations.h"
#include "report/check_output.h"
#include "check/section_check.h"
#include "run/exit_status.h"
#include "run/files.h"
#include "run/setting.h"
#include "run/host_pattern.h"
#include "run/month.h"
#include "run/rotated_logs.h"

namespace telmony {

namespace {

void append(DiagnosticList& findings, DiagnosticList more) {
  findings.insert(findings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// A file that the lookup found in ../ hides one of the same name in ./, which it never reads.
void checkHidden(const DataFileLookup& lookup, const std::string& host, DiagnosticList& findings) {
  if (!hidesFileOfCurrentDirectory(lookup)) return;
  findings.push_back(findingOf(DiagnosticKind::hidesFile, lookup.path, 1, host,
                               "this file hides " + lookup.name + " in the current directory, which is not read"));
}

// The files of the lookup that it passed over, as they cannot be read or are no regular files.
void checkPassedOver(const DataFileLookup& lookup, const std::string& host, DiagnosticList& findings) {
  for (const PassedOver& file : lookup.passedOver) {
    findings.push_back(findingOf(DiagnosticKind::filePassedOver, file.path, 1, host,
                                 concat({"this file cannot be read (", file.reason, ") and is passed over: ",
                                         lookup.reader ? lookup.path + " is read in its place"
                                                       : "no other file is read"})));
  }
}

// The files of the places looked in whose name is `name` in another case: the lookup asks for the
// lowered name alone, so it never reads them. `directories` are path prefixes: "../", "" or "dir/".
void checkOtherCase(const std::vector<std::string>& directories, const std::string& name, const std::string& host,
                    const char* what, DiagnosticList& findings) {
  for (const std::string& directory : directories) {
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.empty() ? "." : directory, error)) {
      const std::string entryName = entry.path().filename().string();
      if (entryName != name && lowered(entryName) == name && isRegularFile(directory + entryName)) {
        names.push_back(entryName);
      }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& entryName : names) {
      findings.push_back(findingOf(DiagnosticKind::otherCaseFile, directory + entryName, 1, host,
                                   formatText("%s is looked for as %s, in lower case: this file is not read", what,
                                              name.c_str())));
    }
  }
}

// A month text of which "%d.%d" leaves something unread, such as "4/98".
void checkMonthText(const std::string& monthText, const ReportMonth& month, const std::string& host,
                    DiagnosticList& findings) {
  std::string reading = partlyReadMonthText(monthText, month);
  if (reading.empty()) return;
  findings.push_back(findingOf(DiagnosticKind::monthTextPartlyRead, "command line", 2, host, std::move(reading)));
}

struct CheckRun {
  const RunSetting& setting;
  CheckOutput& output;
  const ConfigFile& config;
  const std::string& configPath;
  std::optional<ReportMonth> month;
  int year = 0;
  // The plans and the files; the findings not yet handed to the output, which has the others.
  CheckResult result;
  std::size_t findingsTold = 0;
  bool failed = false;  // a log could not be read to its end, or a section of --rate-as is missing
  RotationFinder rotationFinder;
  std::optional<TimeZone> timeZone;  // --time-zone, or the system's: whose clock changes the logs may run over
  std::unique_ptr<LogFilesCheck> logCheck;  // of the host's log and rotations, in the log's format
  // The currency of each host checked so far, with the host: whose totals a report adds.
  std::vector<std::pair<std::string, std::string>> currencies;
};

// A host whose currency differs only in case from an earlier host's ("Eur" after "EUR"): currencies
// are compared exactly, so a report totals their amounts apart. Named at the host's header.
void checkCurrencyAcrossHosts(CheckRun& run, const std::string& hostName, const std::string& currency,
                              std::size_t sectionStart) {
  if (currency.empty()) return;
  for (const auto& [earlier, host] : run.currencies) {
    if (earlier == currency || lowered(earlier) != lowered(currency)) continue;
    const std::size_t header = sectionStart - 1;
    const std::size_t line = header < run.config.lineNumbers.size() ? run.config.lineNumbers[header] : header + 1;
    run.result.findings.push_back(findingOf(
        DiagnosticKind::currencyCase, run.configPath, line, hostName,
        formatText("the currency '%s' differs only in case from '%s' of host %s: currencies are compared exactly, "
                   "so a report totals their amounts apart",
                   currency.c_str(), earlier.c_str(), host.c_str())));
    break;
  }
  run.currencies.emplace_back(currency, hostName);
}

// Hands the findings made so far to the output, in their order.
void tellFindings(CheckRun& run) {
  for (const Diagnostic& finding : run.result.findings) run.output.finding(finding);
  run.findingsTold += run.result.findings.size();
  run.result.findings.clear();
}

// Checks the lines of one of a host's log files, each finding handed to the output as it is found;
// false, after its message, when it cannot be read to its end (the findings of the lines read stand).
bool checkLogFile(CheckRun& run, const std::string& hostName, DataFileLookup& file) {
  tellFindings(run);
  run.logCheck->read(*file.reader, file.path, [&run](Diagnostic&& finding) {
    run.output.finding(finding);
    ++run.findingsTold;
  });
  file.reader->close();
  if (file.reader->failed()) {
    Diagnostic failure = readFailure(DiagnosticKind::logReadFailed, file);
    failure.host = hostName;
    run.setting.sink.report(failure);
    run.failed = true;
    return false;
  }
  return true;
}

// The rotations beside a host's log: with --rotated, checked as the log is and listed among the
// files used, the older first; otherwise each is a finding, since the report does not read it.
bool checkRotations(CheckRun& run, const std::string& hostName, const DataFileLookup& log) {
  for (const Rotation& rotation : run.rotationFinder.find(directoryOf(log.path), log.name)) {
    if (!run.setting.options.rotated) {
      run.result.findings.push_back(
          findingOf(DiagnosticKind::rotationNotRead, rotation.path, 1, hostName,
                    rotation.unreadCompression.empty()
                        ? "a rotation of " + log.name + ", which is not read: --rotated reads it"
                        : concat({"a rotation of ", log.name, " ", unreadCompressionText(rotation)})));
      continue;
    }
    if (std::optional<Diagnostic> unread = unreadCompressionFailure(rotation)) {
      unread->host = hostName;
      run.setting.sink.report(*unread);
      run.failed = true;
      return false;
    }
    OpenFailure why;
    DataFileLookup file{.name = rotation.name,
                        .reader = fileSystem().open(rotation.path, rotation.coding, FileSource::found, &why),
                        .path = rotation.path};
    if (!file.reader) {
      Diagnostic unread = diagnosticOf(DiagnosticKind::logNotReadable, hostName, rotation.path);
      unread.reason = why.reason;
      run.result.files.push_back(
          {.host = hostName, .path = rotation.path, .read = false, .notRead = logLookupText(unread)});
      Diagnostic failure = rotationNotOpened(rotation, why);
      failure.host = hostName;
      run.setting.sink.report(failure);
      run.failed = true;
      return false;
    }
    run.result.files.push_back({.host = hostName, .path = rotation.path, .read = true});
    if (!checkLogFile(run, hostName, file)) return false;
  }
  return true;
}

// The sections of --rate-as, lowered, each once.
std::vector<std::string> ratedSectionNames(const Options& options) {
  std::vector<std::string> names;
  for (const std::string& name : options.rateAs) {
    std::string section = lowered(name);
    if (std::find(names.begin(), names.end(), section) == names.end()) names.push_back(std::move(section));
  }
  return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void checkHost(CheckRun& run, const std::string& hostName) {
  const std::optional<std::size_t> sectionStart = findHostSection(run.config, hostName);
  if (!sectionStart) return;  // a listed host always has its section, unless its header is odd
  PlanDescription plan;
  std::vector<PlanDescription> versions;
  append(run.result.findings, checkSection(run.config, run.configPath, *sectionStart, hostName,
                                           {run.year, run.month, false}, plan, versions));
  checkCurrencyAcrossHosts(run, hostName, plan.currency, *sectionStart);
  run.result.plans.push_back(std::move(plan));
  for (PlanDescription& version : versions) run.result.plans.push_back(std::move(version));

  const DataFiles& files = run.setting.files;
  DataFileLookup log = files.openLog(hostName);
  if (!log.refusal.empty()) {
    const std::size_t header = *sectionStart - 1;
    const std::size_t line = header < run.config.lineNumbers.size() ? run.config.lineNumbers[header] : header + 1;
    run.result.findings.push_back(findingOf(DiagnosticKind::logRefused, run.configPath, line, hostName, log.refusal));
  }
  if (files.logsLookedUp()) checkPassedOver(log, hostName, run.result.findings);
  run.logCheck = findLogFormat(run.setting.options.logFormat)
                     ->checkFiles(hostName, run.month, run.timeZone ? &*run.timeZone : nullptr);
  if (!log.reader) {
    run.result.files.push_back({.host = hostName,
                                .path = files.logLookedFor(log),
                                .read = false,
                                .notRead = logLookupText(files.logNotFound(hostName, log))});
    // With --rotated, a log rotated away with none written since is read from its rotations alone.
    if (run.setting.options.rotated && !rotationsInPlaceOf(run.rotationFinder, files.logDirectories(), log).empty()) {
      if (checkRotations(run, hostName, log)) append(run.result.findings, run.logCheck->finish());
      return;
    }
    checkOtherCase(files.logDirectories(), log.name, hostName, ("the log of " + hostName).c_str(),
                   run.result.findings);
    return;
  }
  if (files.logsLookedUp()) checkHidden(log, hostName, run.result.findings);
  if (!checkRotations(run, hostName, log)) return;
  run.result.files.push_back({.host = hostName, .path = log.path, .read = true});
  if (checkLogFile(run, hostName, log)) append(run.result.findings, run.logCheck->finish());
}

// The file that the sections of --rate-as are read from: the configuration, or the file of --tariffs.
struct RatedSource {
  const ConfigFile& config;
  const std::string& path;  // as opened, as the findings name it
};

// Checks each section of --rate-as that is no host checked already, as a host's section is checked.
// A missing one is named by the report's message, and the check ends with status 1.
void checkRatedSections(CheckRun& run, const RatedSource& source, const std::vector<std::string>& hosts) {
  const DataFiles& files = run.setting.files;
  for (const std::string& section : ratedSectionNames(run.setting.options)) {
    if (&source.config == &run.config && contains(hosts, section)) continue;
    const std::optional<std::size_t> sectionStart = findHostSection(source.config, section);
    if (!sectionStart) {
      Diagnostic missing = files.tariffsPath()
                               ? diagnosticOf(DiagnosticKind::tariffsSectionNotFound, section, *files.tariffsPath())
                               : diagnosticOf(DiagnosticKind::sectionNotFound, section, files.configName());
      missing.host = section;
      run.setting.sink.report(missing);
      run.failed = true;
      continue;
    }
    PlanDescription plan;
    std::vector<PlanDescription> versions;
    append(run.result.findings, checkSection(source.config, source.path, *sectionStart, section,
                                             {run.year, run.month, true}, plan, versions));
    run.result.plans.push_back(std::move(plan));
    for (PlanDescription& version : versions) run.result.plans.push_back(std::move(version));
  }
}

// Ends a check before its hosts: the output shows what was found so far and lists the problem, then
// the error stream tells it, after the findings as it always has.
int endEarly(const RunSetting& setting, CheckOutput& output, const CheckResult& result, const Diagnostic& problem) {
  output.problem(problem);
  output.end(result);
  setting.sink.print(problem);
  return kStatusFailure;
}

// The findings of the files before any host: a configuration hidden or of another case, a header
// with text behind its "]", a month text read only in part.
void checkFilesAndArguments(CheckRun& run, const DataFileLookup& configFile, const std::string& hostArgument) {
  const RunSetting& setting = run.setting;
  DiagnosticList& findings = run.result.findings;
  if (setting.files.configLookedUp()) {
    checkPassedOver(configFile, hostArgument, findings);
    checkHidden(configFile, hostArgument, findings);
  }
  const HostPattern pattern = compileHostPattern(hostArgument, setting.options.exact);
  append(findings, checkConfigFile(run.config, configFile.path,
                                   [&](const std::string& name) { return matchHostPattern(pattern, name); }));
  append(findings, checkRepeatedHeaders(run.config, configFile.path,
                                        [&](const std::string& name) { return matchHostPattern(pattern, name); }));
  // A section of --rate-as is found by the start of its header, text behind the "]" or not: the
  // headers of the file of --tariffs are no findings.
  if (setting.monthText) checkMonthText(*setting.monthText, *run.month, hostArgument, findings);
}

// The bill of --bill: its columns, and the lines that are no call.
void checkBill(CheckRun& run) {
  BillFile bill;
  std::string error;
  if (!loadBill(*run.setting.options.bill, bill, error)) {
    run.setting.sink.report(diagnosticOf(DiagnosticKind::billNotReadable, error, *run.setting.options.bill));
    run.failed = true;
    return;
  }
  run.result.files.push_back({.host = {}, .path = bill.path, .read = true, .role = UsedFile::Role::bill});
  for (Diagnostic& finding : checkBillFile(bill)) run.result.findings.push_back(std::move(finding));
  tellFindings(run);
}

// The check of a configuration that was read: its findings, each matching host, the sections of
// --rate-as.
int checkConfig(const RunSetting& setting, CheckOutput& output, const DataFileLookup& configFile,
                const ConfigFile& config) {
  const DataFiles& files = setting.files;
  const std::string hostArgument = lowered(setting.options.arguments[0]);
  // The offers that --rate-as names, from a file of their own.
  std::optional<ConfigFile> tariffs;
  if (files.tariffsPath()) {
    tariffs = files.loadTariffs(setting.sink);
    if (!tariffs) {
      output.end({});
      return kStatusFailure;
    }
  }
  CheckRun run{.setting = setting,
               .output = output,
               .config = config,
               .configPath = configFile.path,
               .month = {},
               .result = {},
               .findingsTold = 0,
               .rotationFinder = {},
               .timeZone = {},
               .logCheck = {},
               .currencies = {}};
  // Without --time-zone, the clock changes of the system's own zone.
  run.timeZone = setting.options.timeZone ? findTimeZone(*setting.options.timeZone) : systemTimeZone();
  if (setting.monthText) run.month = reportMonthOf(*setting.monthText, currentLocalYear(), setting.options.billingDay);
  run.year = run.month ? run.month->year : currentLocalYear();
  run.result.month = run.month;
  checkFilesAndArguments(run, configFile, hostArgument);
  tellFindings(run);

  const StringList hosts = listMatchingHosts(config.lines, hostArgument, setting.options.exact);
  if (hosts.names.empty()) {
    return endEarly(setting, output, run.result,
                    diagnosticOf(DiagnosticKind::noMatchingHost, hostArgument, files.configName()));
  }
  run.result.files.push_back({.host = {}, .path = configFile.path, .read = true});
  if (tariffs) run.result.files.push_back(
        {.host = {}, .path = *files.tariffsPath(), .read = true, .role = UsedFile::Role::tariffs});
  // A name listed twice is one section read twice: its second header is a finding of its own.
  std::vector<std::string> checked;
  for (const std::string& hostName : hosts.names) {
    if (contains(checked, hostName)) continue;
    checked.push_back(hostName);
    checkHost(run, hostName);
    tellFindings(run);
  }
  checkRatedSections(run, {tariffs ? *tariffs : config, tariffs ? *files.tariffsPath() : configFile.path}, hosts.names);
  tellFindings(run);
  if (setting.options.bill) checkBill(run);
  output.end(run.result);
  return run.findingsTold == 0 && !run.failed ? kStatusSuccess : kStatusFailure;
}

}  // namespace

int runCheck(const RunSetting& setting, CheckOutput& output) {
  const DataFiles& files = setting.files;
  DataFileLookup configFile = files.findConfig();
  if (!configFile.reader) {
    // A file of the same name in another case, which the lookup passes over, is a finding.
    CheckResult result;
    if (files.configLookedUp()) {
      checkPassedOver(configFile, lowered(setting.options.arguments[0]), result.findings);
      checkOtherCase(files.configDirectories(), configFile.name, lowered(setting.options.arguments[0]),
                     "the configuration", result.findings);
    }
    return endEarly(setting, output, result, files.configMissing(configFile));
  }
  std::optional<ConfigFile> config;
  if (files.checkLogDirectory(setting.sink)) {
    config = loadConfigFile(*configFile.reader);
    configFile.reader->close();
    if (!configFileWasRead(configFile, setting.sink)) config.reset();
  }
  if (!config) {
    output.end({});
    return kStatusFailure;
  }
  return checkConfig(setting, output, configFile, *config);
}

}  // namespace telmony
