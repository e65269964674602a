#include "accounting/charging.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "accounting/charging_testing.h"

namespace telmony {

using detail::ChargingMemo;
using testing_support::ConnectionCharge;

namespace {

// A second of the week as its minute of the week and the second within that minute.
struct MinuteAndSecond {
  std::int64_t minutes = 0;
  int second = 0;
};

inline MinuteAndSecond minuteOf(std::int64_t seconds) { return {seconds / 60, static_cast<int>(seconds % 60)}; }

// The minute map of a day type.
const std::uint8_t* mapOfType(const TariffPlan& plan, DayType dayType) {
  return &plan.dayMaps[static_cast<std::size_t>(dayType * kMinutesPerDay)];
}

// The minute map that governs a day of the report year, by the plan's rule for its day type.
const std::uint8_t* dayMapOf(const TariffPlan& plan, std::int64_t day, std::int64_t weekday) {
  return mapOfType(plan, dayTypeOf(plan, day, static_cast<int>(weekday)));
}


// The unrounded units of a connection while it is replayed. A level's entry holds a value only
// once the level is in `reached`; the others are never read, so nothing has to clear all 26 of
// them for every connection (which took longer than replaying a short connection).
struct Tally {
  double total = 0.0;
  std::array<double, kLevelCount> perLevel;  // valid for the levels in `reached` only
  LevelSet reached = 0;

  // The level's unrounded units so far: 0.0 for a level the connection has not reached yet.
  double unitsOf(std::uint8_t level) const { return (reached >> level & 1u) != 0 ? perLevel[level] : 0.0; }

  void setUnits(std::uint8_t level, double units) {
    perLevel[level] = units;
    reached |= LevelSet{1} << level;
  }
};

// The quotients of a level, formed the first time it is asked for.
const std::array<double, 61>& quotientsOf(ChargingMemo& memo, const TariffPlan& plan, std::uint8_t level) {
  std::array<double, 61>& units = memo.unitsOfSeconds[level];
  if ((memo.ready >> level & 1u) == 0) {
    const double secondsPerUnit = plan.levels[level].secondsPerUnit;
    for (int seconds = 0; seconds <= 60; ++seconds) units[static_cast<std::size_t>(seconds)] = seconds / secondsPerUnit;
    memo.ready |= std::uint32_t{1} << level;
  }
  return units;
}

// Fills the kept sums of a first minute of `seconds` seconds at the level up to `minutes` full
// minutes after it (or as many as are kept), and returns the sum for `minutes`.
// Out of line, as is the working out of a run's end: both are rare, and the charging of every
// connection stays short without them.
[[gnu::noinline]] double extendRunSum(ChargingMemo& memo, const TariffPlan& plan, std::uint8_t level, int seconds,
                                      std::int64_t minutes) {
  const std::array<double, 61>& units = quotientsOf(memo, plan, level);
  std::unique_ptr<ChargingMemo::RunSums>& runSums = memo.runSums[level];
  // The sums stay uninitialised; only the counts of those set start at zero.
  if (!runSums) runSums = std::make_unique_for_overwrite<ChargingMemo::RunSums>();
  const auto row = static_cast<std::size_t>(seconds);
  std::array<double, ChargingMemo::kMemoMinutes + 1>& sums = runSums->sums[row];
  const auto known = static_cast<int>(std::min<std::int64_t>(minutes, ChargingMemo::kMemoMinutes));
  int filled = runSums->filled[row];
  if (filled <= known) {
    double sum = filled == 0 ? units[row] : sums[static_cast<std::size_t>(filled - 1)];
    if (filled == 0) sums[0] = sum, filled = 1;
    for (; filled <= known; ++filled) sums[static_cast<std::size_t>(filled)] = sum += units[60];
    runSums->filled[row] = static_cast<std::uint8_t>(filled);
  }
  double sum = sums[static_cast<std::size_t>(known)];
  for (std::int64_t minute = known; minute < minutes; ++minute) sum += units[60];
  return sum;
}

// The units of a first minute of `seconds` seconds at the level and of `minutes` full minutes
// after it at the same level: units(seconds) + units(60) + ... + units(60), added from the left.
inline double runSum(ChargingMemo& memo, const TariffPlan& plan, std::uint8_t level, int seconds,
                     std::int64_t minutes) {
  const ChargingMemo::RunSums* const runSums = memo.runSums[level].get();
  const auto row = static_cast<std::size_t>(seconds);
  if (runSums != nullptr && minutes < runSums->filled[row]) {
    return runSums->sums[row][static_cast<std::size_t>(minutes)];
  }
  return extendRunSum(memo, plan, level, seconds, minutes);
}

// Works out where the run of the minute's level ends on a day of the given type, eight minutes at
// a time, and keeps it for that minute. Where many connections are charged, it keeps it for the
// rest of the run as well, whose minutes end there too: a log of thousands of connections then
// scans each run about once, while a host of a few connections does not pay for filling runs.
[[gnu::noinline]] int workOutRunEnd(ChargingMemo& memo, const TariffPlan& plan, DayType dayType, int minute) {
  auto& ends = memo.runEnds[static_cast<std::size_t>(dayType)];
  if (!ends) ends = std::make_unique<std::array<std::uint16_t, kMinutesPerDay>>();
  const std::uint8_t* const map = mapOfType(plan, dayType);
  const std::uint8_t level = map[minute];
  const std::uint64_t levels = 0x0101010101010101 * level;
  int end = minute + 1;
  for (; end + 8 <= kMinutesPerDay; end += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, map + end, sizeof eight);
    if (eight != levels) break;
  }
  while (end < kMinutesPerDay && map[end] == level) ++end;
  constexpr std::uint32_t kScansBeforeFilling = 64;
  if (++memo.runEndScans > kScansBeforeFilling) {
    std::fill(ends->begin() + minute, ends->begin() + end, static_cast<std::uint16_t>(end));
  } else {
    (*ends)[static_cast<std::size_t>(minute)] = static_cast<std::uint16_t>(end);
  }
  return end;
}

// The first minute after `minute` on a day of the given type whose level differs from the
// minute's, or the end of the day.
inline int runEnd(ChargingMemo& memo, const TariffPlan& plan, DayType dayType, int minute) {
  if (const auto* ends = memo.runEnds[static_cast<std::size_t>(dayType)].get()) {
    if (const int known = (*ends)[static_cast<std::size_t>(minute)]; known != 0) return known;
  }
  return workOutRunEnd(memo, plan, dayType, minute);
}

// Charges the seconds [first, end) of one minute of the day on the given map.
void chargePiece(HostUsage& usage, Tally& tally, const TariffPlan& plan, ChargingMemo& memo, const std::uint8_t* map,
                 std::int64_t minuteOfDay, int first, int end) {
  const std::uint8_t level = map[minuteOfDay];
  const int seconds = end - first;
  usage.totalSeconds += seconds;
  usage.secondsPerLevel[level] += seconds;
  const double units = quotientsOf(memo, plan, level)[static_cast<std::size_t>(seconds)];
  tally.total += units;
  tally.setUnits(level, tally.unitsOf(level) + units);
}

// Charges the full minutes [first, end) of one day, given as minutes of the day on that day's map.
// The units of each minute are added one by one, in minute order, to the connection's total and
// to its level, exactly as minute-by-minute charging adds them; only the quotient of a full
// minute is formed once per run of minutes at the same level.
void chargeFullMinutes(HostUsage& usage, Tally& tally, const TariffPlan& plan, ChargingMemo& memo,
                       const std::uint8_t* map, int first, int end) {
  double total = tally.total;
  int minute = first;
  while (minute < end) {
    const int runStart = minute;
    const std::uint8_t level = map[minute];
    const double units = quotientsOf(memo, plan, level)[60];
    double levelUnits = tally.unitsOf(level);
    do {
      total += units;
      levelUnits += units;
      ++minute;
    } while (minute < end && map[minute] == level);
    tally.setUnits(level, levelUnits);
    const std::int64_t seconds = std::int64_t{60} * (minute - runStart);
    usage.secondsPerLevel[level] += seconds;
    usage.totalSeconds += seconds;
  }
  tally.total = total;
}

// The usual connection: it ends on the day it starts, in a later minute, and every minute before
// its last one is at the level of its first. Its units are then the kept sum of its first run of
// minutes and those of its last minute, added as the replay below adds them; false, with nothing
// charged, for any other connection.
bool replayWithinRun(const ConnectionRecord& record, const TariffPlan& plan, ChargingMemo& memo, HostUsage& usage,
                     Tally& tally) {
  if (record.startSecond < 0 || record.endSecond < record.startSecond) return false;
  const auto startSecond = static_cast<std::uint64_t>(record.startSecond);
  const auto endSecond = static_cast<std::uint64_t>(record.endSecond);
  const std::uint64_t startMinute = startSecond / 60;
  const std::uint64_t lastMinute = endSecond / 60;
  const std::uint64_t startDate = startMinute / kMinutesPerDay;
  const std::uint64_t dateFirstMinute = startDate * kMinutesPerDay;
  if (lastMinute == startMinute || lastMinute - dateFirstMinute >= kMinutesPerDay) return false;
  const auto firstMinuteOfDay = static_cast<int>(startMinute - dateFirstMinute);
  const auto lastMinuteOfDay = static_cast<int>(lastMinute - dateFirstMinute);
  const DayType dayType = dayTypeOf(plan, record.startDay, static_cast<int>(startDate % 7));
  if (runEnd(memo, plan, dayType, firstMinuteOfDay) < lastMinuteOfDay) return false;

  const std::uint8_t* const map = mapOfType(plan, dayType);
  const std::uint8_t level = map[firstMinuteOfDay];
  const std::uint8_t lastLevel = map[lastMinuteOfDay];
  const auto firstSeconds = static_cast<int>(60 - (startSecond - startMinute * 60));
  const auto lastSeconds = static_cast<int>(endSecond - lastMinute * 60);
  const int fullMinutes = lastMinuteOfDay - firstMinuteOfDay - 1;
  const double run = runSum(memo, plan, level, firstSeconds, fullMinutes);
  const double last = quotientsOf(memo, plan, lastLevel)[static_cast<std::size_t>(lastSeconds)];
  tally.total = run + last;
  if (lastLevel == level) {
    tally.setUnits(level, run + last);
  } else {
    tally.setUnits(level, run);
    tally.setUnits(lastLevel, last);  // 0.0 + last, as the level's first amount
  }
  usage.secondsPerLevel[level] += firstSeconds + std::int64_t{60} * fullMinutes;
  usage.secondsPerLevel[lastLevel] += lastSeconds;
  usage.totalSeconds += record.endSecond - record.startSecond;
  return true;
}

// Replays the connection minute by minute: the first, partial minute, the full minutes between,
// and the last, partial minute (which may hold no second at all).
void replay(const ConnectionRecord& record, const TariffPlan& plan, ChargingMemo& memo, HostUsage& usage,
            Tally& tally) {
  const MinuteAndSecond start = minuteOf(record.startSecond);
  const MinuteAndSecond finish = minuteOf(record.endSecond);
  // Minutes count on from the Sunday of the start's week; the day number rises at every
  // midnight, and the weekday maps repeat every week.
  const std::int64_t startDate = start.minutes / kMinutesPerDay;
  const auto startMinuteOfDay = static_cast<int>(start.minutes % kMinutesPerDay);
  const DayType startType = dayTypeOf(plan, record.startDay, static_cast<int>(startDate % 7));
  const std::uint8_t* const startMap = mapOfType(plan, startType);

  if (start.minutes == finish.minutes) {
    chargePiece(usage, tally, plan, memo, startMap, startMinuteOfDay, start.second, finish.second);
    return;
  }
  chargePiece(usage, tally, plan, memo, startMap, startMinuteOfDay, start.second, 60);
  if (finish.minutes / kMinutesPerDay == startDate) {
    const auto finishMinuteOfDay = static_cast<int>(finish.minutes % kMinutesPerDay);
    chargeFullMinutes(usage, tally, plan, memo, startMap, startMinuteOfDay + 1, finishMinuteOfDay);
    chargePiece(usage, tally, plan, memo, startMap, finishMinuteOfDay, 0, finish.second);
    return;
  }
  chargeFullMinutes(usage, tally, plan, memo, startMap, startMinuteOfDay + 1, kMinutesPerDay);
  std::int64_t minute = (startDate + 1) * kMinutesPerDay;
  while (minute < finish.minutes) {
    const std::int64_t date = minute / kMinutesPerDay;
    const std::int64_t dateFirstMinute = date * kMinutesPerDay;
    const std::int64_t end = std::min(dateFirstMinute + kMinutesPerDay, finish.minutes);
    const std::uint8_t* map = dayMapOf(plan, record.startDay + (date - startDate), date % 7);
    chargeFullMinutes(usage, tally, plan, memo, map, static_cast<int>(minute - dateFirstMinute),
                      static_cast<int>(end - dateFirstMinute));
    minute = end;
  }
  const std::int64_t endDate = finish.minutes / kMinutesPerDay;
  const std::uint8_t* const endMap = dayMapOf(plan, record.startDay + (endDate - startDate), endDate % 7);
  chargePiece(usage, tally, plan, memo, endMap, finish.minutes % kMinutesPerDay, 0, finish.second);
}

// A level the connection never reached holds exactly 0.0 and would add ceil(-0.01) = 0.
[[gnu::always_inline]] inline void addUnits(const std::array<double, kLevelCount>& perLevel, LevelSet reached,
                                             double total, HostUsage& usage) {
  // A connection at one level alone holds the same amount for the level and in total.
  if ((reached & (reached - 1)) == 0 && reached != 0) {
    const auto level = static_cast<std::size_t>(std::countr_zero(reached));
    if (perLevel[level] == total) {
      const std::int64_t units = wholeUnits(total);
      usage.unitsPerLevel[level] += units;
      usage.totalUnits += units;
      return;
    }
  }
  for (; reached != 0; reached &= reached - 1) {
    const auto level = static_cast<std::size_t>(std::countr_zero(reached));
    usage.unitsPerLevel[level] += wholeUnits(perLevel[level]);
  }
  usage.totalUnits += wholeUnits(total);
}

// Inlined into its callers: once per connection, its calls would cost more than its work.
[[gnu::always_inline]] inline LevelSet chargeWithMemo(const ConnectionRecord& record, const TariffPlan& plan,
                                                    ChargingMemo& memo, HostUsage& usage) {
  Tally tally;
  if (!replayWithinRun(record, plan, memo, usage, tally)) replay(record, plan, memo, usage, tally);
  addUnits(tally.perLevel, tally.reached, tally.total, usage);
  return tally.reached;
}

}  // namespace

// This is ceil(rawUnits - 0.01) without a library call: the truncated value is
// exact, and one more when it lies below the amount.
std::int64_t wholeUnits(double rawUnits) {
  const double amount = rawUnits - 0.01;
  const auto truncated = static_cast<std::int64_t>(amount);
  return static_cast<double>(truncated) < amount ? truncated + 1 : truncated;
}

void addUsage(HostUsage& sum, const HostUsage& part, LevelSet levels) {
  for (; levels != 0; levels &= levels - 1) {
    const auto level = static_cast<std::size_t>(std::countr_zero(levels));
    sum.secondsPerLevel[level] += part.secondsPerLevel[level];
    sum.unitsPerLevel[level] += part.unitsPerLevel[level];
  }
  sum.totalSeconds += part.totalSeconds;
  sum.totalUnits += part.totalUnits;
}

LevelSet Charger::charge(const ConnectionRecord& record, HostUsage& usage) {
  return chargeWithMemo(record, *plan_, memo_, usage);
}

LevelSet Charger::charge(std::span<const ConnectionRecord> parts, HostUsage& usage) {
  if (parts.size() == 1) return chargeWithMemo(parts.front(), *plan_, memo_, usage);
  Tally tally;
  for (const ConnectionRecord& part : parts) replay(part, *plan_, memo_, usage, tally);
  addUnits(tally.perLevel, tally.reached, tally.total, usage);
  return tally.reached;
}

namespace testing_support {

ConnectionCharge replayConnection(const ConnectionRecord& record, const TariffPlan& plan, HostUsage& usage) {
  ChargingMemo memo;
  return replayConnection(record, plan, memo, usage);
}

ConnectionCharge replayConnection(const ConnectionRecord& record, const TariffPlan& plan, ChargingMemo& memo,
                                  HostUsage& usage) {
  Tally tally;
  if (!replayWithinRun(record, plan, memo, usage, tally)) replay(record, plan, memo, usage, tally);
  ConnectionCharge charge;
  charge.rawUnitsTotal = tally.total;
  for (int level = 0; level < kLevelCount; ++level) {
    charge.rawUnitsPerLevel[static_cast<std::size_t>(level)] = tally.unitsOf(static_cast<std::uint8_t>(level));
  }
  return charge;
}

void addConnectionUnits(const ConnectionCharge& charge, HostUsage& usage) {
  addUnits(charge.rawUnitsPerLevel, (LevelSet{1} << kLevelCount) - 1, charge.rawUnitsTotal, usage);
}

}  // namespace testing_support

}  // namespace telmony
