#pragma once

// Plan acceptance: a section read into a plan for a year, validated for a month, and reported as a
// report of that month tells it; the sections of --rate-as for a month.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/diagnostic.h"
#include "base/month.h"
#include "check/check_log.h"
#include "io/config_file.h"
#include "tariff/plan.h"

namespace telmony {

struct RunContext;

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

// Reads a section into a plan for `year`; with `countReadOtherwise`, counts the section's findings
// that are read otherwise than written, as the check finds them. With `euro`, the plan's amounts of a
// legacy currency of the euro are converted into euro.
YearPlan readYearPlan(const SectionReading& section, int year, bool countReadOtherwise, bool euro);

// Validates a section's plan for the month (once for each kind of month: the plan may be let go
// afterwards) and, unless `quiet`, reports what the reading and the validation found but the
// refusal; true when the plan may be charged, otherwise false and the refusal.
bool acceptYearPlan(RunContext& run, const SectionReading& section, YearPlan& read, const ReportMonth& month,
                    Diagnostic& refusal, bool quiet = false);

// Reads a section into a plan for the month's year and reports what the reading found but the
// refusal; gives the plan when it may be charged, otherwise nothing and the refusal.
// `readOtherwise`, when given, receives the count of the section's findings that are read otherwise
// than written, as the check finds them.
std::unique_ptr<TariffPlan> readSectionPlan(RunContext& run, const SectionReading& section, const ReportMonth& month,
                                            Diagnostic& refusal, FindingCounts* readOtherwise = nullptr);

// Reads the sections of --rate-as for a month, reporting their messages as a report of each would;
// false when one of them is missing or refused.
bool readRatedPlans(RunContext& run, const ReportMonth& month, const std::string& firstHost);

}  // namespace telmony
