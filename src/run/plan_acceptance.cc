#include "run/plan_acceptance.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/calendar.h"
#include "base/format.h"
#include "base/text.h"
#include "check/section_check.h"
#include "report/rated_as.h"
#include "run/rotated_logs.h"
#include "run/run_context.h"
#include "tariff/euro_plan.h"
#include "tariff/section.h"

namespace telmony {

namespace {

// What follows the classic message of a plan that cannot be charged: the section, the day type,
// the minute and the level, and the command that shows the plan.
std::string refusalNote(const RunSettings& settings, const SectionReading& section, const ReportMonth& month,
                        const TariffPlan& plan, ChargedYears years, const Diagnostic& refusal) {
  const char level = refusal.subject.empty() ? 'a' : refusal.subject[0];
  return formatText("%s %s is not %s: its plan cannot be charged, %s: %s shows the plan",
                    section.rated ? "the section" : "host", section.section.c_str(),
                    section.rated ? "compared" : "reported", unchargeableLevelText(plan, years, level).c_str(),
                    checkCommand(settings.options, section.section, month, section.rated).c_str());
}

// Validates the later versions of a plan that hold in the month, after the plan itself: false after
// the refusal of the first that cannot be charged, named by the line of its "$ from".
bool acceptVersions(RunContext& run, const SectionReading& section, const TariffPlan& plan, const ReportMonth& month,
                    ChargedYears years, Diagnostic& refusal, bool quiet) {
  const ReportDays days = reportDaysOf(month);
  for (std::size_t i = 0; i < plan.later.size(); ++i) {
    const bool after = plan.later[i].from > days.newYear + days.lastDay;
    const bool before = i + 1 < plan.later.size() && plan.later[i + 1].from < days.newYear + days.firstDay;
    if (after || before) continue;
    DiagnosticList diagnostics;
    if (validateTariffPlan(*plan.later[i].plan, diagnostics, years)) continue;
    refusal = diagnostics.back();
    refusal.host = section.section;
    refusal.file = section.path;
    refusal.line = plan.later[i].line;
    if (!quiet && refusal.kind == DiagnosticKind::incompletePlan) {
      run.notes.skipNote = formatText(
          "the version of %s from %s (line %zu of %s) cannot be charged, %s: %s shows the plan",
          section.section.c_str(), dateTextOf(civilDate(plan.later[i].from)).c_str(), plan.later[i].line,
          section.path.c_str(),
          unchargeableLevelText(*plan.later[i].plan, years, refusal.subject.empty() ? 'a' : refusal.subject[0]).c_str(),
          checkCommand(run.settings.options, section.section, month, section.rated).c_str());
    }
    return false;
  }
  return true;
}

// A section of --rate-as that the file of --tariffs, where it is named, or the configuration lacks.
Diagnostic ratedSectionNotFound(const DataFiles& files, const std::string& section) {
  if (!files.tariffsPath()) return diagnosticOf(DiagnosticKind::sectionNotFound, section, files.configName());
  return diagnosticOf(DiagnosticKind::tariffsSectionNotFound, section, *files.tariffsPath());
}

// Reads a section into a plan for `year`; with `countReadOtherwise`, counts the section's findings
// that are read otherwise than written, as the check finds them. With `euro`, the plan's amounts of a
// legacy currency of the euro are converted into euro.
YearPlan readYearPlan(const SectionReading& section, int year, bool countReadOtherwise, bool euro) {
  YearPlan read;
  // The plan holds 34 minute maps; on the heap it stays off the stack of deep callers. Every member
  // has its initialiser, so the plan is made by its constructor alone: make_unique would clear its
  // 50 kB first and then set them all again.
  read.plan = std::make_unique_for_overwrite<TariffPlan>();
  const std::span<const std::string> lines = std::span<const std::string>(section.config.lines).subspan(section.start);
  const std::vector<std::size_t>& numbers = section.config.lineNumbers;
  const std::span<const std::size_t> lineNumbers =
      std::span<const std::size_t>(numbers).subspan(std::min(section.start, numbers.size()));
  // The section is read once, with the facts of its lines where its findings are counted: the
  // check's rules make them of the plan as read.
  SectionFacts facts;
  readTariffSection(lines, *read.plan, year, read.reading, lineNumbers, countReadOtherwise ? &facts : nullptr);
  if (countReadOtherwise) {
    read.readOtherwise = countsOf(
        checkSectionLinesRead(section.config, section.path, section.start, section.section, *read.plan, facts),
        section.section, section.path);
  }
  if (euro) {
    convertPlanToEuro(*read.plan);
    for (DatedPlan& version : read.plan->later) {
      auto converted = std::make_shared<TariffPlan>(*version.plan);
      convertPlanToEuro(*converted);
      version.plan = std::move(converted);
    }
  }
  return read;
}

}  // namespace

// Validates a section's plan for the month (once for each kind of month: the plan may be let go
// afterwards) and, unless `quiet`, reports what the reading and the validation found but the
// refusal; true when the plan may be charged, otherwise false and the refusal.
bool acceptYearPlan(RunContext& run, const SectionReading& section, YearPlan& read, const ReportMonth& month,
                    Diagnostic& refusal, bool quiet) {
  // December's connections of 31 December, and a billing period that begins in December, run on
  // into the following year's days.
  const ChargedYears years = month.month == 12 ? ChargedYears::withFollowingYear : ChargedYears::reportYear;
  const std::size_t kind = years == ChargedYears::withFollowingYear ? 1 : 0;
  if (!read.validated[kind]) {
    // A December after the year's other months has only the following year's special days to check.
    const bool afterReportYear = kind == 1 && read.validated[0] && read.valid[0];
    DiagnosticList diagnostics = afterReportYear ? *read.validated[0] : read.reading;
    read.valid[kind] = afterReportYear ? validateFollowingYear(*read.plan, diagnostics)
                                       : validateTariffPlan(*read.plan, diagnostics, years);
    for (Diagnostic& diagnostic : diagnostics) {
      diagnostic.host = section.section;
      if (diagnostic.file.empty()) diagnostic.file = section.path;
    }
    read.validated[kind] = std::move(diagnostics);
  }
  const DiagnosticList& diagnostics = *read.validated[kind];
  // A section read as a host and as one of --rate-as tells what it found under each.
  // A name listed twice (two sections of one name) is two hosts, each with its own messages.
  const auto reading = [&section] {
    return section.rated ? "rated " + section.section
                         : concat({"host ", std::to_string(section.listed), " ", section.section});
  };
  if (!read.valid[kind] && !diagnostics.empty()) {
    refusal = diagnostics.back();
    if (quiet) return false;
    run.sink.reportNew(reading(), DiagnosticList(diagnostics.begin(), diagnostics.end() - 1));
    if (refusal.kind == DiagnosticKind::incompletePlan && read.plan) {
      run.notes.skipNote = refusalNote(run.settings, section, month, *read.plan, years, refusal);
    }
    return false;
  }
  if (!quiet && !diagnostics.empty()) run.sink.reportNew(reading(), diagnostics);
  // A range lets a plan go once its months are charged (a plan with versions is read month by month).
  return !read.plan || acceptVersions(run, section, *read.plan, month, years, refusal, quiet);
}

bool acceptPlanOfYear(RunContext& run, const SectionReading& section, std::map<int, YearPlan>& plans,
                      const ReportMonth& month, Diagnostic& refusal, bool quiet) {
  auto [entry, isNew] = plans.try_emplace(month.year);
  if (isNew) entry->second = readYearPlan(section, month.year, true, run.settings.options.currency.has_value());
  return acceptYearPlan(run, section, entry->second, month, refusal, quiet);
}

std::vector<RatedSection> ratedSectionsOf(const RunSettings& settings) {
  std::vector<RatedSection> sections;
  for (const std::string& name : settings.options.rateAs) {
    RatedSection& section = sections.emplace_back();
    section.name = lowered(name);
    section.start = findHostSection(settings.ratedConfig, section.name);
  }
  return sections;
}

const TariffPlan* acceptRatedPlan(RunContext& run, RatedSection& section, const ReportMonth& month,
                                  Diagnostic& refusal, bool quiet) {
  if (!section.start) {
    refusal = ratedSectionNotFound(run.settings.files, section.name);
    return nullptr;
  }
  const SectionReading reading{run.settings.ratedConfig, run.settings.ratedPath, section.name, *section.start, true};
  if (!acceptPlanOfYear(run, reading, section.plans, month, refusal, quiet)) return nullptr;
  return section.plans.at(month.year).plan.get();
}

bool readRatedPlans(RunContext& run, std::vector<RatedSection>& sections, const ReportMonth& month,
                    const std::string& firstHost) {
  run.notes.ratedNotes.clear();
  bool allRead = true;
  for (RatedSection& section : sections) {
    Diagnostic refusal;
    const TariffPlan* plan = acceptRatedPlan(run, section, month, refusal, false);
    const auto read = section.plans.find(month.year);
    if (read != section.plans.end() && read->second.readOtherwise.lines > 0) {
      run.notes.ratedNotes.push_back(
          {keyOf(NoteAbout::ratedSection, 0, section.name),
           linesNote(read->second.readOtherwise, concat({"the section [", section.name, "] in ", run.settings.ratedPath}),
                     checkCommand(run.settings.options, firstHost, month, true))});
      printNote(run.notes, run.sink, run.notes.ratedNotes.back());
    }
    if (plan == nullptr) {
      skipHost(run.notes, run.sink, section.name, refusal);
      allRead = false;
    }
  }
  return allRead;
}

}  // namespace telmony
