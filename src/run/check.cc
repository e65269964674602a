#include "run/check.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/month.h"
#include "base/text.h"
#include "io/config_file.h"
#include "io/console.h"
#include "io/data_file.h"
#include "report/check_log.h"
#include "report/check_output.h"
#include "report/check_report.h"
#include "run/files.h"
#include "run/host_pattern.h"
#include "run/month.h"

namespace telmony {

namespace {

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void append(CheckFindingList& findings, CheckFindingList more) {
  findings.insert(findings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// A file that the lookup found in ../ hides one of the same name in ./, which it never reads.
void checkHidden(const DataFileLookup& lookup, const std::string& host, CheckFindingList& findings) {
  if (!hidesFileOfCurrentDirectory(lookup)) return;
  findings.push_back({lookup.path, 1, host, "this file hides " + lookup.name + " in the current directory, which is not read"});
}

// The files of the places looked in whose name is `name` in another case: the lookup asks for the
// lowered name alone, so it never reads them. `directories` are path prefixes: "../", "" or "dir/".
void checkOtherCase(const std::vector<std::string>& directories, const std::string& name, const std::string& host,
                    const char* what, CheckFindingList& findings) {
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
      findings.push_back({directory + entryName, 1, host,
                          formatText("%s is looked for as %s, in lower case: this file is not read", what,
                                     name.c_str())});
    }
  }
}

std::vector<std::string> logDirectories(const Options& options) {
  if (!options.logDirectory) return {"../", ""};
  std::string directory = *options.logDirectory;
  if (directory.back() != '/') directory += '/';
  return {directory};
}

// A month text of which "%d.%d" leaves something unread, such as "4/98".
void checkMonthText(const std::string& monthText, const ReportMonth& month, const std::string& host,
                    CheckFindingList& findings) {
  const std::string unread = unreadMonthText(monthText);
  if (unread.find_first_not_of(" \t\n\v\f\r") == std::string::npos) return;
  findings.push_back({"command line", 2, host,
                      formatText("month '%s' is read as %02d.%04d: '%s' is not read (a month of another year is "
                                 "written month.year, such as 4.98)",
                                 monthText.c_str(), month.month, month.year, unread.c_str())});
}

// The configuration file, or nothing after its message; a file of the same name in another case
// that the lookup passes over is a finding.
std::optional<DataFileLookup> openCheckConfig(const Options& options, const std::string& host,
                                              CheckFindingList& findings) {
  if (options.configFile) {
    std::optional<ConfigSource> source = openConfigSource(options);
    if (!source) return std::nullopt;
    return std::move(source->file);
  }
  DataFileLookup lookup = lookUpDataFile(kConfigName, ".cfg");
  if (lookup.reader) return lookup;
  checkOtherCase({"../", ""}, lookup.name, host, "the configuration", findings);
  printCheckFindings(findings);
  printError("\nError: Configuration file ../%s or %s not found.\n", lookup.name.c_str(), lookup.name.c_str());
  return std::nullopt;
}

struct CheckRun {
  const Options& options;
  const ConfigFile& config;
  const std::string& configPath;
  std::optional<ReportMonth> month;
  int year = 0;
  CheckResult result;
  bool failed = false;  // a log could not be read to its end, or a section of --rate-as is missing
};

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
  append(run.result.findings,
         checkSection(run.config, run.configPath, *sectionStart, hostName, {run.year, run.month, false}, plan));
  run.result.plans.push_back(std::move(plan));

  DataFileLookup log = findHostLog(run.options, hostName);
  const std::string looked = run.options.logDirectory ? log.path : "../" + log.name + " or " + log.name;
  run.result.files.push_back({hostName, log.reader ? log.path : looked, log.reader.has_value()});
  if (!log.reader) {
    checkOtherCase(logDirectories(run.options), log.name, hostName, ("the log of " + hostName).c_str(),
                   run.result.findings);
    return;
  }
  if (!run.options.logDirectory) checkHidden(log, hostName, run.result.findings);
  CheckFindingList logFindings = checkLog(*log.reader, log.path, hostName, run.month);
  log.reader->close();
  if (log.reader->failed()) {
    // What was read of a log that failed part-way says nothing of the log: the host is left out.
    printError("%s", classicText(readFailure(DiagnosticKind::logReadFailed, log)).c_str());
    run.failed = true;
    return;
  }
  append(run.result.findings, std::move(logFindings));
}

// The file that the sections of --rate-as are read from: the configuration, or the file of --tariffs.
struct RatedSource {
  const ConfigFile& config;
  const std::string& path;       // as opened, as the findings name it
  const std::string& shownName;  // as the message of a missing section names it
};

// Checks each section of --rate-as that is no host checked already, as a host's section is checked.
// A missing one is named by the report's message, and the check ends with status 1.
void checkRatedSections(CheckRun& run, const RatedSource& source, const std::vector<std::string>& hosts) {
  for (const std::string& section : ratedSectionNames(run.options)) {
    if (&source.config == &run.config && contains(hosts, section)) continue;
    const std::optional<std::size_t> sectionStart = findHostSection(source.config, section);
    if (!sectionStart) {
      const DiagnosticKind kind =
          run.options.tariffsFile ? DiagnosticKind::tariffsSectionNotFound : DiagnosticKind::sectionNotFound;
      printError("%s", classicText(diagnosticOf(kind, section, source.shownName)).c_str());
      run.failed = true;
      continue;
    }
    PlanDescription plan;
    append(run.result.findings,
           checkSection(source.config, source.path, *sectionStart, section, {run.year, run.month, true}, plan));
    run.result.plans.push_back(std::move(plan));
  }
}

void printResult(const Options& options, const CheckResult& result) {
  if (options.format == "json") {
    printCheckJson(result);
  } else {
    printCheckText(result);
  }
}

}  // namespace

int runCheck(const Options& options, const std::optional<std::string>& monthText) {
  const std::string hostArgument = lowered(options.arguments[0]);
  CheckFindingList early;
  std::optional<DataFileLookup> configFile = openCheckConfig(options, hostArgument, early);
  if (!configFile) return kStatusFailure;
  if (!checkLogDirectory(options)) return kStatusFailure;
  const ConfigFile config = loadConfigFile(*configFile->reader);
  configFile->reader->close();

  if (!configFileWasRead(*configFile)) return kStatusFailure;
  // The offers that --rate-as names, from a file of their own.
  std::optional<ConfigFile> tariffs;
  if (options.tariffsFile) {
    tariffs = loadTariffsFile(*options.tariffsFile);
    if (!tariffs) return kStatusFailure;
  }

  CheckRun run{options, config, configFile->path, std::nullopt, 0, {}, false};
  if (monthText) {
    run.month = reportMonthOf(*monthText, currentLocalYear());
    run.month->billingDay = options.billingDay;
  }
  run.year = run.month ? run.month->year : currentLocalYear();
  CheckFindingList& findings = run.result.findings;
  if (!options.configFile) checkHidden(*configFile, hostArgument, findings);
  const HostPattern pattern = compileHostPattern(hostArgument);
  const std::vector<std::string> rated = ratedSectionNames(options);
  append(findings, checkConfigFile(config, configFile->path, hostArgument,
                                   [&](const std::string& name) { return matchHostPattern(pattern, name); }));
  append(findings, checkRepeatedHeaders(config, configFile->path,
                                        [&](const std::string& name) { return matchHostPattern(pattern, name); }));
  // A section of --rate-as is found by the start of its header, text behind the "]" or not: of the
  // file of --tariffs, only a byte order mark, which hides its first header, is a finding.
  if (tariffs) {
    append(findings, checkConfigFile(*tariffs, *options.tariffsFile, rated.front(),
                                     [](const std::string&) { return false; }));
  }
  if (monthText) checkMonthText(*monthText, *run.month, hostArgument, findings);

  const StringList hosts = listMatchingHosts(config.lines, hostArgument);
  if (hosts.names.empty()) {
    if (options.format == "json") {
      if (!findings.empty()) printCheckJson(run.result);
    } else {
      printCheckFindings(findings);
    }
    printNoMatchingHost(configFile->path, hostArgument);
    return kStatusFailure;
  }
  run.result.files.push_back({"", configFile->path, true});
  if (tariffs) run.result.files.push_back({"", *options.tariffsFile, true, UsedFile::Role::tariffs});
  // A name listed twice is one section read twice: its second header is a finding of its own.
  std::vector<std::string> checked;
  for (const std::string& hostName : hosts.names) {
    if (contains(checked, hostName)) continue;
    checked.push_back(hostName);
    checkHost(run, hostName);
  }
  const std::string configName = options.configFile ? *options.configFile : std::string(kConfigName);
  checkRatedSections(run, {tariffs ? *tariffs : config, tariffs ? *options.tariffsFile : configFile->path,
                           tariffs ? *options.tariffsFile : configName},
                     hosts.names);
  printResult(options, run.result);
  return findings.empty() && !run.failed ? kStatusSuccess : kStatusFailure;
}

}  // namespace telmony
