#pragma once

// A range (--to) of the classic lines without single connections: each host looked up and its
// section read for a year once, and its log charged for every month of the range in one reading.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "base/month.h"
#include "check/check_log.h"
#include "io/data_file.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "run/host_log.h"
#include "run/plan_acceptance.h"

namespace telmony {

struct RunContext;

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
  // A month of versions: what the output is told of the host before its figures, and why the month
  // cannot be shown where its versions are priced in more than one currency.
  std::unique_ptr<HostResult> header;
  std::optional<Diagnostic> mixedCurrencies;
  // The findings read otherwise of the log's files in the month, counted in the reading that
  // charged it: the files that hold any (a range of many hosts keeps twelve months of each).
  std::vector<FindingCounts> linesReadOtherwise;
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

// Treats one matching host for a month of a range, as a month alone treats it, its log charged for
// every month at the first.
bool reportOverRange(RunContext& run, const std::string& hostName, std::size_t listed, const ReportMonth& month,
                     CurrencyTotalList& totals);

}  // namespace telmony
