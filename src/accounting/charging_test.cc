#include "accounting/charging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "accounting/charging_testing.h"
#include "accounting/record.h"
#include "support/charging_steps.h"

namespace telmony {
namespace {

using namespace testing_support;

constexpr int kHour = 60;  // minutes

std::size_t levelOf(char letter) { return static_cast<std::size_t>(letter - 'a'); }

void defineLevel(TariffPlan& plan, char letter, double secondsPerUnit) {
  plan.levels[levelOf(letter)].secondsPerUnit = secondsPerUnit;
  plan.levels[levelOf(letter)].name = std::string(1, letter);
}

// Sets minutes [from, to) of a day type's map to a level.
void setMap(TariffPlan& plan, DayType dayType, char letter, int from = 0, int to = kMinutesPerDay) {
  for (int minute = from; minute < to; ++minute) {
    plan.dayMaps[static_cast<std::size_t>(dayType * kMinutesPerDay + minute)] =
        static_cast<std::uint8_t>(levelOf(letter));
  }
}

// A week with a level of its own for each kind of day: a (90 s) from 08:00 to 18:00 on Monday to
// Friday and b (240 s) outside those hours, c (120 s) on Saturday, d (180 s) on Sunday, e (300 s)
// on holidays and f (600 s) on special days of type a.
TariffPlan weekPlan() {
  TariffPlan plan;
  plan.unitPrice = 0.12;
  defineLevel(plan, 'a', 90);
  defineLevel(plan, 'b', 240);
  defineLevel(plan, 'c', 120);
  defineLevel(plan, 'd', 180);
  defineLevel(plan, 'e', 300);
  defineLevel(plan, 'f', 600);
  for (DayType weekday = 1; weekday <= 5; ++weekday) {
    setMap(plan, weekday, 'b', 0, 8 * kHour);
    setMap(plan, weekday, 'a', 8 * kHour, 18 * kHour);
    setMap(plan, weekday, 'b', 18 * kHour);
  }
  setMap(plan, 6, 'c');
  setMap(plan, 0, 'd');
  setMap(plan, kHolidayDayType, 'e');
  setMap(plan, kFirstSpecialDayType, 'f');
  return plan;
}

ConnectionRecord recordOf(const std::string& line, int month, int year) {
  ConnectionRecord record;
  EXPECT_TRUE(parseConnectionLine(line, record, month, year)) << line;
  return record;
}

TEST(Charging, SplitMinuteGivesWholeMinutesAndTheSecondWithin) {
  EXPECT_EQ(splitMinute(0).minutes, 0);
  EXPECT_EQ(splitMinute(59).second, 59);
  EXPECT_EQ(splitMinute(60).minutes, 1);
  EXPECT_EQ(splitMinute(60).second, 0);
  EXPECT_EQ(splitMinute(604799).minutes, 10079);
  EXPECT_EQ(splitMinute(604799).second, 59);
}

// A connection from Thursday 30 April 1998 into the holiday 1 May, step by step.
TEST(Charging, WorkedExampleAcrossAHolidayGivesEveryFigureOfItsSteps) {
  TariffPlan plan;
  plan.unitPrice = 0.12;
  defineLevel(plan, 'b', 240);
  defineLevel(plan, 'c', 360);
  for (DayType weekday = 0; weekday <= 6; ++weekday) setMap(plan, weekday, 'b');
  setMap(plan, kHolidayDayType, 'c');
  plan.holidays[120] = 1;
  const std::size_t b = levelOf('b');
  const std::size_t c = levelOf('c');

  const ConnectionRecord record =
      recordOf("DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 min, 30 sec", 4, 1998);
  EXPECT_EQ(record.startSecond, 431970);
  EXPECT_EQ(record.endSecond, 432060);
  EXPECT_EQ(record.startDay, 119);

  const MinuteSplit start = splitMinute(record.startSecond);
  const MinuteSplit end = splitMinute(record.endSecond);
  EXPECT_EQ(start.minutes, 7199);
  EXPECT_EQ(start.second, 30);
  EXPECT_EQ(end.minutes, 7201);
  EXPECT_EQ(end.second, 0);

  HostUsage usage;
  ConnectionCharge charge;
  chargeSeconds(usage, charge, 119, 7199, 30, 60, plan);
  EXPECT_EQ(usage.secondsPerLevel[b], 30);
  EXPECT_EQ(charge.rawUnitsPerLevel[b], 0.125);
  chargeSeconds(usage, charge, 120, 7200, 0, 60, plan);
  EXPECT_EQ(usage.secondsPerLevel[c], 60);
  EXPECT_EQ(charge.rawUnitsPerLevel[c], 0.16666666666666666);
  chargeSeconds(usage, charge, 120, 7201, 0, 0, plan);
  EXPECT_EQ(usage.secondsPerLevel[c], 60);
  EXPECT_EQ(charge.rawUnitsPerLevel[b], 0.125);
  EXPECT_EQ(charge.rawUnitsPerLevel[c], 0.16666666666666666);
  EXPECT_EQ(charge.rawUnitsTotal, 0.29166666666666663);
  addConnectionUnits(charge, usage);
  EXPECT_EQ(usage.unitsPerLevel[b], 1);
  EXPECT_EQ(usage.unitsPerLevel[c], 1);
  EXPECT_EQ(usage.totalSeconds, 90);
  EXPECT_EQ(usage.totalUnits, 1);

  // The whole connection at once gives the same figures.
  HostUsage whole;
  const ConnectionCharge replayed = replayConnection(record, plan, whole);
  EXPECT_EQ(replayed.rawUnitsPerLevel, charge.rawUnitsPerLevel);
  EXPECT_EQ(replayed.rawUnitsTotal, charge.rawUnitsTotal);
  HostUsage charged;
  chargeOnce(record, plan, charged);
  EXPECT_EQ(charged.secondsPerLevel, usage.secondsPerLevel);
  EXPECT_EQ(charged.unitsPerLevel, usage.unitsPerLevel);
  EXPECT_EQ(charged.totalSeconds, 90);
  EXPECT_EQ(charged.totalUnits, 1);
}

struct LevelFigures {
  char level;
  std::int64_t seconds;
  std::int64_t units;
};

struct DayEntry {
  int day;
  std::uint8_t value;
};

struct ChargeCase {
  const char* what;
  std::string line;
  int month;
  int year;
  std::vector<DayEntry> holidays;
  std::vector<DayEntry> specialDays;
  std::vector<LevelFigures> levels;  // every level not listed stays at zero
  std::int64_t totalUnits;
};

TEST(Charging, ConnectionsGiveTheirSecondsAndUnitsPerLevel) {
  // 15 April 1998 is a Wednesday; 2 May 1998 a Saturday (day 121); 1 May 1998 is day 120.
  const ChargeCase cases[] = {
      {"inside one minute", "DATE 15.04.1998 START 10:00:05 END 10:00:50 DURATION 0 min, 45 sec", 4, 1998, {}, {},
       {{'a', 45, 1}}, 1},
      {"three full minutes at 90 s give 2 units", "DATE 15.04.1998 START 10:00:00 END 10:03:00 DURATION 3 min, 0 sec",
       4, 1998, {}, {}, {{'a', 180, 2}}, 2},
      {"2 s at 240 s give no unit", "DATE 15.04.1998 START 22:00:00 END 22:00:02 DURATION 0 min, 2 sec", 4, 1998, {},
       {}, {{'b', 2, 0}}, 0},
      {"1 s at 90 s gives a unit", "DATE 15.04.1998 START 10:00:00 END 10:00:01 DURATION 0 min, 1 sec", 4, 1998, {},
       {}, {{'a', 1, 1}}, 1},
      {"levels at 0.5 and 0.45 units", "DATE 15.04.1998 START 17:59:15 END 18:01:48 DURATION 2 min, 33 sec", 4, 1998,
       {}, {}, {{'a', 45, 1}, {'b', 108, 1}}, 1},
      {"Saturday into Sunday", "DATE 2.5.1998 START 23:59:00 END 00:01:00 DURATION 2 min, 0 sec", 5, 1998, {}, {},
       {{'c', 60, 1}, {'d', 60, 1}}, 1},
      {"Saturday into a Sunday holiday", "DATE 2.5.1998 START 23:59:00 END 00:01:00 DURATION 2 min, 0 sec", 5, 1998,
       {{122, 1}}, {}, {{'c', 60, 1}, {'e', 60, 1}}, 1},
      {"special day over a holiday", "DATE 1.5.1998 START 10:00:00 END 10:10:00 DURATION 10 min, 0 sec", 5, 1998,
       {{120, 1}}, {{120, 1}}, {{'f', 600, 1}}, 1},
      {"holiday entry other than 1 is no holiday", "DATE 1.5.1998 START 10:00:00 END 10:10:00 DURATION 10 min, 0 sec",
       5, 1998, {{120, 2}}, {}, {{'a', 600, 7}}, 7},
      // Day numbers from the report year's length on are days of the following year, and take its
      // holidays and special days (the entries below at such day numbers).
      // 31 December 2024 is a Tuesday: the minutes after midnight are day 366, 1 January 2025,
      // Wednesday's map; the report year's special 1 January must not leak into them.
      {"leap year, past 31 December", "DATE 31.12.2024 START 23:59:00 END 00:02:00 DURATION 3 min, 0 sec", 12, 2024,
       {}, {{0, 1}}, {{'b', 180, 1}}, 1},
      {"leap year, into the following year's holiday",
       "DATE 31.12.2024 START 23:59:00 END 00:02:00 DURATION 3 min, 0 sec", 12, 2024, {{366, 1}}, {},
       {{'b', 60, 1}, {'e', 120, 1}}, 1},
      {"leap year, entry 365 is 31 December", "DATE 31.12.2024 START 23:59:00 END 00:02:00 DURATION 3 min, 0 sec", 12,
       2024, {{365, 1}}, {}, {{'e', 60, 1}, {'b', 120, 1}}, 1},
      // 31 December 2023 is a Sunday: the minutes after midnight are day 365, 1 January 2024.
      {"non-leap year, past 31 December", "DATE 31.12.2023 START 23:59:00 END 00:02:00 DURATION 3 min, 0 sec", 12,
       2023, {}, {}, {{'d', 60, 1}, {'b', 120, 1}}, 1},
      {"non-leap year, into the following year's holiday",
       "DATE 31.12.2023 START 23:59:00 END 00:02:00 DURATION 3 min, 0 sec", 12, 2023, {{365, 1}}, {},
       {{'d', 60, 1}, {'e', 120, 1}}, 1},
      {"non-leap year, into the following year's special day",
       "DATE 31.12.2023 START 23:59:00 END 00:02:00 DURATION 3 min, 0 sec", 12, 2023, {{365, 1}}, {{365, 1}},
       {{'d', 60, 1}, {'f', 120, 1}}, 1},
      // 31 December 1998 is a Thursday: from 23:00 at night rate into a holiday 1 January 1999.
      {"New Year's Eve 1998 into a holiday", "DATE 31.12.1998 START 23:00:00 END 01:00:00 DURATION 120 min, 0 sec", 12,
       1998, {{365, 1}}, {}, {{'b', 3600, 15}, {'e', 3600, 12}}, 27},
  };
  for (const ChargeCase& c : cases) {
    TariffPlan plan = weekPlan();
    plan.daysInYear = c.year % 4 == 0 ? 366 : 365;  // the years here are leap years when divisible by 4
    for (const DayEntry& entry : c.holidays) {
      if (entry.day < plan.daysInYear) {
        plan.holidays[static_cast<std::size_t>(entry.day)] = entry.value;
      } else {
        plan.followingHolidays[static_cast<std::size_t>(entry.day - plan.daysInYear)] = entry.value;
      }
    }
    for (const DayEntry& entry : c.specialDays) {
      if (entry.day < plan.daysInYear) {
        plan.specialDays[static_cast<std::size_t>(entry.day)] = entry.value;
      } else {
        plan.followingSpecialDays[static_cast<std::size_t>(entry.day - plan.daysInYear)] = entry.value;
      }
    }
    HostUsage usage;
    chargeOnce(recordOf(c.line, c.month, c.year), plan, usage);

    HostUsage expected;
    for (const LevelFigures& figures : c.levels) {
      expected.secondsPerLevel[levelOf(figures.level)] = figures.seconds;
      expected.unitsPerLevel[levelOf(figures.level)] = figures.units;
      expected.totalSeconds += figures.seconds;
    }
    EXPECT_EQ(usage.secondsPerLevel, expected.secondsPerLevel) << c.what;
    EXPECT_EQ(usage.unitsPerLevel, expected.unitsPerLevel) << c.what;
    EXPECT_EQ(usage.totalSeconds, expected.totalSeconds) << c.what;
    EXPECT_EQ(usage.totalUnits, c.totalUnits) << c.what;
  }
}

TEST(Charging, UsageAddsUpOverConnections) {
  const TariffPlan plan = weekPlan();
  HostUsage usage;
  for (int i = 0; i < 3; ++i) {
    chargeOnce(recordOf("DATE 15.04.1998 START 10:00:00 END 10:00:45 DURATION 0 min, 45 sec", 4, 1998), plan,
                     usage);
  }
  // Each connection is rounded on its own: three times 0.5 units make 3 units, not 2.
  EXPECT_EQ(usage.secondsPerLevel[0], 135);
  EXPECT_EQ(usage.unitsPerLevel[0], 3);
  EXPECT_EQ(usage.totalSeconds, 135);
  EXPECT_EQ(usage.totalUnits, 3);
}

// The log behind the sample report: level a "Day" 90 s per unit from 08:00 to 18:00 on Monday to
// Friday, level b "Night" 240 s per unit at all other times.
TEST(Charging, SampleLogGivesOneUnitLessInTotalThanItsLevels) {
  TariffPlan plan;
  plan.unitPrice = 0.12;
  defineLevel(plan, 'a', 90);
  defineLevel(plan, 'b', 240);
  for (DayType weekday = 1; weekday <= 5; ++weekday) {
    setMap(plan, weekday, 'b', 0, 8 * kHour);
    setMap(plan, weekday, 'a', 8 * kHour, 18 * kHour);
    setMap(plan, weekday, 'b', 18 * kHour);
  }
  setMap(plan, 0, 'b');
  setMap(plan, 6, 'b');
  setMap(plan, kHolidayDayType, 'b');
  const char* const log[] = {
      "DATE 31.03.1998 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec",
      "DATE 06.04.1998 START 09:00:00 END 10:00:00 DURATION 60 min, 0 sec",
      "DATE 07.04.1998 START 14:00:00 END 15:14:18 DURATION 74 min, 18 sec",
      "Connection failed: no carrier",
      "DATE 08.04.1998 START 17:59:15 END 18:01:48 DURATION 2 min, 33 sec",
      "DATE 18.04.1998 START 20:00:00 END 20:40:00 DURATION 40 min, 0 sec",
      "DATE 21.04.1998 START 22:30:00 END 22:50:17 DURATION 20 min, 17 sec",
      "DATE 01.05.1998 START 09:00:00 END 09:30:00 DURATION 30 min, 0 sec",
  };
  HostUsage usage;
  int charged = 0;
  for (const char* line : log) {
    ConnectionRecord record;
    if (!parseConnectionLine(line, record, 4, 1998)) continue;
    chargeOnce(record, plan, usage);
    ++charged;
  }
  EXPECT_EQ(charged, 5);
  EXPECT_EQ(usage.secondsPerLevel[0], 8103);
  EXPECT_EQ(usage.unitsPerLevel[0], 91);
  EXPECT_EQ(usage.secondsPerLevel[1], 3725);
  EXPECT_EQ(usage.unitsPerLevel[1], 17);
  EXPECT_EQ(usage.totalSeconds, 11828);
  EXPECT_EQ(usage.totalUnits, 107);
}

// The plain way: every second on its own, its day and minute taken from the calendar position,
// the seconds of each minute gathered into one piece whose units are added when the minute ends.
ConnectionCharge secondBySecond(const ConnectionRecord& record, const TariffPlan& plan, HostUsage& usage) {
  ConnectionCharge charge;
  std::int64_t pieceMinute = -1;
  int pieceLevel = 0;
  int pieceSeconds = 0;
  const auto flush = [&] {
    if (pieceMinute < 0) return;
    const double units = pieceSeconds / plan.levels[static_cast<std::size_t>(pieceLevel)].secondsPerUnit;
    charge.rawUnitsTotal += units;
    charge.rawUnitsPerLevel[static_cast<std::size_t>(pieceLevel)] += units;
    usage.secondsPerLevel[static_cast<std::size_t>(pieceLevel)] += pieceSeconds;
    usage.totalSeconds += pieceSeconds;
  };
  for (std::int64_t second = record.startSecond; second < record.endSecond; ++second) {
    const std::int64_t date = second / 86400;  // days since the Sunday of the start's week
    const std::int64_t day = record.startDay + date - record.startSecond / 86400;
    DayType dayType = static_cast<DayType>(date % 7);
    const bool following = day >= plan.daysInYear;
    const std::int64_t index = following ? day - plan.daysInYear : day;
    if (index < kDayTableSize) {
      const auto at = static_cast<std::size_t>(index);
      const int special = following ? plan.followingSpecialDays[at] : plan.specialDays[at];
      if (special != 0) {
        dayType = kHolidayDayType + special;
      } else if ((following ? plan.followingHolidays[at] : plan.holidays[at]) == 1) {
        dayType = kHolidayDayType;
      }
    }
    const std::int64_t minuteOfDay = second % 86400 / 60;
    const int level = plan.dayMaps[static_cast<std::size_t>(dayType * kMinutesPerDay + minuteOfDay)];
    if (second / 60 != pieceMinute) {
      flush();
      pieceMinute = second / 60;
      pieceLevel = level;
      pieceSeconds = 0;
    }
    ++pieceSeconds;
  }
  flush();
  return charge;
}

// A plan whose maps change level at random minutes, with awkward seconds per unit, and a month
// full of holidays and special days.
TariffPlan busyPlan(std::mt19937& random) {
  TariffPlan plan;
  plan.unitPrice = 0.12;
  const double secondsPerUnit[] = {90, 240, 7.3, 0.37, 13.1, 1000.0 / 3, 0.001, 59.99};
  for (std::size_t level = 0; level < std::size(secondsPerUnit); ++level) {
    defineLevel(plan, static_cast<char>('a' + level), secondsPerUnit[level]);
  }
  std::uniform_int_distribution<int> levelOfRun(0, static_cast<int>(std::size(secondsPerUnit)) - 1);
  std::uniform_int_distribution<int> runLength(1, 300);
  for (std::size_t minute = 0; minute < plan.dayMaps.size();) {
    const auto level = static_cast<std::uint8_t>(levelOfRun(random));
    for (int n = runLength(random); n > 0 && minute < plan.dayMaps.size(); --n) plan.dayMaps[minute++] = level;
  }
  // May 1998 is days 120 to 150.
  for (int day : {120, 124, 131, 139, 150, 151}) plan.holidays[static_cast<std::size_t>(day)] = 1;
  plan.holidays[135] = 2;
  for (int day : {125, 131, 140, 149}) {
    plan.specialDays[static_cast<std::size_t>(day)] = static_cast<std::uint8_t>(day % 26 + 1);
  }
  return plan;
}

// What the charging kept of earlier connections of the same plan, as the log loop keeps it: in the
// memo of a replay and in a charger.
struct SharedCharging {
  explicit SharedCharging(const TariffPlan& plan) : charger(plan) {}
  ChargingMemo memo;
  Charger charger;
};

void expectSameAsSecondBySecond(const ConnectionRecord& record, const TariffPlan& plan,
                                SharedCharging* shared = nullptr) {
  HostUsage fast;
  HostUsage slow;
  const ConnectionCharge fastCharge = replayConnection(record, plan, fast);
  const ConnectionCharge slowCharge = secondBySecond(record, plan, slow);
  ASSERT_EQ(fastCharge.rawUnitsPerLevel, slowCharge.rawUnitsPerLevel) << record.startSecond << ' ' << record.endSecond;
  ASSERT_EQ(fastCharge.rawUnitsTotal, slowCharge.rawUnitsTotal) << record.startSecond << ' ' << record.endSecond;
  addConnectionUnits(fastCharge, fast);
  addConnectionUnits(slowCharge, slow);
  ASSERT_EQ(fast.secondsPerLevel, slow.secondsPerLevel);
  ASSERT_EQ(fast.unitsPerLevel, slow.unitsPerLevel);
  ASSERT_EQ(fast.totalSeconds, slow.totalSeconds);
  ASSERT_EQ(fast.totalUnits, slow.totalUnits);
  ASSERT_EQ(fast.totalSeconds, record.endSecond - record.startSecond);
  HostUsage charged;
  chargeOnce(record, plan, charged);
  ASSERT_EQ(charged.secondsPerLevel, slow.secondsPerLevel);
  ASSERT_EQ(charged.unitsPerLevel, slow.unitsPerLevel);
  ASSERT_EQ(charged.totalSeconds, slow.totalSeconds);
  ASSERT_EQ(charged.totalUnits, slow.totalUnits);
  if (shared == nullptr) return;
  HostUsage replayedWithShared;
  const ConnectionCharge sharedCharge = replayConnection(record, plan, shared->memo, replayedWithShared);
  ASSERT_EQ(sharedCharge.rawUnitsPerLevel, slowCharge.rawUnitsPerLevel)
      << record.startSecond << ' ' << record.endSecond;
  ASSERT_EQ(sharedCharge.rawUnitsTotal, slowCharge.rawUnitsTotal) << record.startSecond << ' ' << record.endSecond;
  HostUsage chargedWithShared;
  shared->charger.charge(record, chargedWithShared);
  ASSERT_EQ(chargedWithShared.secondsPerLevel, slow.secondsPerLevel);
  ASSERT_EQ(chargedWithShared.unitsPerLevel, slow.unitsPerLevel);
  ASSERT_EQ(chargedWithShared.totalSeconds, slow.totalSeconds);
  ASSERT_EQ(chargedWithShared.totalUnits, slow.totalUnits);
}

TEST(Charging, MonthLongConnectionEqualsSecondBySecondCharging) {
  std::mt19937 random(1998);
  const TariffPlan plan = busyPlan(random);
  const ConnectionRecord month =
      recordOf("DATE 01.05.1998 START 00:00:00 END 00:00:00 DURATION 44640 min, 0 sec", 5, 1998);
  ASSERT_EQ(month.endSecond - month.startSecond, 31 * 86400 - 1);
  expectSameAsSecondBySecond(month, plan);

  // Connections of random start and length, clipped to May.
  std::uniform_int_distribution<int> day(1, 31);
  std::uniform_int_distribution<int> clock(0, 86399);
  std::uniform_int_distribution<int> length(0, 12 * 86400);
  SharedCharging shared(plan);
  for (int i = 0; i < 20; ++i) {
    const int start = clock(random);
    const int seconds = i % 4 == 0 ? length(random) % 200 : length(random);
    const int end = (start + seconds) % 86400;
    char line[200];
    std::snprintf(line, sizeof line, "DATE %d.05.1998 START %d:%d:%d END %d:%d:%d DURATION %d min, %d sec",
                  day(random), start / 3600, start / 60 % 60, start % 60, end / 3600, end / 60 % 60, end % 60,
                  seconds / 60, seconds % 60);
    expectSameAsSecondBySecond(recordOf(line, 5, 1998), plan, &shared);
  }
}

TEST(Charging, ConnectionsWithinADayEqualSecondBySecondCharging) {
  // Every day of May 1998 (weekdays, weekend, holidays, special days), with connections that stay
  // inside one minute, end on their own day (up to its last second), or run past midnight.
  std::mt19937 random(19980501);
  const TariffPlan plan = busyPlan(random);
  std::uniform_int_distribution<int> clock(0, 86399);
  std::uniform_int_distribution<int> length(0, 3 * 3600);
  SharedCharging shared(plan);
  for (int day = 1; day <= 31; ++day) {
    for (int i = 0; i < 12; ++i) {
      int start = clock(random);
      int seconds = length(random);
      if (i == 0) seconds %= 60 - start % 60;         // the same minute
      if (i == 1) seconds = 86399 - start;            // to the day's last second
      if (i == 2) start = 86400 - 1 - seconds % 600;  // from late evening, most past midnight
      const int end = (start + seconds) % 86400;
      char line[200];
      std::snprintf(line, sizeof line, "DATE %d.05.1998 START %d:%d:%d END %d:%d:%d DURATION %d min, %d sec", day,
                    start / 3600, start / 60 % 60, start % 60, end / 3600, end / 60 % 60, end % 60, seconds / 60,
                    seconds % 60);
      expectSameAsSecondBySecond(recordOf(line, 5, 1998), plan, &shared);
    }
  }
}

TEST(Charging, RunsOfMinutesKeptOverConnectionsEqualSecondBySecondCharging) {
  // Connections that start in the same second of a minute at the same level, so that they share
  // the kept sums of their first run: shorter and longer than what was kept before, as long as
  // what is kept and longer, ending at the change of level, past it and back to the first level.
  TariffPlan plan;
  plan.unitPrice = 0.12;
  defineLevel(plan, 'a', 7.3);
  defineLevel(plan, 'b', 1000.0 / 3);
  std::fill(plan.dayMaps.begin(), plan.dayMaps.end(), std::uint8_t{0});
  for (int day = 0; day < kDayTypeCount; ++day) {
    const auto dayStart = plan.dayMaps.begin() + day * kMinutesPerDay;
    std::fill(dayStart + 10 * 60, dayStart + 12 * 60, std::uint8_t{1});
  }
  SharedCharging shared(plan);
  for (const int startMinute : {8 * 60, 9 * 60 + 50, 11 * 60}) {
    for (const int startSecond : {0, 17, 59}) {
      for (const int minutes : {5, 1, 70, 63, 64, 62, 0, 200, 10, 130, 1439, 3000, 12}) {
        const std::int64_t start = 86400 * 2 + startMinute * 60 + startSecond;
        for (const int extra : {0, 1, 59}) {
          const std::int64_t end = start + minutes * 60 + extra;
          const ConnectionRecord record{start, end, 12, 12 + end / 86400 - start / 86400};
          expectSameAsSecondBySecond(record, plan, &shared);
        }
      }
    }
  }
}

TEST(Charging, ConnectionsFromEveryMinuteOfADayOfShortRunsEqualSecondBySecondCharging) {
  // Runs of one to five minutes at changing levels, and a connection of a few minutes from every
  // minute of the day, in an order that reaches each run first at its start, its middle or its end.
  TariffPlan plan;
  plan.unitPrice = 0.12;
  defineLevel(plan, 'a', 90);
  defineLevel(plan, 'b', 7.3);
  defineLevel(plan, 'c', 1000.0 / 3);
  for (std::size_t minute = 0, run = 0; minute < plan.dayMaps.size(); ++run) {
    for (std::size_t n = run % 5 + 1; n > 0 && minute < plan.dayMaps.size(); --n) {
      plan.dayMaps[minute++] = static_cast<std::uint8_t>(run * 7 % 3);
    }
  }
  std::vector<int> startMinutes(kMinutesPerDay);
  for (int minute = 0; minute < kMinutesPerDay; ++minute) startMinutes[static_cast<std::size_t>(minute)] = minute;
  std::mt19937 random(1440);
  std::shuffle(startMinutes.begin(), startMinutes.end(), random);
  SharedCharging shared(plan);
  for (const int minute : startMinutes) {
    const std::int64_t start = 86400 * 3 + minute * 60 + minute % 60;
    const std::int64_t end = std::min<std::int64_t>(start + 30 + 53 * (minute % 9), 86400 * 4 - 1);
    expectSameAsSecondBySecond(ConnectionRecord{start, end, 40, 40}, plan, &shared);
  }
}

}  // namespace
}  // namespace telmony

namespace telmony {
namespace {

// The rounding without a library call must agree with ceil(raw - 0.01) on every amount a
// connection can reach: exact whole numbers, amounts just within and just past the tolerance,
// amounts below the tolerance, and large amounts.
TEST(Rounding, WholeUnitsEqualsTheCeilingOfTheAmountLessTheTolerance) {
  std::vector<double> amounts = {0.0,   0.005, 0.01,  0.0100001, 0.011, 0.5,  0.99, 1.0,  1.01,
                                 1.011, 1.5,   2.0,   2.0099999, 2.01,  2.02, 107.0, 3.0e9, 2.5e9 + 0.01,
                                 60.0 / 90.0 * 3, 0.125 + 60.0 / 360.0};
  for (double whole = 1.0; whole < 1.0e6; whole *= 7.0) {
    for (double offset : {-1.0e-9, 0.0, 0.01, 0.01 + 1.0e-12, 0.02}) amounts.push_back(whole + offset);
    amounts.push_back(std::nextafter(whole + 0.01, 0.0));
    amounts.push_back(std::nextafter(whole + 0.01, 1.0e12));
  }
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> spread(0.0, 50000.0);
  for (int i = 0; i < 100000; ++i) amounts.push_back(spread(random));
  for (double amount : amounts) {
    ASSERT_EQ(wholeUnits(amount), static_cast<std::int64_t>(std::ceil(amount - 0.01))) << std::hexfloat << amount;
  }
}

}  // namespace
}  // namespace telmony
