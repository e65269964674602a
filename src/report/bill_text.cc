/*
 * Prints a host's bill as a plain text table, and gives the signed amounts, lengths and counts
 * that the HTML page shows as well. The table lists only the entries that do not agree, each as a
 * row of figures and a line saying where it stands; the totals still cover the agreeing ones.
 * Heading, rows and total share one format, so that their columns line up.
 */
#include "report/bill_text.h"

#include <cinttypes>
#include <cmath>
#include <cstdlib>

#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"
#include "base/text.h"
#include "report/text_report.h"

namespace telmony {

namespace {

// Seven columns, 64 characters in all. A longer text is not cut but pushes what follows to the
// right.
constexpr const char* kRowFormat = "%-10s %-8s%9s%8s%10s%8s%10s\n";

// An absent figure becomes an empty text, which the row format pads with blanks, so that it does
// not read as 0.
std::string unitsText(const std::optional<std::int64_t>& units) {
  return units ? formatText("%" PRId64, *units) : std::string();
}

std::string amountText(const std::optional<double>& amount, int precision) {
  return amount ? formatAmount(*amount, precision) : std::string();
}

// Where the call and its connection stand: "units differ: home.log:1, bill.csv:3".
std::string placeText(const BillResult& bill, const BillEntry& entry) {
  std::string text = concat({"  ", billStatusName(entry.status), ":"});
  if (entry.logged) text += formatText(" %s:%zu", printableText(entry.logged->file).c_str(), entry.logged->line);
  if (entry.call) {
    text += formatText("%s %s:%zu", entry.logged ? "," : "", printableText(bill.file).c_str(), entry.call->line);
  }
  return text;
}

void printEntry(Writer& out, const BillResult& bill, const BillEntry& entry, int precision) {
  const std::int64_t start = entry.call ? entry.call->start() : entry.logged->start;
  const std::int64_t seconds = entry.call ? entry.call->seconds : entry.logged->seconds;
  // What is left of the start after its whole days: 90061 less 86400 is 3661, printed as 01:01:01.
  const std::int64_t clock = start - floorDiv(start, kSecondsPerDay) * kSecondsPerDay;
  const std::string date = dateTextOf(civilDate(floorDiv(start, kSecondsPerDay)));
  const std::string time = formatText("%02d:%02d:%02d", static_cast<int>(clock / 3600),
                                      static_cast<int>(clock / 60 % 60), static_cast<int>(clock % 60));
  // These stay unset where the entry has no call; a call may also lack its units or its amount by
  // itself.
  std::optional<std::int64_t> billedUnits;
  std::optional<double> billedAmount;
  if (entry.call) {
    billedUnits = entry.call->units;
    billedAmount = entry.call->amount;
  }
  std::optional<std::int64_t> ownUnits;
  std::optional<double> ownAmount;
  if (entry.logged) {
    ownUnits = entry.logged->units;
    ownAmount = entry.logged->amount;
  }
  // The row already holds its line end, so the blanks to trim stand just before it, at size() - 2.
  std::string row = formatText(kRowFormat, date.c_str(), time.c_str(), billLengthText(seconds).c_str(),
                               unitsText(billedUnits).c_str(), amountText(billedAmount, precision).c_str(),
                               unitsText(ownUnits).c_str(), amountText(ownAmount, precision).c_str());
  // A call without a connection ends after its billed figures.
  while (row.size() > 1 && row[row.size() - 2] == ' ') row.erase(row.size() - 2, 1);
  out.write(row);
  out.print("%s\n", placeText(bill, entry).c_str());
}

// The text in lines of the table's width, cut between words, each line after the first indented.
std::string wrappedText(const std::string& text) {
  constexpr std::size_t kWidth = kRuleWidth;
  constexpr std::string_view kIndent = "  ";
  std::string wrapped;
  std::string_view rest = text;
  std::string_view indent;
  while (indent.size() + rest.size() > kWidth) {
    const std::size_t room = kWidth - indent.size();
    // Finds the last space at or before the end of the room, so a line may fill the width exactly:
    // with room for 10, "aaaa bbbbb cc" is cut at 10, after "aaaa bbbbb". A word longer than the
    // room is not split: the cut moves to the first space beyond it, and without one the rest is
    // written whole.
    std::size_t cut = rest.rfind(' ', room);
    if (cut == std::string_view::npos || cut == 0) cut = rest.find(' ', room);
    if (cut == std::string_view::npos) break;
    wrapped += concat({indent, rest.substr(0, cut), "\n"});
    // The space at the cut goes too, so the rest shrinks on each pass and the loop ends.
    rest.remove_prefix(cut + 1);
    indent = kIndent;
  }
  wrapped += concat({indent, rest, "\n"});
  return wrapped;
}

}  // namespace

std::string signedAmountText(double amount, int precision) {
  // An amount that rounds to zero gets no sign: with a precision of 2, -0.004 is scaled to -0.4
  // and rounds to 0. Others carry one, 1.5 as "+1.50".
  if (std::llround(amount * std::pow(10.0, precision)) == 0) return formatAmount(0.0, precision);
  return formatText("%+.*f", precision, amount);
}

std::string billLengthText(std::int64_t seconds) {
  // 65 seconds give "1:05" and 3599 give "59:59"; from 3600 on the hours lead, as in "1:00:00".
  if (seconds < 3600) return formatText("%" PRId64 ":%02d", seconds / 60, static_cast<int>(seconds % 60));
  return formatText("%" PRId64 ":%02d:%02d", seconds / 3600, static_cast<int>(seconds / 60 % 60),
                    static_cast<int>(seconds % 60));
}

std::string billCountsText(const BillResult& bill) {
  std::string text;
  for (std::size_t status = 0; status < kBillStatusCount; ++status) {
    if (bill.counts[status] == 0) continue;
    if (!text.empty()) text += ", ";
    const bool agrees = status == static_cast<std::size_t>(BillStatus::agrees);
    // Only the agreeing calls need a plural of their own: two give "2 agree", while a single one
    // takes the status name.
    text += formatText("%zu %s", bill.counts[status],
                       agrees && bill.counts[status] != 1 ? "agree"
                                                          : std::string(billStatusName(BillStatus(status))).c_str());
  }
  return text.empty() ? "none" : text;
}

void printBill(Writer& out, const HostResult& result) {
  // The bill is read unchecked, so the caller must make sure that the host has one.
  const BillResult& bill = *result.bill;
  const int precision = bill.precision;
  out.print("\nBill of %s: %s\n\n", printableText(result.host).c_str(), printableText(bill.file).c_str());
  out.print(kRowFormat, "Date", "Start", "Length", "Units", "Billed", "Units", "Computed");
  out.rule(kRuleWidth, '-');
  std::int64_t billedUnits = 0;
  std::int64_t ownUnits = 0;
  // Units are added up before the agreeing entries are left out of the table, so the total can be
  // more than the rows above it show. Units that a call does not give count as 0.
  for (const BillEntry& entry : bill.entries) {
    if (entry.call) billedUnits += entry.call->units.value_or(0);
    if (entry.logged) ownUnits += entry.logged->units;
    if (entry.status != BillStatus::agrees) printEntry(out, bill, entry, precision);
  }
  out.rule(kRuleWidth, '-');
  // Where bill.units is not set, the billed units stay blank instead of showing the sum; the
  // computed units are printed in either case.
  out.print(kRowFormat, "Total", "", "", bill.units ? formatText("%" PRId64, billedUnits).c_str() : "",
            formatAmount(bill.billedTotal, precision).c_str(), formatText("%" PRId64, ownUnits).c_str(),
            formatAmount(bill.computedTotal, precision).c_str());
  out.print("Difference: %s %s, billed less computed\n", signedAmountText(bill.difference, precision).c_str(),
            printableText(bill.currency).c_str());
  if (!bill.currencyNote.empty()) out.write(wrappedText(printableText(bill.currencyNote)));
  out.print("Calls: %s\n", billCountsText(bill).c_str());
  if (bill.passedOver > 0) out.print("Lines of the bill passed over: %zu\n", bill.passedOver);
  if (bill.otherMonths > 0) out.print("Calls of other months: %zu\n", bill.otherMonths);
  for (const std::string& cause : bill.causes) out.write(wrappedText("Likely cause: " + printableText(cause)));
  out.rule(kRuleWidth, '*');
}

}  // namespace telmony
