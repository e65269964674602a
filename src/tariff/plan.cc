#include "tariff/plan.h"

namespace telmony {

// Placeholder until the tariff plans land.
DayType dayTypeOf(const TariffPlan&, std::int64_t, int weekday) { return weekday; }
bool validateTariffPlan(const TariffPlan&) { return false; }

}  // namespace telmony
