#include "tariff/hours.h"

namespace telmony {

// Placeholder until the tariff hours land.
bool parseTariffHoursLine(const std::string&, DayMapBlock&) { return false; }

}  // namespace telmony
