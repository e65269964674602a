// Charging a whole host log: every line that gives a connection of the report month.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "accounting/charging.h"
#include "accounting/log_line.h"
#include "accounting/record.h"
#include "io/line_reader.h"

namespace telmony {

// One charged connection, as the views of single connections and days see it.
struct ChargedConnection {
  std::size_t line = 0;     // its line in the log, from 1
  std::string_view file;    // the file it was read from, where a log's rotations are read too; else empty
  ConnectionFields fields;  // the numbers as the log writes them
  ConnectionRecord record;  // clipped to the month
  HostUsage usage;          // its own seconds and whole units, per level and in total
  LevelSet levels = 0;      // the levels it reached; every other level of `usage` is 0
  bool dated = false;       // its DATE lies in the month or period: not continued from before it
  ConnectionTerms terms;    // what the plan's money terms make of it, where it has any
};

using ConnectionReceiver = std::function<void(const ChargedConnection&)>;

// Charges every connection of the report month that the log holds, in the order of the log, into
// `usage`, and hands each to `receiver` when one is given, named by `file` and its line. The plan's
// money terms, where it has any, are applied to each connection and summed in `usage.terms`.
void chargeLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
               const ConnectionReceiver& receiver = {}, std::string_view file = {});

}  // namespace telmony
