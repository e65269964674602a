/*
 * Holds scanText against std::sscanf where the library result is defined, and against fixed
 * expectations where the two differ or the text holds a NUL byte. For the comparison, each format
 * has one function per scanner; both start from equally preset slots and render them as one
 * string, so a difference in the count, a value or an untouched slot shows up as unequal strings.
 * Fixed texts and generated ones both run through this table of formats.
 */
#include "base/scan.h"

#include <gtest/gtest.h>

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
  // The presets mark a slot that was not written: a scan that stops early must leave them
  // standing, just as the library does.
  std::string words[3] = {"~", "~", "~"};
  int ints[3] = {-7, -7, -7};
  double number = -7.0;
  // Longer than the texts scanned here, so it cannot be mistaken for a real %n position.
  std::size_t position = 999;
};

// sscanf returns a negative EOF when the text ends before the first conversion, where scanText
// gives 0; both are shown as 0.
std::string describe(int values, const Slots& s) {
  char number[64];
  // %a writes the double exactly in hexadecimal, so values that differ only in the last bit, or 0
  // and -0, do not compare equal.
  std::snprintf(number, sizeof number, "%a", s.number);
  return std::to_string(values < 0 ? 0 : values) + " [" + s.words[0] + "][" + s.words[1] + "][" + s.words[2] +
         "] " + std::to_string(s.ints[0]) + " " + std::to_string(s.ints[1]) + " " + std::to_string(s.ints[2]) +
         " " + number + " n=" + std::to_string(s.position);
}

// The same slots filled by std::sscanf, whose words go through fixed buffers.
struct LibrarySlots {
  // Room for the 255 characters that %255s may store and the closing NUL.
  char words[3][256] = {"~", "~", "~"};
  int ints[3] = {-7, -7, -7};
  double number = -7.0;
  // The library's %n writes an int, while scanText stores a std::size_t; describe converts it.
  int position = 999;

  std::string describe(int values) const {
    Slots s;
    for (int i = 0; i < 3; ++i) {
      s.words[i] = words[i];
      s.ints[i] = ints[i];
    }
    s.number = number;
    s.position = static_cast<std::size_t>(position);
    // The qualification is needed: inside the struct, the plain name finds this member, which
    // hides the function of two arguments.
    return telmony::describe(values, s);
  }
};

struct FormatPair {
  // Used only in failure messages. The functions beside it spell the format out again, the
  // library's with a width on each %s, so a change must be made in all three places.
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
         // The space before %n is skipped first, so for "a b c" the position is 4, the start of
         // the third word, and not 3.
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
         // For "a 8.5 b" this gives 3 values and position 5. For "a 8 b" the point does not match:
         // 2 values, with the second number and the position left at their presets.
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
         // A point in the format skips no white space but %s does: "25 .12" stops after 25, while
         // "25. 12" goes on to store "12".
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
         // scanText itself hands numbers in range to sscanf, so this mainly shows that its strtod
         // probe beforehand changes nothing for them.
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
  // The standard fixes this generator's sequence for a seed, but not how the distributions map it,
  // so another standard library may yield other texts.
  std::mt19937 generator(20240331);
  std::uniform_int_distribution<std::size_t> length(0, 12);
  // Both bounds are inclusive, hence the size less one.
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
    // Nine digits reach at most 999999999, which fits an int. Skipping before the count rises
    // keeps the number of compared texts at 3000.
    if (longestRun >= 10) continue;
    ++compared;
    for (const FormatPair& pair : formatPairs()) {
      // An ASSERT ends the test at the first difference instead of repeating one fault over
      // thousands of texts.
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
  // Both limits of int are stored and the next number beyond each is refused. Leading zeros do not
  // count towards the size, and a 5 read before the oversized number stays stored and counted.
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
    // Whether the first or the second number is the oversized one, the second slot must not be
    // written.
    if (c.outOfRange) {
      EXPECT_EQ(second, -7) << c.text;
    }
  }
}

TEST(ScanText, NumberTooLargeForADoubleBecomesAnInfinity) {
  double value = 0.0;
  std::string word;
  // The count of 2 also shows that the cursor moved past the whole number, so that %s finds "DM".
  EXPECT_EQ(scanText("1e999 DM", "%lf %s", {&value, &word}).values, 2);
  EXPECT_TRUE(std::isinf(value) && value > 0);
  EXPECT_EQ(word, "DM");
  // The value still holds the positive infinity from above, so the sign check proves that it was
  // written anew.
  EXPECT_EQ(scanText("-1e999x", "%lf", {&value}).values, 1);
  EXPECT_TRUE(std::isinf(value) && value < 0);
}

TEST(ScanText, TextEndsAtItsFirstNulByte) {
  std::string first;
  std::string second = "~";
  // The length is given because construction from the literal alone would stop at the NUL and
  // leave nothing to test.
  const std::string text("ab\0cd", 5);
  EXPECT_EQ(scanText(text, "%s %s", {&first, &second}).values, 1);
  EXPECT_EQ(first, "ab");
  EXPECT_EQ(second, "~");
}

// ---- Unit lines ---------------------------------------------------------------------------------

}  // namespace
}  // namespace telmony
