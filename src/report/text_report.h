// The classic text output: the cost table of each host and the totals per currency, with the views
// of connections and days, the comparison with other tariffs and the summary of a range when asked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/log_charging.h"
#include "io/spool.h"
#include "io/writer.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/output.h"
#include "report/range_summary.h"
#include "report/views.h"

namespace telmony {

// The width of every rule line and table of the report.
inline constexpr int kRuleWidth = 64;

// Seconds as "%4dh %2dm %2ds".
std::string formatDuration(std::int64_t seconds);

// The banner that the text output begins with: the program, its version and what it does.
void printBanner(Writer& out);

// Prints the host's cost table on `out`.
void printHostReport(Writer& out, const HostResult& result);
// The same, put together in `text`, which a caller of many tables keeps from table to table.
void printHostReport(Writer& out, RowText& text, const HostResult& result);

// The line above the rows of a version of the host's tariff, where several hold in the month:
// "Tariff from 15.04.1999 at 0.09 DM a unit:".
std::string versionTitle(const HostResult& result, std::size_t index);

// A closing table of the amount per currency under its title.
void printCurrencyTable(Writer& out, const char* title, const CurrencyTotalList& list);

// Prints the closing table "Total amount all hosts" on `out`.
void printCurrencyTotals(Writer& out, const CurrencyTotalList& list);

// The connections of a host, after its table: a header, a line each, a line with the sums. A
// connection's line ends with the name of its level where it reached one alone (`tariff`); otherwise
// a line per part follows it (connectionParts), indented, its cost text `cost`.
void printConnectionsHeader(Writer& out, std::string_view host);
std::string connectionLine(const ChargedConnection& connection, std::int64_t units, std::string_view cost,
                           std::string_view tariff = {});
std::string connectionPartLine(const ConnectionPart& part, std::string_view cost);
// The sums after the connections: the fee of the month, what the connections as shown (`shownSteps`,
// CostTexts::shownSteps) leave of the Total where a bill in euro is rounded once, and the Total.
void printConnectionsSums(Writer& out, const HostResult& result, std::int64_t shownSteps);
// The line under a connection of what the bill's call that matched it bills, or "not billed".
std::string connectionBillLine(const BillEntry& entry, int precision, std::string_view currency = {});

// The days of a host's month, after its table and its connections.
void printDays(Writer& out, const HostResult& result, const DaysResult& days);

// A line of the comparison table: the tariff's name, currency, time, units and cost, and its
// difference to the host's own cost where it has one.
// Costs and difference with `decimals`, or with the tariff's own precision where it is below 0.
std::string ratedLine(const RatedResult& rated, int decimals = -1);

// The lines under a row of the comparison table where a later version of the other tariff holds in
// the month, one per version that priced it: when it holds, as the host's table names its versions, its time, its
// units and its cost ("  from 15.04.1999" ...); nothing where one version priced it.
std::string ratedVersionLines(const RatedResult& rated, int decimals = -1);

// The comparison table after the host's table: its own tariff first, then each other one.
void printRatedAs(Writer& out, const HostResult& own);

// The hosts of a month or a range priced as one line under each section of --rate-as (--together):
// per currency of the sections, the sum of the hosts' own costs beside each section's price.
void printLines(Writer& out, const TogetherResult& together, bool range);

// The summary of a range: per host a line per month and the range's total, with the comparison of
// its other tariffs over the range when `compare` asks for it, then the totals per currency over the
// range.
void printRangeSummary(Writer& out, const RangeSummary& summary, bool compare = false);

class TextOutput : public ReportOutput {
 public:
  TextOutput(const OutputOptions& options, Writer& out) : options_(options), out_(out) {}

  bool showsConnections() const override { return options_.connections; }
  void start() override { printBanner(out_); }
  void beginHost(const HostResult& host) override;
  void connection(const HostResult& host, const ChargedConnection& connection) override;
  void endHost(const HostResult& result) override;
  void lines(const TogetherResult& together) override { printLines(out_, together, false); }
  void endMonth(const CurrencyTotalList& totals, std::size_t hostCount) override;
  void endRange(const RangeSummary& summary) override { printRangeSummary(out_, summary, options_.ratedAs); }

 private:
  OutputOptions options_;
  Writer& out_;
  // The connection lines wait here until the host's table is printed: a file, so that a log of
  // any length takes no memory; a string where no temporary file can be made.
  Spool spool_;
  CostTexts costs_;
  RowText costText_;
  RowText table_;  // the host's table, kept from host to host
  std::vector<ConnectionPart> parts_;
  std::vector<std::string> partTexts_;  // the cost text of each part
  std::string file_;  // with a log's rotations: the file of the last connection shown
  std::string version_;  // where versions of the tariff hold in the month: that of the last connection shown
  // With a bill, each connection's lines wait in memory instead, until the bill's figures are known
  // that follow them.
  struct HeldConnection {
    std::size_t line = 0;
    std::string file;
    std::string text;
  };
  std::vector<HeldConnection> held_;
  void add(std::string_view text);
  void writeHeld(const HostResult& result);
};

}  // namespace telmony
