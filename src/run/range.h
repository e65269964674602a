#pragma once

// The months of a run, a month alone or a range (--to): each host looked up and its section read for
// a year once, and its log charged for every month in one reading. Where the output shows single
// connections, the connections of the later months are held until each month is reported.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accounting/bill_match.h"
#include "accounting/log_line.h"
#include "accounting/record.h"
#include "base/diagnostic.h"
#include "base/month.h"
#include "check/check_log.h"
#include "io/data_file.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "run/host_charging.h"
#include "run/host_log.h"
#include "run/notes.h"
#include "run/plan_acceptance.h"

namespace telmony {

struct RunContext;

// What a month adds to a level of the host's table.
struct LevelFigures {
  std::int64_t seconds = 0;
  std::int64_t units = 0;
  double cost = 0.0;
};

// A connection of a later month of the range, held from the one reading of the log for the month's
// turn where the output shows single connections: what charges it again without the file.
struct HeldConnection {
  ConnectionFields fields;  // as written
  ConnectionRecord record;  // as the reading made it for the month
  std::string_view file;    // as the reading named it
  std::size_t line = 0;
  std::uint32_t clockParts = 0;  // over a clock change: its parts, from 1 in `HeldMonth::clockParts`
  std::uint32_t entry = 0;       // the version of the month's tariff that charges it
};

// The connections of a later month in the order of the log, held until the month is reported.
struct HeldMonth {
  std::vector<HeldConnection> connections;
  std::vector<std::pair<std::array<ConnectionRecord, 2>, std::size_t>> clockParts;  // the parts and their count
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
  // A month of versions: what the output is told of the host before its figures, and why the month
  // cannot be shown where its versions are priced in more than one currency.
  std::unique_ptr<HostResult> header;
  std::optional<Diagnostic> mixedCurrencies;
  // The findings read otherwise of the log's files in the month, counted in the reading that
  // charged it: the files that hold any (a range of many hosts keeps twelve months of each).
  std::vector<FindingCounts> linesReadOtherwise;
  // Where the output shows single connections, a later month is charged at its turn from the
  // connections the reading held for it.
  std::unique_ptr<HeldMonth> held;
  std::vector<LoggedCall> logged;  // with a bill: the month's connections as the bill lists them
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

// The months of a run (a month alone is a range of one), and what the run keeps of each host over
// them.
struct MonthsOfRun {
  ReportMonth first;
  ReportMonth last;
  // By the place in the list of matching hosts, from the first month it is reported in to the last.
  std::vector<std::unique_ptr<HostOverRange>> hosts;
  // The sections of --rate-as, each read once for a year; and those that can price each month,
  // accepted once they are first needed.
  std::vector<RatedSection> ratedSections;
  std::optional<std::vector<std::vector<RatedPlan>>> rated;
};

// Treats one matching host for a month: its log looked up and its section read at the first month,
// and its log charged for every month in one reading at the first it is charged in; each month then
// shows what a run of that month alone shows.
bool reportOverRange(RunContext& run, MonthsOfRun& months, const ListedHost& host, const ReportMonth& month,
                     CurrencyTotalList& totals);

}  // namespace telmony
