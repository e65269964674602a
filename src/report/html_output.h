// The HTML output: one page that holds the whole report, with its style in it and its bar charts
// drawn as inline SVG; nothing fetched, no script. Written as the run goes, so that memory stays
// the same however long a log is, and grows by a line of figures per host for the overview that
// the page shows at its top.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accounting/log_charging.h"
#include "base/format.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/output.h"
#include "report/range_summary.h"
#include "report/views.h"

namespace telmony {

// A text as HTML writes it in an element or a quoted attribute: &, <, >, " and ' as references,
// and every byte sequence that is not UTF-8, every control character but tab, line feed and
// carriage return, and every noncharacter replaced by U+FFFD, so that the page parses cleanly.
std::string htmlText(std::string_view text);

// Seconds as "2h 15m 03s": hours as they come, minutes and seconds with two digits each, so that
// times line up in a right-aligned column.
std::string htmlDuration(std::int64_t seconds);

// The parts of the page, each a piece of HTML.
// The table of the host's levels and its Total row.
std::string htmlLevelTable(const HostResult& host);
// The days of the month: a bar chart of each day's cost, and the table of days.
std::string htmlDays(const HostResult& host, const DaysResult& days);
std::string htmlDayChart(const HostResult& host, const DaysResult& days);
// The host's cost beside what other tariffs make of its connections: a chart and a table.
std::string htmlRatedAs(const HostResult& host);
std::string htmlRatedChart(const HostResult& host);
// The hosts of a month or a range priced as one line under each section of --rate-as (--together):
// per currency of the sections, the sum of the hosts' own costs beside each section's price.
std::string htmlLines(const TogetherResult& together, bool range);
// A table of the amount per currency under its title.
std::string htmlCurrencyTable(std::string_view title, const CurrencyTotalList& totals);
// The summary of a range of months: per host a chart and a table of its months, each linked to the
// host's section of that month (the host's summary has the id `id`), then the totals.
std::string htmlRangeHost(const RangeHost& host, const std::string& id, bool periods);
void writeRange(Writer& out, const RangeSummary& summary);
std::string htmlRangeChart(const RangeHost& host);

// What the page names the run: "April 1998", a billing period's "15.04.1998 to 14.05.1998", a
// range's "February 1998 to May 1998" (or of periods, "15.02.1998 to 14.06.1998").
std::string htmlRunTitle(const ReportMonth& first, const ReportMonth& last, bool range);

// The ids of the page's sections, which the overview links to: a month or period "m1998-04", a
// host's section of a month "m1998-04-nordnet" and a host's summary over a range "summary-nordnet",
// the name's bytes other than ASCII letters and digits written "_2d"; a name that comes again in
// the same month or summary gets "-2", "-3", ... behind it.
std::string htmlMonthId(const ReportMonth& month);
std::string htmlHostId(const ReportMonth& month, std::string_view host);
std::vector<std::string> htmlSummaryIds(const RangeSummary& summary);

// The overview at the top of the page: small per host, however long its log.
struct OverviewHost {
  std::string id;  // of the section it links to: the host's month, or its summary over a range
  std::string host;
  std::string currency;
  int precision = 0;
  TotalResult total;
  std::size_t months = 0;  // over a range: the months in which it was reported
  // With other tariffs: the cheapest in the host's currency, and its difference to the own cost
  // (empty where the own tariff is the cheapest).
  std::string cheapest;
  std::string difference;
};

struct OverviewMonth {
  ReportMonth month;
  std::size_t hostCount = 0;  // the hosts that matched
  std::size_t reported = 0;
  CurrencyTotalList totals;
};

// A host not reported, a section of --rate-as not compared, or a problem that stopped the run.
struct OverviewProblem {
  std::optional<ReportMonth> month;  // the month it belongs to, where it belongs to one
  std::string host;                  // empty where it concerns no host
  std::string problem;
};

struct HtmlOverview {
  bool range = false;
  bool ratedAs = false;
  std::vector<OverviewMonth> months;
  std::vector<OverviewHost> hosts;  // of the one month, or over the range
  std::vector<OverviewProblem> problems;
  std::vector<OverviewProblem> warnings;  // the lines of sections left out, each with its place
  CurrencyTotalList totals;  // of the run
};

std::string htmlOverview(const HtmlOverview& overview);

class HtmlOutput : public ReportOutput {
 public:
  HtmlOutput(const OutputOptions& options, Writer& out) : options_(options), out_(out) {
    overview_.ratedAs = options.ratedAs;
  }

  bool showsConnections() const override { return options_.connections; }
  void runMonths(const RunMonths& months) override {
    months_ = months;
    overview_.range = months.summed;
  }
  void begin() override;
  void beginMonth(const ReportMonth& month) override;
  void beginHost(const HostResult& host) override;
  void connection(const HostResult& host, const ChargedConnection& connection) override;
  void endHost(const HostResult& host) override;
  // The host's section with what was read before its log failed; the overview leaves it out, and
  // problem() follows with the reason.
  void abandonHost(const HostResult& partial) override;
  // A line of a section that the reading left out: listed in the overview.
  void warning(const Diagnostic& warning) override;
  // A problem is listed at the end of its month, and in the overview.
  void problem(const Diagnostic& problem) override;
  void lines(const TogetherResult& together) override { out_.write(htmlLines(together, false)); }
  void endMonth(const CurrencyTotalList& totals, std::size_t hostCount) override;
  void endRange(const RangeSummary& summary) override;
  // Writes the overview, last in the document and first on the screen.
  void end(const CurrencyTotalList& totals) override;

 private:
  struct Skipped {
    std::string host;
    std::string problem;
  };

  OutputOptions options_;
  Writer& out_;
  void writeHost(const HostResult& host);
  void writeSkipped();

  std::optional<RunMonths> months_;  // the run's months, which the title names
  std::optional<ReportMonth> month_;                          // the month being written
  std::vector<Skipped> skipped_;  // of the month being written
  std::map<std::string, int> hostIds_;  // of the month being written: how often each id was given
  std::string hostId_;                  // of the host being written
  std::size_t reported_ = 0;            // hosts of the month being written
  HtmlOverview overview_;
  bool begun_ = false;
  RowText rows_;                  // connection rows not yet written
  CostTexts costs_;
  std::int64_t connections_ = 0;  // of the host
  std::string version_;  // where versions of the tariff hold in the month: that of the last connection
};

}  // namespace telmony
