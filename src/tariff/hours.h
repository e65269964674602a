// Tariff hours lines: which level applies in which minute of the listed day types.
#pragma once

#include <cstdint>
#include <string>

#include "base/diagnostic.h"
#include "tariff/plan.h"

namespace telmony {

struct HoursLineFacts;

// Parses a tariff hours line (line end removed) and overwrites the maps of every day type it
// lists; a rejected line appends its warning and changes nothing. Returns whether it was accepted.
// `facts`, when given, receives how the line was read.
bool parseTariffHoursLine(const std::string& line, DayMapBlock& dayMaps, DiagnosticList& diagnostics,
                          HoursLineFacts* facts = nullptr);

}  // namespace telmony
