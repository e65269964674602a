/*
 * Builds the JSON of a host's bill: first the calls, then the counts by status, then one object
 * that takes in both with the totals. A value that an entry or the bill lacks is written as null
 * instead of being left out, so a reader can count on the keys; log_start alone is there only for
 * some calls.
 */
#include "report/bill_json.h"

#include <cmath>
#include <string>

#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"

namespace telmony {

namespace {

// An amount rounded to the host's decimals, as the document writes every amount.
double rounded(double amount, int precision) {
  // With a precision of 2, 1.239 becomes 123.9, then 124, then 1.24. A small negative such as
  // -0.001 rounds to -0.0, which the added 0.0 turns into a plain zero, so that no minus sign
  // stands before it.
  const double scale = std::pow(10.0, precision);
  return std::round(amount * scale) / scale + 0.0;
}

// Takes a day number, not seconds, so callers divide first.
std::string isoDateOf(std::int64_t day) {
  const CivilDate date = civilDate(day);
  return formatText("%04lld-%02d-%02d", static_cast<long long>(date.year), date.month, date.day);
}

// Takes the whole moment and drops the days itself: 90061 leaves 3661, which is 01:01:01.
std::string clockOf(std::int64_t second) {
  const std::int64_t clock = floorMod(second, kSecondsPerDay);
  return formatText("%02d:%02d:%02d", static_cast<int>(clock / 3600), static_cast<int>(clock / 60 % 60),
                    static_cast<int>(clock % 60));
}

json callJson(const BillEntry& entry, int precision) {
  const std::int64_t start = entry.call ? entry.call->start() : entry.logged->start;
  json call = {{"status", std::string(billStatusName(entry.status))},
               {"date", isoDateOf(floorDiv(start, kSecondsPerDay))},
               {"start", clockOf(start)},
               {"seconds", entry.call ? entry.call->seconds : entry.logged->seconds}};
  // Both branches are wrapped in json because the conditional operator needs one type for a number
  // and a null.
  call["billed_units"] = entry.call && entry.call->units ? json(*entry.call->units) : json(nullptr);
  call["billed_amount"] = entry.call && entry.call->amount ? json(rounded(*entry.call->amount, precision)) : json(nullptr);
  call["computed_units"] = entry.logged ? json(entry.logged->units) : json(nullptr);
  call["computed_amount"] = entry.logged ? json(rounded(entry.logged->amount, precision)) : json(nullptr);
  call["bill_line"] = entry.call ? json(entry.call->line) : json(nullptr);
  call["log_file"] = entry.logged ? json(entry.logged->file) : json(nullptr);
  call["log_line"] = entry.logged ? json(entry.logged->line) : json(nullptr);
  // With both sides there, date and start above are the call's, so the connection's own start is
  // added as one text, its date and clock joined by "T".
  if (entry.call && entry.logged) call["log_start"] = isoDateOf(floorDiv(entry.logged->start, kSecondsPerDay)) + "T" + clockOf(entry.logged->start);
  return call;
}

}  // namespace

json billJson(const BillResult& bill) {
  const int precision = bill.precision;
  json calls = json::array();
  for (const BillEntry& entry : bill.entries) calls.push_back(callJson(entry, precision));
  json counts = json::object();
  // Statuses with a count of zero are kept. Spaces become underscores to make the key: "units
  // differ" gives "units_differ".
  for (std::size_t status = 0; status < kBillStatusCount; ++status) {
    std::string name(billStatusName(BillStatus(status)));
    for (char& c : name) c = c == ' ' ? '_' : c;
    counts[name] = bill.counts[status];
  }
  return {{"file", bill.file},
          {"currency", bill.currency},
          {"currency_note", bill.currencyNote.empty() ? json(nullptr) : json(bill.currencyNote)},
          {"calls", std::move(calls)},
          {"counts", std::move(counts)},
          {"billed_total", rounded(bill.billedTotal, precision)},
          {"computed_total", rounded(bill.computedTotal, precision)},
          {"difference", rounded(bill.difference, precision)},
          {"clock_offset", bill.clockOffset ? json(*bill.clockOffset) : json(nullptr)},
          {"causes", bill.causes},
          {"lines_passed_over", bill.passedOver},
          {"calls_of_other_months", bill.otherMonths}};
}

}  // namespace telmony
