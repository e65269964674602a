// The hosts of a month priced as one telephone line under the sections of --rate-as (--together):
// an offer bought for the line has one period fee and one set of included units for all of its
// hosts, beside the sum of what the hosts cost under their own tariffs.
#pragma once

#include <string>
#include <vector>

#include "report/host_result.h"

namespace telmony {

// A host of the month, in the currency of its amounts.
struct LineHost {
  std::string host;
  std::string currency;
  // Where a line leaves the host out but holds it in other months of a range, billed in the line's
  // currency then: only its months in `currency` are left out.
  bool inLineOtherwise = false;
};

// The hosts billed in one currency, priced as one line under each section of that currency.
struct LineResult {
  std::string currency;
  int precision = 0;               // the largest of its hosts'
  std::vector<std::string> hosts;  // in the order reported
  TotalResult own;                 // the sum of the hosts' own Totals
  // Each section's price of the line, with its difference to `own`; with its money terms as they
  // apply to the line, where it has any (not over a range).
  std::vector<RatedResult> rated;
};

// The lines of a month, or of a range.
struct TogetherResult {
  std::vector<LineHost> hosts;    // every host reported with the sections' prices, in the order reported
  std::vector<LineResult> lines;  // one per currency of the sections, in the order of the sections
  // The sections that could not price a host's month (its versions in more than one currency): no
  // line shows them.
  std::vector<std::string> leftOut = {};
};

// Adds a host's month, with its prices under the sections of --rate-as, to the month's lines: to the
// line of its currency its own Total and each section's usage. Call finishLines once all are added.
void addToLines(TogetherResult& month, const HostResult& host);

// Prices each line: each section's usage summed over the line's hosts, its period fee and included
// units applied once, and the difference to the sum of the hosts' own costs.
void finishLines(TogetherResult& month);

// Adds a finished month's lines to those of a range: every figure summed over the months, each month
// billed on its own.
void addLinesToRange(TogetherResult& range, const TogetherResult& month);

// The hosts that a line leaves out: those billed in another currency (over a range, in some of its
// months, where the line holds their other months).
std::vector<LineHost> hostsNotIn(const TogetherResult& together, const LineResult& line);

// A host that a line leaves out, as the reports name it: "swiss (CHF)", or "home (its months in
// EUR)" where the line holds its other months.
std::string leftOutText(const LineHost& host);

// The cheapest of a line's comparison: empty where the hosts' own tariffs cost the least, otherwise
// the section's name.
std::string cheapestSection(const LineResult& line);

}  // namespace telmony
