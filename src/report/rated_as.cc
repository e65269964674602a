/*
 * Prices a host's usage under another section's plan, or under several dated versions of it, and
 * sets the cost against the host's own. Both forms of ratedResultOf fill in the total first and
 * then call compareWithOwn, which reads it. comparisonOf later picks the cheapest row and the
 * decimals of a table, and cheapestName and differenceText turn these into text.
 */
#include "report/rated_as.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/format.h"

namespace telmony {

void compareWithOwn(RatedResult& rated, const TotalResult& own, std::string_view ownCurrency, int ownPrecision) {
  // In another currency the difference and its precision stay as they were, so readers have to
  // test `comparable` first.
  rated.comparable = rated.currency == ownCurrency;
  if (!rated.comparable) return;
  // The wider precision of the two, so that neither amount loses a digit.
  rated.differencePrecision = rated.precision > ownPrecision ? rated.precision : ownPrecision;
  // Positive where the other tariff costs more than the host's own: 223.06 against 51.24 gives
  // +171.82.
  rated.difference = rated.total.cost - own.cost;
  // Equal amounts that differ below the last decimal show as +0.00, never as -0.00.
  if (std::fabs(rated.difference) < 0.5 * std::pow(10.0, -rated.differencePrecision)) rated.difference = 0.0;
}

RatedResult ratedResultOf(std::string_view section, const TariffPlan& plan, const HostUsage& usage,
                          const HostResult& own) {
  RatedResult rated;
  rated.section = std::string(section);
  rated.currency = plan.currency;
  rated.precision = plan.precision;
  rated.unitPrice = plan.unitPrice;
  rated.total = totalOf(plan, usage, rated.terms);
  rated.conversion = plan.conversion;
  compareWithOwn(rated, own.total, own.currency, own.precision);
  return rated;
}

// `versions` must hold at least one entry, in the order of the dates, with `plan` and `usage` set:
// front(), back() and the pointers are used unchecked.
RatedResult ratedResultOf(std::string_view section, std::span<const RatedVersionUsage> versions,
                          const HostResult& own) {
  const RatedVersionUsage& first = versions.front();
  // A single version that has a date goes on below, so that its date is kept in `versions`.
  if (versions.size() == 1 && !first.from) return ratedResultOf(section, *first.plan, *first.usage, own);
  RatedResult rated;
  rated.section = std::string(section);
  rated.currency = first.plan->currency;
  rated.precision = first.plan->precision;
  rated.conversion = first.plan->conversion;
  rated.unitPrice = versions.back().plan->unitPrice;
  std::vector<std::string> currencies;
  for (const RatedVersionUsage& version : versions) {
    const TariffPlan& plan = *version.plan;
    VersionResult& part = rated.versions.emplace_back();
    part.from = version.from;
    part.unitPrice = plan.unitPrice;
    part.currency = plan.currency;
    part.precision = plan.precision;
    part.total = totalOf(plan, *version.usage, part.terms);
    part.conversion = plan.conversion;
    addTotal(rated.total, part.total);
    currencies.push_back(plan.currency);
  }
  rated.total.cost = billedCostOf(rated.versions, rated.total.cost);
  rated.versionCurrencies = mixedCurrencies(currencies);
  compareWithOwn(rated, own.total, own.currency, own.precision);
  // Has to follow compareWithOwn, which sets `comparable` by the first version's currency alone.
  if (!rated.versionCurrencies.empty()) rated.comparable = false;
  return rated;
}

Comparison comparisonOf(std::string_view currency, int precision, const TotalResult& own,
                        std::span<const RatedResult> rated) {
  Comparison comparison;
  comparison.decimals = precision;
  double cheapest = own.cost;
  for (std::size_t i = 0; i < rated.size(); ++i) {
    if (rated[i].precision > comparison.decimals) comparison.decimals = rated[i].precision;
    // The strict comparison lets the host's own tariff win a tie, and the earlier of two equal
    // sections. Rows in other currencies still widen the decimals above.
    if (rated[i].currency == currency && rated[i].total.cost < cheapest) {
      cheapest = rated[i].total.cost;
      comparison.cheapest = i + 1;
    }
  }
  return comparison;
}

// `rated` must be the list that the comparison was made from, since `cheapest` is a place in it
// plus one.
std::string cheapestName(const Comparison& comparison, std::string_view host, std::span<const RatedResult> rated) {
  return std::string(comparison.cheapest == 0 ? host : std::string_view(rated[comparison.cheapest - 1].section));
}

std::string differenceText(const RatedResult& rated, int decimals) {
  if (!rated.comparable) return {};
  // With 2 decimals, -0.004 is below the limit of 0.005 and becomes 0.0; the plus flag then prints
  // "+0.00" instead of "-0.00".
  const double difference =
      std::fabs(rated.difference) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : rated.difference;
  return formatText("%+.*f", decimals, difference);
}

}  // namespace telmony
