// Checking the sections of the configuration: every line that the classic reading passes over or
// reads otherwise than written, and the plan as it was read; and what a whole check found. Values
// only; the caller prints them. The log's lines are checked by check_log.h.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "base/month.h"
#include "io/config_file.h"
#include "io/data_file.h"
#include "tariff/plan.h"
#include "tariff/section.h"

namespace telmony {

// The check's findings are diagnostics of the finding kinds (see isFinding()): the file as opened,
// the line from 1, the host, and the finding in one line as the subject, without line end. Those
// that readsOtherwise() are read otherwise than written in a way that changes the bill or drops a
// connection, and the report says nothing of them but a note that counts such lines.

struct PlanLevel {
  char letter = 'a';
  double secondsPerUnit = 0.0;
  std::string name;
};

struct PlanRange {
  int from = 0;  // minute of the day
  int to = 0;    // minute of the day, exclusive (1440 for 24:00)
  char letter = 'a';
  std::string name;  // the level's name, empty when undefined
};

struct PlanDayGroup {
  std::string days;  // "Mon-Fri", "Sat", "Holiday", "Special h"
  std::vector<PlanRange> ranges;
};

struct PlanDate {
  int year = 0;
  int month = 1;
  int day = 1;
  int weekday = 0;      // 0 = Sunday
  char special = '\0';  // the special day type, '\0' for a public holiday
  bool holiday = false;  // a public holiday (a special type wins over it)
  std::string name;      // the text behind the date of its line, such as "Christmas Day"
};

struct PlanDescription {
  std::string host;
  // A later version of the section's tariff ("$ from"): the day it holds from, in days since
  // 1 January 1970, and the line that begins it.
  std::optional<std::int64_t> from;
  std::size_t fromLine = 0;
  int year = 0;
  bool rated = false;   // a section that other hosts' connections are priced with, not a host
  bool usable = false;  // the classic report would charge with it
  double unitPrice = -1.0;
  std::string currency;
  int precision = 0;  // decimals of the host's amounts
  MoneyTerms terms;   // the "$" lines as read
  std::vector<PlanLevel> levels;
  std::vector<PlanDayGroup> hours;
  // In date order: the report year's, then those of the following year that the charging of the
  // checked month reaches (a December's 1 January, the January days of a period begun in December).
  std::vector<PlanDate> dates;
};

// What a section is checked for and as what.
struct SectionCheckFor {
  int year = 0;                      // the year its dates are read for
  std::optional<ReportMonth> month;  // the month or billing period checked, of `year`, if any
  bool rated = false;                // a section of --rate-as: its tariff prices the hosts' connections
};

// Checks the section `name` that begins at line index `sectionStart` of `config` and describes
// the plan that the classic reading makes of it. A month of December, or a period that begins in
// one, is charged on the following year's days too: their dates are listed and their special day
// types must be chargeable, as the report has them.
DiagnosticList checkSection(const ConfigFile& config, const std::string& configPath, std::size_t sectionStart,
                              const std::string& name, const SectionCheckFor& checkFor,
                              PlanDescription& description);

// As above, with the later versions of the section's tariff described in `versions`, each after
// the plan of the version before it.
DiagnosticList checkSection(const ConfigFile& config, const std::string& configPath, std::size_t sectionStart,
                              const std::string& name, const SectionCheckFor& checkFor,
                              PlanDescription& description, std::vector<PlanDescription>& versions);

// Everything a check found, of the sections and the logs alike: the month checked, the findings,
// the plans as read, the files used.
struct CheckResult {
  std::optional<ReportMonth> month;  // the month checked, where one is given
  DiagnosticList findings;
  std::vector<PlanDescription> plans;
  std::vector<UsedFile> files;
};

// Checks what the configuration file as a whole holds: the headers with text behind their "]"
// whose name, meant or as read, `isChecked`.
DiagnosticList checkConfigFile(const ConfigFile& config, const std::string& configPath,
                                 const std::function<bool(const std::string&)>& isChecked);

// The findings of the lines of a section that is read for a report: those of checkSection but the
// ones about the plan as a whole, which the report's own messages cover. `facts` are those of the
// reading that made `plan`.
DiagnosticList checkSectionLinesRead(const ConfigFile& config, const std::string& configPath,
                                       std::size_t sectionStart, const std::string& name, const TariffPlan& plan,
                                       const SectionFacts& facts);

// The second and later headers of a name already given, in any case, whose name `isChecked`: the
// section under such a header is never read.
DiagnosticList checkRepeatedHeaders(const ConfigFile& config, const std::string& configPath,
                                      const std::function<bool(const std::string&)>& isChecked);

// The number of distinct lines among `findings` that are read otherwise (see readsOtherwise()); the
// findings of a line stand together.
std::size_t linesReadOtherwise(const DiagnosticList& findings);

// "hh:mm" of a minute of the day (1440 gives "24:00").
std::string clockText(int minute);

// Why a plan that the validation refused with the level `level` cannot be charged, as "on Mondays
// at 00:00 level c applies, but no line defines it".
std::string unchargeableLevelText(const TariffPlan& plan, ChargedYears years, char level);

}  // namespace telmony
