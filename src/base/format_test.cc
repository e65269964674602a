/*
 * Compares each field that RowText writes with what formatText, and so vsnprintf, makes of the
 * same value, width and precision. The values are picked to fall on both sides of the limits where
 * RowText changes from its own digit writing to to_chars or to printf itself, because the text
 * must not change there. Random values fill the space between those limits. A last test strings
 * many fields together, so that the buffer has to grow while it holds text.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace telmony {
namespace {

// Every quick conversion of a row is held against the printf conversion it stands for.
TEST(RowText, WritesWhatPrintfWritesForEveryKindOfField) {
  // The seed is fixed, so a failing value comes up again on the next run.
  std::mt19937_64 random(20261216);
  // 99999999 is the last value written in digit pairs; 100000000 and the negative values go
  // through to_chars.
  std::vector<std::int64_t> integers = {0, 1, 9, 10, 99, 100, 9999, 10000, 99999999, 100000000, 4294967296,
                                        -1, -10, INT64_MAX, INT64_MIN};
  for (int i = 0; i < 2000; ++i) {
    const int digits = static_cast<int>(random() % 19);
    // Drawing the power of ten first gives short numbers as good a chance as long ones. The
    // modulus is at least 2, and the largest result, 10^18, fits an int64_t.
    integers.push_back(static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(std::pow(10.0, digits) + 1)));
  }
  for (const std::int64_t value : integers) {
    RowText row;
    row.putInt(value);
    EXPECT_EQ(row.view(), formatText("%" PRId64, value));
  }

  // Width 2 is written directly for 0 to 99 and width 4 for 0 to 9999; the rest goes to printf.
  // The sign counts towards the width: -9 is "-9" at width 2 and "-009" at width 4.
  const int paddedValues[] = {0, 5, 9, 10, 99, 100, 999, 1000, 9999, 10000, 123456, -1, -9, -99, -100, INT_MIN, INT_MAX};
  for (const int value : paddedValues) {
    for (const int width : {2, 4}) {
      RowText row;
      row.putPadded(value, width);
      EXPECT_EQ(row.view(), formatText("%0*d", width, value)) << value << " " << width;
    }
  }

  // Most decimal halves are no ties in binary: 2.675 is stored slightly below its decimal value,
  // so two decimals give 2.67.
  std::vector<double> amounts = {0.0, 0.005, 0.015, 0.125, 1.005, 2.675, 0.6, 51.24, 1e15, 1e300, -0.0, -3.5,
                                 std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
  std::uniform_real_distribution<double> price(0.0, 100.0);
  for (int i = 0; i < 2000; ++i) amounts.push_back(static_cast<double>(random() % 5000) * price(random));
  // Ties of the exact binary value, the edges of exact integer arithmetic, and the smallest values.
  const double edges[] = {0.5, 1.5, 2.5, 0.125, 0.375, -0.125, -2.5, 0.0625, 0.0005, 0.0015, -1e-5,
                          4503599627370495.5, 9007199254740991.0, 9007199254740992.0, 9007199254740994.0,
                          1e-320, -1e-320, std::numeric_limits<double>::min(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  // At precision 0, 4503599627370495.5 is a tie with an odd whole part and goes up to
  // 4503599627370496. From 2^53 = 9007199254740992 on, the integer arithmetic declines and
  // to_chars takes over.
  amounts.insert(amounts.end(), std::begin(edges), std::end(edges));
  // Multiples of 1/1024 are exact doubles, so true ties turn up often: 128/1024 = 0.125 gives 0.12
  // at two decimals, the even neighbour.
  for (int i = 0; i < 2000; ++i) amounts.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 200001) - 100000) / 1024.0);
  for (const double amount : amounts) {
    // Precisions 0 to 3 can take the integer arithmetic; 5, 8 and 40 go to to_chars.
    for (const int precision : {0, 1, 2, 3, 5, 8, 40}) {
      RowText row;
      row.putFixed(amount, precision);
      EXPECT_EQ(row.view(), formatText("%.*f", precision, amount)) << amount << " " << precision;
    }
  }
}

// The columns of a table: each field padded (or cut) as printf pads it, over the widths of the
// tables and texts shorter, as long as and longer than them.
TEST(RowText, PadsTheFieldsOfATableAsPrintfDoes) {
  // Widths count bytes, for printf as well: the last text is one letter of two bytes, and width 1
  // cuts it in half.
  const std::string texts[] = {"", "a", "Normal", "Sec/Unit", "exactly sixteen!", "a name far longer than a column",
                               "\xC3\xBC"};
  const std::int64_t integers[] = {0, 7, -7, 12345678, 123456789012, INT64_MIN};
  const double amounts[] = {0.0, -0.0, 0.005, -0.004, 51.24, 1234567890.125, 1e300,
                            std::numeric_limits<double>::infinity()};
  // At width 0 putRight still writes the whole text, while putLeft writes nothing, as a printf
  // precision of 0 does.
  for (const int width : {0, 1, 2, 4, 8, 13, 16}) {
    for (const std::string& text : texts) {
      RowText row;
      row.put("|");
      row.putRight(text, width);
      row.putLeft(text, width);
      row.put("|");
      EXPECT_EQ(row.view(), formatText("|%*s%-*.*s|", width, text.c_str(), width, width, text.c_str()))
          << text << " " << width;
    }
    for (const std::int64_t value : integers) {
      RowText row;
      row.putIntRight(value, width);
      EXPECT_EQ(row.view(), formatText("%*" PRId64, width, value)) << value << " " << width;
    }
    for (const double amount : amounts) {
      for (const int precision : {0, 2, 3}) {
        RowText row;
        // 1234567890.125 with two decimals is 13 characters long and fills width 13 without a
        // blank. Infinity is written first and then moved by alignRight.
        row.putFixedRight(amount, width, precision);
        EXPECT_EQ(row.view(), formatText("%*.*f", width, precision, amount)) << amount << " " << width;
      }
    }
  }
  RowText row;
  row.put("x");
  row.putBlanks(3);
  // Blanks already in the row count as text: "x   " is four characters, so two more go in front.
  row.alignRight(0, 6);
  EXPECT_EQ(row.view(), "  x   ");
}

TEST(RowText, GrowsForLongTextsAndKeepsWhatItHolds) {
  RowText row;
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    row.put("line ");
    row.putInt(i);
    row.put(std::string_view(",\n"));
    expected += "line " + std::to_string(i) + ",\n";
  }
  // 1e300 with 500 decimals takes 802 characters, more than the 352 that putFixed offers to_chars.
  // That attempt fails without advancing the size, and formatText supplies the text.
  row.putFixed(1e300, 500);
  expected += formatText("%.*f", 500, 1e300);
  EXPECT_EQ(row.view(), expected);
  row.clear();
  EXPECT_EQ(row.size(), 0u);
}

}  // namespace
}  // namespace telmony
