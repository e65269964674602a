#include "tariff/holidays.h"

#include <gtest/gtest.h>

#include "support/diagnostics.h"
#include "tariff/section.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace telmony {
namespace {

// ---- Easter -------------------------------------------------------------------------------------

TEST(Easter, StepsMatchThePublishedTable) {
  struct Case {
    int year;
    EasterSteps steps;
    EasterDate date;
  };
  const Case cases[] = {
      {1998, {3, 19, 6, 24, 21, 0, 42, 486, 1, 1, 43}, {12, 4}},
      {1999, {4, 19, 6, 24, 10, 0, 31, 486, 7, 4, 35}, {4, 4}},
      {2000, {5, 20, 6, 24, 29, 1, 49, 487, 5, 5, 54}, {23, 4}},
      {2024, {10, 20, 6, 24, 4, 0, 25, 493, 3, 6, 31}, {31, 3}},
  };
  for (const Case& c : cases) {
    const EasterSteps s = easterSteps(c.year);
    const EasterSteps& e = c.steps;
    EXPECT_EQ(std::vector<std::int64_t>({s.a, s.k, s.p, s.M, s.d, s.e1, s.D, s.N, s.W, s.X, s.E}),
              std::vector<std::int64_t>({e.a, e.k, e.p, e.M, e.d, e.e1, e.D, e.N, e.W, e.X, e.E}))
        << c.year;
    const EasterDate date = easterSunday(c.year);
    EXPECT_EQ(date.day, c.date.day) << c.year;
    EXPECT_EQ(date.month, c.date.month) << c.year;
  }
}

// The anonymous Gregorian algorithm (Meeus, Jones, Butcher): a different route to the same date.
EasterDate referenceEaster(int year) {
  const int a = year % 19;
  const int b = year / 100;
  const int c = year % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  return {(h + l - 7 * m + 114) % 31 + 1, (h + l - 7 * m + 114) / 31};
}

TEST(Easter, AgreesWithTheAnonymousGregorianAlgorithmFrom1583To4999) {
  for (int year = 1583; year <= 4999; ++year) {
    const EasterDate expected = referenceEaster(year);
    const EasterDate actual = easterSunday(year);
    ASSERT_EQ(actual.day, expected.day) << year;
    ASSERT_EQ(actual.month, expected.month) << year;
  }
}

// ---- Holiday lines ------------------------------------------------------------------------------

constexpr int kRejected = -1;

// The one index that the line marks in a fresh table, or kRejected after exactly its warning.
int holidayIndex(const std::string& line, int reportYear) {
  HolidayFlags holidays{};
  bool accepted = false;
  const std::string errors = diagnosticsOf([&](DiagnosticList& diagnostics) { accepted = parseHolidayLine(line, reportYear, holidays, diagnostics); });
  int index = kRejected;
  int marks = 0;
  for (int day = 0; day < kDayTableSize; ++day) {
    if (holidays[static_cast<std::size_t>(day)] != 0) {
      EXPECT_EQ(holidays[static_cast<std::size_t>(day)], 1) << line;
      index = day;
      ++marks;
    }
  }
  if (accepted) {
    EXPECT_EQ(marks, 1) << line;
    EXPECT_EQ(errors, "") << line;
  } else {
    EXPECT_EQ(marks, 0) << line;
    EXPECT_EQ(errors, "\nWarning: invalid holiday line:\n" + line + "\n");
  }
  return index;
}

TEST(HolidayLine, MarksTheDayOfTheReportYear) {
  struct Case {
    const char* line;
    int in2024;  // a leap year; Easter on 31 March, day 90
    int in1998;  // Easter on 12 April, day 101
  };
  const Case cases[] = {
      {"h 1.1", 0, 0},
      {"h 25.12", 359, 358},
      {"h 25.12.1998", 359, 358},
      {"h 1.12abc", 335, 334},
      {"h 25. 12", 359, 358},
      {"h 0.e", 90, 101},
      {"h -2.E", 88, 99},
      {"h 1.easter", 91, 102},
      {"h +1.e", 91, 102},
      {"h 39.e", 129, 140},
      {"h 50.e", 140, 151},
      // Dates carry over into the next month or year and count in the year they reach.
      {"h 31.2", 61, 61},   // 2 March 2024, 3 March 1998
      {"h 1.3", 60, 59},
      {"h 0.3", 59, 58},    // the last day of February
      {"h 0.1", 364, 364},  // 31 December of the year before
      {"h 32.1", 31, 31},
      {"h 32.12", 0, 0},    // 1 January of the year after
      {"h 366.1", 365, 0},  // 31 December 2024, 1 January 1999
      // Easter offsets are not carried over: they count in the report year's table or not at all.
      {"h -91.e", kRejected, 10},
      {"h 264.e", 354, 365},
      {"h 275.e", 365, kRejected},
      {"h 400.e", kRejected, kRejected},
      {"h -400.e", kRejected, kRejected},
      {"h 2147483647.e", kRejected, kRejected},
      {"h -2147483648.e", kRejected, kRejected},
      // Numbers that do not fit in an int.
      {"h 2147483648.e", kRejected, kRejected},
      {"h 2147483648.1", kRejected, kRejected},
      {"h 1.2147483648", kRejected, kRejected},
      {"h 25.12.99999999999", 359, 358},  // behind the month: never read
      {"h 1.e 99999999999", 91, 102},
      {"h -99999999999.1", kRejected, kRejected},
      // Malformed lines.
      {"h 25.13", kRejected, kRejected},
      {"h 25.0", kRejected, kRejected},
      {"h 25.-1", kRejected, kRejected},
      {"h 25.Dec", kRejected, kRejected},
      {"h 25.x12", kRejected, kRejected},
      {"h 25 .12", kRejected, kRejected},
      {"h x.1", kRejected, kRejected},
      {"h .1", kRejected, kRejected},
      {"h 25.", kRejected, kRejected},
      {"h 25", kRejected, kRejected},
      {"h", kRejected, kRejected},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(holidayIndex(c.line, 2024), c.in2024) << c.line << " in 2024";
    EXPECT_EQ(holidayIndex(c.line, 1998), c.in1998) << c.line << " in 1998";
  }
}

TEST(HolidayLine, DayZeroOfJanuaryIsTheLastDayOfALeapYearBefore) {
  EXPECT_EQ(holidayIndex("h 0.1", 1997), 365);
  EXPECT_EQ(holidayIndex("h 0.1", 2025), 365);
}

// ---- Special date lines -------------------------------------------------------------------------

constexpr int kSilent = -2;

struct SpecialOutcome {
  int index;  // kRejected, kSilent, or the day that received the type
  int type;

  bool operator==(const SpecialOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SpecialOutcome& o) {
  return out << "{" << o.index << ", " << o.type << "}";
}

SpecialOutcome specialOutcome(const std::string& line, int reportYear) {
  SpecialDayTypes specialDays{};
  bool accepted = false;
  const std::string errors = diagnosticsOf([&](DiagnosticList& diagnostics) { accepted = parseSpecialDateLine(line, reportYear, specialDays, diagnostics); });
  SpecialOutcome outcome{accepted ? kSilent : kRejected, 0};
  int marks = 0;
  for (int day = 0; day < kDayTableSize; ++day) {
    if (specialDays[static_cast<std::size_t>(day)] != 0) {
      outcome = {day, specialDays[static_cast<std::size_t>(day)]};
      ++marks;
    }
  }
  EXPECT_LE(marks, accepted ? 1 : 0) << line;
  EXPECT_EQ(errors, accepted ? "" : "\nWarning: invalid special date line:\n" + line + "\n");
  return outcome;
}

TEST(SpecialDateLine, GivesTheDayItsTypeInTheYearsItAppliesTo) {
  constexpr SpecialOutcome kNoChange{kSilent, 0};
  constexpr SpecialOutcome kWarned{kRejected, 0};
  struct Case {
    const char* line;
    SpecialOutcome in1998;
    SpecialOutcome in2024;
  };
  const Case cases[] = {
      {"s a 24.12", {357, 1}, {358, 1}},
      {"S A 24.12", {357, 1}, {358, 1}},
      {"s ab 24.12", {357, 1}, {358, 1}},
      {"s Z 1.1", {0, 26}, {0, 26}},
      {"s a 24.12.x", {357, 1}, {358, 1}},
      {"s b 31.12.98", {364, 2}, kNoChange},
      {"s b 31.12.1998", {364, 2}, kNoChange},
      {"s b 31.12.1999", kNoChange, kNoChange},
      {"s b 31.12.99", kNoChange, kNoChange},
      {"s c 31.12.24", kNoChange, {365, 3}},
      {"s c 31.12.2024", kNoChange, {365, 3}},
      {"s c 1.3.1989", kNoChange, kNoChange},  // read as 3889
      {"s c 1.3.2147483647", kNoChange, kNoChange},
      {"s c 1.3.-2147483648", kNoChange, kNoChange},
      // Dates carry over like holiday dates.
      {"s d 0.1", {364, 4}, {364, 4}},
      {"s d 32.12", {0, 4}, {0, 4}},
      {"s d 29.2", {59, 4}, {59, 4}},
      {"s d 1.3", {59, 4}, {60, 4}},
      // Rejected, the month and the type checked before the year.
      {"s a 24", kWarned, kWarned},
      {"s a 24.13.1998", kWarned, kWarned},
      {"s a 24.0", kWarned, kWarned},
      {"s a 24.-1.1998", kWarned, kWarned},
      {"s 1 24.12", kWarned, kWarned},
      {"s 1 24.12.1999", kWarned, kWarned},
      {"s - 1.1", kWarned, kWarned},
      {"s a 24 .12", kWarned, kWarned},
      {"s a24.12", kWarned, kWarned},
      {"s a", kWarned, kWarned},
      {"s", kWarned, kWarned},
      // Numbers that do not fit in an int, the year included.
      {"s a 2147483648.12", kWarned, kWarned},
      {"s a 24.2147483648", kWarned, kWarned},
      {"s a 24.12.2147483648", kWarned, kWarned},
      {"s a 24.12.-99999999999", kWarned, kWarned},
      {"s a 24.12.1998 99999999999", {357, 1}, kNoChange},  // behind the year: never read
  };
  for (const Case& c : cases) {
    EXPECT_EQ(specialOutcome(c.line, 1998), c.in1998) << c.line << " in 1998";
    EXPECT_EQ(specialOutcome(c.line, 2024), c.in2024) << c.line << " in 2024";
  }
}

TEST(SpecialDateLine, ALaterDateOnTheSameDayReplacesTheType) {
  SpecialDayTypes specialDays{};
  DiagnosticList diagnostics;
  EXPECT_TRUE(parseSpecialDateLine("s a 24.12", 1998, specialDays, diagnostics));
  EXPECT_TRUE(parseSpecialDateLine("s c 24.12", 1998, specialDays, diagnostics));
  EXPECT_TRUE(parseSpecialDateLine("s b 25.12", 1998, specialDays, diagnostics));
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_EQ(specialDays[357], 3);
  EXPECT_EQ(specialDays[358], 2);
}

// ---- Both years from one reading ----------------------------------------------------------------

// What a date line leaves behind: the tables of the report year and the following year, the
// warnings, and how the line was read.
struct DateLineOutcome {
  std::vector<std::uint8_t> reportYear;
  std::vector<std::uint8_t> followingYear;
  std::string errors;
  DateLineFacts facts;
};

void expectSameOutcome(const DateLineOutcome& actual, const DateLineOutcome& expected, const std::string& what) {
  EXPECT_EQ(actual.reportYear, expected.reportYear) << what;
  EXPECT_EQ(actual.followingYear, expected.followingYear) << what;
  EXPECT_EQ(actual.errors, expected.errors) << what;
  EXPECT_EQ(actual.facts.marked, expected.facts.marked) << what;
  EXPECT_EQ(actual.facts.easter, expected.facts.easter) << what;
  EXPECT_EQ(actual.facts.writtenDay, expected.facts.writtenDay) << what;
  EXPECT_EQ(actual.facts.writtenMonth, expected.facts.writtenMonth) << what;
  EXPECT_EQ(actual.facts.markedDate, expected.facts.markedDate) << what;
  EXPECT_EQ(actual.facts.carried, expected.facts.carried) << what;
  EXPECT_EQ(actual.facts.unreadText, expected.facts.unreadText) << what;
}

// The line read once for both years, as a section reads it.
template <typename Table, typename Parse>
DateLineOutcome bothYearsAtOnce(const std::string& line, int reportYear, Parse parse) {
  Table table{};
  Table following{};
  DateLineOutcome outcome;
  outcome.errors = diagnosticsOf(
      [&](DiagnosticList& diagnostics) { parse(line, reportYear, table, diagnostics, &outcome.facts, &following); });
  outcome.reportYear.assign(table.begin(), table.end());
  outcome.followingYear.assign(following.begin(), following.end());
  return outcome;
}

// The line read for each year on its own: the following year's table is filled only when the
// report year accepts the line, and only the report year's warnings and facts count.
template <typename Table, typename Parse>
DateLineOutcome eachYearOnItsOwn(const std::string& line, int reportYear, Parse parse) {
  Table table{};
  Table following{};
  DateLineOutcome outcome;
  bool accepted = false;
  outcome.errors = diagnosticsOf([&](DiagnosticList& diagnostics) {
    accepted = parse(line, reportYear, table, diagnostics, &outcome.facts, nullptr);
  });
  DiagnosticList unused;
  if (accepted) parse(line, reportYear + 1, following, unused, nullptr, nullptr);
  outcome.reportYear.assign(table.begin(), table.end());
  outcome.followingYear.assign(following.begin(), following.end());
  return outcome;
}

TEST(DateLines, OneReadingFillsBothYearsAsAReadingForEachYearWould) {
  const auto holiday = [](const std::string& line, int year, HolidayFlags& table, DiagnosticList& diagnostics,
                          DateLineFacts* facts, HolidayFlags* following) {
    return parseHolidayLine(line, year, table, diagnostics, facts, following);
  };
  const auto special = [](const std::string& line, int year, SpecialDayTypes& table, DiagnosticList& diagnostics,
                          DateLineFacts* facts, SpecialDayTypes* following) {
    return parseSpecialDateLine(line, year, table, diagnostics, facts, following);
  };
  // Easter offsets near both ends of the table, dates that carry over (into a leap day or across
  // the year's end), years named in full or in two digits, and rejected lines.
  const char* const holidays[] = {
      "h 1.1",   "h 25.12.1998", "h 1.12abc", "h 29.2",  "h 0.3",   "h 0.1",    "h 32.12",
      "h 366.1", "h 0.e",        "h -2.E",   "h 1.e",   "h -91.e", "h -110.e", "h 264.e",
      "h 275.e", "h 260.e",      "h 400.e",  "h 25.13", "h 25.x",  "h 25",     "h",
  };
  const char* const specials[] = {
      "s a 24.12",     "s b 31.12.98", "s b 1.1.1999", "s b 1.1.99",    "s c 29.2.2024", "s c 29.2.24",
      "s d 0.1",       "s d 32.12",    "s e 1.3",      "s f 1.3.1989",  "s a 24.13",     "s 1 24.12",
      "s a 24.12.2147483648",          "s a",          "s",
  };
  for (const int year : {1998, 1999, 2023, 2024}) {
    for (const char* line : holidays) {
      const std::string what = std::string(line) + " in " + std::to_string(year);
      expectSameOutcome(bothYearsAtOnce<HolidayFlags>(line, year, holiday),
                        eachYearOnItsOwn<HolidayFlags>(line, year, holiday), what);
    }
    for (const char* line : specials) {
      const std::string what = std::string(line) + " in " + std::to_string(year);
      expectSameOutcome(bothYearsAtOnce<SpecialDayTypes>(line, year, special),
                        eachYearOnItsOwn<SpecialDayTypes>(line, year, special), what);
    }
  }
}

}  // namespace
}  // namespace telmony
