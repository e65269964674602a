#include "report/text_report.h"

#include <gtest/gtest.h>

#include "io/writer.h"

#include <sstream>
#include <string>
#include <vector>

namespace telmony {
namespace {

TEST(HostReportDuration, SplitsSecondsIntoHoursMinutesAndSeconds) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "   0h  0m  0s"},
      {8103, "   2h 15m  3s"},
      {3725, "   1h  2m  5s"},
      {3599, "   0h 59m 59s"},
      {3600, "   1h  0m  0s"},
      {9999 * 3600 + 59 * 60 + 59, "9999h 59m 59s"},
      // Five-digit hours and more widen the text; seconds beyond an int still add up.
      {10000 * 3600 + 61, "10000h  1m  1s"},
      {3000000000LL * 3600 + 7, "3000000000h  0m  7s"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDuration(c.seconds), c.text) << c.seconds;
}

struct Level {
  char letter;
  double secondsPerUnit;
  std::string name;
  std::int64_t seconds;
  std::int64_t units;
};

struct Host {
  double unitPrice = 0.12;
  int precision = 2;
  std::string currency = "DM";
  std::vector<Level> levels;
  std::int64_t totalSeconds = 0;
  std::int64_t totalUnits = 0;
};

std::string reportOf(const Host& host, const ReportMonth& month = {4, 1998}, std::string_view name = "default") {
  TariffPlan plan;
  plan.unitPrice = host.unitPrice;
  plan.precision = host.precision;
  plan.currency = host.currency;
  HostUsage usage;
  for (const Level& level : host.levels) {
    const auto index = static_cast<std::size_t>(level.letter - 'a');
    plan.levels[index].secondsPerUnit = level.secondsPerUnit;
    plan.levels[index].name = level.name;
    usage.secondsPerLevel[index] = level.seconds;
    usage.unitsPerLevel[index] = level.units;
  }
  usage.totalSeconds = host.totalSeconds;
  usage.totalUnits = host.totalUnits;
  StringWriter captured;
  printHostReport(captured.writer(), hostResultOf(month, name, plan, usage));
  return captured.text();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(HostReport, PrintsTheDayAndNightExampleExactly) {
  Host host;
  host.levels = {{'b', 240, "Night", 3725, 17}, {'a', 90, "Day", 8103, 91}};
  host.totalSeconds = 11828;
  host.totalUnits = 107;
  EXPECT_EQ(reportOf(host),
            "\n"
            "Month: April 1998\n"
            "Host definition: default\n"
            "\n"
            "Tariff                Time (sec)   Sec/Unit   Units   Cost ( DM)\n"
            "----------------------------------------------------------------\n"
            "Day                   2h 15m  3s      90.00      91        10.92\n"
            "Night                 1h  2m  5s     240.00      17         2.04\n"
            "----------------------------------------------------------------\n"
            "Total                 3h 17m  8s                107        12.84\n"
            "****************************************************************\n");
}

TEST(HostReport, ListsEveryNamedLevelInLetterOrderWithNamesCutOrPaddedToSixteen) {
  Host host;
  host.precision = 0;
  host.unitPrice = 3;
  host.currency = "X";
  host.levels = {
      {'z', 60, "Zed", 36000000 + 61, 600001},
      {'c', 0.125, "Never used", 0, 0},
      {'a', 12.345678, "A name much longer than sixteen", 59, 1},
      {'b', 1e6, "Two words", 7200, 0},
  };
  host.totalSeconds = 36007320;
  host.totalUnits = 600002;
  EXPECT_EQ(reportOf(host, {12, 2089}, "my host"),
            "\n"
            "Month: December 2089\n"
            "Host definition: my host\n"
            "\n"
            "Tariff                Time (sec)   Sec/Unit   Units   Cost (  X)\n"
            "----------------------------------------------------------------\n"
            "A name much long      0h  0m 59s      12.35       1            3\n"
            "Two words             2h  0m  0s 1000000.00       0            0\n"
            "Never used            0h  0m  0s       0.12       0            0\n"
            "Zed               10000h  1m  1s      60.00  600001      1800003\n"
            "----------------------------------------------------------------\n"
            "Total             10002h  2m  0s             600002      1800006\n"
            "****************************************************************\n");
}

TEST(HostReport, TheCostHeaderPadsShortCurrenciesToThreeAndPrintsLongerOnesWhole) {
  const struct {
    const char* currency;
    const char* header;
  } cases[] = {
      {"", "Tariff                Time (sec)   Sec/Unit   Units   Cost (   )"},
      {"X", "Tariff                Time (sec)   Sec/Unit   Units   Cost (  X)"},
      {"CHF", "Tariff                Time (sec)   Sec/Unit   Units   Cost (CHF)"},
      {"Euros", "Tariff                Time (sec)   Sec/Unit   Units   Cost (Euros)"},
  };
  for (const auto& c : cases) {
    Host host;
    host.currency = c.currency;
    host.levels = {{'a', 90, "Day", 100, 2}};
    host.totalSeconds = 100;
    host.totalUnits = 2;
    const std::vector<std::string> lines = linesOf(reportOf(host));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[4], c.header);
    // The rows keep their width whatever the header does.
    EXPECT_EQ(lines[6], "Day                   0h  1m 40s      90.00       2         0.24");
  }
}

TEST(HostReport, CostsFollowThePricePrecision) {
  const struct {
    int precision;
    double unitPrice;
    const char* totalRow;
  } cases[] = {
      {0, 0.5, "Total                 0h  0m  0s                  3            2"},
      {1, 0.5, "Total                 0h  0m  0s                  3          1.5"},
      {3, 0.125, "Total                 0h  0m  0s                  3        0.375"},
  };
  for (const auto& c : cases) {
    Host host;
    host.precision = c.precision;
    host.unitPrice = c.unitPrice;
    host.totalUnits = 3;
    const std::vector<std::string> lines = linesOf(reportOf(host));
    // Without a named level the table has no rows between its rules.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[5], std::string(64, '-'));
    EXPECT_EQ(lines[6], std::string(64, '-'));
    EXPECT_EQ(lines[7], c.totalRow) << c.precision;
  }
}

}  // namespace
}  // namespace telmony
