// Charging a connection minute by minute against a tariff plan.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "accounting/record.h"
#include "accounting/terms_charging.h"
#include "tariff/plan.h"

namespace telmony {

// A host's seconds and whole units of the report month, per level and in total; or those of one
// connection.
struct HostUsage {
  std::array<std::int64_t, kLevelCount> secondsPerLevel{};
  std::array<std::int64_t, kLevelCount> unitsPerLevel{};
  std::int64_t totalSeconds = 0;
  std::int64_t totalUnits = 0;
  TermsUsage terms;  // where the plan has money terms
};

// A set of levels, one bit per level (bit 0 = a).
using LevelSet = std::uint32_t;

// Adds one usage to another: the levels of the set (the others of `part` must be 0), and the totals.
void addUsage(HostUsage& sum, const HostUsage& part, LevelSet levels);

// Whole units of an unrounded amount: up, except that up to 0.01 units above a whole number
// round down to it (ceil(rawUnits - 0.01)).
std::int64_t wholeUnits(double rawUnits);

namespace detail {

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
  std::uint32_t runEndScans = 0;  // the runs' ends worked out so far
};

}  // namespace detail

// Charges the connections of one plan. It keeps what it works out of the plan over the plan's
// connections, so it serves that plan alone and must not outlive it.
class Charger {
 public:
  explicit Charger(const TariffPlan& plan) : plan_(&plan) {}
  Charger(const Charger&) = delete;
  Charger& operator=(const Charger&) = delete;

  // Replays a connection minute by minute and adds its seconds and rounded units to the usage.
  // Returns the levels that the connection reached: every level it adds to is among them.
  LevelSet charge(const ConnectionRecord& record, HostUsage& usage);

  // Replays the parts of one connection in order and rounds their units once, as one connection's.
  LevelSet charge(std::span<const ConnectionRecord> parts, HostUsage& usage);

  const TariffPlan& plan() const { return *plan_; }

 private:
  const TariffPlan* plan_;
  detail::ChargingMemo memo_;
};

}  // namespace telmony
