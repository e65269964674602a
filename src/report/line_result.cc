#include "report/line_result.h"

#include <algorithm>

#include "accounting/money.h"
#include "base/euro.h"
#include "base/text.h"
#include "report/rated_as.h"

namespace telmony {

namespace {

LineResult& lineOf(TogetherResult& together, const std::string& currency) {
  for (LineResult& line : together.lines) {
    if (line.currency == currency) return line;
  }
  LineResult& line = together.lines.emplace_back();
  line.currency = currency;
  return line;
}

// The line's entry of a section: made from the first host's, with its figures 0.
RatedResult& sectionOf(LineResult& line, const RatedResult& host) {
  for (RatedResult& rated : line.rated) {
    if (rated.section == host.section) return rated;
  }
  RatedResult& rated = line.rated.emplace_back();
  rated.section = host.section;
  rated.currency = host.currency;
  rated.precision = host.precision;
  rated.unitPrice = host.unitPrice;
  rated.conversion = host.conversion;
  if (host.terms) rated.terms.emplace().offer = host.terms->offer;
  return rated;
}

// The line's sum of a version of a section, in the order of their dates (the section's first version
// first): made from the first host's, with its figures 0.
VersionResult& versionOf(RatedResult& sum, const VersionResult& host) {
  for (VersionResult& version : sum.versions) {
    if (version.from == host.from) return version;
  }
  const auto later = std::find_if(sum.versions.begin(), sum.versions.end(), [&host](const VersionResult& version) {
    return version.from && (!host.from || *version.from > *host.from);
  });
  VersionResult added{.from = host.from, .unitPrice = host.unitPrice, .currency = host.currency, .terms = std::nullopt,
                      .total = {}, .conversion = host.conversion, .precision = host.precision};
  if (host.terms) added.terms.emplace().offer = host.terms->offer;
  return *sum.versions.insert(later, std::move(added));
}

// Adds a host's figures under a tariff, or a version of it, to the line's: its seconds, and the units
// of its connections with what their terms added to them (the terms of the month or period are
// formed anew for the line), or its units where the tariff has no terms.
void addFigures(TotalResult& sum, std::optional<TermsResult>& sumTerms, const TotalResult& part,
                const std::optional<TermsResult>& partTerms) {
  sum.seconds += part.seconds;
  if (sumTerms && partTerms) {
    sumTerms->connectionUnits += partTerms->connectionUnits;
    addTermsUsage(sumTerms->usage, partTerms->usage);
  } else {
    sum.units += part.units;
  }
}

// Prices the line's sum of figures under a tariff, or a version of it: its period fee and included
// units once for the line. Billed to the cent where its amounts were converted into euro, as a
// host's are.
void priceLine(TotalResult& total, std::optional<TermsResult>& terms, double unitPrice,
               const std::optional<CurrencyConversion>& conversion) {
  double cost = costOf(total.units, unitPrice);
  if (terms) {
    const LineMoney money = lineMoneyOf(terms->offer, unitPrice, terms->connectionUnits, terms->usage);
    terms->usage = money.usage;
    terms->minimumCost = money.money.minimumCost;
    terms->includedCost = money.money.includedCost;
    terms->connectionFees = money.money.connectionFees;
    terms->periodFee = money.money.periodFee;
    total.units = money.money.units;
    cost = money.money.cost;
  }
  total.cost = billedAmount(cost, conversion);
}

void addHost(std::vector<std::string>& hosts, const std::string& host) {
  if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(host);
}

}  // namespace

void addToLines(TogetherResult& month, const HostResult& host) {
  if (host.rated.empty()) return;
  month.hosts.push_back({host.host, host.currency});
  for (const RatedResult& rated : host.rated) {
    LineResult& line = lineOf(month, rated.currency);
    RatedResult& sum = sectionOf(line, rated);
    // A host of another currency is in no line of this one: its own cost cannot be added to it.
    if (rated.currency != host.currency) continue;
    if (rated.versions.empty()) {
      addFigures(sum.total, sum.terms, rated.total, rated.terms);
      continue;
    }
    // Each version prices the connections that start while it holds, of every host of the line.
    for (const VersionResult& version : rated.versions) {
      VersionResult& summed = versionOf(sum, version);
      addFigures(summed.total, summed.terms, version.total, version.terms);
    }
  }
  for (LineResult& line : month.lines) {
    if (line.currency != host.currency) continue;
    line.hosts.push_back(host.host);
    line.precision = std::max(line.precision, host.precision);
    addTotal(line.own, host.total);
  }
}

void finishLines(TogetherResult& month) {
  for (LineResult& line : month.lines) {
    std::erase_if(line.rated, [&month](const RatedResult& rated) {
      return std::find(month.leftOut.begin(), month.leftOut.end(), rated.section) != month.leftOut.end();
    });
    for (RatedResult& rated : line.rated) {
      if (rated.versions.empty()) {
        priceLine(rated.total, rated.terms, rated.unitPrice, rated.conversion);
      } else {
        // The line costs what its versions cost, each at its own price and with its own terms.
        rated.total = {};
        for (VersionResult& version : rated.versions) {
          priceLine(version.total, version.terms, version.unitPrice, version.conversion);
          addTotal(rated.total, version.total);
        }
        rated.total.cost = billedCostOf(rated.versions, rated.total.cost);
      }
      compareWithOwn(rated, line.own, line.currency, line.precision);
    }
  }
}

void addLinesToRange(TogetherResult& range, const TogetherResult& month) {
  for (const LineHost& host : month.hosts) {
    const bool known = std::any_of(range.hosts.begin(), range.hosts.end(), [&](const LineHost& other) {
      return other.host == host.host && other.currency == host.currency;
    });
    if (!known) range.hosts.push_back(host);
  }
  for (const LineResult& monthLine : month.lines) {
    LineResult& line = lineOf(range, monthLine.currency);
    line.precision = std::max(line.precision, monthLine.precision);
    for (const std::string& host : monthLine.hosts) addHost(line.hosts, host);
    addTotal(line.own, monthLine.own);
    for (const RatedResult& monthRated : monthLine.rated) {
      RatedResult& rated = sectionOf(line, monthRated);
      // Each month's terms are that month's: the range shows their sums alone.
      rated.terms.reset();
      rated.precision = std::max(rated.precision, monthRated.precision);
      addTotal(rated.total, monthRated.total);
    }
    for (RatedResult& rated : line.rated) compareWithOwn(rated, line.own, line.currency, line.precision);
  }
}

std::vector<LineHost> hostsNotIn(const TogetherResult& together, const LineResult& line) {
  std::vector<LineHost> left;
  for (const LineHost& host : together.hosts) {
    if (host.currency == line.currency) continue;
    const bool known = std::any_of(left.begin(), left.end(), [&](const LineHost& other) {
      return other.host == host.host && other.currency == host.currency;
    });
    if (known) continue;
    LineHost& added = left.emplace_back(host);
    added.inLineOtherwise = std::find(line.hosts.begin(), line.hosts.end(), host.host) != line.hosts.end();
  }
  return left;
}

std::string leftOutText(const LineHost& host) {
  return concat({host.host, host.inLineOtherwise ? " (its months in " : " (", host.currency, ")"});
}

std::string cheapestSection(const LineResult& line) {
  const Comparison comparison = comparisonOf(line.currency, line.precision, line.own, line.rated);
  return comparison.cheapest == 0 ? std::string() : line.rated[comparison.cheapest - 1].section;
}

}  // namespace telmony
