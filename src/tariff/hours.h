// Tariff hours lines: which level applies in which minute of the listed day types.
#pragma once

#include <string>

#include "tariff/plan.h"

namespace telmony {

// Parses a tariff hours line (line end removed) and overwrites the maps of every day type it
// lists; a rejected line prints its warning and changes nothing. Returns whether it was accepted.
bool parseTariffHoursLine(const std::string& line, DayMapBlock& dayMaps);

}  // namespace telmony
