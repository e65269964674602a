// What a report shows of one host: computed once from its plan and usage, read by every output.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/bill_match.h"
#include "accounting/charging.h"
#include "accounting/log_charging.h"
#include "accounting/money.h"
#include "base/euro.h"
#include "base/format.h"
#include "base/month.h"
#include "tariff/plan.h"

namespace telmony {

// An amount with the currency's decimals, as every output writes it: "%.*f".
std::string formatAmount(double amount, int precision);

// The decimals of the amounts that the rows of a view add up: rows of versions of other decimals
// ("u 0.10" and later "u 0.0613") are added exactly.
inline constexpr int kStepDecimals = 6;

// An amount as shown, in whole steps of the sixth decimal: "-1.25" is -1250000.
std::int64_t stepsOf(std::string_view shown);
// The same of formatAmount(amount, precision).
std::int64_t stepsOf(double amount, int precision);

// Steps of the sixth decimal as an amount's text with `precision` decimals, or more where it has them.
std::string amountOfSteps(std::int64_t steps, int precision);

struct HostResult;

// The texts of the costs of single connections, which are mostly a few units each: the text of a
// small unit count is formed once per host and then copied.
class CostTexts {
 public:
  // For the amounts of one host.
  void reset(double unitPrice, int precision);
  // For the connections of one host, under its money terms where it has any.
  void reset(const HostResult& host);
  // For a connection of `host`, whose price and terms may be those of another version of its
  // tariff than the connection before: reset where they differ.
  void follow(const HostResult& host);
  // A connection's units as the views show them: billed under money terms (raised to the minimum,
  // less the included units it used), otherwise as charged.
  std::int64_t unitsOf(const ChargedConnection& connection) const {
    return terms_ ? connection.terms.units - connection.terms.freeUnits : connection.usage.totalUnits;
  }
  // The cost of those units, with the connection fee where the connection pays it; added to the
  // steps shown (shownSteps).
  void putCost(RowText& row, const ChargedConnection& connection);
  // An amount of the host, such as a fee, with its decimals, into the row: formatAmount(amount,
  // precision), and in euro to the cent as billed where the host's amounts were converted.
  void putAmount(RowText& row, double amount) const { row.putFixed(shown(amount), precision_); }
  // The amount of the costs of `units` as putAmount shows it.
  void put(RowText& row, std::int64_t units) {
    if (units >= 0 && units < static_cast<std::int64_t>(texts_.size())) {
      const std::string& text = texts_[static_cast<std::size_t>(units)];
      if (!text.empty()) {
        row.put(std::string_view(text));
        return;
      }
    }
    putNew(row, units);
  }
  // False where the cost of the units is no finite amount (a price too large).
  bool finite(std::int64_t units) const { return std::isfinite(costOf(units, unitPrice_)); }
  // The connections' costs as put since the host began (reset), in steps of the sixth decimal.
  std::int64_t shownSteps() const { return shownSteps_; }

 private:
  void price(const HostResult& host);
  // An amount as shown: where it was converted into euro, billed to the cent (billedInEuro).
  double shown(double amount) const;
  void putNew(RowText& row, std::int64_t units);

  static constexpr std::int64_t kKept = 256;
  double unitPrice_ = 0.0;
  int precision_ = 0;
  bool terms_ = false;
  double connectionFee_ = 0.0;
  std::optional<EuroRate> conversion_;  // the rate of the currency converted into euro
  std::int64_t shownSteps_ = 0;
  std::vector<std::string> texts_;  // by units; empty until formed
};

struct LevelResult {
  char letter = 'a';
  std::string name;
  std::int64_t seconds = 0;
  double secondsPerUnit = 0.0;
  std::int64_t units = 0;
  double cost = 0.0;
  std::size_t version = 0;  // where several versions of the tariff hold in the month: its place in them
};

struct TotalResult {
  std::int64_t seconds = 0;
  std::int64_t units = 0;
  double cost = 0.0;
};

inline void addTotal(TotalResult& sum, const TotalResult& part) {
  sum.seconds += part.seconds;
  sum.units += part.units;
  sum.cost += part.cost;
}

// What a plan's money terms add to a month's or period's units and cost, and take off them.
struct TermsResult {
  MoneyTerms offer;                  // the terms as read
  std::int64_t connectionUnits = 0;  // the connections' units before the terms
  TermsUsage usage;
  double minimumCost = 0.0;     // of the units the minimum added
  double includedCost = 0.0;    // of the included units used: 0 or less
  double connectionFees = 0.0;  // the fee times the connections that pay it
  double periodFee = 0.0;
};

// The Total under the plan's terms, with the terms' figures where the plan has any: the units raised
// to the minimum, less the included units used, at the unit price, and the fees. A plan converted
// into euro has its Total rounded to the cent, as billed: sums over hosts and months add the amounts
// shown.
TotalResult totalOf(const TariffPlan& plan, const HostUsage& usage, std::optional<TermsResult>& terms);

// A day of the month: what was connected on it, and what the connections begun on it cost.
struct DayResult {
  int day = 1;      // of the month
  int month = 1;    // a billing period's days lie in two months
  int year = 0;
  int weekday = 0;  // 0 = Sunday
  std::int64_t seconds = 0;      // connected time that fell within the day
  std::int64_t connections = 0;  // connections that started that day
  std::int64_t units = 0;        // their units (billed, under money terms)
  double cost = 0.0;             // of those units, and their fees
  std::int64_t feeConnections = 0;  // of them, those that pay the connection fee
  // What the host's plan makes of the day: a public holiday, a special day of type a-z (which wins
  // over a holiday in the charging), and the name that the day's line gives behind its date.
  bool holiday = false;
  char special = '\0';
  std::string name = {};
};

// The days of the month, one row each, and their sums.
struct DaysResult {
  ReportMonth month;
  std::vector<DayResult> rows;
  std::int64_t seconds = 0;
  std::int64_t connections = 0;
  std::int64_t units = 0;
  double cost = 0.0;
  std::int64_t mostUnits = 0;  // of a single day: the day of the highest cost
  std::int64_t feeConnections = 0;
  std::optional<TermsResult> terms;  // the money terms of the host's plan, where it has any
};

// A version of a tariff that holds in the month, where a later version begins before the month
// ends: from when, at which price, and what it charged.
struct VersionResult {
  std::optional<std::int64_t> from;  // days since 1 January 1970; none for the section's first version
  double unitPrice = 0.0;
  std::string currency;
  std::optional<TermsResult> terms;  // where the version has money terms
  TotalResult total;                 // of the connections that start while it holds, and its terms
  // Where its amounts were converted into euro: its Total is then billed to the cent.
  std::optional<CurrencyConversion> conversion = std::nullopt;
  int precision = 2;  // decimals of its unit line, for its price; the amounts have the host's
};

// What another tariff makes of the host's connections of the month.
struct RatedResult {
  std::string section;  // the section whose tariff priced the log
  std::string currency;
  int precision = 0;
  TotalResult total;
  // Against the host's own cost, where the currency is the same: the rated cost less the own, with
  // the wider precision of the two.
  bool comparable = false;
  double difference = 0.0;
  int differencePrecision = 0;
  std::optional<TermsResult> terms = std::nullopt;  // where the tariff has money terms
  std::optional<CurrencyConversion> conversion = std::nullopt;  // where its amounts were converted into euro
  double unitPrice = 0.0;  // of the other tariff's units (of its latest version in the month)
  // Where a later version of the other tariff holds in the month: every version that priced the
  // connections that start while it holds (as the host's own versions do), in the order of their
  // dates, each with its terms; the Total is the sum of theirs. Empty where its first version alone
  // prices the month.
  std::vector<VersionResult> versions = {};
  // Where those versions are priced in more than one currency ("DM and EUR"): no Total adds them,
  // and the comparison cannot be made.
  std::string versionCurrencies = {};
};

struct HostResult {
  ReportMonth month;
  std::string host;
  std::string currency;
  int precision = 0;  // decimals of every amount of the host
  // Decimals of its unit line, for its price in a version's title: where versions of the tariff hold
  // in the month, `precision` is the most of theirs, so that its table has one.
  int pricePrecision = 0;
  double unitPrice = 0.0;
  std::vector<LevelResult> levels;  // the defined levels, a to z
  TotalResult total;                // what the host costs: units rounded per connection, and the terms
  std::int64_t connections = 0;     // connections charged, where single connections were shown
  std::optional<DaysResult> days;   // with the days of the month
  std::vector<RatedResult> rated;   // with other tariffs, in the order asked for
  // What the error stream notes about how the host's files were read, each a sentence without
  // "Note: "; the documents carry them at the host.
  std::vector<std::string> notes;
  std::optional<TermsResult> terms = std::nullopt;  // where the plan has money terms
  std::optional<double> budget = std::nullopt;      // where the plan sets one: the most the month should cost
  // Where a later version of the tariff holds in the month: every version that does, in the order
  // of their dates; each level row names its version, the terms are each version's, and the Total
  // is the sum of theirs. Empty where one version charges the whole month.
  std::vector<VersionResult> versions = {};
  // Where the plan's amounts were converted into euro: every amount above is in euro.
  std::optional<CurrencyConversion> conversion = std::nullopt;
  // Where this is the share of one version of the tariff in a month that a later version reaches (the
  // host that a view of single connections is handed with each connection that version charged):
  // when it holds, as versionLabel words it ("from 15.04.1999"), and the day it holds from (none
  // for the section's first version). Empty otherwise.
  std::string chargedBy = {};
  std::optional<std::int64_t> chargedFrom = std::nullopt;
  // With --bill: the provider's itemised bill of the host's month against its log.
  std::optional<BillResult> bill = std::nullopt;
};

// One result of the month made of the results of the versions of the tariff that hold in it (each
// charged with the connections that start while it holds), in the order of their dates, with the
// date each holds from (none for the section's first version). The figures of the views (days,
// connections) are summed; the rows of other tariffs are left to the caller.
HostResult combinedVersions(std::vector<HostResult> parts, const std::vector<std::optional<std::int64_t>>& froms);

// The Total of versions that hold in a month, where `sum` adds their Totals: where any of them was
// converted into euro, the sum of their amounts before each was billed, billed to the cent once, a
// half up on its exact value (each version's own Total is shown billed on its own, and may add up
// to a cent more or less); otherwise `sum`.
double billedCostOf(std::span<const VersionResult> versions, double sum);

// What a Total of versions billed once (billedCostOf) differs by from their own Totals, each as
// shown with `precision` decimals, added: 0 where they agree.
double roundingDifferenceOf(std::span<const VersionResult> versions, double total, int precision);

// When a version holds in a month: "from 15.04.1999" where it holds from a day (`from`), or for the
// section's first version "up to 14.04.1999" where the next holds from `nextFrom`; empty where
// neither is known.
std::string versionLabelOf(std::optional<std::int64_t> from, std::optional<std::int64_t> nextFrom);

// When a version of the result holds in its month: "from 15.04.1999", or for the section's first
// version "up to 14.04.1999".
std::string versionLabel(std::span<const VersionResult> versions, std::size_t index);
std::string versionLabel(const HostResult& result, std::size_t index);

// "Tariff from 15.04.1999 at 0.09 DM a unit:", the title of a version's rows: the price with the
// decimals of its unit line (`u 0.10 DM` reads "0.10"), or with six significant digits where they
// do not show it (a price converted into euro).
std::string versionTitleOf(std::string_view label, double unitPrice, int precision, std::string_view currency);

// "DM and EUR" where the currencies (in the order of the versions) are more than one; empty where
// they are all the same.
std::string mixedCurrencies(std::span<const std::string> currencies);

// The terms whose period fee the host's month owes, where it owes one: the plan's, or those of the
// version of the period's first day, the only version that has a period fee.
const TermsResult* periodFeeTerms(const HostResult& result);

// How far the host's cost lies above its budget, in the host's decimals: nothing where it has no
// budget or keeps to it.
std::optional<double> overBudget(const HostResult& result);

// What is known of a host before its log is read: its name, currency, precision, unit price and the
// names of its levels; every figure 0.
HostResult hostHeaderOf(const ReportMonth& month, std::string_view hostName, const TariffPlan& plan);

// The levels and the Total of the month from the host's usage.
void setFigures(HostResult& result, const TariffPlan& plan, const HostUsage& usage);

// Every day of the month with its weekday, its figures 0; with the plan's money terms, its public
// holidays and its special days, if any.
DaysResult daysOf(const ReportMonth& month, const TariffPlan* plan = nullptr);

// Gives the holidays and special days among the days the names that the plan's lines give them
// (TariffPlan::dateNames): a special day the name of a line of its type on that date, a holiday that
// of a holiday line; a later line's name wins, as its type does.
void nameDays(DaysResult& days, const std::vector<DateName>& names);

// The cost of each day and the sums of the days, once every connection has been added; where the
// amounts were converted into euro (`conversion`), each billed to the cent as the Total is.
void finishDays(DaysResult& days, double unitPrice, const std::optional<CurrencyConversion>& conversion = std::nullopt);

// What the rows of a view of single connections leave of the host's Total, in steps of the sixth
// decimal: the Total less the connections as shown (`shownSteps`) and the fee of the month. Not 0
// where a bill in euro is rounded once and its connections each.
std::int64_t connectionsRemainderSteps(const HostResult& host, std::int64_t shownSteps);

// The same of the days of the month: their Total less each day and the fee of the month.
std::int64_t daysRemainderSteps(const HostResult& host, const DaysResult& days);

}  // namespace telmony
