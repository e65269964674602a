#include "report/line_result.h"

#include <algorithm>

#include "accounting/money.h"
#include "base/euro.h"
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
    sum.total.seconds += rated.total.seconds;
    if (sum.terms && rated.terms) {
      sum.terms->connectionUnits += rated.terms->connectionUnits;
      addTermsUsage(sum.terms->usage, rated.terms->usage);
    } else {
      sum.total.units += rated.total.units;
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
    for (RatedResult& rated : line.rated) {
      double cost = costOf(rated.total.units, rated.unitPrice);
      if (rated.terms) {
        TermsResult& terms = *rated.terms;
        const LineMoney money = lineMoneyOf(terms.offer, rated.unitPrice, terms.connectionUnits, terms.usage);
        terms.usage = money.usage;
        terms.minimumCost = money.money.minimumCost;
        terms.includedCost = money.money.includedCost;
        terms.connectionFees = money.money.connectionFees;
        terms.periodFee = money.money.periodFee;
        rated.total.units = money.money.units;
        cost = money.money.cost;
      }
      // Billed to the cent where the section's amounts were converted into euro, as a host's are.
      rated.total.cost = rated.conversion ? roundedToCents(cost) : cost;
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
    if (!known) left.push_back(host);
  }
  return left;
}

std::string cheapestSection(const LineResult& line) {
  const Comparison comparison = comparisonOf(line.currency, line.precision, line.own, line.rated);
  return comparison.cheapest == 0 ? std::string() : line.rated[comparison.cheapest - 1].section;
}

}  // namespace telmony
