#include "report/rated_as.h"

#include <cinttypes>
#include <cmath>

#include "base/format.h"
#include "io/console.h"
#include "report/text_report.h"

namespace telmony {

namespace {

// Column widths; with the blank after the first column they add up to the 64 of a rule line.
constexpr int kNameWidth = 15;
constexpr int kCurrencyWidth = 4;
constexpr int kTimeWidth = 15;
constexpr int kUnitsWidth = 8;
constexpr int kCostWidth = 10;
constexpr int kDifferenceWidth = 11;

}  // namespace

RatedResult ratedResultOf(std::string_view section, const TariffPlan& plan, const HostUsage& usage) {
  RatedResult rated;
  rated.section = std::string(section);
  rated.currency = plan.currency;
  rated.precision = plan.precision;
  rated.total = {usage.totalSeconds, usage.totalUnits, costOf(usage.totalUnits, plan.unitPrice)};
  return rated;
}

std::string ratedLine(std::string_view name, std::string_view currency, int precision, const TotalResult& total,
                      const HostResult* own) {
  std::string difference;
  if (own != nullptr && own->currency == currency) {
    // The wider precision of the two, so that neither amount loses a digit.
    const int decimals = precision > own->precision ? precision : own->precision;
    double amount = total.cost - own->total.cost;
    // Equal amounts that differ below the last decimal show as +0.00, never as -0.00.
    if (std::fabs(amount) < 0.5 * std::pow(10.0, -decimals)) amount = 0.0;
    difference = formatText("%+.*f", decimals, amount);
  }
  return formatText("%-*.*s %-*.*s%*s%*" PRId64 "%*.*f%*s\n", kNameWidth, kNameWidth, std::string(name).c_str(),
                    kCurrencyWidth, kCurrencyWidth, std::string(currency).c_str(), kTimeWidth,
                    formatDuration(total.seconds).c_str(), kUnitsWidth, total.units, kCostWidth, precision, total.cost,
                    difference.empty() ? 0 : kDifferenceWidth, difference.c_str());
}

void printRatedAs(const HostResult& own, std::span<const RatedResult> rated) {
  printOut("\nRated as other tariffs: %s\n\n", own.host.c_str());
  printOut("%-*s %-*s%*s%*s%*s%*s\n", kNameWidth, "Tariff of", kCurrencyWidth, "Cur.", kTimeWidth, "Time (sec)",
           kUnitsWidth, "Units", kCostWidth, "Cost", kDifferenceWidth, "Difference");
  printRule(kRuleWidth, '-');
  printOut("%s", ratedLine(own.host, own.currency, own.precision, own.total, nullptr).c_str());
  for (const RatedResult& entry : rated) {
    printOut("%s", ratedLine(entry.section, entry.currency, entry.precision, entry.total, &own).c_str());
  }
  printRule(kRuleWidth, '*');
}

}  // namespace telmony
