#include "tariff/hours.h"
#include "support/diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace telmony {
namespace {

// Every map starts at level z, which no line below writes, so each minute a line sets is visible.
constexpr std::uint8_t kUntouched = 25;

DayMapBlock untouchedBlock() {
  DayMapBlock block;
  block.fill(kUntouched);
  return block;
}

std::string errorsOf(const std::string& line, DayMapBlock& block, bool& accepted) {
  return diagnosticsOf(
      [&](DiagnosticList& diagnostics) { accepted = parseTariffHoursLine(line, block, diagnostics) != 0; });
}

// A day as spans: each level applies up to (not including) its end minute; the last end is 1440.
using Spans = std::vector<std::pair<int, char>>;

TEST(TariffHours, AcceptedLinesSetEveryMinuteOfEachListedDayType) {
  struct Case {
    const char* line;
    std::vector<DayType> types;
    Spans spans;
  };
  const Case cases[] = {
      {"d 12345 a", {1, 2, 3, 4, 5}, {{1440, 'a'}}},
      {"d 0 b 8 a", {0}, {{480, 'b'}, {1440, 'a'}}},
      {"d 067 b", {0, 6, 7}, {{1440, 'b'}}},
      {"d x a 9.30 b", {8 + 23}, {{570, 'a'}, {1440, 'b'}}},
      {"D 1 A 8.00 B", {1}, {{480, 'a'}, {1440, 'b'}}},
      {"d 1 a 8.5 b", {1}, {{485, 'a'}, {1440, 'b'}}},
      {"d 1 a 23.59 b", {1}, {{1439, 'a'}, {1440, 'b'}}},
      {"d 1 c 0.1 d", {1}, {{1, 'c'}, {1440, 'd'}}},
      {"d 1 a b 18 c", {1}, {{1440, 'a'}}},
      {"d 1 a8.00 b", {1}, {{1440, 'a'}}},
      {"d 11 c", {1}, {{1440, 'c'}}},
      {"d 1a1A b 6 c", {1, 8}, {{360, 'b'}, {1440, 'c'}}},
      {"d 7az c 12 d", {7, 8, 33}, {{720, 'c'}, {1440, 'd'}}},
      {"d 2 b 6 c 9.15 d 17 e 22.45 f", {2}, {{360, 'b'}, {555, 'c'}, {1020, 'd'}, {1365, 'e'}, {1440, 'f'}}},
      {"d 3 bravo 6 charlie", {3}, {{360, 'b'}, {1440, 'c'}}},
      {"d\t4\tb\t8\tc", {4}, {{480, 'b'}, {1440, 'c'}}},
      {"d 5 b 8. 30 c", {5}, {{510, 'b'}, {1440, 'c'}}},
      {"d 5 b +8.+05 c", {5}, {{485, 'b'}, {1440, 'c'}}},
      {"d 6 b 08.05 c", {6}, {{485, 'b'}, {1440, 'c'}}},
      // Nothing behind the bare level is read, not even a number too large for an int.
      {"d 6 b c 99999999999", {6}, {{1440, 'b'}}},
  };
  for (const Case& c : cases) {
    DayMapBlock block = untouchedBlock();
    bool accepted = false;
    EXPECT_EQ(errorsOf(c.line, block, accepted), "") << c.line;
    EXPECT_TRUE(accepted) << c.line;
    for (DayType type = 0; type < kDayTypeCount; ++type) {
      const bool listed = std::find(c.types.begin(), c.types.end(), type) != c.types.end();
      int minute = 0;
      for (const auto& [end, level] : listed ? c.spans : Spans{{1440, 'z'}}) {
        for (; minute < end; ++minute) {
          ASSERT_EQ(block[static_cast<std::size_t>(type * kMinutesPerDay + minute)], level - 'a')
              << c.line << ": day type " << type << ", minute " << minute;
        }
      }
    }
  }
}

TEST(TariffHours, AnyBrokenRuleRejectsTheWholeLine) {
  const char* const lines[] = {
      "d 0 6 7 b",             // the day-type word is 0; 6 is no level
      "d 1 a 24",              // hour 24 written out
      "d 1 a 24 b",            //
      "d 1 a 24.00 b",         //
      "d 1 a 25 b",            // hour above 24
      "d 1 a -1 b",            // hour below 0
      "d 1 a 0 b",             // first boundary not after 00:00
      "d 1 a 8 b 8 c",         // boundaries not increasing
      "d 1 a 8 b 7.59 c",      //
      "d 1 a 8.60 b",          // minutes above 59
      "d 1 a 8.-1 b",          // minutes below 0
      "d 1 a 8 b 18",          // no bare level at the end
      "d 1 a 8:30 b",          // ":30" is read as the next level word
      "d 1 a 8.x b",           // ".x" is read as the next level word
      "d 1 5 b",               // a level must be a letter
      "d 8 a",                 // no day type 8
      "d 9 a",                 //
      "d 1-5 a",               //
      "d 1,2 a",               //
      "d",                     // nothing after the key
      "d 1",                   // no item at all
      "d 1 a 2147483648 b",    // numbers that do not fit in an int
      "d 1 a 8.2147483648 b",  //
      "d 1 a 8 b -99999999999.5 c",
  };
  for (const char* line : lines) {
    DayMapBlock block = untouchedBlock();
    bool accepted = true;
    EXPECT_EQ(errorsOf(line, block, accepted), std::string("\nWarning: invalid tariff hours line:\n") + line + "\n");
    EXPECT_FALSE(accepted) << line;
    EXPECT_EQ(block, untouchedBlock()) << line;
  }
}

TEST(TariffHours, ALaterLineReplacesTheWholeMapOfTheTypesItListsOnly) {
  DayMapBlock block = untouchedBlock();
  bool accepted = false;
  EXPECT_EQ(errorsOf("d 12 b 8 c 18 d", block, accepted), "");
  EXPECT_EQ(errorsOf("d 2 e", block, accepted), "");
  for (int minute = 0; minute < kMinutesPerDay; ++minute) {
    EXPECT_EQ(block[static_cast<std::size_t>(kMinutesPerDay + minute)], minute < 480 ? 1 : minute < 1080 ? 2 : 3);
    EXPECT_EQ(block[static_cast<std::size_t>(2 * kMinutesPerDay + minute)], 4);
  }
}

}  // namespace
}  // namespace telmony
