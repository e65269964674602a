// Reading a host's section of the configuration file into its tariff plan.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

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

// What a section line parser sees of a line: its text up to the first NUL byte, if any.
std::string_view visibleText(const std::string& line);

// The arguments of a section line: its visible text from the second character on.
std::string_view lineArguments(const std::string& line);

// Where one conversion of a formatted scan stores its value: a word (%s), an int (%d), a double
// (%lf) or the count of characters consumed so far (%n).
using ScanTarget = std::variant<std::string*, int*, double*, std::size_t*>;

struct ScanResult {
  int values = 0;               // conversions stored; 0 also when the text ended before the first
  bool intOutOfRange = false;   // a %d met a decimal number that does not fit in an int
};

// Scans `text` with `format` the way the standard formatted scanner does, for formats made of
// white space, ordinary characters and the conversions %s, %d, %lf and %n (one target each, in
// order). Two things stay defined where that scanner's are not: a %d number outside the int range
// stops the scan and sets `intOutOfRange`, and a %lf number too large for a double gives an
// infinity. The text ends at its first NUL byte.
ScanResult scanText(std::string_view text, std::string_view format, std::initializer_list<ScanTarget> targets);

}  // namespace telmony
