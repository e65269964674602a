// The HTML output: one page that holds the whole report, with its style in it and its bar charts
// drawn as inline SVG; nothing fetched, no script. Written as the run goes, so that memory stays
// the same however long a log is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
// A table of the amount per currency under its title.
std::string htmlCurrencyTable(std::string_view title, const CurrencyTotalList& totals);
// The summary of a range of months: per host a chart and a table of its months, then the totals.
std::string htmlRange(const RangeSummary& summary);
std::string htmlRangeChart(const RangeHost& host);

class HtmlOutput : public ReportOutput {
 public:
  HtmlOutput(const OutputOptions& options, Writer& out) : options_(options), out_(out) {}

  bool showsConnections() const override { return options_.connections; }
  void begin() override;
  void beginMonth(const ReportMonth& month) override;
  void beginHost(const HostResult& host) override;
  void connection(const HostResult& host, const ChargedConnection& connection) override;
  void endHost(const HostResult& host) override;
  void abandonHost(const HostResult& partial) override { endHost(partial); }
  // A problem is listed at the end of its month, or of the page where it belongs to no month.
  void problem(const Diagnostic& problem) override;
  void endMonth(const CurrencyTotalList& totals, std::size_t hostCount) override;
  void endRange(const RangeSummary& summary) override;
  void end(const CurrencyTotalList& totals) override;

 private:
  struct Skipped {
    std::string host;
    std::string problem;
  };

  OutputOptions options_;
  Writer& out_;
  void writeSkipped();

  std::vector<Skipped> skipped_;  // of the month being written
  bool begun_ = false;
  RowText rows_;                  // connection rows not yet written
  CostTexts costs_;
  std::int64_t connections_ = 0;  // of the host
  int hostNumber_ = 0;            // of the page, for the host's anchors
};

}  // namespace telmony
