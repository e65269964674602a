#include "tariff/plan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "base/diagnostic.h"

namespace telmony {

namespace {

// A level that can be charged: defined with at least a thousandth of a second per unit.
bool isChargeable(const TariffPlan& plan, std::uint8_t level) {
  return level < kLevelCount && !(plan.levels[level].secondsPerUnit < 0.001);
}

// The maps hold long runs of one level, so they are read eight minutes at a time, and only a group
// that differs from the group checked last has its minutes checked one by one. Gives the first
// level that cannot be charged, or -1 when every minute can be.
int firstUnchargeableLevel(const TariffPlan& plan, DayType firstType, DayType endType) {
  static_assert(kMinutesPerDay % 8 == 0);
  std::array<bool, 256> chargeable{};
  for (int level = 0; level < kLevelCount; ++level) {
    chargeable[static_cast<std::size_t>(level)] = isChargeable(plan, static_cast<std::uint8_t>(level));
  }
  const std::uint8_t* const minutes = plan.dayMaps.data();
  std::uint64_t checked = 0;
  bool anyChecked = false;
  for (auto minute = static_cast<std::size_t>(firstType * kMinutesPerDay);
       minute < static_cast<std::size_t>(endType * kMinutesPerDay); minute += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, minutes + minute, sizeof eight);
    if (anyChecked && eight == checked) continue;
    for (std::size_t i = 0; i < 8; ++i) {
      if (!chargeable[minutes[minute + i]]) return minutes[minute + i];
    }
    checked = eight;
    anyChecked = true;
  }
  return -1;
}

}  // namespace

DayType followingYearDayTypeOf(const TariffPlan& plan, std::int64_t dayNumber, int weekday) {
  return dayTypeIn(plan.followingHolidays, plan.followingSpecialDays, dayNumber - plan.daysInYear, weekday);
}

namespace {

bool refuse(DiagnosticList& diagnostics, DiagnosticKind kind, std::string subject = {}) {
  diagnostics.push_back(diagnosticOf(kind, std::move(subject)));
  return false;
}

using SpecialTypesUsed = std::array<bool, kLevelCount + 1>;

// A special day type is charged only on the days that carry it, so only those types need
// chargeable levels; the rest may name any level.
void markUsed(SpecialTypesUsed& used, const SpecialDayTypes& specialDays) {
  for (const std::uint8_t special : specialDays) {
    if (special >= 1 && special <= kLevelCount) used[special] = true;
  }
}

// The first level of the special day types marked in `used`, in their order, that is named but
// cannot be charged, as the refusal validateTariffPlan appends; true when there is none.
bool validateSpecialTypes(const TariffPlan& plan, const SpecialTypesUsed& used, DiagnosticList& diagnostics) {
  int unchargeable = -1;
  for (int special = 1; unchargeable < 0 && special <= kLevelCount; ++special) {
    if (!used[static_cast<std::size_t>(special)]) continue;
    const DayType type = kHolidayDayType + special;
    unchargeable = firstUnchargeableLevel(plan, type, type + 1);
  }
  if (unchargeable < 0) return true;
  // The level's letter tells the check mode which level to name.
  return refuse(diagnostics, DiagnosticKind::incompletePlan, std::string(1, static_cast<char>('a' + unchargeable)));
}

}  // namespace

bool validateTariffPlan(const TariffPlan& plan, DiagnosticList& diagnostics, ChargedYears years) {
  if (plan.unitPrice < 0.0) {
    return refuse(diagnostics, DiagnosticKind::missingUnit);
  }
  const int unchargeable = firstUnchargeableLevel(plan, 0, kHolidayDayType + 1);
  if (unchargeable >= 0) {
    return refuse(diagnostics, DiagnosticKind::incompletePlan, std::string(1, static_cast<char>('a' + unchargeable)));
  }
  SpecialTypesUsed used{};
  markUsed(used, plan.specialDays);
  if (years == ChargedYears::withFollowingYear) markUsed(used, plan.followingSpecialDays);
  return validateSpecialTypes(plan, used, diagnostics);
}

bool validateFollowingYear(const TariffPlan& plan, DiagnosticList& diagnostics) {
  // The types of the report year are chargeable already; the first of the rest in their order is
  // the first of all.
  SpecialTypesUsed reportYear{};
  markUsed(reportYear, plan.specialDays);
  SpecialTypesUsed added{};
  markUsed(added, plan.followingSpecialDays);
  for (std::size_t special = 0; special < added.size(); ++special) added[special] = added[special] && !reportYear[special];
  return validateSpecialTypes(plan, added, diagnostics);
}

}  // namespace telmony
