#include "base/euro.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "base/text.h"

namespace telmony {

namespace {

// The rates as the Council fixed them, each currency from the day its country adopted the euro.
constexpr std::array kRates = {
    EuroRate{"BEF", "40.3399", 40.3399},   EuroRate{"DEM", "1.95583", 1.95583},
    EuroRate{"ESP", "166.386", 166.386},   EuroRate{"FRF", "6.55957", 6.55957},
    EuroRate{"IEP", "0.787564", 0.787564}, EuroRate{"ITL", "1936.27", 1936.27},
    EuroRate{"LUF", "40.3399", 40.3399},   EuroRate{"NLG", "2.20371", 2.20371},
    EuroRate{"ATS", "13.7603", 13.7603},   EuroRate{"PTE", "200.482", 200.482},
    EuroRate{"FIM", "5.94573", 5.94573},   // 1999
    EuroRate{"GRD", "340.750", 340.750},   // 2001
    EuroRate{"SIT", "239.640", 239.640},   // 2007
    EuroRate{"CYP", "0.585274", 0.585274}, EuroRate{"MTL", "0.429300", 0.429300},  // 2008
    EuroRate{"SKK", "30.1260", 30.1260},   // 2009
    EuroRate{"EEK", "15.6466", 15.6466},   // 2011
    EuroRate{"LVL", "0.702804", 0.702804},  // 2014
    EuroRate{"LTL", "3.45280", 3.45280},   // 2015
    EuroRate{"HRK", "7.53450", 7.53450},   // 2023
    EuroRate{"BGN", "1.95583", 1.95583},   // 2026
};

// The usual names that mean one of them alone. Left out on purpose: names that other currencies
// share or that read as other words ("fl", "L", "S", "kr", "Dr", "Esc", "mk", "BF").
struct CurrencyName {
  std::string_view name;
  std::string_view code;
};
constexpr std::array kNames = {
    CurrencyName{"DM", "DEM"},      CurrencyName{"FF", "FRF"},   CurrencyName{"hfl", "NLG"},
    CurrencyName{"Hfl", "NLG"},     CurrencyName{"HFL", "NLG"},  CurrencyName{"\xC3\xB6S", "ATS"},  // öS
    CurrencyName{"\xC3\x96S", "ATS"},  // ÖS
    CurrencyName{"Lit", "ITL"},     CurrencyName{"LIT", "ITL"},  CurrencyName{"Pta", "ESP"},
    CurrencyName{"Ptas", "ESP"},    CurrencyName{"Pts", "ESP"},  CurrencyName{"IR\xC2\xA3", "IEP"},  // IR£
    CurrencyName{"Lm", "MTL"},      CurrencyName{"Sk", "SKK"},   CurrencyName{"Ls", "LVL"},
    CurrencyName{"Lt", "LTL"},      CurrencyName{"kn", "HRK"},
};

constexpr std::array<std::string_view, 4> kEuroNames = {"EUR", "\xE2\x82\xAC", "Euro", "euro"};  // € in UTF-8

}  // namespace

std::span<const EuroRate> euroRates() { return kRates; }

std::optional<EuroRate> euroRateOf(std::string_view currency) {
  std::string_view code = currency;
  for (const CurrencyName& name : kNames) {
    if (name.name == currency) code = name.code;
  }
  for (const EuroRate& rate : kRates) {
    if (rate.code == code) return rate;
  }
  return std::nullopt;
}

bool isEuro(std::string_view currency) {
  for (const std::string_view name : kEuroNames) {
    if (name == currency) return true;
  }
  return false;
}

double roundedToCents(double amount) {
  // From 2^52 / 100 on, a double holds no cents.
  if (!std::isfinite(amount) || std::fabs(amount) >= 4.5e13) return amount;
  return std::round(amount * 100.0) / 100.0;
}

namespace {

// Wide enough for nanos of a billion times the decimals of a rate.
__extension__ using Wide = __int128;

// The rate as fixed, as an integer and its decimals: "1.95583" is 195583 and 5.
struct ExactRate {
  std::int64_t digits = 0;
  int decimals = 0;
};

ExactRate exactRateOf(std::string_view text) {
  ExactRate rate;
  bool point = false;
  for (const char c : text) {
    if (c == '.') {
      point = true;
      continue;
    }
    rate.digits = rate.digits * 10 + (c - '0');
    if (point) ++rate.decimals;
  }
  return rate;
}

}  // namespace

double billedInEuro(double converted, const EuroRate& rate, double inEuro) {
  constexpr double kNanos = 1e9;
  const double legacy = converted * rate.perEuro;
  if (!std::isfinite(legacy) || !std::isfinite(inEuro) || std::fabs(legacy) >= 1e9 || std::fabs(inEuro) >= 1e9) {
    return roundedToCents(converted + inEuro);
  }
  const ExactRate exact = exactRateOf(rate.rateText);
  Wide scale = 1;
  for (int i = 0; i < exact.decimals; ++i) scale *= 10;
  // In euro: legacy / (digits / scale) + inEuro; in cents over the nanos of both.
  const Wide numerator = static_cast<Wide>(std::llround(legacy * kNanos)) * scale +
                             static_cast<Wide>(std::llround(inEuro * kNanos)) * exact.digits;
  const Wide denominator = static_cast<Wide>(exact.digits) * 10'000'000;
  const Wide magnitude = numerator < 0 ? -numerator : numerator;
  const Wide cents = (2 * magnitude + denominator) / (2 * denominator);
  return static_cast<double>(static_cast<std::int64_t>(numerator < 0 ? -cents : cents)) / 100.0;
}

std::string conversionSentence(std::string_view what, const CurrencyConversion& conversion) {
  return concat({what, " converted to ", kEuroCode, " from ", conversion.from, " at 1 ", kEuroCode, " = ",
                 conversion.rate.rateText, " ", conversion.rate.code});
}

}  // namespace telmony
