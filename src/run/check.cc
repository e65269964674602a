#include "run/check.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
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

// What the check reads once, before its first host, and never changes.
struct CheckSetting {
  const RunSetting& setting;
  const ConfigFile& config;
  const std::string& configPath;  // as opened, as the findings name it
  std::optional<ReportMonth> month;
  int year = 0;
  std::optional<TimeZone> timeZone;  // --time-zone, or the system's: whose clock changes the logs may run over

  const TimeZone* zone() const { return timeZone ? &*timeZone : nullptr; }
  // The line of the file that the header of the section beginning at `sectionStart` stands on.
  std::size_t headerLine(std::size_t sectionStart) const {
    const std::size_t header = sectionStart - 1;
    return header < config.lineNumbers.size() ? config.lineNumbers[header] : header + 1;
  }
};

// What the check adds up over its files and hosts.
struct CheckTally {
  CheckOutput& output;
  // The plans and the files; the findings not yet handed to the output, which has the others.
  CheckResult result = {};
  std::size_t findingsTold = 0;
  bool failed = false;  // a log could not be read to its end, or a section of --rate-as is missing
};

// A currency of a host checked so far: whose totals a report adds.
struct HostCurrency {
  std::string currency;
  std::string host;
};

// The hosts checked so far by their currency in lower case: the first host of each such currency,
// and the first after it whose currency is written otherwise. The first earlier host whose currency
// differs from a host's in case alone is one of the two.
struct CurrencySpellings {
  HostCurrency first;
  std::optional<HostCurrency> other;
};
using HostCurrencies = std::unordered_map<std::string, CurrencySpellings>;

// A host whose currency differs only in case from an earlier host's ("Eur" after "EUR"): currencies
// are compared exactly, so a report totals their amounts apart. Named at the host's header.
void checkCurrencyAcrossHosts(const CheckSetting& check, const std::string& hostName, const std::string& currency,
                              std::size_t sectionStart, HostCurrencies& currencies, DiagnosticList& findings) {
  if (currency.empty()) return;
  const auto [place, isNew] = currencies.try_emplace(lowered(currency), CurrencySpellings{{currency, hostName}, {}});
  if (isNew) return;
  CurrencySpellings& spellings = place->second;
  const HostCurrency* earlier = nullptr;
  if (spellings.first.currency != currency) {
    earlier = &spellings.first;
    if (!spellings.other) spellings.other = HostCurrency{currency, hostName};
  } else if (spellings.other) {
    earlier = &*spellings.other;
  }
  if (!earlier) return;
  findings.push_back(findingOf(
      DiagnosticKind::currencyCase, check.configPath, check.headerLine(sectionStart), hostName,
      formatText("the currency '%s' differs only in case from '%s' of host %s: currencies are compared exactly, "
                 "so a report totals their amounts apart",
                 currency.c_str(), earlier->currency.c_str(), earlier->host.c_str())));
}

// Hands the findings made so far to the output, in their order.
void tellFindings(CheckTally& tally) {
  for (const Diagnostic& finding : tally.result.findings) tally.output.finding(finding);
  tally.findingsTold += tally.result.findings.size();
  tally.result.findings.clear();
}

// A problem that ends the check of a host's logs: told on the error stream, and the check fails.
void failHost(const RunSetting& setting, Diagnostic failure, const std::string& hostName, CheckTally& tally) {
  failure.host = hostName;
  setting.sink.report(failure);
  tally.failed = true;
}

// Checks the lines of one of a host's log files, each finding handed to the output as it is found;
// false, after its message, when it cannot be read to its end (the findings of the lines read stand).
bool checkLogFile(const RunSetting& setting, const std::string& hostName, DataFileLookup& file,
                  LogFilesCheck& logCheck, CheckTally& tally) {
  tellFindings(tally);
  logCheck.read(*file.reader, file.path, [&tally](Diagnostic&& finding) {
    tally.output.finding(finding);
    ++tally.findingsTold;
  });
  file.reader->close();
  if (!file.reader->failed()) return true;
  failHost(setting, readFailure(DiagnosticKind::logReadFailed, file), hostName, tally);
  return false;
}

// A host's log and the check of its lines, in the log's format.
struct HostLogCheck {
  const std::string& hostName;
  const DataFileLookup& log;
  LogFilesCheck& lines;
};

// The rotations beside a host's log: with --rotated, checked as the log is and listed among the
// files used, the older first; otherwise each is a finding, since the report does not read it.
bool checkRotations(const RunSetting& setting, const HostLogCheck& host, RotationFinder& rotations,
                    CheckTally& tally) {
  const std::string& hostName = host.hostName;
  for (const Rotation& rotation : rotations.find(directoryOf(host.log.path), host.log.name)) {
    if (!setting.options.rotated) {
      tally.result.findings.push_back(
          findingOf(DiagnosticKind::rotationNotRead, rotation.path, 1, hostName,
                    rotation.unreadCompression.empty()
                        ? "a rotation of " + host.log.name + ", which is not read: --rotated reads it"
                        : concat({"a rotation of ", host.log.name, " ", unreadCompressionText(rotation)})));
      continue;
    }
    if (std::optional<Diagnostic> unread = unreadCompressionFailure(rotation)) {
      failHost(setting, std::move(*unread), hostName, tally);
      return false;
    }
    OpenFailure why;
    DataFileLookup file{.name = rotation.name,
                        .reader = fileSystem().open(rotation.path, rotation.coding, FileSource::found, &why),
                        .path = rotation.path};
    if (!file.reader) {
      Diagnostic unread = diagnosticOf(DiagnosticKind::logNotReadable, hostName, rotation.path);
      unread.reason = why.reason;
      tally.result.files.push_back(
          {.host = hostName, .path = rotation.path, .read = false, .notRead = logLookupText(unread)});
      failHost(setting, rotationNotOpened(rotation, why), hostName, tally);
      return false;
    }
    tally.result.files.push_back({.host = hostName, .path = rotation.path, .read = true});
    if (!checkLogFile(setting, hostName, file, host.lines, tally)) return false;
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

// A section's findings, then its plan and the plans of its later versions, as read; the currency of
// its plan.
std::string checkSectionOf(const ConfigFile& config, const std::string& path, std::size_t sectionStart,
                           const std::string& name, const SectionCheckFor& checkFor, CheckResult& result) {
  PlanDescription plan;
  std::vector<PlanDescription> versions;
  append(result.findings, checkSection(config, path, sectionStart, name, checkFor, plan, versions));
  std::string currency = plan.currency;
  result.plans.push_back(std::move(plan));
  for (PlanDescription& version : versions) result.plans.push_back(std::move(version));
  return currency;
}

// A host's log, its rotations and the files that the lookup of the log passed over or that hide.
void checkHostLog(const CheckSetting& check, const std::string& hostName, std::size_t sectionStart,
                  RotationFinder& rotations, CheckTally& tally) {
  const RunSetting& setting = check.setting;
  const DataFiles& files = setting.files;
  DiagnosticList& findings = tally.result.findings;
  DataFileLookup log = files.openLog(hostName);
  if (!log.refusal.empty()) {
    findings.push_back(
        findingOf(DiagnosticKind::logRefused, check.configPath, check.headerLine(sectionStart), hostName, log.refusal));
  }
  if (files.logsLookedUp()) checkPassedOver(log, hostName, findings);
  const std::unique_ptr<LogFilesCheck> lines =
      findLogFormat(setting.options.logFormat)->checkFiles(hostName, check.month, check.zone());
  const HostLogCheck host{hostName, log, *lines};
  if (!log.reader) {
    tally.result.files.push_back({.host = hostName,
                                  .path = files.logLookedFor(log),
                                  .read = false,
                                  .notRead = logLookupText(files.logNotFound(hostName, log))});
    // With --rotated, a log rotated away with none written since is read from its rotations alone.
    if (setting.options.rotated && !rotationsInPlaceOf(rotations, files.logDirectories(), log).empty()) {
      if (checkRotations(setting, host, rotations, tally)) append(tally.result.findings, lines->finish());
      return;
    }
    checkOtherCase(files.logDirectories(), log.name, hostName, ("the log of " + hostName).c_str(), findings);
    return;
  }
  if (files.logsLookedUp()) checkHidden(log, hostName, findings);
  if (!checkRotations(setting, host, rotations, tally)) return;
  tally.result.files.push_back({.host = hostName, .path = log.path, .read = true});
  if (checkLogFile(setting, hostName, log, *lines, tally)) append(tally.result.findings, lines->finish());
}

// The file that the sections of --rate-as are read from: the configuration, or the file of --tariffs.
struct RatedSource {
  const ConfigFile& config;
  const std::string& path;  // as opened, as the findings name it
};

// Checks each section of --rate-as that is no host checked already, as a host's section is checked.
// A missing one is named by the report's message, and the check ends with status 1.
void checkRatedSections(const CheckSetting& check, const RatedSource& source, const std::vector<std::string>& hosts,
                        CheckTally& tally) {
  const DataFiles& files = check.setting.files;
  for (const std::string& section : ratedSectionNames(check.setting.options)) {
    if (&source.config == &check.config && contains(hosts, section)) continue;
    const std::optional<std::size_t> sectionStart = findHostSection(source.config, section);
    if (!sectionStart) {
      Diagnostic missing = files.tariffsPath()
                               ? diagnosticOf(DiagnosticKind::tariffsSectionNotFound, section, *files.tariffsPath())
                               : diagnosticOf(DiagnosticKind::sectionNotFound, section, files.configName());
      missing.host = section;
      check.setting.sink.report(missing);
      tally.failed = true;
      continue;
    }
    checkSectionOf(source.config, source.path, *sectionStart, section, {check.year, check.month, true}, tally.result);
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
void checkFilesAndArguments(const CheckSetting& check, const DataFileLookup& configFile,
                            const std::string& hostArgument, DiagnosticList& findings) {
  const RunSetting& setting = check.setting;
  if (setting.files.configLookedUp()) {
    checkPassedOver(configFile, hostArgument, findings);
    checkHidden(configFile, hostArgument, findings);
  }
  const HostPattern pattern = compileHostPattern(hostArgument, setting.options.exact);
  append(findings, checkConfigFile(check.config, configFile.path,
                                   [&](const std::string& name) { return matchHostPattern(pattern, name); }));
  append(findings, checkRepeatedHeaders(check.config, configFile.path,
                                        [&](const std::string& name) { return matchHostPattern(pattern, name); }));
  // A section of --rate-as is found by the start of its header, text behind the "]" or not: the
  // headers of the file of --tariffs are no findings.
  if (setting.monthText) checkMonthText(*setting.monthText, *check.month, hostArgument, findings);
}

// The bill of --bill: its columns, and the lines that are no call.
void checkBill(const RunSetting& setting, CheckTally& tally) {
  BillFile bill;
  std::string error;
  if (!loadBill(*setting.options.bill, bill, error)) {
    setting.sink.report(diagnosticOf(DiagnosticKind::billNotReadable, error, *setting.options.bill));
    tally.failed = true;
    return;
  }
  tally.result.files.push_back({.host = {}, .path = bill.path, .read = true, .role = UsedFile::Role::bill});
  append(tally.result.findings, checkBillFile(bill));
  tellFindings(tally);
}

// What the check reads once: the month, its year and the zone whose clock changes the logs may run
// over (without --time-zone, the system's own).
CheckSetting checkSettingOf(const RunSetting& setting, const ConfigFile& config, const std::string& configPath) {
  CheckSetting check{.setting = setting,
                     .config = config,
                     .configPath = configPath,
                     .month = {},
                     .year = 0,
                     .timeZone = setting.options.timeZone ? findTimeZone(*setting.options.timeZone) : systemTimeZone()};
  if (setting.monthText) check.month = reportMonthOf(*setting.monthText, currentLocalYear(), setting.options.billingDay);
  check.year = check.month ? check.month->year : currentLocalYear();
  return check;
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
  const CheckSetting check = checkSettingOf(setting, config, configFile.path);
  CheckTally tally{.output = output};
  tally.result.month = check.month;
  checkFilesAndArguments(check, configFile, hostArgument, tally.result.findings);
  tellFindings(tally);

  const StringList hosts = listMatchingHosts(config.lines, hostArgument, setting.options.exact);
  if (hosts.names.empty()) {
    return endEarly(setting, output, tally.result,
                    diagnosticOf(DiagnosticKind::noMatchingHost, hostArgument, files.configName()));
  }
  tally.result.files.push_back({.host = {}, .path = configFile.path, .read = true});
  if (tariffs) tally.result.files.push_back(
        {.host = {}, .path = *files.tariffsPath(), .read = true, .role = UsedFile::Role::tariffs});
  RotationFinder rotations;
  HostCurrencies currencies;
  // Each host is listed once: a later header of its name is a finding of its own.
  for (const std::string& hostName : hosts.names) {
    // A listed host always has its section, unless its header is odd.
    if (const std::optional<std::size_t> sectionStart = findHostSection(config, hostName)) {
      const std::string currency = checkSectionOf(config, configFile.path, *sectionStart, hostName,
                                                  {check.year, check.month, false}, tally.result);
      checkCurrencyAcrossHosts(check, hostName, currency, *sectionStart, currencies, tally.result.findings);
      checkHostLog(check, hostName, *sectionStart, rotations, tally);
    }
    tellFindings(tally);
  }
  checkRatedSections(check, {tariffs ? *tariffs : config, tariffs ? *files.tariffsPath() : configFile.path},
                     hosts.names, tally);
  tellFindings(tally);
  if (setting.options.bill) checkBill(setting, tally);
  output.end(tally.result);
  return tally.findingsTold == 0 && !tally.failed ? kStatusSuccess : kStatusFailure;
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
