/*
 * Checks the text report as exact strings, from a single duration up to a host's cost table and
 * its view of connections. The table tests fill a tariff plan and usage by hand and go straight to
 * printing, so they can choose levels and totals freely. The connection tests take the long way:
 * they read a tariff section and a log file, charge the log and hand each connection to the text
 * output in turn. Reports are then split into lines and compared by position or as a block, and
 * connection rows are also parsed back into numbers to prove that parts sum to their whole.
 */
#include "report/text_report.h"

#include <gtest/gtest.h>

#include "io/writer.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/log_charging.h"
#include "support/temp_tree.h"
#include "tariff/section.h"

namespace telmony {
namespace {

// 8103 is 2 * 3600 + 903, and 903 is 15 * 60 + 3, hence 2h 15m 3s. 3599 and 3600 stand on either
// side of the carry from minutes into hours.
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

// The quick text of a duration against the printf conversion it stands for, around every edge of
// its fields and of the quick path, negative durations included.
TEST(HostReportDuration, WritesWhatPrintfWrites) {
  // Division truncates toward zero, so each field of a negative duration carries its own sign:
  // -3601 gives -1 hour, 0 minutes and -1 second, printed as "  -1h  0m -1s". The halved limits
  // reach hour counts far wider than the four columns.
  std::vector<std::int64_t> seconds = {-1, -59, -60, -61, -3600, -3601, INT64_MIN / 2, INT64_MAX / 2};
  // Each hour count where the text gains a digit is paired with the rests where minutes or seconds
  // do. 9999 with 3599 is the last duration of four-digit hours, and 10000 with 0 the one right
  // after it.
  for (const std::int64_t hours : {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000}) {
    for (const std::int64_t rest : {0, 1, 9, 10, 59, 60, 599, 600, 3599}) seconds.push_back(hours * 3600 + rest);
  }
  // The seed is fixed, and the standard defines this engine's sequence, so each run tests the same
  // values and a failure can be repeated.
  std::mt19937_64 random(20261218);
  // The values run from -1000 to 39998999, which is a little over 11110 hours, so both negative
  // and five-digit hours can turn up. The cast comes before the subtraction because the engine's
  // result is unsigned and would wrap below zero.
  for (int i = 0; i < 1000; ++i) seconds.push_back(static_cast<std::int64_t>(random() % 40000000) - 1000);
  for (const std::int64_t value : seconds) {
    char expected[96];
    // The expected text is computed here rather than listed, so formatDuration must agree with
    // these three conversions for any value, not just for chosen ones. PRId64 supplies the right
    // length for std::int64_t on each platform.
    std::snprintf(expected, sizeof expected, "%4" PRId64 "h %2" PRId64 "m %2" PRId64 "s", value / 3600,
                  (value % 3600) / 60, (value % 3600) % 60);
    EXPECT_EQ(formatDuration(value), expected) << value;
  }
}

// One row of the cost table as a test wants it. Seconds and units are given separately and nothing
// here derives one from the other, so a row may hold 7200 seconds and 0 units.
struct Level {
  char letter;
  double secondsPerUnit;
  std::string name;
  std::int64_t seconds;
  std::int64_t units;
};

// The totals are set by the test and not summed from the levels, since a real total can differ
// from the sum of its rounded rows. A host left at its defaults has no named level and no usage.
struct Host {
  double unitPrice = 0.12;
  int precision = 2;
  std::string currency = "DM";
  std::vector<Level> levels;
  std::int64_t totalSeconds = 0;
  std::int64_t totalUnits = 0;
};

// Prints the cost table of a made-up host without reading a section or charging a log, so a
// failure here points at the figures or the printing.
std::string reportOf(const Host& host, const ReportMonth& month = {4, 1998}, std::string_view name = "default") {
  TariffPlan plan;
  plan.unitPrice = host.unitPrice;
  plan.precision = host.precision;
  plan.currency = host.currency;
  HostUsage usage;
  for (const Level& level : host.levels) {
    // The letter picks the slot in the plan and in the usage alike: 'a' is 0, 'z' is 25. It must
    // be a lower-case letter, as nothing checks the index. Levels may come in any order, because
    // the slot decides their place.
    const auto index = static_cast<std::size_t>(level.letter - 'a');
    plan.levels[index].secondsPerUnit = level.secondsPerUnit;
    plan.levels[index].name = level.name;
    usage.secondsPerLevel[index] = level.seconds;
    usage.unitsPerLevel[index] = level.units;
  }
  usage.totalSeconds = host.totalSeconds;
  usage.totalUnits = host.totalUnits;
  StringWriter captured;
  // The header comes first, then the figures are set on that same result; printing needs both.
  HostResult result = hostHeaderOf(month, name, plan);
  setFigures(result, plan, usage);
  printHostReport(captured.writer(), result);
  return captured.text();
}

// A newline ends a line and does not start another, so the report's last one adds no empty entry,
// while its first one makes lines[0] empty. The table's header is therefore lines[4] and its first
// row lines[6].
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The night level is given first, yet Day must be printed first. The units add up to 91 + 17 = 108
// while the total is 107: the total row must print the host's own total and price it, 107 * 0.12 =
// 12.84, not the 12.96 that the two rows add up to.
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

// The levels come in the order z, c, a, b. A level with a name gets its row even without any
// usage, as "Never used" shows. Ten thousand hours and a million seconds per unit test columns
// filled to the brim, and with precision 0 the costs lose their decimal point: 600001 * 3 is
// 1800003.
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

// A three-letter currency makes the header exactly 64 columns wide, like the rules. "Euros" pushes
// it to 66, and the row below must not move with it.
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
    // An assertion that ends the test, because the indexing below would read past the vector if
    // the report were shorter.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[4], c.header);
    // The rows keep their width whatever the header does.
    EXPECT_EQ(lines[6], "Day                   0h  1m 40s      90.00       2         0.24");
  }
}

// Three units at each price: 1.5 prints as 2 without decimals and as 1.5 with one, and 0.375 needs
// all three. These prices are exact in binary, so no hidden error can tip the rounding.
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
    // The rule under the header and the rule above the total meet when no row stands between them.
    EXPECT_EQ(lines[5], std::string(64, '-'));
    EXPECT_EQ(lines[6], std::string(64, '-'));
    EXPECT_EQ(lines[7], c.totalRow) << c.precision;
  }
}


// Day from 08:00 to 18:00 on weekdays, Night around it, Weekend all day on Saturdays, Sundays and
// holidays such as Good Friday (10.04.1998): a weekday's midnight before a holiday changes the level.
const Lines kThreeLevels = {
    "u 0.12 DM\n", "t a 90 Day\n", "t b 240 Night\n", "t c 150 Weekend\n",
    "d 12345 b 8 a 18 b\n", "d 067 c\n", "h -2.e\n",
};

class ConnectionsView : public TempTreeTest {
 protected:
  // The text report of `log` under `section` with --connections, for April 1998.
  std::string viewOf(Lines section, const std::string& log) {
    TariffPlan plan;
    DiagnosticList diagnostics;
    readTariffSection(section, plan, 1998, diagnostics);
    // Expectations rather than assertions: a GoogleTest assertion that returns needs a void
    // function, and this one returns a string. For the same reason a log that does not open is
    // reported first and then left with an explicit return.
    EXPECT_TRUE(diagnostics.empty());
    EXPECT_TRUE(validateTariffPlan(plan, diagnostics));
    writeFile("home.log", log);
    std::optional<LineReader> reader = LineReader::open("home.log");
    EXPECT_TRUE(reader.has_value());
    if (!reader) return {};
    StringWriter captured;
    OutputOptions options;
    options.connections = true;
    TextOutput output(options, captured.writer());
    HostResult result = hostHeaderOf({4, 1998}, "home", plan);
    // The output expects this order: beginHost, then connection for each one charged, then
    // endHost. The result has just its header at this point, since the figures are not known until
    // the log has been charged.
    output.beginHost(result);
    Charger charger(plan);
    HostUsage usage;
    // The callback runs while the log is being charged, so each connection reaches the output at
    // once and is not collected first. The count is raised before the call, so the result passed
    // along already includes this connection.
    chargeLog(*reader, reportDaysOf({.month = 4, .year = 1998, .billingDay = 1}), charger, usage, [&](const ChargedConnection& connection) {
      ++result.connections;
      output.connection(result, connection);
    });
    // The usage is complete only after chargeLog returns, so the figures are set here, and before
    // endHost, which prints the table from them.
    setFigures(result, plan, usage);
    output.endHost(result);
    return captured.text();
  }
};

// The lines of the view of connections, from the line after its head's rule to the rule of its sums.
std::vector<std::string> connectionRows(const std::string& report) {
  const std::vector<std::string> lines = linesOf(report);
  std::vector<std::string> rows;
  bool inView = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The search waits for this header because the cost table above the view has rules of 64
    // dashes too, and they must not end it early. Without a view in the report the result is
    // empty.
    if (lines[i].rfind("  Line Date", 0) == 0) {
      inView = true;
      // Skipped by hand, since the rule under the header looks just like the closing one and would
      // stop the loop before the first row.
      ++i;  // the rule
      continue;
    }
    if (inView && lines[i] == std::string(64, '-')) break;
    if (inView) rows.push_back(lines[i]);
  }
  return rows;
}

// Money is held as whole hundredths, so that sums can be compared for equality, which sums of
// doubles such as 0.10 + 0.20 would not allow.
struct RowFigures {
  std::int64_t seconds = 0;
  std::int64_t units = 0;
  long cents = 0;
};

// The time, units and cost (in hundredths) of a row as printed, each 0 where the row leaves it empty.
RowFigures figuresOf(const std::string& row) {
  RowFigures figures;
  int hours = 0, minutes = 0, seconds = 0;
  // Columns 36 to 48 hold the time, 49 to 55 the units and 56 to 63 the cost; a level's name
  // starts after them and is never parsed. Rows such as "Rounding" leave the time blank, so fewer
  // than three fields are read and it stays 0. A row must reach column 56, or substr throws.
  if (std::sscanf(row.substr(36, 13).c_str(), "%dh %dm %ds", &hours, &minutes, &seconds) == 3) {
    figures.seconds = hours * 3600 + minutes * 60 + seconds;
  }
  figures.units = std::strtoll(row.substr(49, 7).c_str(), nullptr, 10);
  // Rounds instead of cutting off, because a printed amount times 100 can land just below the
  // whole number: 0.29 * 100 is 28.999999999999996 in a double.
  figures.cents = std::lround(std::strtod(row.substr(56, 8).c_str(), nullptr) * 100);
  return figures;
}

// Every connection followed by rows of its parts equals their sums, in time, units and cost.
void expectPartsAddUp(const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Seven leading blanks mark a part. A connection's row has its number right-aligned in the
    // first six columns, so its sixth column holds a digit.
    if (rows[i].rfind("       ", 0) == 0) continue;
    const RowFigures whole = figuresOf(rows[i]);
    RowFigures sum;
    std::size_t parts = 0;
    // Takes the part rows that directly follow and stops at the next connection or at the end.
    for (std::size_t j = i + 1; j < rows.size() && rows[j].rfind("       ", 0) == 0; ++j, ++parts) {
      const RowFigures part = figuresOf(rows[j]);
      sum.seconds += part.seconds;
      sum.units += part.units;
      sum.cents += part.cents;
    }
    // A connection of one level names it at the end of its own row and has nothing to add up.
    // Where rows do follow, there must be at least two, as a single part would have been named
    // that way.
    if (parts == 0) continue;
    EXPECT_GE(parts, 2u) << rows[i];
    EXPECT_EQ(sum.seconds, whole.seconds) << rows[i];
    EXPECT_EQ(sum.units, whole.units) << rows[i];
    EXPECT_EQ(sum.cents, whole.cents) << rows[i];
  }
}

// Time is turned into units per level and again for the whole, and a "Rounding" row makes up the
// difference. In the second connection 300 s of Day are 3.33 units, shown as 4, and 300 s of Night
// are 1.25, shown as 2; together 4.58 make 5, so the row says -1. In the fourth, 242 / 240 and 151
// / 150 show as 1 each, but their sum of 2.015 counts as 3, so the row says +1.
TEST_F(ConnectionsView, SplitsAConnectionOverItsLevelsAndTheRowsAddUpToIt) {
  const std::string report = viewOf(kThreeLevels,
      // One level alone: named at the end of its row.
      "DATE 14.04.1998 START 10:00:00 END 10:03:00 DURATION 3 min, 0 sec\n"
      // Across the level boundary at 18:00: 4 units of Day and 2 of Night, 5 as a whole.
      "DATE 09.04.1998 START 17:55:00 END 18:05:00 DURATION 10 min, 0 sec\n"
      // Across midnight into Good Friday: 2 units of Night and 2 of Weekend, 3 as a whole.
      "DATE 09.04.1998 START 23:55:30 END 00:04:30 DURATION 9 min, 0 sec\n"
      // Across midnight, each level a hair over one unit: 1 and 1, 3 as a whole.
      "DATE 09.04.1998 START 23:55:58 END 00:02:31 DURATION 6 min, 33 sec\n"
      // Over three levels and two midnights: Thursday's Night, Friday's holiday, Saturday.
      "DATE 09.04.1998 START 17:00:00 END 01:00:00 DURATION 1920 min, 0 sec\n"
      // Ending on the first second of the next level: of one level alone.
      "DATE 14.04.1998 START 17:55:00 END 18:00:00 DURATION 5 min, 0 sec\n"
      "DATE 14.04.1998 START 07:59:30 END 08:00:00 DURATION 0 min, 30 sec\n");
  const std::vector<std::string> rows = connectionRows(report);
  // The fifth connection divides evenly, 3600 / 90 + 21600 / 240 + 90000 / 150 = 40 + 90 + 600 =
  // 730, so it has no rounding row. Its clock times alone look like eight hours; the 32 come from
  // the logged duration.
  const std::vector<std::string> expected = {
      "     1 14.04.1998 10:00:00 10:03:00    0h  3m  0s      2    0.24  Day",
      "     2 09.04.1998 17:55:00 18:05:00    0h 10m  0s      5    0.60",
      "       Day                             0h  5m  0s      4    0.48",
      "       Night                           0h  5m  0s      2    0.24",
      "       Rounding                                       -1   -0.12",
      "     3 09.04.1998 23:55:30 00:04:30    0h  9m  0s      3    0.36",
      "       Night                           0h  4m 30s      2    0.24",
      "       Weekend                         0h  4m 30s      2    0.24",
      "       Rounding                                       -1   -0.12",
      "     4 09.04.1998 23:55:58 00:02:31    0h  6m 33s      3    0.36",
      "       Night                           0h  4m  2s      1    0.12",
      "       Weekend                         0h  2m 31s      1    0.12",
      "       Rounding                                        1    0.12",
      "     5 09.04.1998 17:00:00 01:00:00   32h  0m  0s    730   87.60",
      "       Day                             1h  0m  0s     40    4.80",
      "       Night                           6h  0m  0s     90   10.80",
      "       Weekend                        25h  0m  0s    600   72.00",
      "     6 14.04.1998 17:55:00 18:00:00    0h  5m  0s      4    0.48  Day",
      "     7 14.04.1998 07:59:30 08:00:00    0h  0m 30s      1    0.12  Night",
  };
  EXPECT_EQ(rows, expected) << report;
  // Once the rows equal the list above, this proves the list itself consistent, which guards
  // against a slip when expected figures are edited.
  expectPartsAddUp(rows);
}

// The included units are shared by the connections in log order. The first makes 1 unit, is raised
// to the minimum of 2 and uses 2 of the 3 included, leaving just the fee of 0.06. The second uses
// the last one: 5 - 1 = 4 units, 0.40 + 0.06 = 0.46. The fourth finds none left and pays all 3.
// The period's 9.90 belongs to no connection and appears in no row.
TEST_F(ConnectionsView, ShowsTheMoneyTermsThatApplyToAConnectionAsRowsThatAddUpToIt) {
  const std::string report = viewOf({"u 0.10 DM\n", "t a 60 Any time\n", "d 01234567 a\n", "$ minimum 2\n",
                                     "$ connection 0.06\n", "$ included 3\n", "$ period 9.90\n"},
      "DATE 14.04.1998 START 10:00:00 END 10:00:30 DURATION 0 min, 30 sec\n"
      "DATE 14.04.1998 START 11:00:00 END 11:05:00 DURATION 5 min, 0 sec\n"
      // No second: nothing to charge, no fee; the level in force is named all the same.
      "DATE 14.04.1998 START 12:00:00 END 12:00:00 DURATION 0 min, 0 sec\n"
      "DATE 14.04.1998 START 13:00:00 END 13:03:00 DURATION 3 min, 0 sec\n"
      // Continued from March: its April part is charged as it is, with no minimum and no fee.
      "DATE 31.03.1998 START 23:59:00 END 00:01:00 DURATION 1442 min, 0 sec\n");
  const std::vector<std::string> rows = connectionRows(report);
  // The last connection lasts 1442 minutes, of which one falls in March, so April gets 1441 units
  // at 0.10, or 144.10. With no term applied to it, it stays a single row with its level's name.
  const std::vector<std::string> expected = {
      "     1 14.04.1998 10:00:00 10:00:30    0h  0m 30s      0    0.06",
      "       Any time                        0h  0m 30s      1    0.10",
      "       Minimum 2 units                                 1    0.10",
      "       Included units                                 -2   -0.20",
      "       Connection fee                                       0.06",
      "     2 14.04.1998 11:00:00 11:05:00    0h  5m  0s      4    0.46",
      "       Any time                        0h  5m  0s      5    0.50",
      "       Included units                                 -1   -0.10",
      "       Connection fee                                       0.06",
      "     3 14.04.1998 12:00:00 12:00:00    0h  0m  0s      0    0.00  Any time",
      "     4 14.04.1998 13:00:00 13:03:00    0h  3m  0s      3    0.36",
      "       Any time                        0h  3m  0s      3    0.30",
      "       Connection fee                                       0.06",
      "     5 31.03.1998 23:59:00 00:01:00   24h  1m  0s   1441  144.10  Any time",
  };
  EXPECT_EQ(rows, expected) << report;
  // The fee rows have a cost but no time or units, which count as 0 here, so the same check covers
  // money terms as well as levels.
  expectPartsAddUp(rows);
}

}  // namespace
}  // namespace telmony
