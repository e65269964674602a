// The log-line parser and the charging on arbitrary bytes. The first two bytes pick the report
// month and a year 1990 to 2089; the rest is a host log as the line reader delivers it. Every
// accepted record is charged against a valid plan that uses every level and day type.
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "accounting/charging.h"
#include "accounting/record.h"
#include "base/calendar.h"
#include "fuzz_support.h"
#include "tariff/plan.h"

namespace telmony::fuzz {
namespace {

constexpr std::size_t kCheckedLines = 64;

TariffPlan makeValidPlan() {
  TariffPlan plan;
  plan.unitPrice = 0.12;
  plan.currency = "DM";
  plan.precision = 2;
  for (std::size_t level = 0; level < plan.levels.size(); ++level) {
    plan.levels[level].secondsPerUnit = 0.001 + 7.5 * static_cast<double>(level);
    plan.levels[level].name = std::string(1, static_cast<char>('a' + level));
  }
  for (std::size_t i = 0; i < plan.dayMaps.size(); ++i) {
    plan.dayMaps[i] = static_cast<std::uint8_t>((i / 60 + i / 1440 * 7) % kLevelCount);
  }
  for (std::size_t day = 0; day < plan.holidays.size(); day += 9) plan.holidays[day] = 1;
  for (std::size_t day = 3; day < plan.specialDays.size(); day += 13) {
    plan.specialDays[day] = static_cast<std::uint8_t>(1 + day % 26);
  }
  return plan;
}

void checkRecord(const ConnectionRecord& record, int month, int year) {
  const std::int64_t firstDay = daysBetween(1, 1, year, 1, month, year);
  const std::int64_t lastDay = daysBetween(1, 1, year, 1, month + 1, year) - 1;
  FUZZ_REQUIRE(firstDay <= record.startDay);
  FUZZ_REQUIRE(record.startDay <= record.endDay);
  FUZZ_REQUIRE(record.endDay <= lastDay);
  FUZZ_REQUIRE(0 <= record.startSecond && record.startSecond <= 604799);
  FUZZ_REQUIRE(record.startSecond <= record.endSecond);
  // A record runs from its start day to its end day, plus at most the clock roll-over, the carry
  // of clock fields and the clipping to whole days: never more than ten days beyond.
  FUZZ_REQUIRE(record.endSecond - record.startSecond <= (record.endDay - record.startDay) * 86400 + 10 * 86400);

  static const TariffPlan plan = makeValidPlan();
  HostUsage usage;
  Charger(plan).charge(record, usage);
  FUZZ_REQUIRE(usage.totalSeconds == record.endSecond - record.startSecond);
  FUZZ_REQUIRE(usage.totalSeconds ==
               std::accumulate(usage.secondsPerLevel.begin(), usage.secondsPerLevel.end(), std::int64_t{0}));
  for (std::size_t level = 0; level < usage.unitsPerLevel.size(); ++level) {
    FUZZ_REQUIRE(usage.secondsPerLevel[level] >= 0 && usage.unitsPerLevel[level] >= 0);
  }
  FUZZ_REQUIRE(usage.totalUnits >= 0);
  // Level a buys the fewest seconds per unit, so no connection costs more units than that.
  FUZZ_REQUIRE(static_cast<double>(usage.totalUnits) <=
               static_cast<double>(usage.totalSeconds) / plan.levels[0].secondsPerUnit + 1.0);
}

}  // namespace
}  // namespace telmony::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony;
  using namespace telmony::fuzz;
  if (size < 2) return 0;
  const int month = 1 + data[0] % 12;
  const int year = 1990 + data[1] % 100;
  const std::vector<std::string> lines = deliveredLines(textView(data + 2, size - 2));
  for (std::size_t i = 0; i < lines.size() && i < kCheckedLines; ++i) {
    ConnectionRecord record;
    if (parseConnectionLine(lines[i], record, month, year)) checkRecord(record, month, year);
  }
  return 0;
}
