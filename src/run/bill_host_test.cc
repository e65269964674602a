#include "run/bill_host.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "tariff/euro_plan.h"
#include "tariff/section.h"

namespace telmony {
namespace {

// A configuration of the given lines; each stands on the file line of `numbers`, as remarks and
// empty lines between them are not kept.
ConfigFile configOf(const std::vector<std::string>& lines, const std::vector<std::size_t>& numbers) {
  ConfigFile config;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    config.lines.push_back(lines[i] + "\n");
    config.lineNumbers.push_back(numbers[i]);
  }
  return config;
}

// The section that begins after the first line, read for 1999 as a report reads it.
std::unique_ptr<TariffPlan> planOf(const ConfigFile& config) {
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  readTariffSection(std::span<const std::string>(config.lines).subspan(1), *plan, 1999, diagnostics,
                    std::span<const std::size_t>(config.lineNumbers).subspan(1));
  return plan;
}

TEST(TariffLinesOf, NamesTheLinesThatMadeEachVersion) {
  // The third version's "$ from" is no date: its lines are left out, and the version after it
  // takes the lines of the second.
  const ConfigFile config = configOf({"[home]", "u 0.12 DM", "t a 60 Day", "t b 240 Night", "d 01234567 a 18 b",
                                      "u abc DM", "$ from 15.04.1999", "u 0.090 DM", "t a 90 Day", "d 06 b",
                                      "$ from 31.02.1999", "u 0.5 DM", "d 12345 b", "$ from 01.06.1999",
                                      "t b 120 Night"},
                                     {1, 3, 4, 5, 7, 8, 10, 11, 12, 14, 16, 17, 18, 20, 21});
  const std::unique_ptr<TariffPlan> plan = planOf(config);
  ASSERT_EQ(plan->later.size(), 2U);
  struct Case {
    const char* name;
    std::int64_t day;
    std::size_t unitLine;
    std::size_t levelA;
    std::size_t levelB;
    std::size_t sunday;  // the hours line of day type 0
    std::size_t monday;  // of day type 1
    const char* sundayText;
    int unitPrecision;
  };
  const Case cases[] = {
      // A rejected unit line names no line, but leaves the decimals it was read with: none.
      {"first version", civilDays(1, 4, 1999), 3, 4, 5, 7, 7, "d 01234567 a 18 b", 0},
      {"second version", civilDays(1, 5, 1999), 11, 12, 5, 14, 7, "d 06 b", 3},
      {"after a version left out", civilDays(1, 6, 1999), 11, 12, 21, 14, 7, "d 06 b", 3},
  };
  for (const Case& c : cases) {
    const TariffLines lines = tariffLinesOf(planInForce(*plan, c.day), config, 1, "t.cfg");
    EXPECT_EQ(lines.file, "t.cfg") << c.name;
    EXPECT_EQ(lines.unitLine, c.unitLine) << c.name;
    EXPECT_EQ(lines.levelLines[0], c.levelA) << c.name;
    EXPECT_EQ(lines.levelLines[1], c.levelB) << c.name;
    EXPECT_EQ(lines.levelLines[2], 0U) << c.name;
    EXPECT_EQ(lines.hoursLines[0], c.sunday) << c.name;
    EXPECT_EQ(lines.hoursLines[1], c.monday) << c.name;
    EXPECT_EQ(lines.hoursLines[kFirstSpecialDayType], 0U) << c.name;
    EXPECT_EQ(lines.hoursTexts[0], c.sundayText) << c.name;
    EXPECT_EQ(lines.hoursTexts[kFirstSpecialDayType], "") << c.name;
    EXPECT_EQ(lines.unitPrecision, c.unitPrecision) << c.name;
  }
}

// A report in euro converts a plan in marks: the unit line keeps the decimals it is written with.
TEST(TariffLinesOf, KeepsTheDecimalsOfAUnitLineConvertedIntoEuro) {
  const ConfigFile config = configOf({"[home]", "u 0.1200 DM", "t a 60 Day", "d 01234567 a"}, {1, 2, 3, 4});
  const std::unique_ptr<TariffPlan> plan = planOf(config);
  ASSERT_TRUE(convertPlanToEuro(*plan));
  const TariffLines lines = tariffLinesOf(*plan, config, 1, "t.cfg");
  EXPECT_EQ(lines.unitPrecision, 4);
  EXPECT_EQ(lines.unitLine, 2U);
}

// Where the bill names numbers, a host takes the calls of its own, and a host without any takes
// those of no section's, a section of another host's among them.
TEST(HostCallsOf, TakesTheCallsOfAHostsNumbers) {
  const ConfigFile config = configOf({"[home]", "u 0.12 DM", "$ number 030 / 1234", "[work]", "u 0.12 DM",
                                      "[shop]", "$ number 040-555"},
                                     {1, 2, 3, 4, 5, 6, 7});
  const ReportDays may = reportDaysOf({.month = 5, .year = 1999, .billingDay = 1});
  std::optional<BillFile> filled(std::in_place);
  BillFile& bill = *filled;
  bill.columnNames[static_cast<std::size_t>(BillColumn::number)] = "number";
  const std::int64_t mayDay = civilDays(3, 5, 1999);
  const auto call = [](std::size_t line, std::int64_t day, const char* number) {
    BillCall billed;
    billed.line = line;
    billed.day = day;
    billed.number = number;
    return billed;
  };
  bill.calls = {call(2, mayDay, "0301234"), call(3, mayDay, "040555"), call(4, mayDay, "0309999"),
                call(5, civilDays(3, 4, 1999), "0309999")};
  const std::optional<BillSetting> setting = billSettingOf(filled, config, "t.cfg", std::nullopt);
  ASSERT_TRUE(setting);
  EXPECT_EQ(setting->tolerance, kDefaultBillTolerance);
  const auto callLines = [&](std::size_t sectionStart, std::size_t expectedOtherMonths) {
    std::size_t otherMonths = 0;
    const auto section = std::span<const std::string>(config.lines).subspan(sectionStart);
    std::vector<std::size_t> lines;
    for (const BillCall& taken : hostCallsOf(bill, sectionNumbers(section), setting->claimed, may, otherMonths)) {
      lines.push_back(taken.line);
    }
    EXPECT_EQ(otherMonths, expectedOtherMonths);
    return lines;
  };
  EXPECT_EQ(callLines(1, 0), std::vector<std::size_t>{2});
  EXPECT_EQ(callLines(4, 1), std::vector<std::size_t>{4});
  EXPECT_EQ(callLines(6, 0), std::vector<std::size_t>{3});
  // A bill without numbers is every host's.
  bill.columnNames[static_cast<std::size_t>(BillColumn::number)].clear();
  EXPECT_EQ(callLines(4, 1), (std::vector<std::size_t>{2, 3, 4}));
}

}  // namespace
}  // namespace telmony
