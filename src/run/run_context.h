#pragma once

// What the run sequence keeps over its months and hosts: its settings, output, sink, notes and
// totals (what it keeps of each host is the value of its months, run/range.h); and the steps that
// end a host's month.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "accounting/clock_change.h"
#include "base/diagnostic.h"
#include "check/log_formats.h"
#include "accounting/bill_match.h"
#include "io/bill_file.h"
#include "io/config_file.h"
#include "io/rotations.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/output.h"
#include "report/range_summary.h"
#include "report/rated_as.h"
#include "run/bill_host.h"
#include "run/files.h"
#include "run/host_charging.h"
#include "run/host_log.h"
#include "run/notes.h"
#include "run/options.h"

namespace telmony {

// What the run reads once, before its first month, and the same for every host and month.
struct RunSettings {
  const Options& options;
  const DataFiles& files;
  const ConfigFile& config;
  const std::string& configPath;  // as opened
  // Where the sections of --rate-as are read: the configuration, or the file of --tariffs.
  const ConfigFile& ratedConfig;
  const std::string& ratedPath;
  const LogFormatEntry* logFormat = nullptr;  // --log-format: how each log is read
  const BillSetting* bill = nullptr;          // --bill: the provider's itemised bill
  std::optional<TimeZone> timeZone = {};      // --time-zone, or the system's: whose clock changes the logs may run over

  // The zone as the readers take it: nothing where none is known.
  const TimeZone* zone() const { return timeZone ? &*timeZone : nullptr; }
};

// The notes of the run: those made once for every host, and those printed so far.
struct RunNotes {
  // Per host, the note on its rotations that are not read, made for the run's first month.
  std::map<std::string, std::string> rotationNotes;
  DiagnosticList repeatedHeaders;  // the headers of matching hosts that are never read
  std::vector<std::string> configNotes;  // of the configuration itself, for every host
  std::vector<Note> ratedNotes;  // of the sections of --rate-as, this month
  std::set<NoteKey> notesPrinted;  // the notes printed so far
  // What the message that skips the next host is followed by: where its plan cannot be charged, or
  // that its log was rotated away.
  std::string skipNote;
};

// What the run adds up over its hosts, and what of it makes the run incomplete.
struct RunTotals {
  RangeSummary* range = nullptr;  // with --to: where each host's month is added
  TogetherResult together = {};   // --together: the month's hosts as lines, as they are reported
  bool ratedLeftOut = false;      // a section of --rate-as could not price a host's month
  bool billDisagrees = false;     // a call of the bill does not agree with the log
};

// The run's settings, where it reports to, and what it adds up; shared by every host and month.
struct RunContext {
  RunSettings settings;
  ReportOutput& output;
  DiagnosticSink& sink;
  RunNotes notes;
  RunTotals totals;
  RotationFinder rotationFinder;
  // The count of what the log being charged holds read otherwise, started anew for each host's
  // reading: its tables are made once for the run.
  std::unique_ptr<LogFindingCount> readOtherwise = std::make_unique<LogFindingCount>(std::span<const ReportMonth>(), "", nullptr);
};

// Compares the month's connections as the bill lists them (`logged`, which it completes) with the
// provider's bill, into the host's result.
void compareWithBill(RunContext& run, const HostLog& log, const TariffPlan& plan, const ReportMonth& month,
                     std::vector<LoggedCall>& logged, HostResult& result);

// What a host shows of a month once its log is charged: its figures and notes, or its failure. False
// when the host was skipped.
bool finishHost(RunContext& run, const ListedHost& host, const ReportMonth& month, const HostLog& log,
                const ReadOtherwise& readOtherwise, HostResult result, const std::optional<Diagnostic>& failure,
                CurrencyTotalList& totals);

}  // namespace telmony
