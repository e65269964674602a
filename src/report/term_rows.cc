/*
 * Turns a plan's money terms into labelled rows with units and a cost, for a whole host or for one
 * connection. The host's remainder is worked out from those same rows, so a term added to the
 * host's table is also subtracted from its Total. The text report prints that remainder as a
 * Rounding row when an amount was converted and something is left.
 */
#include "report/term_rows.h"

#include <algorithm>
#include <cinttypes>

#include "base/format.h"
#include "base/text.h"

namespace telmony {

namespace {

std::string countOf(std::int64_t count, const char* one, const char* many) {
  return formatText("%" PRId64 " %s", count, count == 1 ? one : many);
}

constexpr const char* kIncludedLabel = "Included units";
constexpr const char* kConnectionFeeLabel = "Connection fee";

std::string minimumLabel(std::int64_t minimumUnits) { return concat({"Minimum ", countOf(minimumUnits, "unit", "units")}); }

}  // namespace

TableRemainder tableRemainderOf(const HostResult& host) {
  // Starts at the Total and takes off each row: levels of 1 and 1 unit under a Total of 1 leave
  // -1. Costs are subtracted as whole steps, so no floating-point error builds up.
  TableRemainder remainder{host.total.units, stepsOf(host.total.cost, host.precision)};
  for (const LevelResult& level : host.levels) {
    remainder.units -= level.units;
    remainder.steps -= stepsOf(level.cost, host.precision);
  }
  const auto termsOf = [&](const TermsResult& terms) {
    for (const TermRow& row : termRowsOf(terms, host.precision, isBillingPeriod(host.month))) {
      // A fee has no units and counts as 0; included units are negative, so subtracting them adds
      // them back.
      remainder.units -= row.units.value_or(0);
      remainder.steps -= stepsOf(row.cost, host.precision);
    }
  };
  if (host.terms) termsOf(*host.terms);
  for (const VersionResult& version : host.versions) {
    if (version.terms) termsOf(*version.terms);
  }
  return remainder;
}

bool anyConversion(const HostResult& host) {
  return host.conversion || std::any_of(host.versions.begin(), host.versions.end(),
                                        [](const VersionResult& version) { return version.conversion.has_value(); });
}

const char* periodFeeLabel(bool period) { return period ? "Period fee" : "Monthly fee"; }

std::vector<TermRow> termRowsOf(const TermsResult& terms, int precision, bool period) {
  std::vector<TermRow> rows;
  const MoneyTerms& offer = terms.offer;
  // The plan having the term is enough for a row here, so one that raised nothing still shows "0
  // connections".
  if (offer.minimumUnits) {
    rows.push_back({"minimum", minimumLabel(*offer.minimumUnits),
                    countOf(terms.usage.raisedConnections, "connection", "connections"), terms.usage.minimumUnits,
                    terms.minimumCost});
  }
  if (offer.includedUnits) {
    rows.push_back({"included", kIncludedLabel,
                    formatText("%" PRId64 " a %s", *offer.includedUnits, period ? "period" : "month"),
                    -terms.usage.freeUnits, terms.includedCost});
  }
  if (offer.connectionFee) {
    rows.push_back({"connection_fee", kConnectionFeeLabel,
                    formatText("%" PRId64 " x %s", terms.usage.feeConnections,
                               formatAmount(*offer.connectionFee, precision).c_str()),
                    std::nullopt, terms.connectionFees});
  }
  if (offer.periodFee) rows.push_back({"period_fee", periodFeeLabel(period), "", std::nullopt, terms.periodFee});
  return rows;
}

std::vector<TermRow> connectionTermRowsOf(const MoneyTerms& offer, const ConnectionTerms& terms, double unitPrice) {
  std::vector<TermRow> rows;
  // The offer is tested first because the label dereferences its optional.
  if (offer.minimumUnits && terms.raisedBy != 0) {
    rows.push_back({"minimum", minimumLabel(*offer.minimumUnits), "", terms.raisedBy, costOf(terms.raisedBy, unitPrice)});
  }
  if (offer.includedUnits && terms.freeUnits != 0) {
    // Subtracting from 0.0 keeps a zero cost positive; plain negation would give -0.0, which can
    // print with a minus sign.
    rows.push_back({"included", kIncludedLabel, "", -terms.freeUnits, 0.0 - costOf(terms.freeUnits, unitPrice)});
  }
  if (offer.connectionFee && terms.paysFee) {
    rows.push_back({"connection_fee", kConnectionFeeLabel, "", std::nullopt, *offer.connectionFee});
  }
  return rows;
}

}  // namespace telmony
