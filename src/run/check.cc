#include "run/check.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base/calendar.h"
#include "base/format.h"
#include "base/month.h"
#include "base/text.h"
#include "io/config_file.h"
#include "io/console.h"
#include "io/data_file.h"
#include "report/check_report.h"
#include "run/files.h"
#include "run/host_pattern.h"
#include "run/month.h"

namespace telmony {

namespace {

constexpr int kStatusClean = 0;
constexpr int kStatusFindings = 1;

struct UsedFile {
  std::string host;  // empty for the configuration file
  std::string path;  // as opened, or as looked for when not read
  bool read = false;
};

struct CheckResult {
  CheckFindingList findings;
  std::vector<PlanDescription> plans;
  std::vector<UsedFile> files;
};

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A file that the lookup found in ../ hides one of the same name in ./, which it never reads.
void checkHidden(const DataFileLookup& lookup, const std::string& host, CheckFindingList& findings) {
  if (!lookup.reader || !lookup.path.starts_with("../") || !isRegularFile(lookup.name)) return;
  findings.push_back({lookup.path, 1, host, "this file hides " + lookup.name + " in the current directory, which is not read"});
}

std::string levelText(const PlanLevel& level) {
  return formatText("%c %s s %s", level.letter, formatText("%g", level.secondsPerUnit).c_str(), level.name.c_str());
}

std::string rangesText(const PlanDayGroup& group) {
  std::string text;
  for (const PlanRange& range : group.ranges) {
    if (!text.empty()) text += ", ";
    text += clockText(range.from) + "-" + clockText(range.to) + " " + range.letter;
    if (!range.name.empty()) text += " " + range.name;
  }
  return text;
}

std::string dateKind(const PlanDate& date) {
  if (date.special == '\0') return "public holiday";
  std::string kind = std::string("special day ") + date.special;
  if (date.holiday) kind += " (also a public holiday)";
  return kind;
}

void printText(const CheckResult& result) {
  for (const CheckFinding& finding : result.findings) {
    printOut("%s:%zu: %s: %s\n", finding.file.c_str(), finding.line, finding.host.c_str(), finding.message.c_str());
  }
  for (const PlanDescription& plan : result.plans) {
    printOut("\nPlan of %s as read for %d%s:\n", plan.host.c_str(), plan.year,
             plan.usable ? "" : " (not reported: the plan cannot be charged)");
    if (plan.unitPrice >= 0.0) printOut("  unit      %.*f %s\n", plan.precision, plan.unitPrice, plan.currency.c_str());
    for (const PlanLevel& level : plan.levels) printOut("  level     %s\n", levelText(level).c_str());
    for (const PlanDayGroup& group : plan.hours) {
      printOut("  %-9s %s\n", group.days.c_str(), rangesText(group).c_str());
    }
    for (const PlanDate& date : plan.dates) {
      printOut("  date      %s %02d.%02d.%04d %s\n", weekdayName(date.weekday), date.day, date.month, date.year,
               dateKind(date).c_str());
    }
  }
  printOut("\nFiles used:\n");
  for (const UsedFile& file : result.files) {
    if (file.host.empty()) {
      printOut("  configuration  %s\n", file.path.c_str());
    } else if (file.read) {
      printOut("  log of %s  %s\n", file.host.c_str(), file.path.c_str());
    } else {
      printOut("  log of %s  none read (%s not found)\n", file.host.c_str(), file.path.c_str());
    }
  }
}

void printJson(const CheckResult& result) {
  using json = nlohmann::ordered_json;
  json document = json::object();
  document["findings"] = json::array();
  for (const CheckFinding& finding : result.findings) {
    document["findings"].push_back(
        {{"file", finding.file}, {"line", finding.line}, {"host", finding.host}, {"message", finding.message}});
  }
  document["plans"] = json::array();
  for (const PlanDescription& plan : result.plans) {
    json entry = {{"host", plan.host}, {"year", plan.year}, {"usable", plan.usable}};
    entry["unit"] = plan.unitPrice >= 0.0 ? json{{"price", plan.unitPrice}, {"currency", plan.currency}} : json();
    entry["levels"] = json::array();
    for (const PlanLevel& level : plan.levels) {
      entry["levels"].push_back({{"level", std::string(1, level.letter)},
                                 {"secondsPerUnit", level.secondsPerUnit},
                                 {"name", level.name}});
    }
    entry["hours"] = json::array();
    for (const PlanDayGroup& group : plan.hours) {
      json ranges = json::array();
      for (const PlanRange& range : group.ranges) {
        ranges.push_back({{"from", clockText(range.from)},
                          {"to", clockText(range.to)},
                          {"level", std::string(1, range.letter)},
                          {"name", range.name}});
      }
      entry["hours"].push_back({{"days", group.days}, {"ranges", ranges}});
    }
    entry["dates"] = json::array();
    for (const PlanDate& date : plan.dates) {
      json item = {{"date", formatText("%04d-%02d-%02d", date.year, date.month, date.day)},
                   {"weekday", weekdayName(date.weekday)},
                   {"holiday", date.holiday}};
      item["special"] = date.special == '\0' ? json() : json(std::string(1, date.special));
      entry["dates"].push_back(item);
    }
    document["plans"].push_back(entry);
  }
  document["files"] = json::array();
  for (const UsedFile& file : result.files) {
    json item = {{"role", file.host.empty() ? "configuration" : "log"}, {"path", file.path}, {"read", file.read}};
    if (!file.host.empty()) item["host"] = file.host;
    document["files"].push_back(item);
  }
  const std::string text = document.dump(-1, ' ', false, json::error_handler_t::replace);
  printOut("%s\n", text.c_str());
}

}  // namespace

int runCheck(const Options& options, const std::optional<std::string>& monthText) {
  // The named file's message names its path already; the lookup's names both places as they are.
  std::optional<DataFileLookup> configFile;
  if (options.configFile) {
    configFile = openConfigFile(options);
  } else {
    DataFileLookup lookup = lookUpDataFile(kConfigName, ".cfg");
    if (lookup.reader) {
      configFile = std::move(lookup);
    } else {
      printError("\nError: Configuration file ../%s or %s not found.\n", lookup.name.c_str(), lookup.name.c_str());
    }
  }
  if (!configFile) return kStatusFindings;
  if (!checkLogDirectory(options)) return kStatusFindings;
  const ConfigFile config = loadConfigFile(*configFile->reader);
  configFile->reader->close();
  if (!configFileWasRead(*configFile)) return kStatusFindings;

  const std::string hostArgument = lowered(options.arguments[0]);
  const StringList hosts = listMatchingHosts(config.lines, hostArgument);
  if (hosts.names.empty()) {
    printNoMatchingHost(configFile->path, hostArgument);
    return kStatusFindings;
  }

  std::optional<ReportMonth> month;
  if (monthText) month = reportMonthOf(*monthText, currentLocalYear());
  const int year = month ? month->year : currentLocalYear();

  CheckResult result;
  bool readFailed = false;
  if (!options.configFile) checkHidden(*configFile, hostArgument, result.findings);
  result.files.push_back({"", configFile->path, true});
  for (const std::string& hostName : hosts.names) {
    const std::optional<std::size_t> sectionStart = findHostSection(config, hostName);
    if (!sectionStart) continue;  // a listed host always has its section
    PlanDescription plan;
    CheckFindingList sectionFindings = checkSection(config, configFile->path, *sectionStart, hostName, year, plan);
    result.findings.insert(result.findings.end(), sectionFindings.begin(), sectionFindings.end());
    result.plans.push_back(std::move(plan));

    DataFileLookup log = findHostLog(options, hostName);
    const std::string looked = options.logDirectory ? log.path : "../" + log.name + " or " + log.name;
    result.files.push_back({hostName, log.reader ? log.path : looked, log.reader.has_value()});
    if (!log.reader) continue;
    if (!options.logDirectory) checkHidden(log, hostName, result.findings);
    CheckFindingList logFindings = checkLog(*log.reader, log.path, hostName, month);
    log.reader->close();
    if (log.reader->failed()) {
      // What was read of a log that failed part-way says nothing of the log: the host is left out.
      printError("%s", readFailureMessage("Host logfile", log).c_str());
      readFailed = true;
      continue;
    }
    result.findings.insert(result.findings.end(), logFindings.begin(), logFindings.end());
  }

  if (options.format == OutputFormat::json) {
    printJson(result);
  } else {
    printText(result);
  }
  return result.findings.empty() && !readFailed ? kStatusClean : kStatusFindings;
}

}  // namespace telmony
