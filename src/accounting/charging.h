// Charging a connection minute by minute against a tariff plan.
#pragma once

#include <array>
#include <cstdint>

#include "accounting/record.h"
#include "tariff/plan.h"

namespace telmony {

// A host's seconds and whole units of the report month, per level and in total.
struct HostUsage {
  std::array<std::int64_t, kLevelCount> secondsPerLevel{};
  std::array<std::int64_t, kLevelCount> unitsPerLevel{};
  std::int64_t totalSeconds = 0;
  std::int64_t totalUnits = 0;
};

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
// `day` of the report year.
void chargeSeconds(HostUsage& usage, ConnectionCharge& charge, std::int64_t day, std::int64_t minuteOfWeek,
                   int first, int end, const TariffPlan& plan);

// The units of 0 to 60 seconds at each level of one plan (seconds / secondsPerUnit, the very
// quotient the charging forms), worked out the first time a level is charged, so that charging
// a connection does not wait on a division. Left uninitialised: only levels in `ready` are read.
struct LevelQuotients {
  std::array<std::array<double, 61>, kLevelCount> unitsOfSeconds;
  std::uint32_t ready = 0;
};

// Whole units of an unrounded amount: up, except that up to 0.01 units above a whole number
// round down to it (ceil(rawUnits - 0.01)).
std::int64_t wholeUnits(double rawUnits);

// Replays a connection minute by minute and adds its rounded units to the usage.
void chargeConnection(const ConnectionRecord& record, const TariffPlan& plan, HostUsage& usage);

// The same with quotients kept over the connections of one plan; `quotients` must have been used
// with this plan only.
void chargeConnection(const ConnectionRecord& record, const TariffPlan& plan, LevelQuotients& quotients,
                      HostUsage& usage);

// The replay alone: adds the connection's seconds to the usage and returns its unrounded units.
ConnectionCharge replayConnection(const ConnectionRecord& record, const TariffPlan& plan, HostUsage& usage);

// Adds the whole units of one connection to the usage: per level and, apart, for the total.
void addConnectionUnits(const ConnectionCharge& charge, HostUsage& usage);

}  // namespace telmony
