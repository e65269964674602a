// The ways into the charging that only the tests take: the replay of a connection before its
// rounding, with a fresh memo or one held by the caller, to hold the kept sums and runs against the
// plain replay.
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

// The replay alone: adds the connection's seconds to the usage and returns its unrounded units.
ConnectionCharge replayConnection(const ConnectionRecord& record, const TariffPlan& plan, HostUsage& usage);
ConnectionCharge replayConnection(const ConnectionRecord& record, const TariffPlan& plan, ChargingMemo& memo,
                                  HostUsage& usage);

// Adds the whole units of one connection to the usage: per level and, apart, for the total.
void addConnectionUnits(const ConnectionCharge& charge, HostUsage& usage);

}  // namespace telmony::testing_support
