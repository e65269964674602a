// The JSON output: one document, written as the run goes, so that memory stays the same however
// long a log is.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/log_charging.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/range_summary.h"
#include "report/rated_as.h"
#include "report/views.h"

namespace telmony {

// A text as a JSON string: escaped, with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string jsonString(std::string_view text);

// An amount with the currency's decimals, as a JSON number; null where it is not finite.
std::string jsonAmount(double amount, int precision);

struct JsonOutput {
  bool connections = false;
  bool daily = false;
  bool ratedAs = false;  // each host gains "rated_as"
  bool periods = false;  // each month gains "first_day" and "last_day" of its billing period

  void begin();
  void beginMonth(const ReportMonth& month);
  void beginHost(const HostHeader& header);
  void connection(const HostHeader& header, const ChargedConnection& connection);
  void endHost(const HostResult& result, const DayTally* days, std::span<const RatedResult> rated = {});
  // A skipped host, or a section of --rate-as that could not be read: listed under "problems".
  void skipHost(std::string_view host, std::string_view message);
  void endMonth(const CurrencyTotalList& totals, bool severalHosts);
  void end(const CurrencyTotalList& totals);
  void endRange(const RangeSummary&) {}

 private:
  struct Problem {
    std::string host;
    std::string message;
  };
  std::vector<Problem> problems_;
  RowText row_;  // the connection being written
  CostTexts costs_;
  bool firstMonth_ = true;
  bool firstHost_ = true;
  bool firstConnection_ = true;
};

}  // namespace telmony
