// The CSV output: one table per run, as RFC 4180 writes it (a header row, commas, CR LF line ends,
// fields quoted where they must be).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "accounting/log_charging.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/range_summary.h"
#include "report/rated_as.h"
#include "report/views.h"

namespace telmony {

// A field as RFC 4180 writes it: quoted, with its quotes doubled, when it holds a comma, a quote,
// a CR or a LF.
std::string csvField(std::string_view text);

enum class CsvTable { levels, connections, days };

struct CsvOutput {
  CsvTable table = CsvTable::levels;
  // The level table gains a last column rated_as: empty on the host's own rows, the section's name
  // on a total row of another tariff.
  bool ratedAs = false;
  // Billing periods: every row gains first_day and last_day after month and year.
  bool periods = false;

  void begin();
  void beginMonth(const ReportMonth&) {}
  void beginHost(const HostHeader& header);
  void connection(const HostHeader& header, const ChargedConnection& connection);
  void endHost(const HostResult& result, const DayTally* days, std::span<const RatedResult> rated = {});
  void skipHost(std::string_view, std::string_view) {}
  void endMonth(const CurrencyTotalList&, bool) {}
  void end(const CurrencyTotalList&) {}
  void endRange(const RangeSummary&) {}

 private:
  // What every connection row of the host begins and ends with, and the row being written.
  std::string rowStart_;
  std::string rowEnd_;
  RowText row_;
  CostTexts costs_;
};

}  // namespace telmony
