#include "tariff/holidays.h"

namespace telmony {

// Placeholder until holidays land.
EasterDate easterSunday(int) { return {}; }
bool parseHolidayLine(const std::string&, int, HolidayFlags&) { return false; }
bool parseSpecialDateLine(const std::string&, int, SpecialDayTypes&) { return false; }

}  // namespace telmony
