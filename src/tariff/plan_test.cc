#include "tariff/plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/diagnostics.h"
#include "tariff/section.h"

namespace telmony {
namespace {

TEST(DayType, SpecialDayWinsOverHolidayAndHolidayOverWeekday) {
  TariffPlan plan;
  plan.daysInYear = 365;
  plan.specialDays[10] = 3;
  plan.holidays[10] = 1;
  plan.holidays[11] = 2;  // only 1 marks a holiday
  plan.specialDays[12] = 26;
  plan.holidays[364] = 1;
  plan.holidays[365] = 1;      // no day of a year of 365 days
  plan.specialDays[0] = 1;
  plan.followingHolidays[0] = 1;
  plan.followingHolidays[1] = 1;
  plan.followingSpecialDays[1] = 2;
  plan.followingSpecialDays[2] = 27;  // no special day type
  plan.followingHolidays[365] = 1;
  struct Case {
    std::int64_t day;
    int weekday;
    DayType expected;
  };
  const Case cases[] = {
      {10, 2, 10}, {11, 2, 2}, {12, 5, 33}, {13, 4, 4}, {0, 4, 8}, {364, 3, 7},
      // Past the report year's last day, the following year's tables: entry 365 of the report
      // year's is not read, and the report year's special 1 January does not apply.
      {365, 4, 7}, {366, 5, 9}, {367, 6, 6}, {368, 0, 0}, {365 + 365, 1, 7},
      // Days outside both years take their weekday.
      {365 + 366, 3, 3}, {-1, 6, 6}, {1000, 1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(dayTypeOf(plan, c.day, c.weekday), c.expected) << "day " << c.day;

  // In a leap year, entry 365 is 31 December, and the following year begins at day number 366.
  plan.daysInYear = 366;
  EXPECT_EQ(dayTypeOf(plan, 365, 2), kHolidayDayType);
  EXPECT_EQ(dayTypeOf(plan, 366, 3), kHolidayDayType);
  EXPECT_EQ(dayTypeOf(plan, 367, 4), 9);
  EXPECT_EQ(dayTypeOf(plan, 366 + 365, 5), kHolidayDayType);
  EXPECT_EQ(dayTypeOf(plan, 366 + 366, 6), 6);
}

const std::string kUnitError = "\nError: Wrong or missing unit in cfgfile.\n";
const std::string kDataError = "\nError: Wrong or incomplete data in configuration file.\n";

TEST(TariffPlanValidation, RefusesWithExactlyOneMessage) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string error;  // empty for a valid plan
  };
  const Case cases[] = {
      {"no unit line", {"t a 90 Day"}, kUnitError},
      {"negative price", {"u -0.12 DM", "t a 90 Day"}, kUnitError},
      {"price 0", {"u 0 DM", "t a 90 Day"}, ""},
      {"rejected unit line leaves price 0", {"u 0.12", "t a 90 Day"}, ""},
      {"unit and data error together", {"u -1 DM"}, kUnitError},
      {"level a too small, used everywhere", {"u 0.12 DM", "t a 0.0005 Day"}, kDataError},
      {"level a exactly a thousandth", {"u 0.12 DM", "t a 0.001 Day"}, ""},
      {"level a negative", {"t a -5 Day", "u 1 DM"}, kDataError},
      {"level a too small, used on the holiday type only",
       {"u 0.12 DM", "t a 0.0005 Day", "t b 90 Night", "d 0123456 b"},
       kDataError},
      {"level a too small, unused", {"u 0.12 DM", "t a 0.0005 Day", "t b 90 Night", "d 01234567 b"}, ""},
      {"no tariff hours, level a defined", {"u 0.12 DM", "t a 90 Day"}, ""},
      {"level a undefined, every day type on defined levels",
       {"u 0.12 DM", "t b 90 Day", "t c 240 Night", "d 0123 b 8 c", "d 4567 c"},
       ""},
      {"last minute of Saturday on an undefined level",
       {"u 1 DM", "t b 90 Day", "d 012345 b", "d 7 b", "d 6 b 23.59 c"},
       kDataError},
      {"last minute of the holiday type on an undefined level",
       {"u 1 DM", "t b 90 Day", "d 0123456 b", "d 7 b 23.59 c"},
       kDataError},
      {"special type on an undefined level, no day of that type",
       {"u 1 DM", "t b 90 Day", "d 01234567 b", "d q b 12 c"},
       ""},
      {"special type on an undefined level, used by a special date",
       {"u 1 DM", "t b 90 Day", "d 01234567 b", "d q b 12 c", "s q 24.12"},
       kDataError},
      {"special type without hours keeps the undefined level a",
       {"u 1 DM", "t b 90 Day", "d 01234567 b", "s q 24.12"},
       kDataError},
      {"special type on an undefined level, special date of another year",
       {"u 1 DM", "t b 90 Day", "d 01234567 b", "d q b 12 c", "s q 24.12.1999"},
       ""},
      {"special type on defined levels",
       {"u 1 DM", "t b 90 Day", "t c 60 Peak", "d 01234567 b", "d q b 12 c", "s q 24.12"},
       ""},
      {"unit error wins over a special type error",
       {"u -1 DM", "t b 90 Day", "d 01234567 b", "s q 24.12"},
       kUnitError},
  };
  for (const Case& c : cases) {
    TariffPlan plan;
    DiagnosticList sectionDiagnostics;
    readTariffSection(c.lines, plan, 1998, sectionDiagnostics);
    const TariffPlan before = plan;
    DiagnosticList diagnostics;
    const bool valid = validateTariffPlan(plan, diagnostics);
    EXPECT_EQ(textOf(diagnostics), c.error) << c.what;
    EXPECT_LE(diagnostics.size(), 1u) << c.what;
    for (const Diagnostic& error : diagnostics) EXPECT_EQ(error.severity, Severity::error) << c.what;
    EXPECT_EQ(valid, c.error.empty()) << c.what;
    EXPECT_EQ(plan.dayMaps, before.dayMaps) << c.what;
  }
}

TEST(TariffPlanValidation, ChecksTheSpecialTypesOfTheFollowingYearWhenItsDaysAreCharged) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool validForTheYear;
    bool validWithTheFollowingYear;
  };
  // Special type q names the undefined level c from 12:00; the report year is 1998.
  const std::vector<std::string> plan = {"u 1 DM", "t b 90 Day", "d 01234567 b", "d q b 12 c"};
  const auto with = [&plan](const std::string& line) {
    std::vector<std::string> lines = plan;
    lines.push_back(line);
    return lines;
  };
  const Case cases[] = {
      {"special date of the following year only", with("s q 1.1.1999"), true, false},
      {"special date of the following year, two digits", with("s q 1.1.99"), true, false},
      {"special date of the report year only", with("s q 31.12.1998"), false, false},
      {"special date two years on", with("s q 1.1.2000"), true, true},
      // Any day of the following year's table counts, not only the first days.
      {"special date late in the following year", with("s q 24.12.1999"), true, false},
      {"no special date", plan, true, true},
      {"two special types, the report year's chargeable",
       {"u 1 DM", "t b 90 Day", "d 01234567 b", "d q b 12 c", "d p b", "s p 2.2.1998", "s p 1.1.1999",
        "s q 2.1.1999"},
       true, false},
  };
  for (const Case& c : cases) {
    TariffPlan tariff;
    DiagnosticList reading;
    readTariffSection(c.lines, tariff, 1998, reading);
    ASSERT_EQ(textOf(reading), "") << c.what;
    DiagnosticList forTheYear;
    EXPECT_EQ(validateTariffPlan(tariff, forTheYear, ChargedYears::reportYear), c.validForTheYear) << c.what;
    EXPECT_EQ(textOf(forTheYear), c.validForTheYear ? "" : kDataError) << c.what;
    DiagnosticList withFollowing;
    EXPECT_EQ(validateTariffPlan(tariff, withFollowing, ChargedYears::withFollowingYear),
              c.validWithTheFollowingYear)
        << c.what;
    EXPECT_EQ(textOf(withFollowing), c.validWithTheFollowingYear ? "" : kDataError) << c.what;
    // A December after the year's other months checks only what the following year adds.
    if (c.validForTheYear) {
      DiagnosticList afterTheYear = forTheYear;
      EXPECT_EQ(validateFollowingYear(tariff, afterTheYear), c.validWithTheFollowingYear) << c.what;
      EXPECT_EQ(afterTheYear, withFollowing) << c.what;
    }
  }
}

TEST(TariffPlanValidation, FindsASingleMinuteOnAnUndefinedLevelAnywhere) {
  // The maps are read in groups of minutes: a lone bad minute must count at any place in a group,
  // after groups that repeat, and in the last minute of the types that are checked.
  TariffPlan valid;
  DiagnosticList diagnostics;
  readTariffSection(std::vector<std::string>{"u 1 DM", "t b 90 Day", "d 01234567 b"}, valid, 1998, diagnostics);
  ASSERT_TRUE(validateTariffPlan(valid, diagnostics));
  ASSERT_TRUE(diagnostics.empty());
  const std::size_t minutes[] = {0, 1, 7, 8, 15, 16, 100, 1439, 1440, 3 * 1440 + 803, 8 * 1440 - 1};
  for (const std::size_t minute : minutes) {
    TariffPlan plan = valid;
    plan.dayMaps[minute] = 2;  // level c, undefined
    DiagnosticList errors;
    EXPECT_FALSE(validateTariffPlan(plan, errors)) << "minute " << minute;
    EXPECT_EQ(textOf(errors), kDataError) << "minute " << minute;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, DiagnosticKind::incompletePlan);
  }
}

}  // namespace
}  // namespace telmony
