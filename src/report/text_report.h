// The classic text output: the cost table of each host and the totals per currency.
#pragma once

#include <cstdint>
#include <string>

#include <cstdio>
#include <memory>
#include <span>
#include <string_view>

#include "accounting/log_charging.h"
#include "io/spool.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/range_summary.h"
#include "report/rated_as.h"
#include "report/views.h"

namespace telmony {

// Seconds as "%4dh %2dm %2ds".
std::string formatDuration(std::int64_t seconds);

// Prints the host's cost table on standard output.
void printHostReport(const HostResult& result);

// "January" to "December", for a month of 1 to 12.
const char* monthName(int month);

// The parts of a host's table, for the tables of the same columns: the head with the titles of
// the first and the Sec/Unit columns and the currency, and a row like the Total row (no Sec/Unit).
void printTableHead(const char* firstTitle, const char* secondsPerUnitTitle, const std::string& currency);
void printTotalRow(const char* label, const TotalResult& total, int precision);

// A closing table of the amount per currency under its title.
void printCurrencyTable(const char* title, const CurrencyTotalList& list);

// Prints the closing table "Total amount all hosts" on standard output.
void printCurrencyTotals(const CurrencyTotalList& list);

// The connections of a host, after its table: a header, a line each, a line with the sums.
void printConnectionsHeader(std::string_view host);
std::string connectionLine(const HostHeader& host, const ChargedConnection& connection);
void printConnectionsSums(const HostResult& result, std::int64_t connections);

// The days of a host's month, after its table and its connections.
void printDays(const HostResult& result, const DayTally& days);

// The text output of a run: the classic tables, with the views of connections and days when asked.
struct TextOutput {
  bool connections = false;
  bool daily = false;
  bool ratedAs = false;  // a comparison table after each host

  void beginMonth(const ReportMonth&) {}
  void beginHost(const HostHeader& header);
  void connection(const HostHeader& header, const ChargedConnection& connection);
  void endHost(const HostResult& result, const DayTally* days, std::span<const RatedResult> rated = {});
  void skipHost(std::string_view, std::string_view) {}
  void endMonth(const CurrencyTotalList& totals, bool severalHosts);
  void end(const CurrencyTotalList&) {}
  void endRange(const RangeSummary& summary) { printRangeSummary(summary); }

 private:
  // The connection lines wait here until the host's table is printed.
  Spool spool_;
  std::int64_t spooled_ = 0;
};

}  // namespace telmony
