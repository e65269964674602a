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
  std::mt19937_64 random(20261216);
  std::vector<std::int64_t> integers = {0, 1, 9, 10, 99, 100, 9999, 10000, 99999999, 100000000, 4294967296,
                                        -1, -10, INT64_MAX, INT64_MIN};
  for (int i = 0; i < 2000; ++i) {
    const int digits = static_cast<int>(random() % 19);
    integers.push_back(static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(std::pow(10.0, digits) + 1)));
  }
  for (const std::int64_t value : integers) {
    RowText row;
    row.putInt(value);
    EXPECT_EQ(row.view(), formatText("%" PRId64, value));
  }

  const int paddedValues[] = {0, 5, 9, 10, 99, 100, 999, 1000, 9999, 10000, 123456, -1, -9, -99, -100, INT_MIN, INT_MAX};
  for (const int value : paddedValues) {
    for (const int width : {2, 4}) {
      RowText row;
      row.putPadded(value, width);
      EXPECT_EQ(row.view(), formatText("%0*d", width, value)) << value << " " << width;
    }
  }

  std::vector<double> amounts = {0.0, 0.005, 0.015, 0.125, 1.005, 2.675, 0.6, 51.24, 1e15, 1e300, -0.0, -3.5,
                                 std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
  std::uniform_real_distribution<double> price(0.0, 100.0);
  for (int i = 0; i < 2000; ++i) amounts.push_back(static_cast<double>(random() % 5000) * price(random));
  for (const double amount : amounts) {
    for (const int precision : {0, 1, 2, 3, 5, 8, 40}) {
      RowText row;
      row.putFixed(amount, precision);
      EXPECT_EQ(row.view(), formatText("%.*f", precision, amount)) << amount << " " << precision;
    }
  }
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
  row.putFixed(1e300, 500);
  expected += formatText("%.*f", 500, 1e300);
  EXPECT_EQ(row.view(), expected);
  row.clear();
  EXPECT_EQ(row.size(), 0u);
}

}  // namespace
}  // namespace telmony
