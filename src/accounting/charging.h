// Charging a connection minute by minute against a tariff plan.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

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

// What the charging works out of one plan and keeps over the plan's connections, each part
// formed the first time it is needed:
// - per level, the units of 0 to 60 seconds (seconds / secondsPerUnit, the very quotient the
//   charging forms), so that charging a connection does not wait on a division;
// - per level and first, partial minute of s seconds, the running sums of the units of that
//   minute and of up to kMemoMinutes full minutes after it at the same level, added one by one
//   in minute order exactly as the charging adds them: a connection's first run of minutes costs
//   one lookup instead of a chain of dependent additions;
// - per day type, where the run of each minute's level ends on that day.
// Parts not yet formed are left uninitialised and never read.
struct ChargingMemo {
  static constexpr int kMemoMinutes = 63;

  struct RunSums {
    std::array<std::array<double, kMemoMinutes + 1>, 61> sums;  // [s][k]: entries below filled[s] are set
    std::array<std::uint8_t, 61> filled{};
  };

  std::array<std::array<double, 61>, kLevelCount> unitsOfSeconds;
  std::uint32_t ready = 0;
  std::array<std::unique_ptr<RunSums>, kLevelCount> runSums;
  // [day type][minute]: the first minute after it of another level, or 1440; 0 until worked out.
  std::array<std::unique_ptr<std::array<std::uint16_t, kMinutesPerDay>>, kDayTypeCount> runEnds;
};

// Whole units of an unrounded amount: up, except that up to 0.01 units above a whole number
// round down to it (ceil(rawUnits - 0.01)).
std::int64_t wholeUnits(double rawUnits);

// Replays a connection minute by minute and adds its rounded units to the usage.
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

}  // namespace telmony
