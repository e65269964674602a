/*
 * Feeds literal configuration lines to the section parsers and compares the plan, the warnings and
 * the recorded facts with what they should be. The two single-line parsers run through tables of
 * cases; whole sections go through readTariffSection, because there a line acts on the state that
 * earlier lines left behind. Each test therefore begins with a plan of its own, and the order of
 * its lines is part of the test. Marked days are checked by table index, where 0 is 1 January, and
 * other dates as day counts from civilDays.
 */
#include "tariff/section.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/calendar.h"
#include "support/diagnostics.h"

namespace telmony {
namespace {
// The precision is a count of characters between the point and the next white space, whether or
// not they are digits. It stays 0 when the line has no point, or when the currency word is found
// before the point.
TEST(UnitLine, PriceCurrencyAndPrecisionFollowTheCharactersWrittenAfterThePoint) {
  // A case with `warned` set expects a return value of false and the reset values 0.0, empty and 0
  // together with the warning.
  struct Case {
    std::string line;
    double price;
    std::string currency;
    int precision;
    bool warned;
  };
  // Longer than a currency may be: of these 40 characters the first 31 are kept, and the line is
  // still accepted.
  const std::string longCurrency(40, 'X');
  // Some results follow from reading by prefix. In "u 0,12 DM" the number ends at the comma, so
  // the price is 0 and ",12" becomes the currency. In "u 1.5e2 DM" the price is 150 while "5e2"
  // gives a precision of 3. "unit 0.12 DM" fails because the arguments begin at the second
  // character, and "nit" is no number.
  const Case cases[] = {
      {"u 0.12 DM", 0.12, "DM", 2, false},
      {"U0.12 DM", 0.12, "DM", 2, false},
      {"u   0.12   DM extra words", 0.12, "DM", 2, false},
      {"u 0,12 DM", 0.0, ",12", 0, false},
      {"u 0.12", 0.0, "", 0, true},
      {"unit 0.12 DM", 0.0, "", 0, true},
      // Any white space after the point ends the count, not only a space.
      {"u 0.12\tDM", 0.12, "DM", 2, false},
      {"u 0.12\tDM per unit", 0.12, "DM", 2, false},
      {"u 0.120\t DM", 0.12, "DM", 3, false},
      {"u 0.12\vDM", 0.12, "DM", 2, false},
      {"u 0.12\fDM", 0.12, "DM", 2, false},
      {"u 0.12\rDM", 0.12, "DM", 2, false},
      {"u\t0.1\tDM", 0.1, "DM", 1, false},
      // Without white space after the point there is no count; with some behind the currency, the
      // currency is counted too.
      {"u 0.12DM", 0.12, "DM", 0, false},
      {"u 0.12DM\tper unit", 0.12, "DM", 4, false},
      {"u 0.12DM per unit", 0.12, "DM", 4, false},
      {"u 1 DM", 1.0, "DM", 0, false},
      {"u 0.120 DM", 0.12, "DM", 3, false},
      {"u 1.5e2 DM", 150.0, "DM", 3, false},
      {"u -0.5 DM", -0.5, "DM", 1, false},
      {"u 0.5 " + longCurrency, 0.5, std::string(31, 'X'), 1, false},
      {"u 1 DM.5 x", 1.0, "DM.5", 0, false},
      {"u 2 DM 0.5 x", 2.0, "DM", 0, false},
      // The currency "u" is found first in the key, before the point.
      {"u 0.5 u", 0.5, "u", 0, false},
      {"u nan DM", 0.0, "", 0, true},
      {"u inf DM", 0.0, "", 0, true},
      {"u 1e999 DM", 0.0, "", 0, true},
      {"u -1e999 DM", 0.0, "", 0, true},
      {"u DM 0.12", 0.0, "", 0, true},
      {"u", 0.0, "", 0, true},
  };
  for (const Case& c : cases) {
    // No case expects "old", 9 or -1.0, so a parser that left an output untouched would fail here,
    // for rejected lines as well as accepted ones.
    std::string currency = "old";
    int precision = 9;
    double price = -1.0;
    bool accepted = false;
    const std::string errors = diagnosticsOf([&](DiagnosticList& diagnostics) {
      accepted = parseUnitLine(c.line, price, currency, precision, diagnostics);
    });
    EXPECT_EQ(accepted, !c.warned) << c.line;
    EXPECT_DOUBLE_EQ(price, c.price) << c.line;
    EXPECT_EQ(currency, c.currency) << c.line;
    EXPECT_EQ(precision, c.precision) << c.line;
    // An accepted line must produce no text at all; a rejected one is quoted whole below its
    // heading.
    EXPECT_EQ(errors, c.warned ? "\nWarning: invalid tariff unit line:\n" + c.line + "\n" : "") << c.line;
  }
}

// ---- Tariff level lines -------------------------------------------------------------------------

TEST(TariffLevelLine, AcceptedLinesSetSecondsAndTheTrimmedRestOfTheLineAsName) {
  // `level` is the index of the letter in the alphabet, counted from 0: a is 0, q is 16 and z is
  // 25.
  struct Case {
    const char* line;
    int level;
    double seconds;
    const char* name;
  };
  // The letter may directly follow the key ("tz"), and the rest of its word is skipped ("abc" is
  // level a). The seconds may be zero or negative, and letters attached to them are dropped, as in
  // "60s". Spaces and line ends are cut from the end of the name, but a tab there stays, and so do
  // blanks inside it.
  const Case cases[] = {
      {"t a 90 Day rate", 0, 90.0, "Day rate"},
      {"T A 60 Normal  ", 0, 60.0, "Normal"},
      {"t abc 60 x", 0, 60.0, "x"},
      {"t b 60s Night", 1, 60.0, "Night"},
      {"tz 240 Late", 25, 240.0, "Late"},
      {"t Q 0.5 Half", 16, 0.5, "Half"},
      {"t d -5 Negative", 3, -5.0, "Negative"},
      {"t e 0 Zero", 4, 0.0, "Zero"},
      {"t f 90   spaced   name  ", 5, 90.0, "spaced   name"},
      {"t g 90 Tabs\tstay\t", 6, 90.0, "Tabs\tstay\t"},
      {"t h 90 Line end \n \n", 7, 90.0, "Line end"},
      {"t i\t1e2\tTabbed", 8, 100.0, "Tabbed"},
  };
  for (const Case& c : cases) {
    // Value-initialized levels have no name, which lets the loop below detect a write to a level
    // other than the one the line defines.
    std::array<TariffLevel, kLevelCount> levels{};
    bool accepted = false;
    // Acceptance is the returned letter being other than '\0'; which level was written is checked
    // through the array instead.
    EXPECT_EQ(diagnosticsOf([&](DiagnosticList& diagnostics) { accepted = parseTariffLevelLine(c.line, levels, diagnostics) != '\0'; }), "") << c.line;
    EXPECT_TRUE(accepted) << c.line;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      if (i == static_cast<std::size_t>(c.level)) {
        EXPECT_DOUBLE_EQ(levels[i].secondsPerUnit, c.seconds) << c.line;
        // Comparing with an optional makes a missing name fail the check instead of being
        // dereferenced.
        EXPECT_EQ(levels[i].name, std::optional<std::string>(c.name)) << c.line;
      } else {
        EXPECT_FALSE(levels[i].name.has_value()) << c.line << " touched level " << i;
      }
    }
  }
}

TEST(TariffLevelLine, RejectedLinesWarnAndLeaveTheLevelsAlone) {
  // The ways to be rejected: no name behind the seconds, missing parts, a level that is not a
  // letter ("5", "-"), seconds that do not begin as a number ("x60", ".x"), and seconds that are
  // not finite, including 1e999, which overflows a double.
  const char* const lines[] = {
      "t a 60", "t", "t a", "t 5 60 x", "t - 60 x", "t c x60 Name", "t c .x Name", "t f nan Name",
      "t f inf Name", "t f 1e999 Name", "t f -1e999 Name",
  };
  for (const char* line : lines) {
    std::array<TariffLevel, kLevelCount> levels{};
    // Both fields of each level are filled beforehand, so a parser that stored the seconds before
    // it noticed a missing name would be caught.
    for (TariffLevel& level : levels) {
      level.secondsPerUnit = 7.0;
      level.name = "kept";
    }
    bool accepted = true;
    EXPECT_EQ(diagnosticsOf([&](DiagnosticList& diagnostics) { accepted = parseTariffLevelLine(line, levels, diagnostics) != '\0'; }),
              std::string("\nWarning: invalid tariff level line:\n") + line + "\n");
    EXPECT_FALSE(accepted) << line;
    for (const TariffLevel& level : levels) {
      EXPECT_EQ(level.secondsPerUnit, 7.0) << line;
      EXPECT_EQ(level.name, std::optional<std::string>("kept")) << line;
    }
  }
}

// ---- Reading a section --------------------------------------------------------------------------

int levelAt(const TariffPlan& plan, DayType type, int hour, int minute) {
  // The day maps lie one after another in a single array, one entry for each minute. With 1440
  // minutes to a day, 8:00 on day type 1 is entry 1 * 1440 + 480 = 1920. The value found there is
  // a level index, 0 for level a.
  return plan.dayMaps[static_cast<std::size_t>(type * kMinutesPerDay + hour * 60 + minute)];
}

TEST(TariffSection, ExampleSectionFillsEveryPartOfThePlanAndStopsAtTheNextHeader) {
  // In "d 12345 b 8.00 a 18.00 b" the digits name the day types, the first level holds from
  // midnight and each time switches to the level behind it. "d a b" gives hours to special type a.
  // The unit line below "[next]" would replace price and currency if the reading ran past the
  // header.
  const std::vector<std::string> lines = {
      "; unit price and currency\n",
      "u 0.12 DM\n",
      "t a 90 Day rate\n",
      "t b 240 Night rate\n",
      "d 12345 b 8.00 a 18.00 b\n",
      "d 067 b\n",
      "d a b\n",
      "h 1.1\n",
      "h -2.e\n",
      "s a 24.12\n",
      "[next]\n",
      "u 9 XX\n",
  };
  TariffPlan plan;
  std::size_t consumed = 0;
  EXPECT_EQ(diagnosticsOf([&](DiagnosticList& diagnostics) { consumed = readTariffSection(lines, plan, 1998, diagnostics); }), "");
  // Ten lines of the section plus the header "[next]". A caller that continues at this index
  // starts on the first line of the next section.
  EXPECT_EQ(consumed, 11u);
  EXPECT_DOUBLE_EQ(plan.unitPrice, 0.12);
  EXPECT_EQ(plan.currency, "DM");
  EXPECT_EQ(plan.precision, 2);
  EXPECT_EQ(plan.levels[0].secondsPerUnit, 90.0);
  EXPECT_EQ(plan.levels[0].name, std::optional<std::string>("Day rate"));
  EXPECT_EQ(plan.levels[1].secondsPerUnit, 240.0);
  EXPECT_EQ(plan.levels[1].name, std::optional<std::string>("Night rate"));
  // Each switch is checked on both sides: the minute named in the line already belongs to the new
  // level, the minute before it to the old one.
  for (DayType weekday = 1; weekday <= 5; ++weekday) {
    EXPECT_EQ(levelAt(plan, weekday, 7, 59), 1);
    EXPECT_EQ(levelAt(plan, weekday, 8, 0), 0);
    EXPECT_EQ(levelAt(plan, weekday, 17, 59), 0);
    EXPECT_EQ(levelAt(plan, weekday, 18, 0), 1);
  }
  // Types 0, 6 and 7 come from "d 067 b", and 8, the first special type, from "d a b".
  for (DayType type : {0, 6, 7, 8}) EXPECT_EQ(levelAt(plan, type, 12, 0), 1);
  EXPECT_EQ(levelAt(plan, 9, 12, 0), 0);  // special type b was not given hours
  EXPECT_EQ(plan.holidays[0], 1);
  EXPECT_EQ(plan.holidays[99], 1);  // 10 April 1998, two days before Easter
  // Entry 357 is 24 December in a common year: 334 days before December plus 23. Special dates are
  // stored as the type's position in the alphabet counted from 1, so that 0 can mean an unmarked
  // day.
  EXPECT_EQ(plan.specialDays[357], 1);
}

TEST(TariffSection, SectionAtTheEndOfTheLinesConsumesThemAll) {
  // The last line has no line end, as at the end of a file, and must still be parsed; the empty
  // line counts as consumed.
  const std::vector<std::string> lines = {"u 1 DM\n", "\n", "t a 60 Normal"};
  TariffPlan plan;
  DiagnosticList diagnostics;
  EXPECT_EQ(readTariffSection(lines, plan, 2024, diagnostics), 3u);
  EXPECT_EQ(plan.levels[0].name, std::optional<std::string>("Normal"));
  EXPECT_EQ(readTariffSection(std::vector<std::string>{}, plan, 2024, diagnostics), 0u);
}

TEST(TariffSection, LinesWithOtherKeysAreIgnoredSilently) {
  // The very first character decides, so a unit line indented by a blank is ignored rather than
  // parsed or warned about. The last entry is built with an explicit length of 8, since a string
  // made from the literal alone would end at its leading NUL and be empty.
  const std::vector<std::string> lines = {
      " u 0.12 DM\n", "\tt a 60 x\n", "; comment\n", "\n", "", "x 1 2\n", "7 d 1 b\n", "# h 1.1\n", "]\n",
      std::string("\0u 1 DM\n", 8),
  };
  TariffPlan plan;
  // An untouched plan supplies the expected values, which keeps the test valid if the defaults of
  // a plan change.
  const TariffPlan fresh;
  std::size_t consumed = 0;
  EXPECT_EQ(diagnosticsOf([&](DiagnosticList& diagnostics) { consumed = readTariffSection(lines, plan, 2024, diagnostics); }), "");
  EXPECT_EQ(consumed, lines.size());
  EXPECT_EQ(plan.unitPrice, fresh.unitPrice);
  EXPECT_EQ(plan.levels[0].name, std::nullopt);
  EXPECT_EQ(plan.dayMaps, fresh.dayMaps);
  EXPECT_EQ(plan.holidays, fresh.holidays);
}

TEST(TariffSection, KeysAreLoweredAndTheLineEndIsCutBeforeParsing) {
  // Keys, level letters and special types may be upper case. "8" without minutes is 8:00. In the
  // leap year 2024, 1 May is entry 31 + 29 + 31 + 30 = 121.
  const std::vector<std::string> lines = {"U 0.50 EUR\n", "T B 30 Peak  \n", "D 1 A 8 B\n", "H 1.5\n", "S C 3.10\n"};
  TariffPlan plan;
  EXPECT_EQ(diagnosticsOf([&](DiagnosticList& diagnostics) { readTariffSection(lines, plan, 2024, diagnostics); }), "");
  EXPECT_EQ(plan.currency, "EUR");
  EXPECT_EQ(plan.precision, 2);
  EXPECT_EQ(plan.levels[1].name, std::optional<std::string>("Peak"));
  EXPECT_EQ(levelAt(plan, 1, 7, 59), 0);
  EXPECT_EQ(levelAt(plan, 1, 8, 0), 1);
  EXPECT_EQ(plan.holidays[121], 1);     // 1 May 2024
  EXPECT_EQ(plan.specialDays[276], 3);  // 3 October 2024, type c
}

TEST(TariffSection, BadLinesWarnInLineOrderAndTheRestStillApplies) {
  // The faulty lines are mixed in kind, so the expected text shows that warnings follow the order
  // of the lines and are not grouped by kind.
  const std::vector<std::string> lines = {
      "u 0.12 DM\n", "t a 60\n", "t a 90 Day\n", "d 1 a 24\n", "h 25.13\n", "s a 24\n", "u 0.12\n", "d 2 a\n",
  };
  TariffPlan plan;
  const std::string errors = diagnosticsOf([&](DiagnosticList& diagnostics) { readTariffSection(lines, plan, 1998, diagnostics); });
  EXPECT_EQ(errors,
            "\nWarning: invalid tariff level line:\nt a 60\n"
            "\nWarning: invalid tariff hours line:\nd 1 a 24\n"
            "\nWarning: invalid holiday line:\nh 25.13\n"
            "\nWarning: invalid special date line:\ns a 24\n"
            "\nWarning: invalid tariff unit line:\nu 0.12\n");
  // A rejected unit line replaces the earlier valid one.
  EXPECT_EQ(plan.unitPrice, 0.0);
  EXPECT_EQ(plan.currency, "");
  EXPECT_EQ(plan.precision, 0);
  // The rejected "t a 60" does not keep the later line for the same level from being applied.
  EXPECT_EQ(plan.levels[0].secondsPerUnit, 90.0);
  EXPECT_EQ(plan.levels[0].name, std::optional<std::string>("Day"));
}

// The marked days of a table, as (index, value) pairs.
std::vector<std::pair<int, int>> markedDays(const std::array<std::uint8_t, kDayTableSize>& table) {
  std::vector<std::pair<int, int>> marked;
  // Walks the whole table, not just the days of the year, so a stray mark behind the last day
  // would show up as well.
  for (int day = 0; day < kDayTableSize; ++day) {
    if (table[static_cast<std::size_t>(day)] != 0) marked.emplace_back(day, table[static_cast<std::size_t>(day)]);
  }
  return marked;
}

TEST(TariffSection, HolidaysAndSpecialDatesFillTheReportYearAndTheFollowingYear) {
  using Days = std::vector<std::pair<int, int>>;
  // Report year 1999 (365 days, Easter 4 April); 2000 is a leap year with Easter on 23 April.
  const std::vector<std::string> lines = {
      "h 1.1\n",
      "h 1.e\n",          // Easter Monday: 5 April 1999 (day 94), 24 April 2000 (day 114)
      "h 260.e\n",        // day 353 of 1999; past the table in 2000, where it adds nothing silently
      "h 25.13\n",        // rejected once
      "s b 1.1.2000\n",   // the following year only
      "s c 2.1.99\n",     // the report year only
      "s d 24.12\n",      // every year: day 357 of 1999, day 358 of 2000
      "s e 24.13.2000\n", // rejected once
      "s f 0.1\n",        // 31 December of the year before: day 364 of 1998, day 364 of 1999
  };
  // One reading fills four tables, holidays and special dates for each of two years. A line
  // without a year is worked out for both years separately, yet a rejected one warns once.
  TariffPlan plan;
  const std::string errors =
      diagnosticsOf([&](DiagnosticList& diagnostics) { readTariffSection(lines, plan, 1999, diagnostics); });
  EXPECT_EQ(errors,
            "\nWarning: invalid holiday line:\nh 25.13\n"
            "\nWarning: invalid special date line:\ns e 24.13.2000\n");
  // The length of the report year is where day numbers pass into the following year's tables: with
  // 365 days, day 365 is entry 0 of the following year.
  EXPECT_EQ(plan.daysInYear, 365);
  // Easter Sunday 1999 is entry 93, so "h 1.e" marks 94 and "h 260.e" marks 353. In 2000 Easter is
  // entry 113, and 113 + 260 = 373 lies beyond the table.
  EXPECT_EQ(markedDays(plan.holidays), (Days{{0, 1}, {94, 1}, {353, 1}}));
  EXPECT_EQ(markedDays(plan.followingHolidays), (Days{{0, 1}, {114, 1}}));
  EXPECT_EQ(markedDays(plan.specialDays), (Days{{1, 3}, {357, 4}, {364, 6}}));
  EXPECT_EQ(markedDays(plan.followingSpecialDays), (Days{{0, 2}, {358, 4}, {364, 6}}));

  // The charging's view: 1 January 2000 (a Saturday) is special type b over the holiday.
  EXPECT_EQ(dayTypeOf(plan, 365, 6), kFirstSpecialDayType + 1);
  EXPECT_EQ(dayTypeOf(plan, 364, 5), kFirstSpecialDayType + 5);

  // In a leap year the passage moves by one: day 365 is still 31 December, here an ordinary
  // Tuesday with type 2, and day 366 is the holiday on 1 January.
  TariffPlan leap;
  DiagnosticList diagnostics;
  readTariffSection(std::vector<std::string>{"h 1.1\n"}, leap, 2024, diagnostics);
  EXPECT_EQ(leap.daysInYear, 366);
  EXPECT_EQ(dayTypeOf(leap, 365, 2), 2);
  EXPECT_EQ(dayTypeOf(leap, 366, 3), kHolidayDayType);
}

TEST(TariffSection, EachWarningNamesItsKindAndTheLineOfTheFile) {
  const std::vector<std::string> lines = {"u 0.12 DM\n", "t a 60\n", "; note\n", "h 25.13\n", "[next]\n", "t b\n"};
  // Runs parallel to `lines`, with a gap after 11. Counting on from the first number would give 13
  // for the holiday line; the expected 14 can only come from this list.
  const std::vector<std::size_t> lineNumbers = {10, 11, 13, 14, 15, 16};
  TariffPlan plan;
  DiagnosticList diagnostics;
  readTariffSection(lines, plan, 1998, diagnostics, lineNumbers);
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].kind, DiagnosticKind::levelLine);
  EXPECT_EQ(diagnostics[0].line, 11u);
  EXPECT_EQ(diagnostics[1].kind, DiagnosticKind::holidayLine);
  EXPECT_EQ(diagnostics[1].line, 14u);
  for (const Diagnostic& warning : diagnostics) EXPECT_EQ(warning.severity, Severity::warning);
}

TEST(TariffSection, LaterLinesReplaceEarlierOnesOfTheSameKind) {
  // The second hours line for day 1 replaces the whole day set by the first. The third is rejected
  // and must leave that day as it was.
  const std::vector<std::string> lines = {
      "u 0.12 DM\n", "u 2 CHF\n", "t a 90 Day\n", "t a 45 Day two\n", "d 1 b\n", "d 1 c 12 d\n", "d 1 x 25 y\n",
  };
  TariffPlan plan;
  EXPECT_EQ(diagnosticsOf([&](DiagnosticList& diagnostics) { readTariffSection(lines, plan, 2024, diagnostics); }),
            "\nWarning: invalid tariff hours line:\nd 1 x 25 y\n");
  EXPECT_EQ(plan.unitPrice, 2.0);
  EXPECT_EQ(plan.currency, "CHF");
  // "2" is written without a point, so the precision falls to 0 instead of keeping the 2 of the
  // earlier line.
  EXPECT_EQ(plan.precision, 0);
  EXPECT_EQ(plan.levels[0].secondsPerUnit, 45.0);
  EXPECT_EQ(plan.levels[0].name, std::optional<std::string>("Day two"));
  EXPECT_EQ(levelAt(plan, 1, 11, 59), 2);
  EXPECT_EQ(levelAt(plan, 1, 12, 0), 3);
}

TEST(TariffSection, FactsTellHowEachLineWasRead) {
  const std::vector<std::string> lines = {"u 0.12DM\n",  "\n",         "d 0 b 8 c\n",    "h 31.6.1998\n",
                                          "h 1.e\n",     "s x 24.12\n", "s y 1.1.1999\n", "; comment\n"};
  const std::vector<std::size_t> numbers = {2, 3, 4, 5, 6, 7, 8, 9};
  TariffPlan plan;
  DiagnosticList diagnostics;
  SectionFacts facts;
  readTariffSection(lines, plan, 1998, diagnostics, numbers, &facts);
  ASSERT_EQ(facts.lines.size(), 7u);  // the empty line has none
  const SectionLineFacts& unit = facts.lines[0];
  EXPECT_EQ(unit.line, 2u);
  EXPECT_TRUE(unit.unit.accepted);
  EXPECT_EQ(unit.unit.currency, "DM");
  // Positions count from the start of the line with the key at 0: in "u 0.12DM" the point is at 3
  // and the "D" at 6.
  EXPECT_EQ(unit.unit.pointAt, 3u);
  EXPECT_EQ(unit.unit.currencyAt, 6u);
  EXPECT_EQ(unit.unit.writtenDecimals, 2);
  EXPECT_EQ(unit.unit.precisionEnd, UnitLineFacts::kNone);  // no blank behind the price: no decimals printed
  // Level b is bit 1 and level c is bit 2, which together make 0b110.
  EXPECT_EQ(facts.lines[1].hours.levelsUsed, 0b110u);               // levels b and c
  const DateLineFacts& holiday = facts.lines[2].date;
  EXPECT_TRUE(holiday.marked && holiday.carried);
  EXPECT_EQ(civilDate(holiday.markedDate).month, 7);  // 31 June is 1 July
  // A holiday line takes just the day and the month, so the year behind them is reported as unread
  // and does not limit the holiday to 1998.
  EXPECT_EQ(holiday.unreadText, ".1998");
  EXPECT_TRUE(facts.lines[3].date.easter);
  EXPECT_TRUE(facts.lines[4].date.marked);
  EXPECT_FALSE(facts.lines[4].date.carried);
  // 1 January 1999 lies in the following year, and `marked` speaks of the report year's table
  // alone.
  EXPECT_FALSE(facts.lines[5].date.marked);  // a special date of another year
  EXPECT_EQ(facts.lines[6].key, ';');
  // `index` still counts the empty line, so it is 7 although this is entry 6 of the facts.
  EXPECT_EQ(facts.lines[6].index, 7u);
}

// "$ from DD.MM.YYYY" begins a later version: a copy of the version before it, to which the lines
// up to the next such line apply. A line whose date does not exist, or is not after the version
// before, is warned and its version's lines are left out.
TEST(TariffVersions, EachFromLineBeginsACopyOfTheVersionBeforeIt) {
  // `from` and `prices` run parallel, one entry for each later version that was read. `warnings`
  // counts the rejected "$ from" lines, since the lines left out with them are not parsed and add
  // no warnings.
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // after the first version's "u 0.12 DM", "t a 60 Day", "d 01234567 a"
    std::vector<std::int64_t> from;  // the dates of the later versions read
    std::vector<double> prices;      // their unit prices
    std::size_t warnings;
  };
  const std::int64_t april15 = civilDays(15, 4, 1999);
  const std::int64_t june1 = civilDays(1, 6, 1999);
  const std::vector<Case> cases = {
      {"one version", {"$ from 15.04.1999", "u 0.09 DM"}, {april15}, {0.09}, 0},
      {"upper case and a remark", {"$ FROM 15.04.1999 ; new prices", "u 0.09 DM"}, {april15}, {0.09}, 0},
      {"a copy when nothing changes", {"$ from 15.04.1999"}, {april15}, {0.12}, 0},
      {"two versions", {"$ from 15.04.1999", "u 0.09 DM", "$ from 1.6.1999", "u 0.08 DM"}, {april15, june1},
       {0.09, 0.08}, 0},
      {"no such day", {"$ from 31.02.1999", "u 0.09 DM"}, {}, {}, 1},
      {"no date", {"$ from", "u 0.09 DM"}, {}, {}, 1},
      {"two-digit year", {"$ from 15.04.99", "u 0.09 DM"}, {}, {}, 1},
      {"text behind the date", {"$ from 15.04.1999 on", "u 0.09 DM"}, {}, {}, 1},
      {"not after the version before",
       {"$ from 1.6.1999", "u 0.08 DM", "$ from 15.04.1999", "u 0.09 DM"}, {june1}, {0.08}, 1},
      {"a rejected version's lines are left out, the next copies the last read",
       {"$ from 15.04.1999", "u 0.09 DM", "$ from 31.04.1999", "u 0.01 DM", "$ from 1.6.1999"}, {april15, june1},
       {0.09, 0.09}, 1},
  };
  for (const Case& c : cases) {
    // Complete first version that each case builds on; what a later version does not set again
    // must come from here.
    std::vector<std::string> lines = {"u 0.12 DM\n", "t a 60 Day\n", "d 01234567 a\n"};
    for (const std::string& line : c.lines) lines.push_back(line + "\n");
    // The next section's lines are no versions of this one.
    lines.insert(lines.end(), {"[next]\n", "$ from 1.1.2030\n"});
    auto plan = std::make_unique<TariffPlan>();
    DiagnosticList diagnostics;
    readTariffSection(lines, *plan, 1999, diagnostics);
    EXPECT_EQ(diagnostics.size(), c.warnings) << c.name;
    // The dates alone, without reading the plan, are the same.
    EXPECT_EQ(versionDatesOf(lines), c.from) << c.name;
    // Lines behind a "$ from" line change the copy; the first version keeps its price.
    EXPECT_DOUBLE_EQ(plan->unitPrice, 0.12) << c.name;
    // Ends the test on a wrong count, because the loop below indexes `later` by the expected
    // number of versions.
    ASSERT_EQ(plan->later.size(), c.from.size()) << c.name;
    for (std::size_t i = 0; i < c.from.size(); ++i) {
      EXPECT_EQ(plan->later[i].from, c.from[i]) << c.name;
      // In the last case the June version copies April's 0.09, not the 0.01 written under the
      // rejected date.
      EXPECT_DOUBLE_EQ(plan->later[i].plan->unitPrice, c.prices[i]) << c.name;
      EXPECT_EQ(plan->later[i].plan->levels[0].secondsPerUnit, 60.0) << c.name;  // copied from the first
      // Later versions form one flat list in the first plan; a copy does not carry a list of its
      // own.
      EXPECT_TRUE(plan->later[i].plan->later.empty()) << c.name;
    }
  }
}

TEST(TariffVersions, ThePlanInForceOnADayIsTheLastVersionBegunByThen) {
  std::vector<std::string> lines = {"u 0.12 DM\n", "t a 60 Day\n", "d 01234567 a\n", "$ from 15.04.1999\n",
                                    "u 0.09 DM\n", "t a 90 Day\n", "h 1.5.\n"};
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  readTariffSection(lines, *plan, 1999, diagnostics);
  ASSERT_TRUE(diagnostics.empty());
  // Addresses are compared: before the first later date, the plan passed in is itself the result,
  // not a copy of it.
  EXPECT_EQ(&planInForce(*plan, civilDays(14, 4, 1999)), plan.get());
  // A version holds from its own date on, that day included. The reference points into `plan`,
  // which must outlive it.
  const TariffPlan& later = planInForce(*plan, civilDays(15, 4, 1999));
  EXPECT_DOUBLE_EQ(later.unitPrice, 0.09);
  EXPECT_EQ(later.levels[0].secondsPerUnit, 90.0);
  // The version's holiday line adds to the holidays it copied; the first version has none.
  const auto mayDay = static_cast<std::size_t>(civilDays(1, 5, 1999) - civilDays(1, 1, 1999));
  // `mayDay` is 120, the 31 + 28 + 31 + 30 days before 1 May 1999.
  EXPECT_EQ(later.holidays[mayDay], 1);
  EXPECT_EQ(plan->holidays[mayDay], 0);
  // A version has no end date, so the last one holds for any later day.
  EXPECT_EQ(&planInForce(*plan, civilDays(1, 1, 2030)), &later);
}

// The plan keeps the names that its holiday and special date lines give, on the days they mark in
// the report year and in the following one: the report names its days from the plan.
TEST(DateNames, AreTheTextBehindTheDatesOfTheLinesThatMarkADay) {
  const std::vector<std::string> lines = {
      "u 0.12 DM\n",
      "h 25.12 Christmas Day\n",
      "h -2.e   Good Friday  \n",  // blanks around the name dropped
      "h 1.1\n",                   // no name
      "H 1.5 Labour Day\n",
      "h 31.6 carried\n",          // read as 1 July
      "h 25.13 Not a month\n",     // rejected
      "s h 24.12 Christmas Eve\n",
      "s p 22.4.1998 Promotion\n",  // of 1998 only
      "s q 22.4.2024 Other year\n",
      "t a 90 Day\n",
      "[next]\n",
      "h 2.2 After the section\n",
  };
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  readTariffSection(lines, *plan, 1998, diagnostics);
  // The one warning is for "h 25.13". The special date of 2024 is valid but outside both years, so
  // it adds no name and no warning.
  EXPECT_EQ(diagnostics.size(), 1u);
  // Picks the names of one year without sorting them, so they stay in the order of the lines, not
  // of the calendar.
  const auto namesOf = [&plan](int year) {
    std::vector<DateName> names;
    for (const DateName& name : plan->dateNames) {
      if (civilDate(name.date).year == year) names.push_back(name);
    }
    return names;
  };
  const std::vector<DateName> names = namesOf(1998);
  // '\0' stands for a holiday, a letter for a special date of that type. "h 1.1" is missing
  // because a line without text marks its day but adds no name.
  const std::vector<std::tuple<std::int64_t, char, std::string>> expected = {
      {civilDays(25, 12, 1998), '\0', "Christmas Day"}, {civilDays(10, 4, 1998), '\0', "Good Friday"},
      {civilDays(1, 5, 1998), '\0', "Labour Day"},       {civilDays(1, 7, 1998), '\0', "carried"},
      {civilDays(24, 12, 1998), 'h', "Christmas Eve"},    {civilDays(22, 4, 1998), 'p', "Promotion"},
  };
  ASSERT_EQ(names.size(), expected.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(std::tuple(names[i].date, names[i].special, names[i].name), expected[i]) << i;
  }
  // Easter moves from year to year; a special date of one year names nothing in another.
  const std::vector<DateName> later = namesOf(1999);
  ASSERT_EQ(later.size(), 5u);
  // Good Friday is worked out again for 1999: Easter on 4 April less two days.
  EXPECT_EQ(later[1].date, civilDays(2, 4, 1999));
  // Six names in 1998 and five in 1999, where the promotion dated 1998 does not recur.
  EXPECT_EQ(plan->dateNames.size(), 11u) << "no other year";
}

// A later version of the tariff keeps the names of the version it copies and adds its own.
TEST(DateNames, OfALaterVersionAddToThoseItCopies) {
  const std::vector<std::string> lines = {"u 0.12 DM\n", "t a 90 Day\n", "h 25.12 Christmas Day\n",
                                          "$ from 1.5.1998\n", "h 1.5 Labour Day\n"};
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  readTariffSection(lines, *plan, 1998, diagnostics);
  ASSERT_TRUE(diagnostics.empty());
  ASSERT_EQ(plan->later.size(), 1u);
  // The holiday line behind "$ from" adds to the copy, so the first version still has its own two
  // names.
  EXPECT_EQ(plan->dateNames.size(), 2u) << "Christmas Day of 1998 and 1999";
  const std::vector<DateName>& later = plan->later.front().plan->dateNames;
  // The two copied names come first, then Labour Day of 1998 and of 1999, which puts the first new
  // name at index 2.
  ASSERT_EQ(later.size(), 4u);
  EXPECT_EQ(later[2].name, "Labour Day");
  EXPECT_EQ(later[2].date, civilDays(1, 5, 1998));
}

}  // namespace
}  // namespace telmony
