// The formatted scanner as the configuration and the month texts use it, with every case defined.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace telmony {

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
