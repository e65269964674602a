// The euro and the currencies it replaced: their irrevocably fixed rates, the names by which a
// section may write them, and the conversion of an amount into euro.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace telmony {

// The code that converted amounts carry.
inline constexpr std::string_view kEuroCode = "EUR";

// A currency that the euro replaced: its ISO code and how many of it make one euro, as fixed, in
// its official text (six significant figures, "340.750") and as a number.
struct EuroRate {
  std::string_view code;
  std::string_view rateText;
  double perEuro;
};

// Every legacy currency of the euro, in the order in which its country adopted the euro.
std::span<const EuroRate> euroRates();

// The rate of a currency as a section writes it: its ISO code, or one of the few names that mean it
// alone ("DM" is the mark, "FF" the French franc); nothing for the euro itself and for any other
// currency. Compared exactly, as currencies are.
std::optional<EuroRate> euroRateOf(std::string_view currency);

// True for the euro written as its code, its sign or its name: "EUR", "€", "Euro", "euro".
bool isEuro(std::string_view currency);

// What an amount was converted from: the currency as the section wrote it, and its rate.
struct CurrencyConversion {
  std::string from;
  EuroRate rate;
};

// An amount of a legacy currency in euro, unrounded: divided by its rate.
inline double euroAmountOf(double amount, const EuroRate& rate) { return amount / rate.perEuro; }

// An amount in euro rounded to the cent, halves away from zero, as euro amounts are billed. Amounts
// too large to carry cents are left as they are.
double roundedToCents(double amount);

// What is billed in euro for `converted`, an amount of the currency of `rate` in euro (as
// euroAmountOf gives it), and `inEuro`, an amount in euro: their sum rounded to the cent, a half up
// (away from zero), on its exact decimal value. The legacy amount is taken to its ninth decimal,
// which holds every price and fee as a section writes it, and divided by the rate as fixed, in
// integers. Amounts of a billion or more are rounded as roundedToCents rounds them.
double billedInEuro(double converted, const EuroRate& rate, double inEuro = 0.0);

// An amount as it is billed: in euro as billedInEuro bills it where it was converted at `rate`, as it
// stands otherwise.
inline double billedAmount(double amount, const std::optional<EuroRate>& rate) {
  return rate ? billedInEuro(amount, *rate) : amount;
}
inline double billedAmount(double amount, const std::optional<CurrencyConversion>& conversion) {
  return conversion ? billedInEuro(amount, conversion->rate) : amount;
}

// The sentence of a report that names a conversion of `what`:
// "Amounts converted to EUR from DM at 1 EUR = 1.95583 DEM".
std::string conversionSentence(std::string_view what, const CurrencyConversion& conversion);

}  // namespace telmony
