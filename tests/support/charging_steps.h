// The steps of the minute-by-minute charging written out plainly, one piece of a minute at a time
// with the plain division, for tests that hold a worked example against the charging.
#pragma once

#include <cstddef>
#include <cstdint>

#include "accounting/charging.h"
#include "accounting/charging_testing.h"
#include "tariff/plan.h"

namespace telmony::testing_support {

struct MinuteSplit {
  std::int64_t minutes = 0;
  int second = 0;
};

// A second of the week as its minute of the week and the second within that minute.
inline MinuteSplit splitMinute(std::int64_t seconds) { return {seconds / 60, static_cast<int>(seconds % 60)}; }

// Charges the seconds first to end (0 <= first <= end <= 60) of one minute of the week on day
// `day` of the report year.
inline void chargeSeconds(HostUsage& usage, ConnectionCharge& charge, std::int64_t day, std::int64_t minuteOfWeek,
                          int first, int end, const TariffPlan& plan) {
  const DayType dayType = dayTypeOf(plan, day, static_cast<int>(minuteOfWeek / kMinutesPerDay % 7));
  const std::uint8_t level =
      plan.dayMaps[static_cast<std::size_t>(dayType * kMinutesPerDay + minuteOfWeek % kMinutesPerDay)];
  const int seconds = end - first;
  usage.totalSeconds += seconds;
  usage.secondsPerLevel[level] += seconds;
  const double units = seconds / plan.levels[level].secondsPerUnit;
  charge.rawUnitsTotal += units;
  charge.rawUnitsPerLevel[level] += units;
}

// One connection charged with a fresh charger, as a report charges the first connection of a plan.
inline void chargeOnce(const ConnectionRecord& record, const TariffPlan& plan, HostUsage& usage) {
  Charger charger(plan);
  charger.charge(record, usage);
}

}  // namespace telmony::testing_support
