#pragma once

// Plan acceptance: a section read into a plan for a year, validated for a month, and reported as a
// report of that month tells it; the sections of --rate-as over the months of a run.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "base/month.h"
#include "check/check_log.h"
#include "io/config_file.h"
#include "tariff/plan.h"

namespace telmony {

struct RunContext;
struct RunSettings;

// A section read for one year, with what the reading found; its validation for the months of that
// year and for a December (whose charging runs into the next year's days), each made once.
struct YearPlan {
  std::unique_ptr<TariffPlan> plan;
  DiagnosticList reading;         // the messages of the reading
  FindingCounts readOtherwise;  // the section's findings read otherwise than written, where counted
  // By ChargedYears: the messages of the reading and of the validation, and whether the plan passed.
  std::array<std::optional<DiagnosticList>, 2> validated;
  std::array<bool, 2> valid{};
};

// A section to read: a host's, or one of --rate-as (from the configuration or the file of --tariffs).
struct SectionReading {
  const ConfigFile& config;
  const std::string& path;  // of the file, as opened
  const std::string& section;
  std::size_t start;  // the line of its header
  bool rated;
  std::size_t listed = 0;  // a host's place in the list of matching hosts
};

// Validates a section's plan for the month (once for each kind of month: the plan may be let go
// afterwards) and, unless `quiet`, reports what the reading and the validation found but the
// refusal; true when the plan may be charged, otherwise false and the refusal.
bool acceptYearPlan(RunContext& run, const SectionReading& section, YearPlan& read, const ReportMonth& month,
                    Diagnostic& refusal, bool quiet = false);

// The section's plan for the month's year, read once for that year into `plans` (by year), its
// findings read otherwise counted, and accepted for the month as acceptYearPlan() accepts it.
bool acceptPlanOfYear(RunContext& run, const SectionReading& section, std::map<int, YearPlan>& plans,
                      const ReportMonth& month, Diagnostic& refusal, bool quiet);

// A section of --rate-as over the months of a run: looked up once, and its plan read once for each
// year that a month of the run asks for.
struct RatedSection {
  std::string name;                  // in lower case, as it is looked up
  std::optional<std::size_t> start;  // the line of its header; none where the file lacks the section
  std::map<int, YearPlan> plans;     // by year
};

// The sections of --rate-as, in the order they are given.
std::vector<RatedSection> ratedSectionsOf(const RunSettings& settings);

// The plan of a section of --rate-as that may price the month, and unless `quiet` what its reading
// and validation found reported as acceptYearPlan() reports it; nothing, and the refusal, where the
// section is missing or its plan refused.
const TariffPlan* acceptRatedPlan(RunContext& run, RatedSection& section, const ReportMonth& month,
                                  Diagnostic& refusal, bool quiet);

// Tells what the sections of --rate-as hold for a month, as a report of each would: their messages,
// the notes on their lines read otherwise, and those that cannot price it; false when one of them
// is missing or refused.
bool readRatedPlans(RunContext& run, std::vector<RatedSection>& sections, const ReportMonth& month,
                    const std::string& firstHost);

}  // namespace telmony
