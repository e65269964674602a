// Deterministic inputs shared by the input generator and the microbenchmarks, so that the
// whole-program figures and the per-line figures are measured on the same kind of data.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace telmony::bench {

// The month that every generated log describes and every benchmark reports: January 2026, a
// month of 31 days, so a connection of 30 whole days fits into it.
inline constexpr int kReportMonth = 1;
inline constexpr int kReportYear = 2026;
inline constexpr int kDaysInReportMonth = 31;

// splitmix64: small, fast and the same sequence on every platform and compiler.
struct Random {
  std::uint64_t state;

  explicit Random(std::uint64_t seed) : state(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // Uniform in [low, high]; the modulo bias is far below anything a timing can see.
  int between(int low, int high) {
    const auto span = static_cast<std::uint64_t>(high - low + 1);
    return low + static_cast<int>(next() % span);
  }
};

// A connection of the report month (or of `month` of the report year) as a dial-up program logs it:
// a start on any day of the month,
// a duration of 10 seconds to 30 minutes, the end clock time derived from both (so about one line
// in 95 crosses midnight).
inline std::string connectionLine(Random& random, int month = kReportMonth) {
  // The days of the months of 2026.
  static constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int day = random.between(1, kMonthDays[static_cast<std::size_t>(month - 1)]);
  const int start = random.between(0, 86399);
  const int duration = random.between(10, 1800);
  const int end = (start + duration) % 86400;
  char line[128];
  std::snprintf(line, sizeof line, "DATE %02d.%02d.%04d START %02d:%02d:%02d END %02d:%02d:%02d DURATION %d min, %d sec\n",
                day, month, kReportYear, start / 3600, start / 60 % 60, start % 60, end / 3600, end / 60 % 60,
                end % 60, duration / 60, duration % 60);
  return line;
}

// A connection of 30 whole days (43,200 charged minutes), the longest that one month can hold.
inline std::string monthLongConnectionLine() {
  char line[128];
  std::snprintf(line, sizeof line, "DATE 01.%02d.%04d START 00:00:00 END 00:00:00 DURATION 43200 min, 0 sec\n",
                kReportMonth, kReportYear);
  return line;
}
inline constexpr std::int64_t kMonthLongMinutes = 43200;

// The body of every benchmark host's section, line ends kept: two tariff levels (day and night
// rate on working days, night rate on weekends, holidays and the one special day), fixed and
// Easter-relative holidays, and a comment line, as a provider's configuration would have it.
inline constexpr std::array<const char*, 13> kSectionBody = {
    "; DM tariff, valid from 1 January\n",
    "u 0.12 DM\n",
    "t a 90 Day rate\n",
    "t b 240 Night rate\n",
    "d 12345 b 8.00 a 18.00 b\n",
    "d 067 b\n",
    "d a b\n",
    "h 1.1\n",
    "h -2.e\n",
    "h 1.e\n",
    "h 25.12\n",
    "h 26.12\n",
    "s a 24.12\n",
};

inline std::vector<std::string> sectionBodyLines() { return {kSectionBody.begin(), kSectionBody.end()}; }

}  // namespace telmony::bench
