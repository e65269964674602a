#include "accounting/log_charging.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/month.h"
#include "base/diagnostic.h"
#include "support/temp_tree.h"
#include "tariff/section.h"

namespace telmony {
namespace {

// Levels that differ by the kind of day, so that every holiday, special day and weekday shows in the
// figures: Good Friday and Easter Monday, 1 May, Christmas, 1 and 6 January, and the two eves.
const Lines kSection = {
    "u 0.10 EUR\n",     "t a 60 Day\n",      "t b 120 Night\n",   "t c 300 Holiday\n", "t d 45 Eve\n",
    "d 12345 b 8 a 18 b\n", "d 06 b 10 a 16 b\n", "d 7 c\n",          "d h d 14 b\n",      "h 1.1\n",
    "h 6.1\n",          "h -2.e\n",          "h 1.e\n",           "h 1.5\n",           "h 25.12\n",
    "h 26.12\n",        "s h 24.12\n",       "s h 31.12\n",
};

TariffPlan planFor(int year) {
  TariffPlan plan;
  DiagnosticList diagnostics;
  readTariffSection(kSection, plan, year, diagnostics);
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_TRUE(validateTariffPlan(plan, diagnostics));
  return plan;
}

struct LoggedConnection {
  std::string line;
  CivilDate date;
};

std::string logLine(const CivilDate& date, std::int64_t start, std::int64_t duration) {
  const std::int64_t end = (start + duration) % 86400;
  char text[128];
  std::snprintf(text, sizeof text, "DATE %02d.%02d.%04d START %02d:%02d:%02d END %02d:%02d:%02d DURATION %d min, %d sec\n",
                date.day, date.month, static_cast<int>(date.year), static_cast<int>(start / 3600),
                static_cast<int>(start / 60 % 60), static_cast<int>(start % 60), static_cast<int>(end / 3600),
                static_cast<int>(end / 60 % 60), static_cast<int>(end % 60), static_cast<int>(duration / 60),
                static_cast<int>(duration % 60));
  return text;
}

// Connections of under half a day on every day from `first` to `last` (day counts since 1970),
// some of them across midnight, and one from 23:30 on each day, which crosses into the next.
std::vector<LoggedConnection> connectionsOf(std::int64_t first, std::int64_t last, std::mt19937& random) {
  std::vector<LoggedConnection> connections;
  for (std::int64_t day = first; day <= last; ++day) {
    const CivilDate date = civilDate(day);
    for (int i = 0; i < 4; ++i) {
      const std::int64_t start = std::uniform_int_distribution<std::int64_t>(0, 86399)(random);
      const std::int64_t duration = std::uniform_int_distribution<std::int64_t>(1, 5 * 3600)(random);
      connections.push_back({logLine(date, start, duration), date});
    }
    connections.push_back({logLine(date, 23 * 3600 + 30 * 60, 3600), date});
  }
  return connections;
}

class PeriodCharging : public TempTreeTest {};

// A billing period charges each of its connections exactly as the report of the connection's own
// month does: its figures are the sums of theirs, level by level.
TEST_F(PeriodCharging, FiguresAreTheSumsOfTheConnectionsMonthReports) {
  std::mt19937 random(19980410);
  const struct {
    ReportMonth period;
    const char* what;
    std::size_t levelsMet;  // levels a, b, ... that its days use
  } periods[] = {
      {{4, 1998, 10}, "10.04.1998 to 09.05.1998: Good Friday, Easter Monday, 1 May", 3},
      {{12, 1998, 10}, "10.12.1998 to 09.01.1999: Christmas, the eves, 1 and 6 January 1999", 4},
  };
  for (const auto& p : periods) {
    const std::int64_t first = civilDays(p.period.billingDay, p.period.month, p.period.year);
    const std::int64_t last = civilDays(p.period.billingDay, p.period.month + 1, p.period.year) - 1;
    // The log holds the days around the period too; only the period's own connections count.
    const std::vector<LoggedConnection> inside = connectionsOf(first, last, random);
    std::string log;
    for (const LoggedConnection& c : connectionsOf(first - 3, first - 1, random)) log += c.line;
    for (const LoggedConnection& c : inside) log += c.line;
    for (const LoggedConnection& c : connectionsOf(last + 1, last + 3, random)) log += c.line;
    writeFile("host.log", log);

    HostUsage expected;
    for (const LoggedConnection& c : inside) {
      const TariffPlan plan = planFor(static_cast<int>(c.date.year));
      Charger charger(plan);
      ConnectionRecord record;
      ASSERT_TRUE(parseConnectionLine(c.line, record, reportDaysOf({.month = c.date.month, .year = static_cast<int>(c.date.year), .billingDay = 1})))
          << c.line;
      HostUsage own;
      addUsage(expected, own, charger.charge(record, own));
    }

    const TariffPlan plan = planFor(p.period.year);
    Charger charger(plan);
    HostUsage usage;
    std::optional<LineReader> reader = LineReader::open("host.log");
    ASSERT_TRUE(reader);
    chargeLog(*reader, reportDaysOf(p.period), charger, usage);

    EXPECT_EQ(usage.secondsPerLevel, expected.secondsPerLevel) << p.what;
    EXPECT_EQ(usage.unitsPerLevel, expected.unitsPerLevel) << p.what;
    EXPECT_EQ(usage.totalSeconds, expected.totalSeconds) << p.what;
    EXPECT_EQ(usage.totalUnits, expected.totalUnits) << p.what;
    // Every kind of day was met.
    for (std::size_t level = 0; level < p.levelsMet; ++level) EXPECT_GT(usage.secondsPerLevel[level], 0) << p.what << level;
  }
}

// The months of one reading each get what a reading of the month alone gives it: the same sums, and
// the same connections in the order of the log, whether an entry only sums or looks at each
// connection, and whether the entries are calendar months or a billing period over two of them.
TEST_F(PeriodCharging, EachEntryOfOneReadingGetsWhatItsMonthAloneGets) {
  std::mt19937 random(19981101);
  std::string log;
  for (const LoggedConnection& c : connectionsOf(civilDays(25, 10, 1998), civilDays(5, 2, 1999), random)) log += c.line;
  writeFile("host.log", log);
  const struct {
    ReportMonth month;
    bool looksAtEach;  // a receiver of single connections
  } entries[] = {
      {{11, 1998, 1}, false}, {{12, 1998, 1}, true}, {{12, 1998, 10}, false}, {{1, 1999, 1}, false}, {{1, 1999, 1}, true},
  };
  struct Charged {
    ReportDays days;
    std::unique_ptr<TariffPlan> plan;  // where the charger finds it, however the charging is moved
    std::unique_ptr<Charger> charger;
    HostUsage usage;
    std::vector<std::size_t> lines;  // of the connections received
  };
  const auto chargingOf = [](const ReportMonth& month) {
    Charged charged{reportDaysOf(month), std::make_unique<TariffPlan>(planFor(month.year)), nullptr, {}, {}};
    charged.charger = std::make_unique<Charger>(*charged.plan);
    return charged;
  };
  std::vector<Charged> together;
  for (const auto& entry : entries) together.push_back(chargingOf(entry.month));
  std::vector<MonthCharging> pass;
  for (std::size_t i = 0; i < together.size(); ++i) {
    ConnectionReceiver receiver;
    if (entries[i].looksAtEach) {
      receiver = [&lines = together[i].lines](const ChargedConnection& connection) { lines.push_back(connection.line); };
    }
    pass.push_back({&together[i].days, together[i].charger.get(), &together[i].usage, receiver});
  }
  std::optional<LineReader> reader = LineReader::open("host.log");
  ASSERT_TRUE(reader);
  chargeLogMonths(*reader, pass);

  for (std::size_t i = 0; i < together.size(); ++i) {
    Charged alone = chargingOf(entries[i].month);
    reader = LineReader::open("host.log");
    ASSERT_TRUE(reader);
    ConnectionReceiver receiver;
    if (entries[i].looksAtEach) {
      receiver = [&alone](const ChargedConnection& connection) { alone.lines.push_back(connection.line); };
    }
    chargeLog(*reader, alone.days, *alone.charger, alone.usage, receiver);
    const std::string what = std::to_string(entries[i].month.month) + "." + std::to_string(entries[i].month.year) +
                             " from day " + std::to_string(entries[i].month.billingDay);
    EXPECT_GT(alone.usage.totalUnits, 0) << what;
    EXPECT_EQ(together[i].usage.secondsPerLevel, alone.usage.secondsPerLevel) << what;
    EXPECT_EQ(together[i].usage.unitsPerLevel, alone.usage.unitsPerLevel) << what;
    EXPECT_EQ(together[i].usage.totalUnits, alone.usage.totalUnits) << what;
    EXPECT_EQ(together[i].lines, alone.lines) << what;
    EXPECT_EQ(alone.lines.empty(), !entries[i].looksAtEach) << what;
  }
}

}  // namespace
}  // namespace telmony
