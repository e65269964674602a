/*
 * Turns a tariff plan and a host's charged usage into the figures a report shows, and works out
 * what rows rounded one by one leave of a Total rounded once. hostHeaderOf lays out the level rows
 * and setFigures fills them and the Total; daysOf lays out the days, which finishDays prices once
 * their units are in. Where several versions of a tariff share a month, combinedVersions folds
 * their results into one and bills the sum anew. CostTexts writes the costs of connections and
 * sums them as written, so that a remainder matches what a reader adding up the rows finds.
 */
#include "report/host_result.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/calendar.h"
#include "base/euro.h"
#include "base/format.h"
#include "base/text.h"

namespace telmony {

std::string formatAmount(double amount, int precision) {
  RowText text;
  text.putFixed(amount, precision);
  return std::string(text.view());
}

// Reads the digits as one whole number and counts those after the point: "-1.25" gives 125 with
// two decimals, four more factors of ten make 1250000, and the sign comes last. Characters other
// than digits and the point are skipped, and an empty text gives 0.
std::int64_t stepsOf(std::string_view shown) {
  std::int64_t steps = 0;
  int decimals = -1;
  for (const char c : shown) {
    if (c == '.') decimals = 0;
    // Digits after the sixth decimal are dropped, not rounded.
    if (c < '0' || c > '9' || decimals >= kStepDecimals) continue;
    steps = steps * 10 + (c - '0');
    if (decimals >= 0) ++decimals;
  }
  // Without a point `decimals` is still -1, so a whole number is multiplied by ten six times.
  for (int i = std::max(decimals, 0); i < kStepDecimals; ++i) steps *= 10;
  return !shown.empty() && shown.front() == '-' ? -steps : steps;
}

// Goes through the text so that the steps carry the same rounding as the printed amount.
std::int64_t stepsOf(double amount, int precision) { return stepsOf(formatAmount(amount, precision)); }

std::string amountOfSteps(std::int64_t steps, int precision) {
  std::int64_t unit = 1;
  for (int i = precision; i < kStepDecimals; ++i) unit *= 10;
  // Widens the text until no step is lost: 61300 steps at precision 2 leave a remainder by 10000
  // and by 1000, but none by 100, which gives "0.0613". It ends at six decimals at the latest,
  // where the unit is 1.
  while (precision < kStepDecimals && steps % unit != 0) {
    unit /= 10;
    ++precision;
  }
  return formatAmount(static_cast<double>(steps) / 1e6, precision);
}

void CostTexts::reset(double unitPrice, int precision) {
  unitPrice_ = unitPrice;
  precision_ = precision;
  conversion_.reset();
  // Texts formed at the old price must go; an empty string marks a unit count whose text is not
  // formed yet.
  texts_.assign(static_cast<std::size_t>(kKept), std::string());
}

// The reset comes first because it clears the conversion, which is then set again from the host.
// The steps shown so far stay untouched, as follow() needs.
void CostTexts::price(const HostResult& host) {
  reset(host.unitPrice, host.precision);
  terms_ = host.terms.has_value();
  connectionFee_ = terms_ ? connectionFeeOf(host.terms->offer) : 0.0;
  if (host.conversion) conversion_ = host.conversion->rate;
}

void CostTexts::reset(const HostResult& host) {
  price(host);
  shownSteps_ = 0;
}

// Prices anew only on a change, since that throws away the kept texts. shownSteps_ runs on, so the
// sum covers the connections of all versions of the host's tariff.
void CostTexts::follow(const HostResult& host) {
  const double fee = host.terms ? connectionFeeOf(host.terms->offer) : 0.0;
  const bool converted = host.conversion.has_value();
  // The order of the tests matters: the rate codes are compared only once both sides are known to
  // have a conversion.
  if (host.unitPrice != unitPrice_ || host.precision != precision_ || host.terms.has_value() != terms_ ||
      fee != connectionFee_ || converted != conversion_.has_value() ||
      (converted && host.conversion->rate.code != conversion_->code)) {
    price(host);
  }
}

double CostTexts::shown(double amount) const {
  return billedAmount(amount, conversion_);
}

void CostTexts::putCost(RowText& row, const ChargedConnection& connection) {
  // Marks where this cost begins, so that only its own text is read back into the sum and not the
  // fields before it.
  const std::size_t at = row.size();
  // A cost with the connection fee is formatted afresh, because the kept texts are found by units
  // alone and hold no fee.
  if (terms_ && connection.terms.paysFee) {
    row.putFixed(shown(costWithFeeOf(unitsOf(connection), unitPrice_, connectionFee_)), precision_);
  } else {
    put(row, unitsOf(connection));
  }
  shownSteps_ += stepsOf(row.view().substr(at));
}

void CostTexts::putNew(RowText& row, std::int64_t units) {
  // Unit counts below 0 or from 256 up, and calls before any reset, have no place in the table and
  // are written directly.
  if (units < 0 || units >= kKept || texts_.empty()) {
    row.putFixed(shown(costOf(units, unitPrice_)), precision_);
    return;
  }
  std::string& text = texts_[static_cast<std::size_t>(units)];
  if (text.empty()) text = formatAmount(shown(costOf(units, unitPrice_)), precision_);
  row.put(text);
}

// With a Total of 10.00, a period fee of 2.00 and connections shown as 7.99 in all, 10000000 -
// 7990000 - 2000000 leaves 10000 steps, or 0.01.
std::int64_t connectionsRemainderSteps(const HostResult& host, std::int64_t shownSteps) {
  std::int64_t steps = stepsOf(host.total.cost, host.precision) - shownSteps;
  if (const TermsResult* terms = periodFeeTerms(host); terms != nullptr) steps -= stepsOf(terms->periodFee, host.precision);
  return steps;
}

std::int64_t daysRemainderSteps(const HostResult& host, const DaysResult& days) {
  std::int64_t steps = stepsOf(days.cost, host.precision);
  for (const DayResult& row : days.rows) steps -= stepsOf(row.cost, host.precision);
  // The fee is taken from the terms of the days, not of the host: for a month of several versions
  // combinedVersions puts there the terms that have the fee.
  if (days.terms && days.terms->offer.periodFee) steps -= stepsOf(days.terms->periodFee, host.precision);
  return steps;
}

namespace {

// Marks a day as the plan's tables have it: `dayNumber` counts from 1 January of the report year, and
// a day of the following year takes that year's tables, as the charging does.
void markDayType(DayResult& row, const TariffPlan& plan, std::int64_t dayNumber) {
  // A special type becomes its letter by its distance from the first special one. The holiday mark
  // is set independently, so a day can carry both.
  const DayType type = dayTypeOf(plan, dayNumber, row.weekday);
  if (type >= kFirstSpecialDayType) row.special = static_cast<char>('a' + type - kFirstSpecialDayType);
  const bool following = dayNumber >= plan.daysInYear;
  const std::int64_t index = following ? dayNumber - plan.daysInYear : dayNumber;
  // A day outside the table keeps its holiday mark false. In a year of 365 days, day number 365 is
  // index 0 of the following year's table.
  if (index >= 0 && index < kDayTableSize) {
    row.holiday = (following ? plan.followingHolidays : plan.holidays)[static_cast<std::size_t>(index)] == 1;
  }
}

// The Total's amount as the host is billed: to the cent where it was converted into euro.
double billed(const TariffPlan& plan, double amount) {
  return billedAmount(amount, plan.conversion);
}

}  // namespace

HostResult hostHeaderOf(const ReportMonth& month, std::string_view hostName, const TariffPlan& plan) {
  HostResult result;
  result.month = month;
  result.host = std::string(hostName);
  result.currency = plan.currency;
  result.precision = plan.precision;
  result.pricePrecision = plan.precision;
  result.unitPrice = plan.unitPrice;
  if (plan.terms.any()) result.terms.emplace().offer = plan.terms;
  result.budget = plan.terms.budget;
  result.conversion = plan.conversion;
  result.levels.reserve(static_cast<std::size_t>(
      std::count_if(plan.levels.begin(), plan.levels.end(), [](const TariffLevel& level) { return level.name.has_value(); })));
  // The letter comes from the place in the plan, not in the result: with only the first and third
  // levels named, the rows are "a" and "c". setFigures relies on this to find each row's usage.
  for (std::size_t level = 0; level < plan.levels.size(); ++level) {
    const TariffLevel& tariffLevel = plan.levels[level];
    if (!tariffLevel.name) continue;
    LevelResult& row = result.levels.emplace_back();
    row.letter = static_cast<char>('a' + level);
    row.name = *tariffLevel.name;
    row.secondsPerUnit = tariffLevel.secondsPerUnit;
  }
  return result;
}

// The pointer leads into `result`, so it holds only as long as the result lives and its terms and
// versions are left alone.
const TermsResult* periodFeeTerms(const HostResult& result) {
  if (result.terms && result.terms->offer.periodFee) return &*result.terms;
  for (const VersionResult& version : result.versions) {
    if (version.terms && version.terms->offer.periodFee) return &*version.terms;
  }
  return nullptr;
}

std::optional<double> overBudget(const HostResult& result) {
  if (!result.budget) return std::nullopt;
  // Compared as printed: in whole steps of the host's last decimal.
  const double scale = std::pow(10.0, result.precision);
  const double cost = std::round(result.total.cost * scale);
  const double budget = std::round(*result.budget * scale);
  // Rounded first, a cost of 50.004 against a budget of 50 is 5000 against 5000 and not over.
  // Written as a negation, the test also returns nothing where either figure is not a number.
  if (!(cost > budget)) return std::nullopt;
  return (cost - budget) / scale;
}

// Needs the plan that hostHeaderOf was given, since the letters lead back to its levels.
void setFigures(HostResult& result, const TariffPlan& plan, const HostUsage& usage) {
  for (LevelResult& row : result.levels) {
    const auto level = static_cast<std::size_t>(row.letter - 'a');
    row.seconds = usage.secondsPerLevel[level];
    row.units = usage.unitsPerLevel[level];
    // Each part of a bill in euro is shown rounded as its Total is.
    row.cost = billed(plan, costOf(row.units, plan.unitPrice));
  }
  // Replaces the terms that the header set, now with their figures.
  result.total = totalOf(plan, usage, result.terms);
}

// `terms` is always overwritten: emptied for a plan without terms, otherwise filled afresh. Each
// part is billed on its own for display, while the Total is billed from the unrounded cost, so in
// euro the parts may add up to a little more or less.
TotalResult totalOf(const TariffPlan& plan, const HostUsage& usage, std::optional<TermsResult>& terms) {
  if (!plan.terms.any()) {
    terms.reset();
    return {usage.totalSeconds, usage.totalUnits, billed(plan, costOf(usage.totalUnits, plan.unitPrice))};
  }
  TermsResult& result = terms.emplace();
  result.offer = plan.terms;
  result.connectionUnits = usage.totalUnits;
  result.usage = usage.terms;
  const TermsMoney money = termsMoneyOf(plan.terms, plan.unitPrice, usage.totalUnits, usage.terms);
  result.minimumCost = billed(plan, money.minimumCost);
  result.includedCost = billed(plan, money.includedCost);
  result.connectionFees = billed(plan, money.connectionFees);
  result.periodFee = billed(plan, money.periodFee);
  return {usage.totalSeconds, money.units, billed(plan, money.cost)};
}

DaysResult daysOf(const ReportMonth& month, const TariffPlan* plan) {
  DaysResult days;
  days.month = month;
  if (plan != nullptr && plan->terms.any()) days.terms.emplace().offer = plan->terms;
  const std::int64_t first = civilDays(month.billingDay, month.month, month.year);
  // The first day that no longer belongs to the period: with billing day 15, April runs from 15
  // April to 14 May. In December the month passed is 13.
  const std::int64_t next = civilDays(month.billingDay, std::int64_t{month.month} + 1, month.year);
  // Day numbers count from 1 January of the report's year even where the period runs into the
  // next, which is how markDayType tells the following year's days.
  const std::int64_t newYear = civilDays(1, 1, month.year);
  for (std::int64_t day = first; day < next; ++day) {
    const CivilDate date = civilDate(day);
    DayResult& row = days.rows.emplace_back();
    row.day = date.day;
    row.month = date.month;
    row.year = static_cast<int>(date.year);
    row.weekday = date.weekday;
    if (plan != nullptr) markDayType(row, *plan, day - newYear);
  }
  return days;
}

void nameDays(DaysResult& days, const std::vector<DateName>& names) {
  if (names.empty()) return;
  for (DayResult& row : days.rows) {
    if (!row.holiday && row.special == '\0') continue;
    const std::int64_t date = civilDays(row.day, row.month, row.year);
    // The search goes on after a match, so that a later line's name replaces an earlier one. A day
    // that is both holiday and special matches only names of its special type.
    for (const DateName& name : names) {
      if (name.date == date && name.special == row.special) row.name = name.name;
    }
  }
}

void finishDays(DaysResult& days, double unitPrice, const std::optional<CurrencyConversion>& conversion) {
  // Sets the sums to 0 and keeps the month, rows and terms, so that calling this again does not
  // count anything twice.
  days = DaysResult{days.month, std::move(days.rows), 0, 0, 0, 0.0, 0, 0, std::move(days.terms)};
  // The same sums as the host's Total, so that the days add up to it exactly; in euro each day and
  // the Total billed on their own.
  const auto billed = [&conversion](double amount) { return billedAmount(amount, conversion); };
  const double fee = days.terms ? connectionFeeOf(days.terms->offer) : 0.0;
  for (DayResult& row : days.rows) {
    // Converted into euro, two days of 0.014 show 0.01 each while their Total of 0.028 shows 0.03;
    // daysRemainderSteps finds the 0.01 between them.
    row.cost = billed(dayCostOf(row.units, unitPrice, row.feeConnections, fee));
    days.seconds += row.seconds;
    days.connections += row.connections;
    days.units += row.units;
    days.feeConnections += row.feeConnections;
    if (row.units > days.mostUnits) days.mostUnits = row.units;
  }
  if (days.terms) {
    // The period fee enters the Total but no day's cost. The connection fees are counted anew from
    // the number of connections, not added up from the rounded days.
    const double periodFee = periodFeeOf(days.terms->offer);
    const double connectionFees = connectionFeesOf(days.feeConnections, fee);
    days.cost = billed(periodCostOf(days.units, unitPrice, connectionFees, periodFee));
    days.terms->periodFee = billed(periodFee);
    days.terms->connectionFees = billed(connectionFees);
  } else {
    days.cost = billed(costOf(days.units, unitPrice));
  }
}

namespace {

// Adds the days of a version's charging to those of the month.
void addDays(DaysResult& sum, const DaysResult& part) {
  // Rows are matched by place, so both sides must list the days of the same period.
  for (std::size_t i = 0; i < sum.rows.size() && i < part.rows.size(); ++i) {
    DayResult& row = sum.rows[i];
    const DayResult& partRow = part.rows[i];
    row.seconds += partRow.seconds;
    row.connections += partRow.connections;
    row.units += partRow.units;
    row.cost += partRow.cost;
    row.feeConnections += partRow.feeConnections;
  }
  sum.seconds += part.seconds;
  sum.connections += part.connections;
  sum.units += part.units;
  sum.cost += part.cost;
  sum.feeConnections += part.feeConnections;
  // The highest days of two versions need not be the same day, so the maximum is sought again in
  // the summed rows.
  sum.mostUnits = 0;
  for (const DayResult& row : sum.rows) sum.mostUnits = std::max(sum.mostUnits, row.units);
}

}  // namespace

// `parts` must not be empty, and `froms` needs an entry for each part. What is not cleared or
// summed here, such as the host's name, precision and budget, is taken from the first part.
HostResult combinedVersions(std::vector<HostResult> parts, const std::vector<std::optional<std::int64_t>>& froms) {
  HostResult result = parts.front();
  result.levels.clear();
  result.total = {};
  result.terms.reset();
  result.connections = 0;
  result.rated.clear();
  result.chargedBy.clear();
  result.chargedFrom.reset();
  // The copied days already hold the first part's figures, which the loop adds again, so they are
  // zeroed while date, holiday, special type and name stay. Where the first part has no days, the
  // result has none.
  if (result.days) {
    DaysResult& days = *result.days;
    for (DayResult& row : days.rows) row = DayResult{row.day, row.month, row.year, row.weekday, 0, 0, 0, 0.0, 0,
                                                     row.holiday, row.special, row.name};
    days = DaysResult{days.month, std::move(days.rows), 0, 0, 0, 0.0, 0, 0, std::move(days.terms)};
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    HostResult& part = parts[i];
    for (LevelResult& level : part.levels) {
      // Points at the entry of `versions` appended in the same pass, which assumes that the parts
      // bring no versions of their own.
      level.version = i;
      result.levels.push_back(std::move(level));
    }
    result.versions.push_back({froms[i], part.unitPrice, part.currency, std::move(part.terms), part.total,
                               part.conversion, part.pricePrecision});
    addTotal(result.total, part.total);
    result.connections += part.connections;
    if (result.days && part.days) {
      addDays(*result.days, *part.days);
      // The days owe the period fee of the version of the period's first day, the only one that has it.
      if (part.days->terms && part.days->terms->offer.periodFee) result.days->terms = part.days->terms;
    }
  }
  // The host's price is that of its latest version in the month.
  result.unitPrice = parts.back().unitPrice;
  // Must follow the loop: it needs every version in place and the plain sum of their costs.
  result.total.cost = billedCostOf(result.versions, result.total.cost);
  // The days' Total is the month's, billed once as it is.
  if (result.days) result.days->cost = result.total.cost;
  return result;
}

double billedCostOf(std::span<const VersionResult> versions, double sum) {
  const auto converted = std::find_if(versions.begin(), versions.end(),
                                      [](const VersionResult& version) { return version.conversion.has_value(); });
  if (converted == versions.end()) return sum;
  double legacy = 0.0;
  double inEuro = 0.0;
  // Versions at the first converted one's rate are summed unbilled, and unconverted ones are added
  // unbilled to the euro side. Billing happens once, at the end.
  for (const VersionResult& version : versions) {
    // Made of the terms as read, since the amounts of their rows are shown billed.
    const double cost =
        version.terms ? periodCostOf(version.total.units, version.unitPrice,
                                     connectionFeesOf(version.terms->usage.feeConnections,
                                                      connectionFeeOf(version.terms->offer)),
                                     periodFeeOf(version.terms->offer))
                      : costOf(version.total.units, version.unitPrice);
    // A version converted at another rate than the first (a section that changes from one legacy
    // currency to another) is added as it is billed on its own.
    const bool sameRate = version.conversion && version.conversion->rate.code == converted->conversion->rate.code;
    (sameRate ? legacy : inEuro) += sameRate || !version.conversion ? cost : version.total.cost;
  }
  return billedInEuro(legacy, converted->conversion->rate, inEuro);
}

double roundingDifferenceOf(std::span<const VersionResult> versions, double total, int precision) {
  const double scale = std::pow(10.0, precision);
  double steps = std::round(total * scale);
  for (const VersionResult& version : versions) steps -= std::round(version.total.cost * scale);
  // A negative zero also equals 0.0 and so comes back as a plain 0.
  return steps == 0.0 ? 0.0 : steps / scale;
}

std::string versionLabelOf(std::optional<std::int64_t> from, std::optional<std::int64_t> nextFrom) {
  if (from) return concat({"from ", dateTextOf(civilDate(*from))});
  // `nextFrom` is the next version's first day, so this one ends the day before.
  if (nextFrom) return concat({"up to ", dateTextOf(civilDate(*nextFrom - 1))});
  return "";
}

std::string versionLabel(std::span<const VersionResult> versions, std::size_t index) {
  // The last version has no successor; if it has no starting date either, its label is empty.
  return versionLabelOf(versions[index].from, index + 1 < versions.size() ? versions[index + 1].from : std::nullopt);
}

std::string versionLabel(const HostResult& result, std::size_t index) { return versionLabel(result.versions, index); }

std::string versionTitleOf(std::string_view label, double unitPrice, int precision, std::string_view currency) {
  std::string price = formatAmount(unitPrice, precision);
  // Reads the text back to see whether it shows the price: 0.10 at two decimals stays "0.10", but
  // 0.0613 would read "0.06" and becomes "0.0613". A price of 0 passes, since the difference must
  // exceed the tolerance.
  if (std::fabs(std::strtod(price.c_str(), nullptr) - unitPrice) > 1e-9 * std::fabs(unitPrice)) {
    price = formatText("%g", unitPrice);
  }
  return concat({"Tariff ", label, " at ", price, " ", currency, " a unit:"});
}

std::string mixedCurrencies(std::span<const std::string> currencies) {
  std::vector<std::string_view> distinct;
  for (const std::string& currency : currencies) {
    if (std::find(distinct.begin(), distinct.end(), currency) == distinct.end()) distinct.push_back(currency);
  }
  if (distinct.size() < 2) return {};
  std::string text(distinct.front());
  for (std::size_t i = 1; i < distinct.size(); ++i) {
    // The last name is joined by "and", those before it by commas: three currencies read "A, B and
    // C".
    text += i + 1 == distinct.size() ? " and " : ", ";
    text += distinct[i];
  }
  return text;
}

}  // namespace telmony
