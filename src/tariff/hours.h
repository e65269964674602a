// Tariff hours lines: which level applies in which minute of the listed day types.
#pragma once

#include <cstdint>
#include <string>

#include "base/diagnostic.h"
#include "tariff/plan.h"

namespace telmony {

struct HoursLineFacts;

// Parses a tariff hours line (line end removed) and overwrites the maps of every day type it
// lists; a rejected line appends its warning and changes nothing. Returns the day types that it
// set, bit t for day type t: none for a rejected line. `facts`, when given, receives how the line
// was read.
std::uint64_t parseTariffHoursLine(const std::string& line, DayMapBlock& dayMaps, DiagnosticList& diagnostics,
                                   HoursLineFacts* facts = nullptr);

}  // namespace telmony
