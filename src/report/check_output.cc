#include "report/check_output.h"

#include <nlohmann/json.hpp>

#include "base/calendar.h"
#include "base/format.h"
#include "io/console.h"

namespace telmony {

namespace {

using json = nlohmann::ordered_json;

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
  std::string kind = date.special == '\0' ? std::string("public holiday") : std::string("special day ") + date.special;
  if (date.special != '\0' && date.holiday) kind += " (also a public holiday)";
  if (!date.name.empty()) kind += ": " + date.name;
  return kind;
}

void printPlanText(const PlanDescription& plan) {
  const char* unusable =
      plan.rated ? " (not compared: the plan cannot be charged)" : " (not reported: the plan cannot be charged)";
  printOut("\nPlan of %s%s as read for %d%s:\n", plan.host.c_str(), plan.rated ? " (--rate-as)" : "", plan.year,
           plan.usable ? "" : unusable);
  if (plan.unitPrice >= 0.0) printOut("  unit      %.*f %s\n", plan.precision, plan.unitPrice, plan.currency.c_str());
  for (const PlanLevel& level : plan.levels) printOut("  level     %s\n", levelText(level).c_str());
  for (const PlanDayGroup& group : plan.hours) printOut("  %-9s %s\n", group.days.c_str(), rangesText(group).c_str());
  for (const PlanDate& date : plan.dates) {
    printOut("  date      %s %02d.%02d.%04d %s\n", weekdayName(date.weekday), date.day, date.month, date.year,
             dateKind(date).c_str());
  }
}

json planJson(const PlanDescription& plan) {
  json entry = {{"host", plan.host}};
  // Only a section of --rate-as says so: the plans of hosts keep the fields they always had.
  if (plan.rated) entry["rated"] = true;
  entry["year"] = plan.year;
  entry["usable"] = plan.usable;
  entry["unit"] = plan.unitPrice >= 0.0 ? json{{"price", plan.unitPrice}, {"currency", plan.currency}} : json();
  entry["levels"] = json::array();
  for (const PlanLevel& level : plan.levels) {
    entry["levels"].push_back(
        {{"level", std::string(1, level.letter)}, {"secondsPerUnit", level.secondsPerUnit}, {"name", level.name}});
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
    item["name"] = date.name.empty() ? json() : json(date.name);
    entry["dates"].push_back(item);
  }
  return entry;
}

}  // namespace

void printCheckFindings(const CheckFindingList& findings) {
  for (const CheckFinding& finding : findings) {
    printOut("%s:%zu: %s: %s\n", finding.file.c_str(), finding.line, finding.host.c_str(), finding.message.c_str());
  }
}

void printCheckText(const CheckResult& result) {
  printCheckFindings(result.findings);
  for (const PlanDescription& plan : result.plans) printPlanText(plan);
  printOut("\nFiles used:\n");
  for (const UsedFile& file : result.files) {
    if (file.role == UsedFile::Role::tariffs) {
      printOut("  tariffs        %s\n", file.path.c_str());
    } else if (file.host.empty()) {
      printOut("  configuration  %s\n", file.path.c_str());
    } else if (file.read) {
      printOut("  log of %s  %s\n", file.host.c_str(), file.path.c_str());
    } else {
      printOut("  log of %s  none read (%s not found)\n", file.host.c_str(), file.path.c_str());
    }
  }
}

void printCheckJson(const CheckResult& result) {
  json document = json::object();
  document["findings"] = json::array();
  for (const CheckFinding& finding : result.findings) {
    document["findings"].push_back(
        {{"file", finding.file}, {"line", finding.line}, {"host", finding.host}, {"message", finding.message}});
  }
  document["plans"] = json::array();
  for (const PlanDescription& plan : result.plans) document["plans"].push_back(planJson(plan));
  document["files"] = json::array();
  for (const UsedFile& file : result.files) {
    const char* role = file.role == UsedFile::Role::tariffs ? "tariffs" : file.host.empty() ? "configuration" : "log";
    json item = {{"role", role}, {"path", file.path}, {"read", file.read}};
    if (!file.host.empty()) item["host"] = file.host;
    document["files"].push_back(item);
  }
  const std::string text = document.dump(-1, ' ', false, json::error_handler_t::replace);
  printOut("%s\n", text.c_str());
}

}  // namespace telmony
