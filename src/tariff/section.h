// Reading a host's section of the configuration file into its tariff plan.
#pragma once

#include <array>
#include <span>
#include <string>

#include "tariff/plan.h"

namespace telmony {

// Reads the lines of a section, from the line after its header, into the plan, handing each line
// to the parser of its first character. Stops before the first line that begins with "[" (the
// next section) or at the end of `lines`, and returns how many lines it consumed, that header
// included. Lines are as delivered by the line reader, line end kept.
std::size_t readTariffSection(std::span<const std::string> lines, TariffPlan& plan, int reportYear);

// Parses a unit line (line end removed); returns the price and sets currency and precision.
// A rejected line prints its warning, empties the currency and returns 0.0.
double parseUnitLine(const std::string& line, std::string& currency, int& precision);

// Parses a tariff level line into its level; a rejected line prints its warning and changes
// nothing. Returns whether the line was accepted.
bool parseTariffLevelLine(const std::string& line, std::array<TariffLevel, kLevelCount>& levels);

}  // namespace telmony
