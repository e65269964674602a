// Reading a host's section of the configuration file into its tariff plan.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/diagnostic.h"
#include "tariff/plan.h"

namespace telmony {

// Reads the lines of a section, from the line after its header, into the plan, handing each line
// to the parser of its first character. Stops before the first line that begins with "[" (the
// next section) or at the end of `lines`, and returns how many lines it consumed, that header
// included. Lines are as delivered by the line reader, line end kept. A rejected line appends its
// warning; `lineNumbers`, when given, holds the line number of each of `lines` for the warnings.
std::size_t readTariffSection(std::span<const std::string> lines, TariffPlan& plan, int reportYear,
                              DiagnosticList& diagnostics, std::span<const std::size_t> lineNumbers = {});

// Parses a unit line (line end removed); returns the price and sets currency and precision.
// A rejected line appends its warning, empties the currency and returns 0.0.
double parseUnitLine(const std::string& line, std::string& currency, int& precision, DiagnosticList& diagnostics);

// Parses a tariff level line into its level; a rejected line appends its warning and changes
// nothing. Returns whether the line was accepted.
bool parseTariffLevelLine(const std::string& line, std::array<TariffLevel, kLevelCount>& levels,
                          DiagnosticList& diagnostics);

// The arguments of a section line: its visible text from the second character on.
std::string_view lineArguments(const std::string& line);

// Appends the warning of a rejected section line of the given kind, the line as its subject.
void warnInvalidLine(DiagnosticList& diagnostics, DiagnosticKind kind, const std::string& line);

}  // namespace telmony
