#include "tariff/section.h"

#include <gtest/gtest.h>

#include "support/capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace telmony {
namespace {

// ---- Formatted scanning, held against the library scanner -------------------------------------

// Every target of a scan with its value after the scan, so that two scanners can be compared
// on everything they stored and on what they left alone.
struct Slots {
  std::string words[3] = {"~", "~", "~"};
  int ints[3] = {-7, -7, -7};
  double number = -7.0;
  std::size_t position = 999;
};

std::string describe(int values, const Slots& s) {
  char number[64];
  std::snprintf(number, sizeof number, "%a", s.number);
  return std::to_string(values < 0 ? 0 : values) + " [" + s.words[0] + "][" + s.words[1] + "][" + s.words[2] +
         "] " + std::to_string(s.ints[0]) + " " + std::to_string(s.ints[1]) + " " + std::to_string(s.ints[2]) +
         " " + number + " n=" + std::to_string(s.position);
}

// The same slots filled by std::sscanf, whose words go through fixed buffers.
struct LibrarySlots {
  char words[3][256] = {"~", "~", "~"};
  int ints[3] = {-7, -7, -7};
  double number = -7.0;
  int position = 999;

  std::string describe(int values) const {
    Slots s;
    for (int i = 0; i < 3; ++i) {
      s.words[i] = words[i];
      s.ints[i] = ints[i];
    }
    s.number = number;
    s.position = static_cast<std::size_t>(position);
    return telmony::describe(values, s);
  }
};

struct FormatPair {
  const char* format;
  std::function<std::string(const char*)> library;
  std::function<std::string(const char*)> ours;
};

std::vector<FormatPair> formatPairs() {
  return {
      {"%lf %s",
       [](const char* in) {
         LibrarySlots l;
         return l.describe(std::sscanf(in, "%lf %255s", &l.number, l.words[0]));
       },
       [](const char* in) {
         Slots s;
         return describe(scanText(in, "%lf %s", {&s.number, &s.words[0]}).values, s);
       }},
      {"%s %s %n%s",
       [](const char* in) {
         LibrarySlots l;
         return l.describe(std::sscanf(in, "%255s %255s %n%255s", l.words[0], l.words[1], &l.position, l.words[2]));
       },
       [](const char* in) {
         Slots s;
         return describe(scanText(in, "%s %s %n%s", {&s.words[0], &s.words[1], &s.position, &s.words[2]}).values, s);
       }},
      {"%s%n",
       [](const char* in) {
         LibrarySlots l;
         return l.describe(std::sscanf(in, "%255s%n", l.words[0], &l.position));
       },
       [](const char* in) {
         Slots s;
         return describe(scanText(in, "%s%n", {&s.words[0], &s.position}).values, s);
       }},
      {"%s %d.%d%n",
       [](const char* in) {
         LibrarySlots l;
         return l.describe(std::sscanf(in, "%255s %d.%d%n", l.words[0], &l.ints[0], &l.ints[1], &l.position));
       },
       [](const char* in) {
         Slots s;
         return describe(scanText(in, "%s %d.%d%n", {&s.words[0], &s.ints[0], &s.ints[1], &s.position}).values, s);
       }},
      {"%s %d%n",
       [](const char* in) {
         LibrarySlots l;
         return l.describe(std::sscanf(in, "%255s %d%n", l.words[0], &l.ints[0], &l.position));
       },
       [](const char* in) {
         Slots s;
         return describe(scanText(in, "%s %d%n", {&s.words[0], &s.ints[0], &s.position}).values, s);
       }},
      {"%d.%s",
       [](const char* in) {
         LibrarySlots l;
         return l.describe(std::sscanf(in, "%d.%255s", &l.ints[0], l.words[0]));
       },
       [](const char* in) {
         Slots s;
         return describe(scanText(in, "%d.%s", {&s.ints[0], &s.words[0]}).values, s);
       }},
      {"%d",
       [](const char* in) {
         LibrarySlots l;
         return l.describe(std::sscanf(in, "%d", &l.ints[0]));
       },
       [](const char* in) {
         Slots s;
         return describe(scanText(in, "%d", {&s.ints[0]}).values, s);
       }},
      {"%s %d.%d.%d",
       [](const char* in) {
         LibrarySlots l;
         return l.describe(std::sscanf(in, "%255s %d.%d.%d", l.words[0], &l.ints[0], &l.ints[1], &l.ints[2]));
       },
       [](const char* in) {
         Slots s;
         return describe(scanText(in, "%s %d.%d.%d", {&s.words[0], &s.ints[0], &s.ints[1], &s.ints[2]}).values, s);
       }},
      {"%lf",
       [](const char* in) {
         LibrarySlots l;
         return l.describe(std::sscanf(in, "%lf", &l.number));
       },
       [](const char* in) {
         Slots s;
         return describe(scanText(in, "%lf", {&s.number}).values, s);
       }},
  };
}

TEST(ScanText, StoresWhatTheLibraryScannerStoresForEveryFormatOfTheSectionLines) {
  // Texts whose numbers all fit: there the library scanner is fully defined and is the reference.
  const char* const texts[] = {
      "", " ", "a", "a b c", "  0.12   DM extra", "0,12 DM", "0.12\tDM", "0.12DM", "1e DM", "1e+ DM",
      "1.5e2 x", "0x1p3 x", "0x x", "nan DM", "infinity x", "infin x", "-.5 x", ". x", "a 8.5 b", "a 8 b",
      "a8.00 b", "a 8. 30 b", "a 8 .30 b", "a 8:30 b", "a -1.-1 b", "a +8.+5 b", "b 18", "25.12.1998", "-2.E",
      "25 .12", "25. 12", "x.1", "12abc", "-", "+", "+-1", "a 24.12.98", "a 24", " a\t24.12.1999 x",
      "\t\v\f\r 7", "2147483647.-2147483648", "0000000000000000000012 x", "1.5.3 DM", "-0 x", "90 Day rate",
      "60s Night", "0x10 y", "7.e", "a  ",
  };
  for (const FormatPair& pair : formatPairs()) {
    for (const char* text : texts) {
      EXPECT_EQ(pair.ours(text), pair.library(text)) << "format \"" << pair.format << "\", text \"" << text << '"';
    }
  }
}

TEST(ScanText, StoresWhatTheLibraryScannerStoresOnGeneratedTexts) {
  // Short texts over the characters that matter to these formats, from a fixed seed. Texts with
  // ten digits in a row are left out: an int that does not fit has no defined library result.
  const std::string alphabet = " \t0123456789.-+aeEdxnif:";
  std::mt19937 generator(20240331);
  std::uniform_int_distribution<std::size_t> length(0, 12);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  int compared = 0;
  while (compared < 3000) {
    std::string text(length(generator), ' ');
    for (char& c : text) c = alphabet[pick(generator)];
    int digitRun = 0;
    int longestRun = 0;
    for (const char c : text) {
      digitRun = (c >= '0' && c <= '9') ? digitRun + 1 : 0;
      longestRun = std::max(longestRun, digitRun);
    }
    if (longestRun >= 10) continue;
    ++compared;
    for (const FormatPair& pair : formatPairs()) {
      ASSERT_EQ(pair.ours(text.c_str()), pair.library(text.c_str()))
          << "format \"" << pair.format << "\", text \"" << text << '"';
    }
  }
}

TEST(ScanText, IntegerOutsideTheIntRangeStopsTheScan) {
  struct Case {
    const char* text;
    int values;
    bool outOfRange;
    int first;
  };
  const Case cases[] = {
      {"2147483647.5", 2, false, 2147483647},
      {"-2147483648.5", 2, false, -2147483647 - 1},
      {"00000000000000002147483647.5", 2, false, 2147483647},
      {"2147483648.5", 0, true, -7},
      {"-2147483649.5", 0, true, -7},
      {"99999999999999999999999999999.5", 0, true, -7},
      {"5.2147483648", 1, true, 5},
      {"5.-99999999999", 1, true, 5},
  };
  for (const Case& c : cases) {
    int first = -7;
    int second = -7;
    const ScanResult result = scanText(c.text, "%d.%d", {&first, &second});
    EXPECT_EQ(result.values, c.values) << c.text;
    EXPECT_EQ(result.intOutOfRange, c.outOfRange) << c.text;
    EXPECT_EQ(first, c.first) << c.text;
    if (c.outOfRange) {
      EXPECT_EQ(second, -7) << c.text;
    }
  }
}

TEST(ScanText, NumberTooLargeForADoubleBecomesAnInfinity) {
  double value = 0.0;
  std::string word;
  EXPECT_EQ(scanText("1e999 DM", "%lf %s", {&value, &word}).values, 2);
  EXPECT_TRUE(std::isinf(value) && value > 0);
  EXPECT_EQ(word, "DM");
  EXPECT_EQ(scanText("-1e999x", "%lf", {&value}).values, 1);
  EXPECT_TRUE(std::isinf(value) && value < 0);
}

TEST(ScanText, TextEndsAtItsFirstNulByte) {
  std::string first;
  std::string second = "~";
  const std::string text("ab\0cd", 5);
  EXPECT_EQ(scanText(text, "%s %s", {&first, &second}).values, 1);
  EXPECT_EQ(first, "ab");
  EXPECT_EQ(second, "~");
}

// ---- Unit lines ---------------------------------------------------------------------------------

TEST(UnitLine, PriceCurrencyAndPrecisionFollowTheCharactersWrittenAfterThePoint) {
  struct Case {
    std::string line;
    double price;
    std::string currency;
    int precision;
    bool warned;
  };
  const std::string longCurrency(40, 'X');
  const Case cases[] = {
      {"u 0.12 DM", 0.12, "DM", 2, false},
      {"U0.12 DM", 0.12, "DM", 2, false},
      {"u   0.12   DM extra words", 0.12, "DM", 2, false},
      {"u 0,12 DM", 0.0, ",12", 0, false},
      {"u 0.12", 0.0, "", 0, true},
      {"unit 0.12 DM", 0.0, "", 0, true},
      {"u 0.12\tDM", 0.12, "DM", 0, false},
      // Only a space ends the count, so a tab and the currency behind it are counted too.
      {"u 0.12\tDM per unit", 0.12, "DM", 5, false},
      {"u 0.12DM", 0.12, "DM", 0, false},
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
    std::string currency = "old";
    int precision = 9;
    double price = -1.0;
    const std::string errors = errorsOf([&] { price = parseUnitLine(c.line, currency, precision); });
    EXPECT_DOUBLE_EQ(price, c.price) << c.line;
    EXPECT_EQ(currency, c.currency) << c.line;
    EXPECT_EQ(precision, c.precision) << c.line;
    EXPECT_EQ(errors, c.warned ? "\nWarning: invalid tariff unit line:\n" + c.line + "\n" : "") << c.line;
  }
}

// ---- Tariff level lines -------------------------------------------------------------------------

TEST(TariffLevelLine, AcceptedLinesSetSecondsAndTheTrimmedRestOfTheLineAsName) {
  struct Case {
    const char* line;
    int level;
    double seconds;
    const char* name;
  };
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
    std::array<TariffLevel, kLevelCount> levels{};
    bool accepted = false;
    EXPECT_EQ(errorsOf([&] { accepted = parseTariffLevelLine(c.line, levels); }), "") << c.line;
    EXPECT_TRUE(accepted) << c.line;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      if (i == static_cast<std::size_t>(c.level)) {
        EXPECT_DOUBLE_EQ(levels[i].secondsPerUnit, c.seconds) << c.line;
        EXPECT_EQ(levels[i].name, std::optional<std::string>(c.name)) << c.line;
      } else {
        EXPECT_FALSE(levels[i].name.has_value()) << c.line << " touched level " << i;
      }
    }
  }
}

TEST(TariffLevelLine, RejectedLinesWarnAndLeaveTheLevelsAlone) {
  const char* const lines[] = {
      "t a 60", "t", "t a", "t 5 60 x", "t - 60 x", "t c x60 Name", "t c .x Name", "t f nan Name",
      "t f inf Name", "t f 1e999 Name", "t f -1e999 Name",
  };
  for (const char* line : lines) {
    std::array<TariffLevel, kLevelCount> levels{};
    for (TariffLevel& level : levels) {
      level.secondsPerUnit = 7.0;
      level.name = "kept";
    }
    bool accepted = true;
    EXPECT_EQ(errorsOf([&] { accepted = parseTariffLevelLine(line, levels); }),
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
  return plan.dayMaps[static_cast<std::size_t>(type * kMinutesPerDay + hour * 60 + minute)];
}

TEST(TariffSection, ExampleSectionFillsEveryPartOfThePlanAndStopsAtTheNextHeader) {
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
  EXPECT_EQ(errorsOf([&] { consumed = readTariffSection(lines, plan, 1998); }), "");
  EXPECT_EQ(consumed, 11u);
  EXPECT_DOUBLE_EQ(plan.unitPrice, 0.12);
  EXPECT_EQ(plan.currency, "DM");
  EXPECT_EQ(plan.precision, 2);
  EXPECT_EQ(plan.levels[0].secondsPerUnit, 90.0);
  EXPECT_EQ(plan.levels[0].name, std::optional<std::string>("Day rate"));
  EXPECT_EQ(plan.levels[1].secondsPerUnit, 240.0);
  EXPECT_EQ(plan.levels[1].name, std::optional<std::string>("Night rate"));
  for (DayType weekday = 1; weekday <= 5; ++weekday) {
    EXPECT_EQ(levelAt(plan, weekday, 7, 59), 1);
    EXPECT_EQ(levelAt(plan, weekday, 8, 0), 0);
    EXPECT_EQ(levelAt(plan, weekday, 17, 59), 0);
    EXPECT_EQ(levelAt(plan, weekday, 18, 0), 1);
  }
  for (DayType type : {0, 6, 7, 8}) EXPECT_EQ(levelAt(plan, type, 12, 0), 1);
  EXPECT_EQ(levelAt(plan, 9, 12, 0), 0);  // special type b was not given hours
  EXPECT_EQ(plan.holidays[0], 1);
  EXPECT_EQ(plan.holidays[99], 1);  // 10 April 1998, two days before Easter
  EXPECT_EQ(plan.specialDays[357], 1);
}

TEST(TariffSection, SectionAtTheEndOfTheLinesConsumesThemAll) {
  const std::vector<std::string> lines = {"u 1 DM\n", "\n", "t a 60 Normal"};
  TariffPlan plan;
  EXPECT_EQ(readTariffSection(lines, plan, 2024), 3u);
  EXPECT_EQ(plan.levels[0].name, std::optional<std::string>("Normal"));
  EXPECT_EQ(readTariffSection(std::vector<std::string>{}, plan, 2024), 0u);
}

TEST(TariffSection, LinesWithOtherKeysAreIgnoredSilently) {
  const std::vector<std::string> lines = {
      " u 0.12 DM\n", "\tt a 60 x\n", "; comment\n", "\n", "", "x 1 2\n", "7 d 1 b\n", "# h 1.1\n", "]\n",
      std::string("\0u 1 DM\n", 8),
  };
  TariffPlan plan;
  const TariffPlan fresh;
  std::size_t consumed = 0;
  EXPECT_EQ(errorsOf([&] { consumed = readTariffSection(lines, plan, 2024); }), "");
  EXPECT_EQ(consumed, lines.size());
  EXPECT_EQ(plan.unitPrice, fresh.unitPrice);
  EXPECT_EQ(plan.levels[0].name, std::nullopt);
  EXPECT_EQ(plan.dayMaps, fresh.dayMaps);
  EXPECT_EQ(plan.holidays, fresh.holidays);
}

TEST(TariffSection, KeysAreLoweredAndTheLineEndIsCutBeforeParsing) {
  const std::vector<std::string> lines = {"U 0.50 EUR\n", "T B 30 Peak  \n", "D 1 A 8 B\n", "H 1.5\n", "S C 3.10\n"};
  TariffPlan plan;
  EXPECT_EQ(errorsOf([&] { readTariffSection(lines, plan, 2024); }), "");
  EXPECT_EQ(plan.currency, "EUR");
  EXPECT_EQ(plan.precision, 2);
  EXPECT_EQ(plan.levels[1].name, std::optional<std::string>("Peak"));
  EXPECT_EQ(levelAt(plan, 1, 7, 59), 0);
  EXPECT_EQ(levelAt(plan, 1, 8, 0), 1);
  EXPECT_EQ(plan.holidays[121], 1);     // 1 May 2024
  EXPECT_EQ(plan.specialDays[276], 3);  // 3 October 2024, type c
}

TEST(TariffSection, BadLinesWarnInLineOrderAndTheRestStillApplies) {
  const std::vector<std::string> lines = {
      "u 0.12 DM\n", "t a 60\n", "t a 90 Day\n", "d 1 a 24\n", "h 25.13\n", "s a 24\n", "u 0.12\n", "d 2 a\n",
  };
  TariffPlan plan;
  const std::string errors = errorsOf([&] { readTariffSection(lines, plan, 1998); });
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
  EXPECT_EQ(plan.levels[0].secondsPerUnit, 90.0);
  EXPECT_EQ(plan.levels[0].name, std::optional<std::string>("Day"));
}

TEST(TariffSection, LaterLinesReplaceEarlierOnesOfTheSameKind) {
  const std::vector<std::string> lines = {
      "u 0.12 DM\n", "u 2 CHF\n", "t a 90 Day\n", "t a 45 Day two\n", "d 1 b\n", "d 1 c 12 d\n", "d 1 x 25 y\n",
  };
  TariffPlan plan;
  EXPECT_EQ(errorsOf([&] { readTariffSection(lines, plan, 2024); }),
            "\nWarning: invalid tariff hours line:\nd 1 x 25 y\n");
  EXPECT_EQ(plan.unitPrice, 2.0);
  EXPECT_EQ(plan.currency, "CHF");
  EXPECT_EQ(plan.precision, 0);
  EXPECT_EQ(plan.levels[0].secondsPerUnit, 45.0);
  EXPECT_EQ(plan.levels[0].name, std::optional<std::string>("Day two"));
  EXPECT_EQ(levelAt(plan, 1, 11, 59), 2);
  EXPECT_EQ(levelAt(plan, 1, 12, 0), 3);
}

}  // namespace
}  // namespace telmony
