/*
 * Writes the outcome of a check as lines of text or as a single JSON document sent out in pieces.
 * In both forms a finding goes to the writer as soon as it is told, and end() passes the findings
 * still held in the result through the same method, so they look alike and follow the earlier
 * ones. The JSON form keeps two flags for how far the document has got, and its brackets are
 * opened in one method and closed in another, so end() has to come once and last. Plans are
 * rendered from one description by a text helper and a JSON helper.
 */
#include "report/check_output.h"

#include <cinttypes>
#include <nlohmann/json.hpp>

#include "base/calendar.h"
#include "base/format.h"
#include "base/month.h"
#include "base/text.h"
#include "io/writer.h"
#include "report/json_document.h"
#include "report/text_report.h"

namespace telmony {

namespace {


// %g drops trailing zeros, so 150.0 seconds per unit shows as "150" and 1.5 as "1.5".
std::string levelText(const PlanLevel& level) {
  return formatText("%c %s s %s", level.letter, formatText("%g", level.secondsPerUnit).c_str(), level.name.c_str());
}

// Gives the group's ranges in their stored order, as "FROM-TO letter name" joined by commas; a
// group without ranges gives an empty text.
std::string rangesText(const PlanDayGroup& group) {
  std::string text;
  for (const PlanRange& range : group.ranges) {
    if (!text.empty()) text += ", ";
    text += clockText(range.from) + "-" + clockText(range.to) + " " + range.letter;
    if (!range.name.empty()) text += " " + range.name;
  }
  return text;
}

// A date without a special letter is called a public holiday without a look at its holiday flag,
// so a plan's dates are expected to be one or the other. The flag matters only beside a letter,
// where it adds the note in brackets.
std::string dateKind(const PlanDate& date) {
  std::string kind = date.special == '\0' ? std::string("public holiday") : std::string("special day ") + date.special;
  if (date.special != '\0' && date.holiday) kind += " (also a public holiday)";
  if (!date.name.empty()) kind += ": " + date.name;
  return kind;
}

void printPlanText(Writer& out, const PlanDescription& plan) {
  const char* unusable =
      plan.rated ? " (not compared: the plan cannot be charged)" : " (not reported: the plan cannot be charged)";
  // The start of a version is a count of days from 1 January 1970: 10317 stands for 1 April 1998.
  // A plan without one gets no version text at all.
  const std::string version =
      plan.from ? formatText(" from %s (line %zu)", dateTextOf(civilDate(*plan.from)).c_str(), plan.fromLine) : "";
  out.print("\nPlan of %s%s%s as read for %d%s:\n", printableText(plan.host).c_str(), plan.rated ? " (--rate-as)" : "",
            version.c_str(), plan.year, plan.usable ? "" : unusable);
  // A negative price means that the plan has none, so a price of 0 is still printed. The money
  // terms below are optional values instead: a fee set to 0 gets its row and an unset one gets
  // none.
  if (plan.unitPrice >= 0.0) out.print("  unit      %.*f %s\n", plan.precision, plan.unitPrice, plan.currency.c_str());
  const MoneyTerms& terms = plan.terms;
  if (terms.connectionFee) out.print("  $ connection %.*f %s\n", plan.precision, *terms.connectionFee, plan.currency.c_str());
  if (terms.periodFee) out.print("  $ period  %.*f %s\n", plan.precision, *terms.periodFee, plan.currency.c_str());
  if (terms.includedUnits) out.print("  $ included %" PRId64 " units\n", *terms.includedUnits);
  if (terms.minimumUnits) out.print("  $ minimum %" PRId64 " units per connection\n", *terms.minimumUnits);
  if (terms.budget) {
    out.print("  $ budget  %.*f %s %s\n", plan.precision, *terms.budget, plan.currency.c_str(),
              "a month or period (a report notes a cost above it)");
  }
  for (const PlanLevel& level : plan.levels) out.print("  level     %s\n", levelText(level).c_str());
  // Padding the days to nine characters puts the ranges in the column where the level and date
  // rows begin their values; longer days push them to the right.
  for (const PlanDayGroup& group : plan.hours) out.print("  %-9s %s\n", group.days.c_str(), rangesText(group).c_str());
  for (const PlanDate& date : plan.dates) {
    out.print("  date      %s %02d.%02d.%04d %s\n", weekdayName(date.weekday), date.day, date.month, date.year,
             dateKind(date).c_str());
  }
}

// Fields that plans always carry are written even when they are empty, as null or [], while the
// fields for special cases are left out altogether, so a reader must test for those.
json planJson(const PlanDescription& plan) {
  json entry = {{"host", plan.host}};
  // Only a section of --rate-as says so: the plans of hosts keep the fields they always had.
  if (plan.rated) entry["rated"] = true;
  // Only a later version of a tariff says from when it holds.
  if (plan.from) entry["from"] = isoDate(std::chrono::sys_days{std::chrono::days{*plan.from}});
  entry["year"] = plan.year;
  entry["usable"] = plan.usable;
  // A plan without a price gets null here, not an object with a negative price.
  entry["unit"] = plan.unitPrice >= 0.0 ? json{{"price", plan.unitPrice}, {"currency", plan.currency}} : json();
  // Only a plan with money terms has them: the plans without keep the fields they always had.
  if (plan.terms.any() || plan.terms.budget) {
    json terms = json::object();
    // Named as the report's rows of the terms name them.
    if (plan.terms.connectionFee) terms["connection_fee"] = *plan.terms.connectionFee;
    if (plan.terms.periodFee) terms["period_fee"] = *plan.terms.periodFee;
    if (plan.terms.includedUnits) terms["included"] = *plan.terms.includedUnits;
    if (plan.terms.minimumUnits) terms["minimum"] = *plan.terms.minimumUnits;
    if (plan.terms.budget) terms["budget"] = *plan.terms.budget;
    entry["terms"] = terms;
  }
  // Set to an array before the loop, because a plan without levels would otherwise give null
  // instead of []. The hours and dates below begin the same way.
  entry["levels"] = json::array();
  for (const PlanLevel& level : plan.levels) {
    // The letter becomes a string of one character, since the JSON library would write a bare char
    // as a number.
    entry["levels"].push_back(
        {{"level", std::string(1, level.letter)}, {"seconds_per_unit", level.secondsPerUnit}, {"name", level.name}});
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
    // Unlike the text form, the letter and the holiday flag stay separate fields here, and a
    // missing letter or name is null.
    item["special"] = date.special == '\0' ? json() : json(std::string(1, date.special));
    item["name"] = date.name.empty() ? json() : json(date.name);
    entry["dates"].push_back(item);
  }
  return entry;
}

}  // namespace

void TextCheckOutput::start() { printBanner(out_); }

void TextCheckOutput::finding(const Diagnostic& finding) {
  // The names, and the lines a finding quotes, reach a terminal: their control characters are shown.
  // A finding of no host's files (the bill of --bill) names none.
  const std::string text =
      finding.host.empty()
          ? formatText("%s:%zu: %s", finding.file.c_str(), finding.line, finding.subject.c_str())
          : formatText("%s:%zu: %s: %s", finding.file.c_str(), finding.line, finding.host.c_str(),
                       finding.subject.c_str());
  out_.print("%s\n", printableText(text).c_str());
}

void TextCheckOutput::end(const CheckResult& result) {
  for (const Diagnostic& each : result.findings) finding(each);
  for (const PlanDescription& plan : result.plans) printPlanText(out_, plan);
  // A check that ended before its files has none to show.
  if (result.files.empty()) return;
  // From here the order of the tests matters: the role is looked at first, and only then does an
  // empty host mean the configuration, so a tariffs or bill entry is recognised whatever its host
  // says.
  out_.print("\nFiles used:\n");
  for (const UsedFile& file : result.files) {
    if (file.role == UsedFile::Role::tariffs) {
      out_.print("  tariffs        %s\n", file.path.c_str());
    } else if (file.role == UsedFile::Role::bill) {
      out_.print("  bill           %s\n", printableText(file.path).c_str());
    } else if (file.host.empty()) {
      out_.print("  configuration  %s\n", file.path.c_str());
    } else if (file.read) {
      out_.print("  log of %s  %s\n", printableText(file.host).c_str(), printableText(file.path).c_str());
    } else {
      out_.print("  log of %s  none read (%s)\n", printableText(file.host).c_str(),
                 printableText(file.notRead).c_str());
    }
  }
}

namespace {

// Gives the value on one line. Invalid UTF-8, which a quoted log line can hold, becomes U+FFFD;
// with the library's default handling, dump() would throw in the middle of a document already
// partly written.
std::string compactJson(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

// Called by both finding() and end(), whichever comes first; the flag turns later calls into
// nothing.
void JsonCheckOutput::open() {
  if (opened_) return;
  opened_ = true;
  // The head as an object of its own, less its closing brace: the document goes on from there.
  std::string head = compactJson(documentHead("check"));
  // {"a":1} becomes {"a":1 here. The comma written next relies on the head having at least one
  // member.
  head.pop_back();
  out_.write(head);
  out_.write(",\"findings\":[");
}

void JsonCheckOutput::finding(const Diagnostic& finding) {
  open();
  // The comma goes before each finding but the first, because nobody knows yet whether another
  // will follow.
  if (anyFinding_) out_.write(",");
  anyFinding_ = true;
  out_.write(compactJson(
      {{"file", finding.file}, {"line", finding.line}, {"host", finding.host}, {"message", finding.subject}}));
}

void JsonCheckOutput::end(const CheckResult& result) {
  // A check that told no finding still needs the head and an empty array.
  open();
  for (const Diagnostic& each : result.findings) finding(each);
  // No finding may be told after this, as it would land outside the array.
  out_.write("]");
  json plans = json::array();
  for (const PlanDescription& plan : result.plans) plans.push_back(planJson(plan));
  json files = json::array();
  for (const UsedFile& file : result.files) files.push_back(usedFileJson(file));
  json problems = json::array();
  // Problems wait until now because the findings array is open while they arrive; turning them
  // into JSON also takes the result's month.
  for (const Diagnostic& problem : problems_) problems.push_back(problemJson(problem, result.month));
  // The last brace closes the object whose own brace open() took off.
  out_.write(concat({",\"plans\":", compactJson(plans), ",\"files\":", compactJson(files), ",\"problems\":",
                     compactJson(problems), "}\n"}));
}

}  // namespace telmony
