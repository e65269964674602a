// The rows that a plan's money terms add to a host's table, between its levels and its Total, as
// every output shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/host_result.h"

namespace telmony {

struct TermRow {
  std::string key;     // "minimum", "included", "connection_fee", "period_fee"
  std::string label;   // "Minimum 2 units", "Included units", "Connection fee", "Monthly fee"
  std::string detail;  // "3 connections", "20 a month", "4 x 0.06", or empty
  std::optional<std::int64_t> units;  // the units the term adds (less than 0: takes off); none for a fee
  double cost = 0.0;
};

// A row for each term the plan has, in the order they are applied: the minimum, the included units,
// the connection fee, the fee of the month or billing period (`period`).
std::vector<TermRow> termRowsOf(const TermsResult& terms, int precision, bool period);

// The rows that a connection's own money terms add under it in the view of single connections,
// labelled as in the host's table: the units the minimum raised it by, the included units it used
// (less than 0), and its connection fee; each only where it applies to the connection.
std::vector<TermRow> connectionTermRowsOf(const MoneyTerms& offer, const ConnectionTerms& terms, double unitPrice);

// What the rows of a host's table (its levels and the rows of its terms, of every version) leave of
// its Total: the units rounded per connection (a connection of half a minute by day and half by
// night costs one unit, not one of each), and the cents of a bill in euro rounded once; the amount
// in steps of the sixth decimal, as shown with the host's decimals.
struct TableRemainder {
  std::int64_t units = 0;
  std::int64_t steps = 0;
};
TableRemainder tableRemainderOf(const HostResult& host);

// True where some amount of the host was converted into euro: its own, or a version's.
bool anyConversion(const HostResult& host);

// "Monthly fee" or "Period fee".
const char* periodFeeLabel(bool period);

}  // namespace telmony
