// Floor division and remainder: the calendar and the log records count days and seconds on both
// sides of zero, and a day or week must start at its floor, not at zero.
#pragma once

#include <cstdint>

namespace telmony {

// Nearly every operand of a log line is non-negative and most already lie within the divisor:
// those cases are answered first, with the same results, before the signed general way.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  if (a >= 0 && b > 0) return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) / static_cast<std::uint64_t>(b));
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b) {
  if (a >= 0 && a < b) return a;
  return a - floorDiv(a, b) * b;
}

// The four-digit year of a year written with fewer digits: 98 is 1998, 5 is 2005, 189 is 2089.
constexpr std::int64_t expandedYear(std::int64_t year) {
  if (year < 90) year += 2000;
  if (year < 1990) year += 1900;
  return year;
}

}  // namespace telmony
