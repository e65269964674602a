#include "base/euro.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <set>
#include <string>

namespace telmony {
namespace {

// Equal sizes, a hit for each of the 21 codes listed and 21 distinct codes found leave no room in
// the table for a duplicate or an extra currency. A currency added to the table therefore needs
// its row here too.
TEST(EuroRates, EveryLegacyCurrencyHasItsFixedRateOnce) {
  const struct {
    const char* code;
    double perEuro;
  } fixed[] = {
      {"BEF", 40.3399}, {"DEM", 1.95583}, {"ESP", 166.386}, {"FRF", 6.55957},   {"IEP", 0.787564},
      {"ITL", 1936.27}, {"LUF", 40.3399}, {"NLG", 2.20371}, {"ATS", 13.7603},   {"PTE", 200.482},
      {"FIM", 5.94573}, {"GRD", 340.750}, {"SIT", 239.640}, {"CYP", 0.585274},  {"MTL", 0.429300},
      {"SKK", 30.1260}, {"EEK", 15.6466}, {"LVL", 0.702804}, {"LTL", 3.45280}, {"HRK", 7.53450},
      {"BGN", 1.95583},
  };
  EXPECT_EQ(euroRates().size(), std::size(fixed));
  std::set<std::string_view> codes;
  for (const auto& c : fixed) {
    const std::optional<EuroRate> rate = euroRateOf(c.code);
    // Ends the test on a miss, since the lines below read through the optional.
    ASSERT_TRUE(rate) << c.code;
    EXPECT_EQ(rate->code, c.code);
    EXPECT_EQ(rate->perEuro, c.perEuro) << c.code;
    // The text the report shows is the very number that converts: six significant figures.
    double read = 0.0;
    // Read as a pointer range, since a string_view promises no terminator. A text that does not
    // parse leaves 0.0, which no rate equals.
    std::from_chars(rate->rateText.data(), rate->rateText.data() + rate->rateText.size(), read);
    EXPECT_EQ(read, rate->perEuro) << c.code;
    std::size_t digits = 0;
    for (const char ch : rate->rateText) digits += ch >= '0' && ch <= '9' ? 1 : 0;
    // The zero before the point and zeros directly after it are not significant: "0.787564" has
    // seven digits, less 1 + 0, which makes six. Trailing zeros do count, as in "340.750".
    if (rate->rateText.starts_with("0.")) digits -= 1 + rate->rateText.substr(2).find_first_not_of('0');
    EXPECT_EQ(digits, 6U) << c.code;
    codes.insert(rate->code);
  }
  EXPECT_EQ(codes.size(), std::size(fixed));
}

TEST(EuroRates, UsualNamesMeanTheirCurrencyAndNothingElseIsGuessed) {
  const struct {
    const char* currency;
    const char* code;  // empty: not a legacy currency of the euro
  } cases[] = {
      {"DM", "DEM"},  {"DEM", "DEM"}, {"FF", "FRF"},  {"hfl", "NLG"},   {"Hfl", "NLG"},
      {"\xC3\xB6S", "ATS"},  {"Lit", "ITL"}, {"Pta", "ESP"}, {"Ptas", "ESP"}, {"IR\xC2\xA3", "IEP"},
      {"Lm", "MTL"},  {"Sk", "SKK"},  {"Ls", "LVL"},  {"Lt", "LTL"},    {"kn", "HRK"},
      // Currencies are compared exactly, and names that other currencies share are not guessed.
      {"dm", ""},     {"Dm", ""},     {"dem", ""},    {"DM ", ""},      {"fl", ""},
      {"L", ""},      {"S", ""},      {"kr", ""},     {"F", ""},        {"CHF", ""},
      {"USD", ""},    {"EUR", ""},    {"", ""},       {"DEMARK", ""},
  };
  for (const auto& c : cases) {
    const std::optional<EuroRate> rate = euroRateOf(c.currency);
    // An empty code marks a spelling that must find nothing, such as "DM " with its trailing
    // blank.
    if (*c.code == '\0') {
      EXPECT_FALSE(rate) << c.currency;
    } else {
      ASSERT_TRUE(rate) << c.currency;
      EXPECT_EQ(rate->code, c.code) << c.currency;
    }
  }
}

TEST(EuroRates, TheEuroIsKnownByItsCodeSignAndName) {
  for (const char* euro : {"EUR", "\xE2\x82\xAC", "Euro", "euro"}) EXPECT_TRUE(isEuro(euro)) << euro;
  for (const char* other : {"eur", "EURO", "E", "DM", "", "EUR "}) EXPECT_FALSE(isEuro(other)) << other;
}

TEST(EuroAmounts, ConvertedAmountsAreRoundedToTheCentAsBilled) {
  const EuroRate dem = *euroRateOf("DEM");
  const EuroRate itl = *euroRateOf("ITL");
  const EuroRate iep = *euroRateOf("IEP");
  const struct {
    double amount;
    EuroRate rate;
    double euro;
  } cases[] = {
      {51.24, dem, 26.20},      // 26.1986...
      {1.0, dem, 0.51},         // 0.51129...
      {1.95583, dem, 1.00},     // exactly one euro
      {0.01, dem, 0.01},        // 0.0051...: a pfennig is half a cent and more
      {0.009, dem, 0.0},        // 0.0046...
      {1000.0, itl, 0.52},      // 0.51645...
      {1936.27, itl, 1.00},
      {1.0, iep, 1.27},         // 1.26973...
      {0.0, dem, 0.0},
      {-2.04, dem, -1.04},      // a credit rounds as its amount does
  };
  for (const auto& c : cases) {
    // For the first case 51.24 / 1.95583 is about 26.1986; times 100 it rounds to 2620, which
    // gives 26.20.
    EXPECT_DOUBLE_EQ(roundedToCents(euroAmountOf(c.amount, c.rate)), c.euro) << c.amount << " " << c.rate.code;
  }
  // Halves of a cent round away from zero.
  EXPECT_DOUBLE_EQ(roundedToCents(0.125), 0.13);
  // 0.125 is exact in binary, so 12.5 cents is a true tie and the result shows the rounding rule,
  // not an error of representation.
  EXPECT_DOUBLE_EQ(roundedToCents(-0.125), -0.13);
  EXPECT_DOUBLE_EQ(roundedToCents(2.5), 2.5);
  // Amounts too large for cents, and those that are no number, stay as they are.
  EXPECT_EQ(roundedToCents(1e300), 1e300);
  EXPECT_TRUE(std::isinf(roundedToCents(HUGE_VAL)));
}

// A bill in euro is rounded on the exact value of the legacy amount over the fixed rate: a half of a
// cent rounds up (away from zero) where the quotient of doubles lies a hair below or above it.
TEST(EuroAmounts, BilledInEuroRoundsTheExactValueAHalfUp) {
  const struct {
    double legacy;
    const char* code;
    double inEuro;
    double billed;
  } cases[] = {
      {0.55741155, "DEM", 0.0, 0.29},   // 0.285 exactly; as doubles 0.28499...
      {0.44006175, "DEM", 0.0, 0.23},   // 0.225 exactly
      {-0.55741155, "DEM", 0.0, -0.29},
      {49.40875, "GRD", 0.0, 0.15},     // rates of three decimals
      {0.95113765, "FRF", 0.0, 0.15},
      {280.75915, "ITL", 0.0, 0.15},
      {0.48, "DEM", 0.0, 0.25},         // 0.2454...: below a half rounds to the nearest cent
      {0.44006174, "DEM", 0.0, 0.22},   // a hair below the half
      {0.977915, "DEM", 0.005, 0.51},   // 0.5 converted and half a cent in euro, rounded once
      {0.0, "DEM", 0.125, 0.13},
      {17.28, "DEM", 0.0, 8.84},
  };
  for (const auto& c : cases) {
    const EuroRate rate = *euroRateOf(c.code);
    EXPECT_DOUBLE_EQ(billedInEuro(euroAmountOf(c.legacy, rate), rate, c.inEuro), c.billed)
        << c.legacy << " " << c.code << " + " << c.inEuro;
  }
  // Amounts too large for cents, and those that are no number, are left as roundedToCents leaves them.
  EXPECT_EQ(billedInEuro(1e300, *euroRateOf("DEM")), 1e300);
  EXPECT_TRUE(std::isinf(billedInEuro(HUGE_VAL, *euroRateOf("DEM"))));
}

TEST(EuroAmounts, TheSentenceNamesTheCurrencyAsWrittenAndItsOfficialRate) {
  EXPECT_EQ(conversionSentence("Amounts", {"DM", *euroRateOf("DEM")}),
            "Amounts converted to EUR from DM at 1 EUR = 1.95583 DEM");
  // The rate is printed from its text, so the last zero of "340.750" stays; the number alone does
  // not carry it.
  EXPECT_EQ(conversionSentence("Amounts of offer", {"GRD", *euroRateOf("GRD")}),
            "Amounts of offer converted to EUR from GRD at 1 EUR = 340.750 GRD");
}

}  // namespace
}  // namespace telmony
