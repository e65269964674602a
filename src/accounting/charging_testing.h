// The ways into the charging that only the tests and the fuzz targets take: the minute-by-minute
// steps on their own, and charging with a memo held by the caller, to hold the kept sums and runs
// against the plain replay.
#pragma once

#include <array>
#include <cstdint>

#include "accounting/charging.h"

namespace telmony::testing_support {

using detail::ChargingMemo;

// The unrounded units of one connection.
struct ConnectionCharge {
  std::array<double, kLevelCount> rawUnitsPerLevel{};
  double rawUnitsTotal = 0.0;
};

struct MinuteSplit {
  std::int64_t minutes = 0;
  int second = 0;
};

MinuteSplit splitMinute(std::int64_t seconds);

// Charges the seconds first to end (0 <= first <= end <= 60) of one minute of the week on day
// `day` of the report year, with the plain division.
void chargeSeconds(HostUsage& usage, ConnectionCharge& charge, std::int64_t day, std::int64_t minuteOfWeek,
                   int first, int end, const TariffPlan& plan);

// Replays a connection minute by minute and adds its rounded units to the usage, with a fresh memo.
void chargeConnection(const ConnectionRecord& record, const TariffPlan& plan, HostUsage& usage);

// The same with a memo kept over the connections of one plan; `memo` must have been used with this
// plan only.
void chargeConnection(const ConnectionRecord& record, const TariffPlan& plan, ChargingMemo& memo, HostUsage& usage);

// The replay alone: adds the connection's seconds to the usage and returns its unrounded units.
ConnectionCharge replayConnection(const ConnectionRecord& record, const TariffPlan& plan, HostUsage& usage);
ConnectionCharge replayConnection(const ConnectionRecord& record, const TariffPlan& plan, ChargingMemo& memo,
                                  HostUsage& usage);

// Adds the whole units of one connection to the usage: per level and, apart, for the total.
void addConnectionUnits(const ConnectionCharge& charge, HostUsage& usage);

}  // namespace telmony::testing_support
