#include "tariff/plan.h"

#include <cstddef>

#include "run/console.h"

namespace telmony {

namespace {

// A level that can be charged: defined with at least a thousandth of a second per unit.
bool isChargeable(const TariffPlan& plan, std::uint8_t level) {
  return level < kLevelCount && !(plan.levels[level].secondsPerUnit < 0.001);
}

bool mapsAreChargeable(const TariffPlan& plan, DayType firstType, DayType endType) {
  for (auto minute = static_cast<std::size_t>(firstType * kMinutesPerDay);
       minute < static_cast<std::size_t>(endType * kMinutesPerDay); ++minute) {
    if (!isChargeable(plan, plan.dayMaps[minute])) return false;
  }
  return true;
}

}  // namespace

bool validateTariffPlan(const TariffPlan& plan) {
  if (plan.unitPrice < 0.0) {
    printError("\nError: Wrong or missing unit in cfgfile.\n");
    return false;
  }
  bool usable = mapsAreChargeable(plan, 0, kHolidayDayType + 1);
  // A special day type is charged only on the days that carry it, so only those types need
  // chargeable levels; the rest may name any level.
  std::array<bool, kLevelCount + 1> typeChecked{};
  for (const std::uint8_t special : plan.specialDays) {
    if (!usable) break;
    if (special < 1 || special > kLevelCount || typeChecked[special]) continue;
    typeChecked[special] = true;
    const DayType type = kHolidayDayType + special;
    usable = mapsAreChargeable(plan, type, type + 1);
  }
  if (!usable) {
    printError("\nError: Wrong or incomplete data in configuration file.\n");
    return false;
  }
  return true;
}

}  // namespace telmony
