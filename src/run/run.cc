#include "run/run.h"

#include <algorithm>
#include <csignal>
#include <limits>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "accounting/charging.h"
#include "accounting/clock_change.h"
#include "accounting/log_charging.h"
#include "accounting/record.h"
#include "base/calendar.h"
#include "base/diagnostic.h"
#include "base/format.h"
#include "base/text.h"
#include "base/version.h"
#include "io/config_file.h"
#include "io/console.h"
#include "check/check_log.h"
#include "check/section_check.h"
#include "check/log_formats.h"
#include "io/output_file.h"
#include "report/currency_totals.h"
#include "run/exit_status.h"
#include "run/host_charging.h"
#include "report/host_result.h"
#include "report/output.h"
#include "report/range_summary.h"
#include "report/text_report.h"
#include "report/rated_as.h"
#include "report/views.h"
#include "run/check.h"
#include "run/setting.h"
#include "run/files.h"
#include "run/host_pattern.h"
#include "run/list_hosts.h"
#include "run/month.h"
#include "run/options.h"
#include "run/output_guard.h"
#include "run/record.h"
#include "run/rotated_logs.h"
#include "run/usage.h"
#include "tariff/euro_plan.h"
#include "tariff/plan.h"
#include "tariff/section.h"

namespace telmony {

namespace {

// A host's log, open, and the rotations beside it.
struct HostLog {
  DataFileLookup log;
  std::vector<Rotation> rotations;
  std::size_t sectionStart = 0;  // the first line of the host's section, after its header
  // Whether the log, found in ../, hides one in the current directory: found out before a range lets
  // the log's reader go, and otherwise when the note is made.
  std::optional<bool> hidesOther;
};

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

// What a month adds to a level of the host's table.
struct LevelFigures {
  std::int64_t seconds = 0;
  std::int64_t units = 0;
  double cost = 0.0;
};

// A month of a host over a range, charged in the one reading of its log: its figures, the
// failure of the reading, if any, and the lines to look at closer.
struct MonthOverRange {
  // The month's result where it holds more than its figures; otherwise it is made again of the
  // result of its year (`HostOverRange::yearResults`) and the figures: a range of many hosts keeps
  // about a hundred bytes of each month instead of a kilobyte.
  std::unique_ptr<HostResult> result;
  ReportMonth month;
  TotalResult total;
  std::int64_t connections = 0;
  std::size_t firstLevelFigure = 0;  // of its levels' figures in `HostOverRange::levelFigures`
  bool failed = false;  // the reading of the log failed: the host's failure tells why
  // The lines that the screening of the charging found to look at closer (its table of connections
  // is let go with the reading: a range of many hosts keeps twelve months of each).
  std::size_t suspects = 0;
  // Counted for each file where the screen found lines to look at.
  std::optional<std::vector<FindingCounts>> linesReadOtherwise;
};

// A host's log as the lookup found it, with the rotations read in its place; or what skips the host
// for want of it, with the notes that follow that message.
struct FoundLog {
  DataFileLookup lookup;
  std::vector<Rotation> rotations;
  UsedFile used;
  std::optional<Diagnostic> notFound;
  std::string rotatedAway;           // the note on a log rotated away, where --rotated is not given
  std::vector<std::string> passedOver;  // the notes on the files of the lookup passed over
};

// A host over the months of a range: looked up and its section read for a year once, and its log
// charged for every month in one reading, at the first month it is charged in; each month then
// shows what was found for it, where a run of that month alone would.
struct HostOverRange {
  bool lookedUp = false;
  UsedFile usedLog;                // as the output is told it every month
  std::optional<Diagnostic> skip;  // the message that skips the host in every month
  HostLog log;
  std::optional<FoundLog> notFound;  // the log not found, which skips the host in every month
  bool reopen = false;             // the log was closed while no month could charge it
  std::map<int, YearPlan> plans;   // by year; the plans themselves are let go once the log is charged
  bool charged = false;
  std::vector<MonthOverRange> months;  // by month from the range's first, once charged
  std::map<int, HostResult> yearResults;  // by year: a result of the year's plan with its figures 0
  std::vector<LevelFigures> levelFigures;  // of the months kept as figures, one after the other
  std::optional<Diagnostic> failure;   // why the reading of the log failed part-way
};

// What a note is about: a range reports every month, and prints each note once.
enum class NoteAbout { text, repeatedHeader, section, hiddenLog, logLines, rotations, ratedSection, ratedVersions };

// What prints a note once: what it is about, and of what.
struct NoteKey {
  NoteAbout about = NoteAbout::text;
  std::size_t listed = 0;  // the host's place in the list of matching hosts
  std::string name;        // the host of its rotations, the section of --rate-as
  std::size_t line = 0;    // of a second header
  std::string text;        // of a note printed once per text: the note itself
  auto operator<=>(const NoteKey&) const = default;
};

// A note with what prints it once.
struct Note {
  NoteKey key;
  std::string text;
};

NoteKey keyOf(NoteAbout about, std::size_t listed = 0, std::string name = {}, std::size_t line = 0,
              std::string text = {}) {
  NoteKey key;
  key.about = about;
  key.listed = listed;
  key.name = std::move(name);
  key.line = line;
  key.text = std::move(text);
  return key;
}

// A note printed once per text.
Note textNote(std::string text) { return {keyOf(NoteAbout::text, 0, {}, 0, text), text}; }

struct RunContext {
  const Options& options;
  const DataFiles& files;
  const ConfigFile& config;
  const std::string& configPath;  // as opened
  // Where the sections of --rate-as are read: the configuration, or the file of --tariffs.
  const ConfigFile& ratedConfig;
  const std::string& ratedPath;
  ReportOutput& output;
  DiagnosticSink& sink;
  std::vector<RatedPlan> rated;    // the sections of --rate-as that could be read for this month
  RangeSummary* range = nullptr;   // with --to: where each host's month is added
  RotationFinder rotationFinder;
  // Per host, the note on its rotations that are not read, made for the run's first month.
  std::map<std::string, std::string> rotationNotes;
  std::optional<TimeZone> timeZone;  // --time-zone: whose clock changes the logs may run over
  DiagnosticList repeatedHeaders;  // the headers of matching hosts that are never read
  std::vector<std::string> configNotes;  // of the configuration itself, for every host
  std::vector<Note> ratedNotes;  // of the sections of --rate-as, this month
  std::set<NoteKey> notesPrinted;  // the notes printed so far
  // What the message that skips the next host is followed by: where its plan cannot be charged, or
  // that its log was rotated away.
  std::string skipNote;
  const LogFormatEntry* logFormat = nullptr;  // --log-format: how each log is read
  // With --to and no view of single connections: each host by its place in the list of matching
  // hosts, and the sections of --rate-as that can be read for each month of the range.
  std::vector<HostOverRange> overRange;
  std::optional<bool> versions;  // whether a section of the configuration has later versions of its tariff
  std::optional<std::vector<std::vector<RatedPlan>>> ratedOverRange;
  TogetherResult together;  // --together: the month's hosts as lines, as they are reported
  bool ratedLeftOut = false;  // a section of --rate-as could not price a host's month
};

// "3 lines of home.log are read otherwise than written: telmony --check home 4.1998 lists them", of
// the lines that `counts` counted.
std::string linesNote(const FindingCounts& counts, const std::string& where, const std::string& command) {
  const std::size_t count = counts.lines;
  return formatText("%zu line%s of %s %s read otherwise than written: %s lists %s", count, count == 1 ? "" : "s",
                    where.c_str(), count == 1 ? "is" : "are", command.c_str(), count == 1 ? "it" : "them");
}

std::string hiddenNote(const DataFileLookup& lookup, const std::string& command) {
  return concat({lookup.path, " is read in place of ", lookup.name, " in the current directory: ", command, " lists it"});
}

// Prints a note once: a range reports every month, and says each thing once.
void printNote(RunContext& run, const Note& note) {
  if (run.notesPrinted.insert(note.key).second) run.sink.report(diagnosticOf(DiagnosticKind::readOtherwise, note.text));
}

// Tells why a host, or a section of --rate-as, is skipped: on the error stream and to the output,
// followed by the note that says more of why, where there is one.
void skipHost(RunContext& run, const std::string& hostName, Diagnostic problem) {
  problem.host = hostName;
  run.sink.report(problem);
  if (!run.skipNote.empty()) {
    printNote(run, textNote(run.skipNote));
    run.skipNote.clear();
  }
}

// A section to read: a host's, or one of --rate-as (from the configuration or the file of --tariffs).
struct SectionReading {
  const ConfigFile& config;
  const std::string& path;  // of the file, as opened
  const std::string& section;
  std::size_t start;  // the line of its header
  bool rated;
  std::size_t listed = 0;  // a host's place in the list of matching hosts
};

// What follows the classic message of a plan that cannot be charged: the section, the day type,
// the minute and the level, and the command that shows the plan.
std::string refusalNote(const RunContext& run, const SectionReading& section, const ReportMonth& month,
                        const TariffPlan& plan, ChargedYears years, const Diagnostic& refusal) {
  const char level = refusal.subject.empty() ? 'a' : refusal.subject[0];
  return formatText("%s %s is not %s: its plan cannot be charged, %s: %s shows the plan",
                    section.rated ? "the section" : "host", section.section.c_str(),
                    section.rated ? "compared" : "reported", unchargeableLevelText(plan, years, level).c_str(),
                    checkCommand(run.options, section.section, month, section.rated).c_str());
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
  // The section is read with the facts of its lines, which the check takes, only when its text may
  // hold a line read otherwise: nearly every section pays a glance at its text alone, and is read once.
  const bool withFacts = countReadOtherwise && sectionMayReadOtherwise(lines, 0);
  SectionFacts facts;
  readTariffSection(lines, *read.plan, year, read.reading, lineNumbers, withFacts ? &facts : nullptr);
  const auto count = [&](const TariffPlan& plan) {
    read.readOtherwise =
        countsOf(checkSectionLinesRead(section.config, section.path, section.start, section.section, plan, facts),
                 section.section, section.path);
  };
  if (withFacts) {
    count(*read.plan);
  } else if (countReadOtherwise && !read.reading.empty() && sectionMayReadOtherwise(lines, read.reading.size())) {
    // A rejected line may leave a special date without its hours: seen only with the facts of all.
    auto again = std::make_unique_for_overwrite<TariffPlan>();
    DiagnosticList ignored;
    readTariffSection(lines, *again, year, ignored, lineNumbers, &facts);
    count(*again);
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
      run.skipNote = formatText("the version of %s from %s (line %zu of %s) cannot be charged, %s: %s shows the plan",
                                section.section.c_str(), dateTextOf(civilDate(plan.later[i].from)).c_str(),
                                plan.later[i].line, section.path.c_str(),
                                unchargeableLevelText(*plan.later[i].plan, years,
                                                      refusal.subject.empty() ? 'a' : refusal.subject[0])
                                    .c_str(),
                                checkCommand(run.options, section.section, month, section.rated).c_str());
    }
    return false;
  }
  return true;
}

// Validates a section's plan for the month (once for each kind of month: the plan may be let go
// afterwards) and, unless `quiet`, reports what the reading and the validation found but the
// refusal; true when the plan may be charged, otherwise false and the refusal.
bool acceptYearPlan(RunContext& run, const SectionReading& section, YearPlan& read, const ReportMonth& month,
                    Diagnostic& refusal, bool quiet = false) {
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
      run.skipNote = refusalNote(run, section, month, *read.plan, years, refusal);
    }
    return false;
  }
  if (!quiet && !diagnostics.empty()) run.sink.reportNew(reading(), diagnostics);
  // A range lets a plan go once its months are charged (a plan with versions is read month by month).
  return !read.plan || acceptVersions(run, section, *read.plan, month, years, refusal, quiet);
}

// Reads a section into a plan for the month's year and reports what the reading found but the
// refusal; gives the plan when it may be charged, otherwise nothing and the refusal.
// `readOtherwise`, when given, receives the count of the section's findings that are read otherwise
// than written, as the check finds them.
std::unique_ptr<TariffPlan> readSectionPlan(RunContext& run, const SectionReading& section, const ReportMonth& month,
                                            Diagnostic& refusal, FindingCounts* readOtherwise = nullptr) {
  YearPlan read = readYearPlan(section, month.year, readOtherwise != nullptr, run.options.currency.has_value());
  if (readOtherwise != nullptr) *readOtherwise = read.readOtherwise;
  if (!acceptYearPlan(run, section, read, month, refusal)) return nullptr;
  return std::move(read.plan);
}

// A section of --rate-as that the file of --tariffs, where it is named, or the configuration lacks.
Diagnostic ratedSectionNotFound(const RunContext& run, const std::string& section) {
  if (!run.files.tariffsPath()) return diagnosticOf(DiagnosticKind::sectionNotFound, section, run.files.configName());
  return diagnosticOf(DiagnosticKind::tariffsSectionNotFound, section, *run.files.tariffsPath());
}

// Reads the sections of --rate-as for a month, reporting their messages as a report of each would;
// false when one of them is missing or refused.
bool readRatedPlans(RunContext& run, const ReportMonth& month, const std::string& firstHost) {
  run.rated.clear();
  run.ratedNotes.clear();
  bool allRead = true;
  for (const std::string& name : run.options.rateAs) {
    const std::string section = lowered(name);
    const std::optional<std::size_t> sectionStart = findHostSection(run.ratedConfig, section);
    Diagnostic refusal;
    std::unique_ptr<TariffPlan> plan;
    FindingCounts readOtherwise;
    if (!sectionStart) {
      refusal = ratedSectionNotFound(run, section);
    } else {
      plan = readSectionPlan(run, {run.ratedConfig, run.ratedPath, section, *sectionStart, true}, month, refusal,
                             &readOtherwise);
    }
    if (readOtherwise.lines > 0) {
      run.ratedNotes.push_back({keyOf(NoteAbout::ratedSection, 0, section),
                                linesNote(readOtherwise, concat({"the section [", section, "] in ", run.ratedPath}),
                                          checkCommand(run.options, firstHost, month, true))});
      printNote(run, run.ratedNotes.back());
    }
    if (!plan) {
      skipHost(run, section, refusal);
      allRead = false;
      continue;
    }
    run.rated.push_back({section, std::move(plan)});
  }
  return allRead;
}

// The log and the plan of a host, or nothing after the message that skips it.

FoundLog findHostLog(RunContext& run, const std::string& hostName, const ReportMonth& month) {
  FoundLog found{.lookup = run.files.openLog(hostName), .rotations = {}, .used = {}, .notFound = {}, .rotatedAway = {},
                 .passedOver = {}};
  DataFileLookup& lookup = found.lookup;
  found.used = {.host = hostName,
                .path = lookup.reader ? lookup.path : run.files.logLookedFor(lookup),
                .read = lookup.reader.has_value()};
  // With --rotated, a log rotated away with none written since is read from its rotations alone.
  if (!lookup.reader && run.options.rotated && lookup.refusal.empty()) {
    found.rotations = rotationsInPlaceOf(run.rotationFinder, run.files.logDirectories(), lookup);
  }
  if (lookup.reader || !found.rotations.empty()) return found;
  found.notFound = run.files.logNotFound(hostName, lookup);
  if (!run.options.rotated && lookup.refusal.empty()) {
    // A log rotated away with none written since: --rotated reads what is left of it.
    DataFileLookup rotatedAway{.name = lookup.name, .reader = std::nullopt, .path = lookup.path};
    const std::vector<Rotation> left = rotationsInPlaceOf(run.rotationFinder, run.files.logDirectories(), rotatedAway);
    if (!left.empty()) found.rotatedAway = rotatedAwayNote(lookup.name, left, rotatedCommand(run.options, hostName, month));
  }
  if (run.files.logsLookedUp()) found.passedOver = passedOverNotes(lookup);
  return found;
}

// Skips a host whose log was not found, with the notes that say more.
void skipNotFound(RunContext& run, const std::string& hostName, const FoundLog& found) {
  run.skipNote = found.rotatedAway;
  skipHost(run, hostName, *found.notFound);
  for (const std::string& note : found.passedOver) printNote(run, textNote(note));
}

std::unique_ptr<TariffPlan> openHost(RunContext& run, const std::string& hostName, std::size_t listed,
                                     const ReportMonth& month, HostLog& log, FindingCounts& sectionReadOtherwise) {
  FoundLog found = findHostLog(run, hostName, month);
  run.output.usedFile(found.used);
  if (found.notFound) {
    skipNotFound(run, hostName, found);
    return nullptr;
  }
  DataFileLookup& lookup = found.lookup;
  std::vector<Rotation>& rotations = found.rotations;
  if (lookup.reader && lookup.reader->failed()) {
    skipHost(run, hostName, readFailure(DiagnosticKind::logReadFailed, lookup));
    return nullptr;
  }
  const std::optional<std::size_t> sectionStart = findHostSection(run.config, hostName);
  if (!sectionStart) {
    if (lookup.reader) lookup.reader->close();
    skipHost(run, hostName, diagnosticOf(DiagnosticKind::hostNotDefined, hostName, run.files.configName()));
    return nullptr;
  }
  Diagnostic refusal;
  // Keyed by the host's place in the list: a name listed twice (two sections of one name) is two
  // hosts, each of which reports its section's messages once over the months of a range.
  std::unique_ptr<TariffPlan> plan = readSectionPlan(
      run, {run.config, run.configPath, hostName, *sectionStart, false, listed}, month, refusal, &sectionReadOtherwise);
  if (!plan) {
    skipHost(run, hostName, refusal);
    return nullptr;
  }
  log.rotations = lookup.reader ? rotationsOf(run.rotationFinder, lookup) : std::move(rotations);
  if (run.options.rotated) {
    for (const Rotation& rotation : log.rotations) {
      run.output.usedFile({.host = hostName, .path = rotation.path, .read = true});
    }
  }
  log.log = std::move(lookup);
  log.sectionStart = *sectionStart;
  return plan;
}

// Charges the host's log and gives every figure of its month: the levels and the Total, and the
// days, the other tariffs and the single connections where they are asked for.
// A file that could not be read to its end leaves `failure` set; `screen` counts the log's lines
// to look at closer.
// Charges the host's log with one plan, where `version` is given only the connections that start
// while it holds; the charging, charged.
void chargeLogOf(RunContext& run, HostLog& log, HostCharging& charging, const ConnectionReceiver& receiver,
                 std::optional<Diagnostic>& failure, LogScreen& screen) {
  if (run.options.rotated) {
    Diagnostic problem;
    if (!chargeRotatedLog(log.rotations, log.log, charging.reportDays(), charging.charger(), charging.usage(), receiver,
                          problem, &screen, *run.logFormat)) {
      failure = problem;
    }
  } else {
    run.logFormat->charge(*log.log.reader, charging.reportDays(), charging.charger(), charging.usage(), receiver, {},
                          &screen);
    if (log.log.reader->failed()) failure = readFailure(DiagnosticKind::logReadFailed, log.log);
  }
}

HostChargingViews hostViews(RunContext& run) {
  return {.days = run.options.daily,
          .rated = run.rated,
          .output = &run.output};
}

// "DM and EUR" where the versions that charged the month are priced in more than one currency;
// empty where they share one.
std::string versionCurrencies(std::span<const HostResult> parts) {
  std::vector<std::string> currencies;
  for (const HostResult& part : parts) currencies.push_back(part.currency);
  return mixedCurrencies(currencies);
}

// Charges the host's log for each version of its tariff that holds in the month, each taking the
// connections that start while it holds, and gives one result of them all; the other tariffs price
// all its connections together. The classic lines are read once for all versions.
HostResult chargeVersions(RunContext& run, HostLog& log, std::span<const VersionInMonth> versions,
                          const ReportMonth& month, const std::string& hostName, std::optional<Diagnostic>& failure,
                          LogScreen& screen) {
  std::vector<RatedCharging> rated;
  rated.reserve(run.rated.size());
  for (const RatedPlan& plan : run.rated) rated.emplace_back(plan, month);
  HostChargingViews views = hostViews(run);
  views.rated = {};
  std::vector<std::unique_ptr<HostCharging>> chargings;
  std::vector<ConnectionReceiver> receivers;
  for (const VersionInMonth& version : versions) {
    HostCharging& charging = *chargings.emplace_back(std::make_unique<HostCharging>(
        *version.plan, month, hostName, views, run.timeZone ? &*run.timeZone : nullptr));
    charging.limitToVersion(version);
    ConnectionReceiver own = charging.receiver();
    if (rated.empty()) {
      receivers.push_back(std::move(own));
      continue;
    }
    receivers.push_back([&rated, own](const ChargedConnection& connection) {
      if (own) own(connection);
      for (RatedCharging& other : rated) other.charge(connection);
    });
  }
  run.output.beginHost(chargings.front()->result());
  if (run.logFormat == &logFormats().front()) {
    std::vector<MonthCharging> entries;
    for (std::size_t i = 0; i < chargings.size(); ++i) {
      entries.push_back({&chargings[i]->reportDays(), &chargings[i]->charger(), &chargings[i]->usage(), receivers[i],
                         &screen});
    }
    Diagnostic problem;
    if (run.options.rotated) {
      if (!chargeRotatedLogMonths(log.rotations, log.log, entries, problem)) failure = problem;
    } else {
      chargeLogMonths(*log.log.reader, entries);
      if (log.log.reader->failed()) failure = readFailure(DiagnosticKind::logReadFailed, log.log);
    }
  } else {
    // Another format reads the log anew for each version.
    for (std::size_t i = 0; i < chargings.size() && !failure; ++i) {
      if (i > 0) log.log = run.files.openLog(hostName);
      chargeLogOf(run, log, *chargings[i], receivers[i], failure, screen);
    }
  }
  if (failure) return chargings.front()->finish();
  std::vector<HostResult> parts;
  std::vector<std::optional<std::int64_t>> froms;
  for (std::size_t i = 0; i < chargings.size(); ++i) {
    HostResult part = chargings[i]->finish();
    if (!versionShown(versions[i], part.total.seconds, part.total.units)) continue;
    parts.push_back(std::move(part));
    froms.push_back(versions[i].from);
  }
  if (std::string currencies = versionCurrencies(parts); !currencies.empty()) {
    // No Total adds amounts of two currencies: the host is skipped, as one whose log failed is.
    Diagnostic mixed = diagnosticOf(DiagnosticKind::versionCurrencies, hostName, run.configPath);
    mixed.reason = std::move(currencies);
    failure = std::move(mixed);
    return std::move(parts.front());
  }
  HostResult result = combinedVersions(std::move(parts), froms);
  for (const RatedCharging& other : rated) result.rated.push_back(other.finish(result));
  return result;
}

HostResult chargeHost(RunContext& run, HostLog& log, const TariffPlan& plan, const ReportMonth& month,
                      const std::string& hostName, std::optional<Diagnostic>& failure, LogScreen& screen) {
  if (!plan.later.empty()) {
    const std::vector<VersionInMonth> versions = versionsInMonth(plan, month);
    if (versions.size() > 1 || versions.front().from) {
      return chargeVersions(run, log, versions, month, hostName, failure, screen);
    }
  }
  HostCharging charging(plan, month, hostName, hostViews(run), run.timeZone ? &*run.timeZone : nullptr);
  run.output.beginHost(charging.result());
  chargeLogOf(run, log, charging, charging.receiver(), failure, screen);
  return charging.finish();
}

// What a note on the lines of a log read otherwise adds where one of them is off by what a clock
// change moves: the option that reads it as DURATION says, with this system's zone where its clock
// changed around that day.
std::string clockChangeHint(const std::optional<std::int64_t>& date) {
  if (!date) return "";
  if (const std::optional<TimeZone> zone = systemTimeZone(); zone && clockChangesAround(*zone, *date)) {
    return "; a connection over a clock change is read as DURATION says with --time-zone=" + zone->name +
           " (this system's zone, whose clock changed then)";
  }
  return "; a connection over a clock change is read as DURATION says with --time-zone=ZONE (such as "
         "--time-zone=Europe/Berlin)";
}

// The findings of the host's log (with --rotated, of each of its files) that the check finds read
// otherwise than written in the month, counted per file.
std::vector<FindingCounts> countLinesReadOtherwise(RunContext& run, const std::string& hostName,
                                                       const HostLog& log, const ReportMonth& month) {
  const TimeZone* timeZone = run.timeZone ? &*run.timeZone : nullptr;
  DataFileLookup again = run.files.openLog(hostName);
  if (run.options.rotated) {
    return countRotatedReadOtherwise(log.rotations, again, hostName, month, timeZone, *run.logFormat);
  }
  if (!again.reader) return {};
  FindingCounts counts = run.logFormat->countReadOtherwise(*again.reader, month, timeZone);
  counts.host = hostName;
  counts.file = log.log.path;
  return {std::move(counts)};
}

// What the host's reading holds that is read otherwise than written, each note with what prints
// it once: a second header of the host's name, a configuration or log that hides another, the
// section's findings, the log's findings per file (counted by the check only when the screening of
// the charging found lines to look at), its rotations that are not read and the sections of --rate-as.
std::vector<Note> notesOf(RunContext& run, const std::string& hostName, std::size_t listed, const ReportMonth& month,
                          const HostLog& log, const FindingCounts& sectionReadOtherwise, std::size_t suspects,
                          std::optional<std::vector<FindingCounts>> linesReadOtherwise) {
  std::vector<Note> notes;
  const auto command = [&] { return checkCommand(run.options, hostName, month, false); };
  for (const Diagnostic& header : run.repeatedHeaders) {
    if (header.host != hostName) continue;
    notes.push_back({keyOf(NoteAbout::repeatedHeader, listed, {}, header.line),
                     formatText("the section at line %zu of %s is never read (a second section of host %s): %s "
                                "lists it",
                                header.line, run.configPath.c_str(), hostName.c_str(), command().c_str())});
  }
  for (const std::string& note : run.configNotes) notes.push_back(textNote(note));
  if (sectionReadOtherwise.lines > 0) {
    notes.push_back({keyOf(NoteAbout::section, listed),
                     linesNote(sectionReadOtherwise, concat({"the section [", hostName, "] in ", run.configPath}),
                               command())});
  }
  for (const std::string& note : passedOverNotes(log.log)) notes.push_back(textNote(note));
  if (run.options.rotated) {
    for (const std::string& note : passedOverRotationNotes(run.rotationFinder, log.log)) {
      notes.push_back(textNote(note));
    }
  }
  if (run.files.logsLookedUp() && (log.hidesOther ? *log.hidesOther : hidesFileOfCurrentDirectory(log.log))) {
    notes.push_back({keyOf(NoteAbout::hiddenLog, listed), hiddenNote(log.log, command())});
  }
  if (suspects > 0) {
    if (!linesReadOtherwise) linesReadOtherwise = countLinesReadOtherwise(run, hostName, log, month);
    for (const FindingCounts& file : *linesReadOtherwise) {
      if (file.lines == 0) continue;
      // A month of a range whose count or command differs says so again.
      std::string note = linesNote(file, file.file, command()) + clockChangeHint(file.clockChangeDate);
      notes.push_back({keyOf(NoteAbout::logLines, listed, file.file, 0, note), note});
    }
  }
  if (!run.options.rotated && !log.rotations.empty()) {
    // Made for the run's first month, and printed once.
    auto [entry, isNew] = run.rotationNotes.try_emplace(hostName);
    if (isNew) {
      entry->second = unreadRotationsNote(log.log.name, log.rotations, rotatedCommand(run.options, hostName, month));
    }
    notes.push_back({keyOf(NoteAbout::rotations, 0, hostName), entry->second});
  }
  for (const Note& note : run.ratedNotes) notes.push_back(note);
  return notes;
}

// "home cost 2.52 DM in April 1998, 0.52 DM over its budget of 2.00 DM".
std::string budgetNote(const HostResult& result, double over) {
  const std::string when = isBillingPeriod(result.month) ? "from " + periodText(result.month)
                                                         : "in " + monthAndYear(result.month);
  return formatText("%s cost %s %s %s, %s %s over its budget of %s %s", result.host.c_str(),
                    formatAmount(result.total.cost, result.precision).c_str(), result.currency.c_str(), when.c_str(),
                    formatAmount(over, result.precision).c_str(), result.currency.c_str(),
                    formatAmount(*result.budget, result.precision).c_str(), result.currency.c_str());
}

std::string monthNumbers(const ReportMonth& month) {
  return std::to_string(month.month) + "." + std::to_string(month.year);
}

// Leaves out of the host's comparison each section of --rate-as whose versions priced its month in
// more than one currency, which no Total adds, with the error that says so (once for each section and
// month), as a section that cannot be read is left out; nor does it price the month's line.
void leaveOutMixedVersions(RunContext& run, const ReportMonth& month, HostResult& result) {
  std::erase_if(result.rated, [&](const RatedResult& rated) {
    if (rated.versionCurrencies.empty()) return false;
    run.ratedLeftOut = true;
    if (run.options.together) run.together.leftOut.push_back(rated.section);
    if (run.notesPrinted.insert(keyOf(NoteAbout::ratedVersions, 0, rated.section, 0, monthNumbers(month))).second) {
      Diagnostic mixed = diagnosticOf(DiagnosticKind::versionCurrencies, rated.section, run.ratedPath);
      mixed.reason = rated.versionCurrencies;
      mixed.host = rated.section;
      run.sink.report(mixed);
    }
    return true;
  });
}

// What a host shows of a month once its log is charged: its figures and notes, or its failure. False
// when the host was skipped.
// `suspects` are the lines that the screening of the charging found to look at closer;
// `linesReadOtherwise`, where given, is the count of the log's lines read otherwise, made beforehand.
bool finishHost(RunContext& run, const std::string& hostName, std::size_t listed, const ReportMonth& month,
                const HostLog& log, const FindingCounts& sectionReadOtherwise, std::size_t suspects,
                HostResult result, const std::optional<Diagnostic>& failure, CurrencyTotalList& totals,
                std::optional<std::vector<FindingCounts>> linesReadOtherwise = std::nullopt) {
  if (failure) {
    // What was read of a log that failed part-way says nothing of the month: the host is skipped.
    run.output.abandonHost(result);
    skipHost(run, hostName, *failure);
    return false;
  }
  leaveOutMixedVersions(run, month, result);
  auto notes = notesOf(run, hostName, listed, month, log, sectionReadOtherwise, suspects, std::move(linesReadOtherwise));
  if (const std::optional<double> over = overBudget(result)) {
    notes.push_back(textNote(budgetNote(result, *over)));
  }
  for (const Note& note : notes) result.notes.push_back(note.text);
  run.output.endHost(result);
  // Standard output is the report's alone: the notes follow the host's other messages, once each.
  for (const Note& note : notes) printNote(run, note);
  addCurrencyTotal(totals, result.total.cost, result.currency, result.precision);
  if (run.range) addToRange(*run.range, result);
  if (run.options.together) addToLines(run.together, result);
  return true;
}

// Treats one matching host: its log, its section, its plan, its connections and its report. False
// when the host was skipped.
bool reportHost(RunContext& run, const std::string& hostName, std::size_t listed, const ReportMonth& month,
                CurrencyTotalList& totals) {
  HostLog log;
  FindingCounts sectionReadOtherwise;
  const std::unique_ptr<TariffPlan> plan = openHost(run, hostName, listed, month, log, sectionReadOtherwise);
  if (!plan) return false;
  std::optional<Diagnostic> failure;
  LogScreen screen;
  HostResult result = chargeHost(run, log, *plan, month, hostName, failure, screen);
  return finishHost(run, hostName, listed, month, log, sectionReadOtherwise, screen.suspects, std::move(result), failure,
                    totals);
}

// What HostCharging::result() gives before any connection, made of the month's figures: the host's
// name, currency, precision, unit price, terms and levels, and its days, every figure 0.
HostResult headerOf(const HostResult& result) {
  HostResult header;
  header.month = result.month;
  header.host = result.host;
  header.currency = result.currency;
  header.precision = result.precision;
  header.unitPrice = result.unitPrice;
  if (result.terms) header.terms.emplace().offer = result.terms->offer;
  header.budget = result.budget;
  header.conversion = result.conversion;
  header.levels.reserve(result.levels.size());
  for (const LevelResult& level : result.levels) {
    header.levels.push_back({.letter = level.letter, .name = level.name, .secondsPerUnit = level.secondsPerUnit});
  }
  if (result.days) {
    DaysResult& days = header.days.emplace();
    days.month = result.days->month;
    if (result.days->terms) days.terms.emplace().offer = result.days->terms->offer;
    days.rows.reserve(result.days->rows.size());
    for (const DayResult& day : result.days->rows) {
      days.rows.push_back({.day = day.day, .month = day.month, .year = day.year, .weekday = day.weekday,
                           .holiday = day.holiday, .special = day.special, .name = day.name});
    }
  }
  return header;
}

// The month's place in the range, from 0.
std::size_t rangeIndex(const RunContext& run, const ReportMonth& month) {
  return static_cast<std::size_t>(monthIndex(month) - monthIndex(run.range->first));
}

// Looks up a host's log and section once for the range, as openHost does for a month.
void lookUpOverRange(RunContext& run, const std::string& hostName, const ReportMonth& month, HostOverRange& host) {
  host.lookedUp = true;
  FoundLog found = findHostLog(run, hostName, month);
  host.usedLog = found.used;
  if (found.notFound) {
    host.notFound = std::move(found);
    return;
  }
  DataFileLookup& lookup = found.lookup;
  std::vector<Rotation>& rotations = found.rotations;
  if (lookup.reader && lookup.reader->failed()) {
    host.skip = readFailure(DiagnosticKind::logReadFailed, lookup);
    return;
  }
  const std::optional<std::size_t> sectionStart = findHostSection(run.config, hostName);
  if (!sectionStart) {
    if (lookup.reader) lookup.reader->close();
    host.skip = diagnosticOf(DiagnosticKind::hostNotDefined, hostName, run.files.configName());
    return;
  }
  host.log.rotations = lookup.reader ? rotationsOf(run.rotationFinder, lookup) : std::move(rotations);
  host.log.log = std::move(lookup);
  host.log.sectionStart = *sectionStart;
}

// Whether the host's plan for the month may be charged, its section read once per year; reported as
// openHost reports it unless `quiet`.
bool planOverRange(RunContext& run, HostOverRange& host, const std::string& hostName, std::size_t listed,
                   const ReportMonth& month, Diagnostic& refusal, bool quiet) {
  const SectionReading section{run.config, run.configPath, hostName, host.log.sectionStart, false, listed};
  auto [entry, isNew] = host.plans.try_emplace(month.year);
  if (isNew) entry->second = readYearPlan(section, month.year, true, run.options.currency.has_value());
  return acceptYearPlan(run, section, entry->second, month, refusal, quiet);
}

// The sections of --rate-as that can be read for each month of the range, read without a word: each
// month's own reading tells what it finds, where a run of that month alone would.
const std::vector<std::vector<RatedPlan>>& ratedOverRange(RunContext& run) {
  if (run.ratedOverRange) return *run.ratedOverRange;
  run.ratedOverRange.emplace();
  for (ReportMonth month = run.range->first;; month = nextMonth(month)) {
    std::vector<RatedPlan>& plans = run.ratedOverRange->emplace_back();
    for (const std::string& name : run.options.rateAs) {
      const std::string section = lowered(name);
      const std::optional<std::size_t> sectionStart = findHostSection(run.ratedConfig, section);
      if (!sectionStart) continue;
      const SectionReading reading{run.ratedConfig, run.ratedPath, section, *sectionStart, true};
      YearPlan read = readYearPlan(reading, month.year, false, run.options.currency.has_value());
      Diagnostic refusal;
      if (acceptYearPlan(run, reading, read, month, refusal, true)) {
        plans.push_back({section, std::move(read.plan)});
      }
    }
    if (monthIndex(month) >= monthIndex(run.range->last)) break;
  }
  return *run.ratedOverRange;
}

// The views of a host's months over a range: no single connections, which a range with a view of
// them charges month by month.
HostChargingViews viewsOverRange(const RunContext& run, std::span<const RatedPlan> rated) {
  return {.days = run.options.daily,
          .rated = rated,
          .output = nullptr};
}

// Counts the lines read otherwise than written of each month whose screening found some to look at,
// in one more reading of the log for all of them, as notesOf counts them for a month alone.
void countOverRange(RunContext& run, HostOverRange& host, const std::string& hostName) {
  std::vector<ReportMonth> months;
  std::vector<std::size_t> indexes;
  ReportMonth month = run.range->first;
  for (std::size_t index = 0; index < host.months.size(); ++index, month = nextMonth(month)) {
    if (host.months[index].suspects == 0 || host.months[index].failed) continue;
    months.push_back(month);
    indexes.push_back(index);
  }
  if (months.empty()) return;
  DataFileLookup again = run.files.openLog(hostName);
  const TimeZone* timeZone = run.timeZone ? &*run.timeZone : nullptr;
  if (run.options.rotated) {
    std::vector<std::vector<FindingCounts>> counts =
        countRotatedReadOtherwise(host.log.rotations, again, months, timeZone);
    for (std::size_t i = 0; i < indexes.size(); ++i) host.months[indexes[i]].linesReadOtherwise = std::move(counts[i]);
    return;
  }
  std::vector<FindingCounts> counts = again.reader ? countLogLinesReadOtherwise(*again.reader, months, timeZone)
                                                   : std::vector<FindingCounts>(months.size());
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    counts[i].host = hostName;
    counts[i].file = host.log.log.path;
    host.months[indexes[i]].linesReadOtherwise = {std::move(counts[i])};
  }
}

// Keeps a month's result: as figures where it holds nothing but its figures and the year's plan.
void keepMonth(HostOverRange& host, MonthOverRange& kept, HostResult result) {
  const bool figuresOnly = !result.days && result.rated.empty() && !result.terms && result.versions.empty() &&
                           result.notes.empty() && result.chargedBy.empty() && !result.chargedFrom;
  if (!figuresOnly) {
    kept.result = std::make_unique<HostResult>(std::move(result));
    return;
  }
  kept.month = result.month;
  kept.total = result.total;
  kept.connections = result.connections;
  if (host.levelFigures.empty()) host.levelFigures.reserve(host.months.size() * result.levels.size());
  kept.firstLevelFigure = host.levelFigures.size();
  for (LevelResult& level : result.levels) {
    host.levelFigures.push_back({level.seconds, level.units, level.cost});
    level.seconds = 0;
    level.units = 0;
    level.cost = 0.0;
  }
  if (!host.yearResults.contains(result.month.year)) {
    result.total = {};
    result.connections = 0;
    host.yearResults.emplace(result.month.year, std::move(result));
  }
}

// A month's result as it was kept, the output told of the host before its figures.
HostResult monthResult(RunContext& run, HostOverRange& host, MonthOverRange& kept) {
  if (kept.result) {
    run.output.beginHost(headerOf(*kept.result));
    return std::move(*kept.result);
  }
  // The result of the year, its figures 0, is the header of the month.
  HostResult result = host.yearResults.at(kept.month.year);
  result.month = kept.month;
  run.output.beginHost(result);
  result.total = kept.total;
  result.connections = kept.connections;
  for (std::size_t i = 0; i < result.levels.size(); ++i) {
    const LevelFigures& figures = host.levelFigures[kept.firstLevelFigure + i];
    result.levels[i].seconds = figures.seconds;
    result.levels[i].units = figures.units;
    result.levels[i].cost = figures.cost;
  }
  return result;
}

// Charges the host's log once for every month of the range from `from` on whose plan may be charged.
// The months of a year share one charger, as they share the plan: its memory of the plan is made once.
void chargeOverRange(RunContext& run, HostOverRange& host, const std::string& hostName, std::size_t listed,
                     const ReportMonth& from) {
  host.charged = true;
  const std::vector<std::vector<RatedPlan>> none;
  const std::vector<std::vector<RatedPlan>>& rated = run.options.rateAs.empty() ? none : ratedOverRange(run);
  host.months.resize(rangeIndex(run, run.range->last) + 1);
  std::vector<std::optional<HostCharging>> chargings(host.months.size());  // never moved: the months point into them
  std::vector<LogScreen> screens(host.months.size());
  std::map<int, Charger> chargers;  // by year
  std::vector<MonthCharging> months;
  for (ReportMonth month = from;; month = nextMonth(month)) {
    const std::size_t index = rangeIndex(run, month);
    Diagnostic refusal;
    if (planOverRange(run, host, hostName, listed, month, refusal, true)) {
      const TariffPlan& plan = *host.plans.at(month.year).plan;
      const std::span<const RatedPlan> monthRated = rated.empty() ? std::span<const RatedPlan>() : rated[index];
      const HostChargingViews views = viewsOverRange(run, monthRated);
      HostCharging& charging =
          chargings[index].emplace(plan, month, hostName, views, run.timeZone ? &*run.timeZone : nullptr);
      Charger& charger = chargers.try_emplace(month.year, plan).first->second;
      months.push_back(
          {&charging.reportDays(), &charger, &charging.usage(), charging.receiver(), &screens[index]});
    }
    if (monthIndex(month) >= monthIndex(run.range->last)) break;
  }
  DataFileLookup& log = host.log.log;
  if (host.reopen) log = run.files.openLog(hostName);
  std::optional<Diagnostic> failure;
  Diagnostic problem;
  if (run.options.rotated) {
    if (!chargeRotatedLogMonths(host.log.rotations, log, months, problem)) failure = problem;
  } else if (!log.reader) {
    failure = run.files.logNotFound(hostName, log);
  } else if (log.reader->failed()) {
    failure = readFailure(DiagnosticKind::logReadFailed, log);
  } else {
    chargeLogMonths(*log.reader, months);
    if (log.reader->failed()) failure = readFailure(DiagnosticKind::logReadFailed, log);
  }
  // The reader and its buffer of 128 kB go: a range of many hosts keeps no log open.
  host.log.hidesOther = run.files.logsLookedUp() && hidesFileOfCurrentDirectory(log);
  log.reader.reset();
  for (std::size_t index = 0; index < chargings.size(); ++index) {
    if (!chargings[index]) continue;
    keepMonth(host, host.months[index], chargings[index]->finish());
    host.months[index].failed = failure.has_value();
    host.months[index].suspects = screens[index].suspects;
  }
  host.failure = std::move(failure);
  // Every month left is validated: the plans, 50 kB each, need not stay for the months to come.
  for (auto& entry : host.plans) entry.second.plan.reset();
  countOverRange(run, host, hostName);
}

// Treats one matching host for a month of a range, as reportHost does, its log charged for every
// month at the first.
bool reportOverRange(RunContext& run, const std::string& hostName, std::size_t listed, const ReportMonth& month,
                     CurrencyTotalList& totals) {
  HostOverRange& host = run.overRange[listed];
  if (!host.lookedUp) lookUpOverRange(run, hostName, month, host);
  run.output.usedFile(host.usedLog);
  if (host.notFound) {
    skipNotFound(run, hostName, *host.notFound);
    return false;
  }
  if (host.skip) {
    skipHost(run, hostName, *host.skip);
    return false;
  }
  Diagnostic refusal;
  if (!planOverRange(run, host, hostName, listed, month, refusal, false)) {
    // No log stays open for a month that may never come.
    if (!host.charged && host.log.log.reader) {
      host.log.log.reader.reset();
      host.reopen = true;
    }
    skipHost(run, hostName, refusal);
    return false;
  }
  if (run.options.rotated) {
    for (const Rotation& rotation : host.log.rotations) {
      run.output.usedFile({.host = hostName, .path = rotation.path, .read = true});
    }
  }
  if (!host.charged) chargeOverRange(run, host, hostName, listed, month);
  MonthOverRange& charged = host.months[rangeIndex(run, month)];
  HostResult result = monthResult(run, host, charged);
  const FindingCounts& sectionReadOtherwise = host.plans[month.year].readOtherwise;
  return finishHost(run, hostName, listed, month, host.log, sectionReadOtherwise, charged.suspects,
                    std::move(result), charged.failed ? host.failure : std::nullopt, totals,
                    charged.linesReadOtherwise);
}

// The month's hosts as lines under the sections of --rate-as (--together), to the output and the range.
void reportLines(RunContext& run) {
  finishLines(run.together);
  run.output.lines(run.together);
  if (run.range) {
    if (!run.range->together) run.range->together.emplace();
    addLinesToRange(*run.range->together, run.together);
  }
  run.together = {};
}

// Reports every host for one month, adding the month's totals to the run's; false when a host or a
// section of --rate-as was skipped.
bool reportMonth(RunContext& run, const StringList& hosts, const ReportMonth& month, CurrencyTotalList& runTotals) {
  bool complete = run.options.rateAs.empty() || readRatedPlans(run, month, hosts.names.front());
  run.output.beginMonth(month);
  CurrencyTotalList totals;
  // A range reads each log once for all its months, unless single connections are shown: those
  // are not held for the months to come, and each month reads the logs again.
  // A log of another format than the classic lines is read month by month as well.
  // So is a configuration with later versions of a tariff, each of which charges its own connections.
  if (run.range != nullptr && !run.versions) {
    run.versions = std::any_of(run.config.lines.begin(), run.config.lines.end(), [](const std::string& line) {
      return !line.empty() && line[0] == '$' && isVersionLine(line.substr(0, line.find('\n')));
    });
  }
  const bool overRange = run.range != nullptr && !run.output.showsConnections() &&
                         run.logFormat == &logFormats().front() && !run.versions.value_or(false);
  if (overRange && run.overRange.empty()) run.overRange.resize(hosts.names.size());
  for (std::size_t listed = 0; listed < hosts.names.size(); ++listed) {
    const bool reported = overRange ? reportOverRange(run, hosts.names[listed], listed, month, totals)
                                    : reportHost(run, hosts.names[listed], listed, month, totals);
    if (!reported) complete = false;
  }
  if (run.ratedLeftOut) complete = false;
  run.ratedLeftOut = false;
  if (run.options.together) reportLines(run);
  run.output.endMonth(totals, hosts.names.size());
  for (const CurrencyTotal& entry : totals.entries) {
    addCurrencyTotal(runTotals, entry.amount, entry.currency, entry.precision);
  }
  return complete;
}

void printOptionError(DiagnosticSink& sink, const std::string& error) {
  sink.report(diagnosticOf(DiagnosticKind::invalidOption, error));
}

// The last month of the run: the first one, or the month of --to, which must not lie before it.
std::optional<ReportMonth> lastMonthOf(const Options& options, const ReportMonth& first, DiagnosticSink& sink) {
  if (!options.toMonth) return first;
  const ReportMonth last = reportMonthOf(*options.toMonth, currentLocalYear(), first.billingDay);
  if (monthIndex(last) < monthIndex(first)) {
    printOptionError(sink, "the month of '--to' (" + monthNumbers(last) + ") is before the first month (" +
                     monthNumbers(first) + ")");
    return std::nullopt;
  }
  return last;
}

// Whether a later version of a matching host's tariff holds by the end of the month or period `last`.
bool laterVersionHolds(const ConfigFile& config, const StringList& hosts, const ReportMonth& last) {
  const ReportDays days = reportDaysOf(last);
  for (const std::string& host : hosts.names) {
    const std::optional<std::size_t> start = findHostSection(config, host);
    if (!start) continue;
    const std::vector<std::int64_t> dates =
        versionDatesOf(std::span<const std::string>(config.lines).subspan(*start));
    if (!dates.empty() && dates.front() <= days.newYear + days.lastDay) return true;
  }
  return false;
}

// The months of the run, as its output is told them.
RunMonths runMonthsOf(const Options& options, const ConfigFile& config, const StringList& hosts,
                      const ReportMonth& first, const ReportMonth& last, const ReportOutput& output) {
  return {.first = first,
          .last = last,
          .summed = options.toMonth.has_value(),
          .versions = output.showsConnections() && laterVersionHolds(config, hosts, last)};
}

// The reports of every matching host for every month of the run, once the configuration is read.
int reportMonths(const RunSetting& setting, const DataFileLookup& configFile, const ConfigFile& config,
                 const StringList& hosts, ReportOutput& output) {
  const Options& options = setting.options;
  // The offers that --rate-as compares, from a file of their own.
  std::optional<ConfigFile> tariffs;
  if (setting.files.tariffsPath()) {
    tariffs = setting.files.loadTariffs(setting.sink);
    if (!tariffs) {
      output.end({});
      return kStatusFailure;
    }
    output.usedFile({.host = {}, .path = *setting.files.tariffsPath(), .read = true, .role = UsedFile::Role::tariffs});
  }
  const std::optional<ReportMonth> month = selectReportMonth(
      setting.monthText, setting.input, currentLocalYear(), options.billingDay, setting.promptStream, setting.sink);
  if (!month) {
    output.end({});
    return kStatusFailure;
  }
  const std::optional<ReportMonth> lastMonth = lastMonthOf(options, *month, setting.sink);
  if (!lastMonth) return kStatusUsage;

  RangeSummary range{*month, *lastMonth, {}, {}};
  RunContext run{.options = options,
                 .files = setting.files,
                 .config = config,
                 .configPath = configFile.path,
                 .ratedConfig = tariffs ? *tariffs : config,
                 .ratedPath = tariffs ? *setting.files.tariffsPath() : configFile.path,
                 .output = output,
                 .sink = setting.sink,
                 .rated = {},
                 .range = options.toMonth ? &range : nullptr,
                 .rotationFinder = {},
                 .rotationNotes = {},
                 .timeZone = {},
                 .repeatedHeaders = checkRepeatedHeaders(config, configFile.path,
                                                         [&](const std::string& name) {
                                                           return std::find(hosts.names.begin(), hosts.names.end(),
                                                                            name) != hosts.names.end();
                                                         }),
                 .configNotes = {},
                 .ratedNotes = {},
                 .notesPrinted = {},
                 .skipNote = {},
                 .logFormat = findLogFormat(options.logFormat),
                 .overRange = {},
                 .versions = {},
                 .ratedOverRange = {},
                 .together = {}};
  for (const std::string& note : passedOverNotes(configFile)) run.configNotes.push_back(note);
  if (setting.files.configLookedUp() && hidesFileOfCurrentDirectory(configFile)) {
    run.configNotes.push_back(hiddenNote(configFile, checkCommand(options, hosts.names.front(), *month, false)));
  }
  output.runMonths(runMonthsOf(options, config, hosts, *month, *lastMonth, output));
  output.begin();
  if (options.timeZone) run.timeZone = findTimeZone(*options.timeZone);
  // The totals over every month of the run; one month's totals where no range is asked for.
  CurrencyTotalList runTotals;
  bool complete = true;
  for (ReportMonth current = *month;; current = nextMonth(current)) {
    if (!reportMonth(run, hosts, current, runTotals)) complete = false;
    if (monthIndex(current) >= monthIndex(*lastMonth)) break;
  }
  if (run.range) output.endRange(range);
  output.end(runTotals);
  return complete ? kStatusSuccess : kStatusFailure;
}

// The report: every matching host for every month of the run. A run that ends before its first
// month ends its output all the same, so that a document is whole.
int runReport(const RunSetting& setting, ReportOutput& output) {
  std::optional<DataFileLookup> configFile = setting.files.openConfig(setting.sink);
  std::optional<ConfigFile> config;
  if (configFile && setting.files.checkLogDirectory(setting.sink)) {
    config = loadConfigFile(*configFile->reader);
    if (!configFileWasRead(*configFile, setting.sink)) config.reset();
  }
  if (configFile) output.usedFile({.host = {}, .path = configFile->path, .read = true});
  StringList hosts;
  const std::string hostArgument = lowered(setting.options.arguments[0]);
  if (config) hosts = listMatchingHosts(config->lines, hostArgument, setting.options.exact);
  if (config && hosts.names.empty()) {
    configFile->reader->close();
    setting.sink.report(diagnosticOf(DiagnosticKind::noMatchingHost, hostArgument, setting.files.configName()));
  }
  if (!config || hosts.names.empty()) {
    output.end({});
    return kStatusFailure;
  }
  const int status = reportMonths(setting, *configFile, *config, hosts, output);
  const bool closed = configFile->reader->close();
  return closed ? status : kStatusFailure;
}

// The month argument and the month of --to: nothing when they are months, otherwise the status of
// the run after the message.
std::optional<int> refusedMonths(const Options& options, DiagnosticSink& sink) {
  if (options.arguments.size() >= 2 &&
      !validateMonthText(options.arguments[1], DiagnosticKind::invalidMonthArgument, sink)) {
    return kStatusUsage;
  }
  if (options.toMonth && !monthTextIsValid(*options.toMonth)) {
    printOptionError(sink, "invalid argument '" + *options.toMonth +
                     "' for '--to'; valid arguments are MONTH or MONTH.YEAR, with a month of 1 to 12 and a year of "
                     "1991 to 2089 or 1 to 189");
    return kStatusUsage;
  }
  return std::nullopt;
}

// Runs the report or the check into the output of the format, which starts before anything else
// happens and is told every problem.
template <typename OutputType>
int runInto(std::unique_ptr<OutputType> output, const RunSetting& setting,
            int (*run)(const RunSetting&, OutputType&)) {
  setting.sink.setListener([&output](const Diagnostic& diagnostic) {
    // A note reaches the output with its host's figures.
    if (diagnostic.severity == Severity::error) {
      output->problem(diagnostic);
    } else if (diagnostic.severity == Severity::warning) {
      output->warning(diagnostic);
    }
  });
  output->start();
  int status = kStatusUsage;
  if (setting.options.arguments.empty()) {
    printUsage();
  } else if (const std::optional<int> refused = refusedMonths(setting.options, setting.sink)) {
    status = *refused;
  } else {
    status = run(setting, *output);
  }
  setting.sink.setListener({});
  return status;
}

// The file of --output after the run: put in place when the run reached its end (status 0 or 1,
// a host skipped or a file read part-way included), as standard output would have had it; removed
// after a call that could not be run, or where it would replace a file the run read, and an older
// file of its name stays as it was.
int finishOutputFile(OutputFile& file, const std::string& path, int status, DiagnosticSink& sink) {
  if (status == kStatusUsage) {
    file.discard();
    return status;
  }
  if (const std::optional<Diagnostic> refusal = outputReplacesFileRead(file, path)) {
    file.discard();
    sink.report(*refusal);
    return kStatusUsage;
  }
  std::string reason;
  if (file.commit(reason)) return status;
  sink.report(diagnosticOf(DiagnosticKind::outputNotWritable, reason, path));
  return kStatusFailure;
}

// The report or the check, into the output of its format.
int runMode(const RunSetting& setting, const OutputFormatEntry& format, Writer& out) {
  if (setting.options.check) return runInto(format.makeCheck(out), setting, &runCheck);
  return runInto(format.make(outputOptionsOf(setting.options), out), setting, &runReport);
}

}  // namespace

int runTelmony(int argc, const char* const* argv, std::FILE* input) {
  setUpConsole();
  // A write beyond a limit of file size fails with its reason instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  DiagnosticSink sink;
  Options options;
  std::string optionError;
  if (!parseOptions(argc, argv, options, optionError)) {
    printOptionError(sink, optionError);
    return kStatusUsage;
  }
  if (options.version) {
    printOut("telmony %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
    return kStatusSuccess;
  }
  const DataFiles files(options);
  if (options.help) {
    printBanner(standardOutput());
    printHelp();
    return kStatusSuccess;
  }
  // "-o -" and "-o /dev/stdout" are standard output as the shell opened it.
  const std::optional<std::string> outputPath =
      options.outputFile && !namesStandardOutput(*options.outputFile) ? options.outputFile : std::nullopt;
  // Recording prints nothing but its messages: it runs from scripts, pppd's among them.
  if (options.recordSeconds) return runRecord(options, sink);
  std::unique_ptr<OutputFile> file;
  if (outputPath) {
    if (const std::optional<Diagnostic> refusal = outputReplacesKnownInput(*outputPath, files)) {
      sink.report(*refusal);
      return kStatusUsage;
    }
    std::string reason;
    file = OutputFile::create(*outputPath, reason);
    if (!file) {
      sink.report(diagnosticOf(DiagnosticKind::outputNotWritable, reason, *outputPath));
      return kStatusFailure;
    }
  }
  Writer& out = file ? file->writer() : standardOutput();
  // The list is for reading by scripts as well: no banner, no prompt.
  if (options.listHosts) {
    const int status = runListHosts(options, files, sink, out);
    return file ? finishOutputFile(*file, *outputPath, status, sink) : status;
  }
  const OutputFormatEntry& format = *findOutputFormat(options.format);
  const RunSetting setting{.options = options,
                           .files = files,
                           .sink = sink,
                           .monthText = options.arguments.size() >= 2 ? std::optional(options.arguments[1])
                                                                      : std::nullopt,
                           // A prompt goes where the text report goes, if that is a terminal's.
                           .promptStream = format.document || file ? stderr : stdout,
                           .input = input};
  int status = runMode(setting, format, out);
  // A strict report fails where it says that its figures may not be what was meant.
  if (options.strict && status == kStatusSuccess && sink.notesPrinted() > 0) status = kStatusFailure;
  return file ? finishOutputFile(*file, *outputPath, status, sink) : status;
}

}  // namespace telmony
