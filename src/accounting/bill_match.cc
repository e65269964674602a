/*
 * Pairs the calls of a bill with the connections of the log, gives each pair or leftover a status,
 * totals both sides and words the likely causes of differences. compareBill drives it: it turns
 * the logged amounts into the bill's currency, matches, derives a clock offset from the matches
 * and matches again with it. Statuses, totals, sorting and counts follow, and the causes come last
 * because they read the finished entries and counts. The cause functions share the BillResult and
 * append their sentences to it, so the order of the calls is the order of the text. The tariff
 * causes need both the plan and its lines.
 */
#include "accounting/bill_match.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <map>

#include "accounting/money.h"
#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"

namespace telmony {

namespace {

// Half of it is also how far a gap may lie from the median and still count as near it in
// clockOffsetOf.
constexpr std::int64_t kLeastOffset = 10;  // seconds of clock offset worth telling

// Turns an amount into a whole number of its last decimal, so that equality is not upset by
// fractions below it: 0.6000001 and 0.60 at precision 2 both give 60.
std::int64_t roundedCents(double amount, int precision) {
  return std::llround(amount * std::pow(10.0, precision));
}

// A pair of a call and a connection that may be the same: how far apart they start and last.
struct Candidate {
  // The order of the members is the order of the sort: start gap, then length gap, with the two
  // indexes as last tie-breaks so that the result is the same on each run.
  std::int64_t startGap = 0;
  std::int64_t lengthGap = 0;
  std::size_t call = 0;
  std::size_t logged = 0;
  auto operator<=>(const Candidate&) const = default;
};

// For each call the index of its connection, where it has one: the closest pairs first.
std::vector<std::optional<std::size_t>> matchCalls(const std::vector<BillCall>& calls,
                                                   const std::vector<LoggedCall>& logged, std::int64_t tolerance,
                                                   std::int64_t shift) {
  // Indexes are sorted rather than the connections, since the match refers to positions in
  // `logged`, which may come in any order.
  std::vector<std::size_t> byStart(logged.size());
  for (std::size_t i = 0; i < byStart.size(); ++i) byStart[i] = i;
  std::sort(byStart.begin(), byStart.end(),
            [&](std::size_t a, std::size_t b) { return logged[a].start < logged[b].start; });
  std::vector<Candidate> candidates;
  for (std::size_t c = 0; c < calls.size(); ++c) {
    // `shift` is the log's clock less the bill's, so the window is laid on the log's clock. A call
    // at second 36100 with a shift of -100 and a tolerance of 120 looks from 35880 to 36120, both
    // ends included.
    const std::int64_t from = calls[c].start() + shift - tolerance;
    auto at = std::lower_bound(byStart.begin(), byStart.end(), from,
                               [&](std::size_t index, std::int64_t value) { return logged[index].start < value; });
    for (; at != byStart.end() && logged[*at].start <= from + 2 * tolerance; ++at) {
      const std::int64_t lengthGap = std::llabs(logged[*at].seconds - calls[c].seconds);
      // Goes on rather than stops, as the list is ordered by start alone and a later connection
      // may still have a fitting length.
      if (lengthGap > tolerance) continue;
      candidates.push_back({std::llabs(logged[*at].start - calls[c].start() - shift), lengthGap, c, *at});
    }
  }
  // Taking the smallest gaps over all calls first, not call by call, keeps an early call from
  // taking a connection that a later one fits better. Calls at 36010 and 36050 against connections
  // at 36000 and 36060 have gaps of 10, 50, 50 and 10, so both pairs of 10 win.
  std::sort(candidates.begin(), candidates.end());
  std::vector<std::optional<std::size_t>> match(calls.size());
  std::vector<bool> taken(logged.size(), false);
  for (const Candidate& candidate : candidates) {
    // Either side may have gone to a closer pair already; this keeps a connection from serving two
    // calls.
    if (match[candidate.call] || taken[candidate.logged]) continue;
    match[candidate.call] = candidate.logged;
    taken[candidate.logged] = true;
  }
  return match;
}

// The clock offset over all matches: the median of the log's start less the bill's, where most
// matches lie near it and it is large enough to tell.
std::optional<std::int64_t> clockOffsetOf(const std::vector<BillCall>& calls, const std::vector<LoggedCall>& logged,
                                          const std::vector<std::optional<std::size_t>>& match) {
  std::vector<std::int64_t> gaps;
  for (std::size_t c = 0; c < calls.size(); ++c) {
    if (match[c]) gaps.push_back(logged[*match[c]].start - calls[c].start());
  }
  // Without a match there is no median, and the index below would be out of range.
  if (gaps.empty()) return std::nullopt;
  std::sort(gaps.begin(), gaps.end());
  // With an even number of gaps this is the upper of the two middle ones. Gaps keep their sign:
  // negative means that the log runs behind.
  const std::int64_t median = gaps[gaps.size() / 2];
  const auto near = std::count_if(gaps.begin(), gaps.end(),
                                  [&](std::int64_t gap) { return std::llabs(gap - median) <= kLeastOffset / 2; });
  // The gaps near the median must be more than half: two of -100 give -100, while 20 and 60 give
  // none, since only the 60 lies within 5 s of the median.
  if (std::llabs(median) < kLeastOffset || static_cast<std::size_t>(near) * 2 <= gaps.size()) return std::nullopt;
  return median;
}

// Units are compared first, so a call that differs in both is reported by its units. A value that
// the bill lacks is not compared, and a call with neither agrees.
BillStatus statusOf(const BillCall& call, const LoggedCall& logged, int precision) {
  if (call.units && *call.units != logged.units) return BillStatus::unitsDiffer;
  if (call.amount && roundedCents(*call.amount, precision) != roundedCents(logged.amount, precision)) {
    return BillStatus::amountDiffers;
  }
  return BillStatus::agrees;
}

std::string place(const TariffLines& lines, std::size_t line) {
  return formatText("%s:%zu", lines.file.c_str(), line);
}

// "0.12": an amount with no more decimals than it needs, and at least `precision`.
std::string priceText(double price, int precision) {
  // Prints three decimals more than `precision` and then strips zeros down to it: at precision 2,
  // 0.12 goes from "0.12000" to "0.12", and 0.0614 from "0.06140" to "0.0614".
  std::string text = formatText("%.*f", precision + 3, price);
  while (text.back() == '0' && text.size() - text.find('.') - 1 > static_cast<std::size_t>(precision)) {
    text.pop_back();
  }
  // A bare point is left only at precision 0, as in "12.".
  if (text.back() == '.') text.pop_back();
  return text;
}

// The unit price that the bill implies, against the section's.
void priceCause(const BillResult& result, const BillComparison& comparison, std::vector<std::string>& causes) {
  // Sums the amounts, less fees, and the units over the matched calls that have both; their
  // quotient is the price of a unit. Calls without units are left out, as they say nothing of it.
  double amount = 0.0;
  std::int64_t units = 0;
  std::size_t calls = 0;
  // The plan's fee is brought into the bill's currency, because it is taken off billed amounts.
  const double fee = connectionFeeOf(comparison.plan->terms) * comparison.money.factor;
  for (const BillEntry& entry : result.entries) {
    if (!entry.call || !entry.logged || !entry.call->units || !entry.call->amount || *entry.call->units <= 0) continue;
    amount += *entry.call->amount - (entry.call->seconds > 0 ? fee : 0.0);
    units += *entry.call->units;
    ++calls;
  }
  const double price = comparison.plan->unitPrice * comparison.money.factor;
  // Keeps both divisions below from a zero divisor.
  if (units == 0 || price <= 0.0) return;
  const double implied = amount / static_cast<double>(units);
  // Amounts billed to the cent call by call may lie half a cent off each.
  const double rounding = comparison.money.euroFrom ? 0.005 * static_cast<double>(calls) : 0.0;
  // Either test is enough to stay silent. Calls of 0.31 and 0.06 EUR for 6 units at 0.061355 EUR
  // are 0.508 % too high, beyond the first limit, but only 0.0019 off in total, within the 0.01
  // that two rounded calls allow.
  if (std::fabs(implied / price - 1.0) <= 0.005 || std::fabs(amount - price * static_cast<double>(units)) <= rounding) {
    return;
  }
  // A tariff in another currency is quoted as written and then converted, such as "0.12 DM,
  // 0.06136 EUR", so that the reader finds the price in the section.
  const std::string said = comparison.priceAsWritten.empty()
                               ? formatText("%.*f", comparison.precision, price)
                               : formatText("%s, %s %s", comparison.priceAsWritten.c_str(),
                                            priceText(price, comparison.precision).c_str(), comparison.currency.c_str());
  causes.push_back(formatText("the bill implies %s %s a unit; %s says %s: %.2f x",
                              priceText(implied, comparison.precision).c_str(), comparison.currency.c_str(),
                              place(*comparison.lines, comparison.lines->unitLine).c_str(), said.c_str(),
                              implied / price));
  // A bill in euro that does not say so, read as the tariff's old currency.
  if (comparison.unnamedLegacy && std::fabs(implied / price * comparison.unnamedLegacy->perEuro - 1.0) <= 0.01) {
    // Amounts in euro make the implied price about 1 / perEuro of the tariff's. Bills of 0.61 and
    // 0.31 for 15 units imply 0.0613 against 0.12, a ratio of 0.511, and times 1.95583 that is
    // 0.9996.
    causes.push_back(formatText("the bill's amounts are the %s amounts in %s (1 %s = %s %s): a bill in %s names it in "
                                "the header of its amounts, such as \"%s (%s)\"",
                                comparison.currency.c_str(), kEuroCode.data(), kEuroCode.data(),
                                std::string(comparison.unnamedLegacy->rateText).c_str(),
                                std::string(comparison.unnamedLegacy->code).c_str(), kEuroCode.data(),
                                comparison.amountColumn.c_str(), kEuroCode.data()));
  }
}

// The seconds a unit that the calls of one level imply, from the units billed for their lengths.
void levelCauses(const BillResult& result, const BillComparison& comparison, std::vector<std::string>& causes) {
  // Each call narrows an interval of possible unit lengths for its level. 600 s in 10 units allow
  // 59.94 up to below 66.59 s, and 300 s in 5 units 59.88 up to below 74.81 s, which together
  // leave 60 to 66 whole seconds.
  for (int level = 0; level < kLevelCount; ++level) {
    double low = 0.0;
    double high = 1e300;
    bool differs = false;
    for (const BillEntry& entry : result.entries) {
      // A connection that reached several levels has level -1 and is passed over here, since its
      // units mix several unit lengths.
      if (!entry.call || !entry.logged || entry.logged->level != level || !entry.call->units) continue;
      const auto units = static_cast<double>(*entry.call->units);
      const auto seconds = static_cast<double>(entry.call->seconds);
      if (units < 1.0 || seconds <= 0.0) continue;
      // units = ceil(seconds / perUnit - 0.01): perUnit lies in [seconds / (units + 0.01), seconds / (units - 0.99)).
      low = std::max(low, seconds / (units + 0.01));
      // A call of one unit sets no upper bound, so `high` may stay at its starting value.
      if (units > 1.0) high = std::min(high, seconds / (units - 0.99));
      if (entry.status == BillStatus::unitsDiffer) differs = true;
    }
    const TariffLevel& defined = comparison.plan->levels[static_cast<std::size_t>(level)];
    // Silent where no units differ, where no single unit length explains all calls of the level,
    // or where the tariff's own length fits the interval.
    if (!differs || low >= high || (defined.secondsPerUnit >= low && defined.secondsPerUnit < high)) continue;
    const std::int64_t from = static_cast<std::int64_t>(std::ceil(low));
    // The upper bound is exclusive, hence the ceiling less one: 66.59 gives 66, and exactly 66
    // would give 65. Zero stands for no upper bound.
    const std::int64_t to = high >= 1e300 ? 0 : static_cast<std::int64_t>(std::ceil(high)) - 1;
    const std::string range = to == 0 ? formatText("at least %" PRId64 " s", from)
                              : to <= from ? formatText("%" PRId64 " s", from)
                                           : formatText("%" PRId64 " to %" PRId64 " s", from, to);
    causes.push_back(formatText("the calls at %s imply %s a unit; %s says %g", defined.name.value_or("").c_str(),
                                range.c_str(),
                                place(*comparison.lines, comparison.lines->levelLines[static_cast<std::size_t>(level)])
                                    .c_str(),
                                defined.secondsPerUnit));
  }
}

// A boundary of the tariff hours: the day type whose line sets it, and its minute of the day.
struct Boundary {
  // The day type comes first in the order, so a map keyed by boundaries lists them by day type and
  // then by time.
  int dayType = 0;
  int minute = 0;
  auto operator<=>(const Boundary&) const = default;
};

// The first boundary of the tariff hours from `window` seconds before `from` to `window` seconds
// after `to` (seconds since 1970), on the maps of the days it reaches, where there is one.
std::optional<Boundary> boundaryWithin(std::int64_t from, std::int64_t to, std::int64_t window,
                                       const BillComparison& comparison) {
  const std::int64_t first = floorDiv(from - window, 60);
  // The scan ends at most one day after its first minute, however long the call.
  const std::int64_t last = std::min(floorDiv(to + window, 60), first + kMinutesPerDay);
  const auto placeOf = [&](std::int64_t minute) {
    const std::int64_t day = floorDiv(minute, kMinutesPerDay);
    // Day 0, 1 January 1970, was a Thursday, so adding 4 makes Sunday 0. The floor forms keep days
    // before 1970 in range.
    const auto weekday = static_cast<int>(floorMod(day + 4, 7));
    const int dayType = dayTypeOf(*comparison.plan, day - comparison.newYear, weekday);
    const auto ofDay = static_cast<int>(floorMod(minute, kMinutesPerDay));
    // The day maps lie one after another in a single array, a minute per element, so the day type
    // selects the block and the minute the place in it.
    return std::pair{Boundary{dayType, ofDay},
                     comparison.plan->dayMaps[static_cast<std::size_t>(dayType * kMinutesPerDay + ofDay)]};
  };
  auto before = placeOf(first);
  for (std::int64_t minute = first + 1; minute <= last; ++minute) {
    const auto here = placeOf(minute);
    // Reports the first minute of the new level, with the day type of that minute's own day. At
    // midnight the comparison runs across two days, whose maps may differ.
    if (here.second != before.second) return here.first;
    before = here;
  }
  return std::nullopt;
}

// The calls whose units differ near a boundary of the tariff hours, per boundary.
void boundaryCauses(const BillResult& result, const BillComparison& comparison, std::vector<std::string>& causes) {
  std::map<Boundary, std::size_t> near;
  for (const BillEntry& entry : result.entries) {
    if (entry.status != BillStatus::unitsDiffer) continue;
    // An entry has this status only after a match, so its connection is present.
    const LoggedCall& logged = *entry.logged;
    // Searches around the connection as logged, on the log's clock, widened by the tolerance at
    // both ends.
    if (const std::optional<Boundary> boundary =
            boundaryWithin(logged.start, logged.start + logged.seconds, comparison.tolerance, comparison)) {
      ++near[*boundary];
    }
  }
  for (const auto& [boundary, count] : near) {
    const auto type = static_cast<std::size_t>(boundary.dayType);
    const std::size_t line = comparison.lines->hoursLines[type];
    causes.push_back(formatText("%zu %s whose units differ %s over or near %02d:%02d, where %s (%s) changes the level",
                                count, count == 1 ? "call" : "calls", count == 1 ? "runs" : "run", boundary.minute / 60, boundary.minute % 60,
                                place(*comparison.lines, line).c_str(), comparison.lines->hoursTexts[type].c_str()));
  }
}

// Where calls and connections are left on both sides, the offset that most of the calls lie at
// from the closest connection of their length within a day: a clock that runs off by more than the
// tolerance, which the matching cannot see.
void unmatchedOffsetCause(BillResult& result, const BillComparison& comparison) {
  // Reads the counts, which must be filled before. An offset already found, or leftovers on one
  // side only, leave nothing to explain here.
  if (result.clockOffset || result.counts[static_cast<std::size_t>(BillStatus::notLogged)] == 0 ||
      result.counts[static_cast<std::size_t>(BillStatus::notBilled)] == 0) {
    return;
  }
  std::vector<std::int64_t> gaps;
  for (const BillEntry& call : result.entries) {
    if (call.status != BillStatus::notLogged) continue;
    std::optional<std::int64_t> closest;
    for (const BillEntry& connection : result.entries) {
      if (connection.status != BillStatus::notBilled ||
          std::llabs(connection.logged->seconds - call.call->seconds) > comparison.tolerance) {
        continue;
      }
      const std::int64_t gap = connection.logged->start - call.call->start();
      // Compares sizes but keeps the signed gap. A connection is not reserved, so several calls
      // may point to the same one.
      if (std::llabs(gap) <= kSecondsPerDay && (!closest || std::llabs(gap) < std::llabs(*closest))) closest = gap;
    }
    if (closest) gaps.push_back(*closest);
  }
  // One call alone could lie at any distance by chance.
  if (gaps.size() < 2) return;
  std::sort(gaps.begin(), gaps.end());
  const std::int64_t median = gaps[gaps.size() / 2];
  const auto near = std::count_if(gaps.begin(), gaps.end(), [&](std::int64_t gap) {
    return std::llabs(gap - median) <= std::max<std::int64_t>(kLeastOffset, comparison.tolerance / 2);
  });
  // An offset within the tolerance is left out, as is one that no more than half of the gaps
  // support. With the default tolerance of 120 s, near means within 60 s of the median.
  if (static_cast<std::size_t>(near) * 2 <= gaps.size() || std::llabs(median) <= comparison.tolerance) return;
  result.causes.push_back(formatText(
      "%zu calls that the log lacks lie about %" PRId64 " s from connections of their length that the bill lacks: "
      "the log's clock may run %" PRId64 " s %s the bill's, beyond the tolerance of %" PRId64 " s",
      static_cast<std::size_t>(near), std::int64_t{std::llabs(median)}, std::int64_t{std::llabs(median)},
      median < 0 ? "behind" : "ahead of", comparison.tolerance));
}

void findCauses(BillResult& result, const BillComparison& comparison) {
  if (result.clockOffset) {
    const std::int64_t offset = *result.clockOffset;
    // The braces turn the result of llabs, a long long, into the type that PRId64 expects, which
    // is not the same on every platform.
    result.causes.push_back(formatText("the log's clock runs %" PRId64 " s %s the bill's", std::int64_t{std::llabs(offset)},
                                       offset < 0 ? "behind" : "ahead of"));
  }
  unmatchedOffsetCause(result, comparison);
  if (comparison.plan == nullptr || comparison.lines == nullptr) return;
  priceCause(result, comparison, result.causes);
  levelCauses(result, comparison, result.causes);
  boundaryCauses(result, comparison, result.causes);
}

// An entry has a call, a connection or both; a matched pair is placed by the bill's start.
std::int64_t entryStart(const BillEntry& entry) { return entry.call ? entry.call->start() : entry.logged->start; }

}  // namespace

// Carries a charged connection over into the form that is matched, with its cost still in the
// currency of `unitPrice`.
LoggedCall loggedCallOf(const ChargedConnection& connection, double unitPrice, const MoneyTerms* terms) {
  const ConnectionFields& fields = connection.fields;
  LoggedCall call;
  call.line = connection.line;
  call.file = std::string(connection.file);
  call.start = civilDays(fields.day, fields.month, fields.year) * kSecondsPerDay +
               std::int64_t{fields.startHour} * 3600 + std::int64_t{fields.startMinute} * 60 + fields.startSecond;
  call.seconds = loggedSeconds(fields);
  call.units = terms ? connection.terms.units : connection.usage.totalUnits;
  // Free units cost nothing but still count in `units`, which is what the bill's units are
  // compared with: 10 units with 4 free stay 10 and cost 6.
  const std::int64_t paid = terms ? connection.terms.units - connection.terms.freeUnits : call.units;
  call.amount = costOf(paid, unitPrice);
  if (terms != nullptr && connection.terms.paysFee) call.amount += connectionFeeOf(*terms);
  int levels = 0;
  for (int level = 0; level < kLevelCount; ++level) {
    if ((connection.levels >> level) & 1U) {
      call.level = level;
      ++levels;
    }
  }
  // `levels` holds one bit a level: with only bit 2 set the level is 2, while bits 0 and 2
  // together, or no bit at all, give -1.
  if (levels != 1) call.level = -1;
  return call;
}

std::string_view billStatusName(BillStatus status) {
  // The names stand in the order of the enumerators, which index them; a new status needs its name
  // at the same place.
  static constexpr std::array<std::string_view, kBillStatusCount> kNames = {"agrees", "units differ", "amount differs",
                                                                            "not logged", "not billed"};
  return kNames[static_cast<std::size_t>(status)];
}

BillResult compareBill(const std::vector<BillCall>& calls, const std::vector<LoggedCall>& charged,
                       const BillComparison& comparison) {
  // The bill's file, its column flags and the numbers of lines passed over and of calls in other
  // months keep their defaults here.
  BillResult result;
  result.currency = comparison.currency;
  result.precision = comparison.precision;
  result.currencyNote = comparison.currencyNote;
  result.conversion = comparison.conversion;
  // Each connection at what the bill's currency bills it.
  std::vector<LoggedCall> logged = charged;
  // Converted before the statuses and totals, so that both compare amounts in one currency.
  for (LoggedCall& call : logged) call.amount = comparison.money.billed(call.amount);
  std::vector<std::optional<std::size_t>> match = matchCalls(calls, logged, comparison.tolerance, 0);
  // Taken from the first matching, on unshifted starts, and not computed again after the second.
  result.clockOffset = clockOffsetOf(calls, logged, match);
  // Matched again with the offset taken off, a call near the tolerance's edge finds its connection.
  if (result.clockOffset) match = matchCalls(calls, logged, comparison.tolerance, *result.clockOffset);
  std::vector<bool> billed(logged.size(), false);
  // A call billed by its units alone costs them at the unit price, as the bill's currency bills a call.
  const double price = comparison.plan != nullptr ? comparison.plan->unitPrice : 0.0;
  for (std::size_t c = 0; c < calls.size(); ++c) {
    BillEntry entry{.status = BillStatus::notLogged, .call = calls[c], .logged = std::nullopt};
    if (match[c]) {
      entry.logged = logged[*match[c]];
      entry.status = statusOf(calls[c], *entry.logged, comparison.precision);
      billed[*match[c]] = true;
    }
    // A call without an amount is priced from its units: 5 units at 0.12 DM are 0.60 DM, or 0.31
    // in a euro bill. Without units or without a plan it adds a cost of zero units or of a zero
    // price.
    result.billedTotal +=
        calls[c].amount ? *calls[c].amount : comparison.money.billed(costOf(calls[c].units.value_or(0), price));
    result.entries.push_back(std::move(entry));
  }
  for (std::size_t i = 0; i < logged.size(); ++i) {
    // Adds matched and unmatched connections alike, so the difference includes what the bill
    // lacks.
    result.computedTotal += logged[i].amount;
    if (!billed[i]) result.entries.push_back({.status = BillStatus::notBilled, .call = std::nullopt, .logged = logged[i]});
  }
  // Stable, so at equal starts billed calls stay ahead of connections that were not billed.
  std::stable_sort(result.entries.begin(), result.entries.end(),
                   [](const BillEntry& a, const BillEntry& b) { return entryStart(a) < entryStart(b); });
  // Must come before findCauses, which decides by these counts whether to look for an offset among
  // the leftovers.
  for (const BillEntry& entry : result.entries) ++result.counts[static_cast<std::size_t>(entry.status)];
  result.difference = result.billedTotal - result.computedTotal;
  findCauses(result, comparison);
  return result;
}

}  // namespace telmony
