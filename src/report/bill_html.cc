/*
 * Builds the bill as one HTML table with notes below it, returned as a string. Each entry,
 * agreeing or not, becomes a row of seven cells under seven headings, while the totals are taken
 * from the BillResult and not added up from the rows. File names, the currency, notes and causes
 * pass through htmlText before they join the markup.
 */
#include "report/bill_html.h"

#include <cinttypes>

#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"
#include "base/text.h"
#include "report/bill_text.h"
#include "report/html_output.h"

namespace telmony {

namespace {

// Adds the text as it stands, so a caller must escape whatever could hold markup; the callers here
// pass figures and lengths.
std::string cell(const std::string& text) { return "<td>" + text + "</td>"; }

std::string rowOf(const BillResult& bill, const BillEntry& entry, int precision) {
  // The connection's start is taken only where there is no call, so an entry must hold one of the
  // two. A start of 90061 is 3661 seconds into its day and shows as 01:01:01.
  const std::int64_t start = entry.call ? entry.call->start() : entry.logged->start;
  const std::int64_t clock = floorMod(start, kSecondsPerDay);
  const bool agrees = entry.status == BillStatus::agrees;
  std::string row = agrees ? "<tr>" : "<tr class=\"differs\">";
  row += "<th scope=\"row\">" + dateTextOf(civilDate(floorDiv(start, kSecondsPerDay))) +
         formatText(" %02d:%02d:%02d", static_cast<int>(clock / 3600), static_cast<int>(clock / 60 % 60),
                    static_cast<int>(clock % 60)) +
         "</th>";
  row += cell(billLengthText(entry.call ? entry.call->seconds : entry.logged->seconds));
  // A call may leave out its units or its amount, so each is checked apart from the call itself.
  // The cell is written even when empty, which keeps the later ones under their headings.
  const bool units = entry.call && entry.call->units;
  const bool amount = entry.call && entry.call->amount;
  row += cell(units ? formatText("%" PRId64, *entry.call->units) : "");
  row += cell(amount ? formatAmount(*entry.call->amount, precision) : "");
  row += cell(entry.logged ? formatText("%" PRId64, entry.logged->units) : "");
  row += cell(entry.logged ? formatAmount(entry.logged->amount, precision) : "");
  const std::string status = htmlText(billStatusName(entry.status));
  std::string where;
  if (entry.logged) where += formatText("%s:%zu", htmlText(entry.logged->file).c_str(), entry.logged->line);
  // The comma comes only after a place in the log: "home.log:1, bill.csv:3" for a matched call,
  // "bill.csv:3" for one without a connection.
  if (entry.call) where += formatText("%s%s:%zu", where.empty() ? "" : ", ", htmlText(bill.file).c_str(), entry.call->line);
  row += "<td class=\"text status\">" + (agrees ? status : "<strong>" + status + "</strong>") +
         "<br><small>" + where + "</small></td></tr>\n";
  return row;
}

}  // namespace

std::string htmlBill(const HostResult& host) {
  if (!host.bill) return {};
  const BillResult& bill = *host.bill;
  const std::string currency = htmlText(bill.currency);
  const int precision = bill.precision;
  std::string html = "<table class=\"bill\">\n<caption>Bill " + htmlText(bill.file) + " against the log</caption>\n";
  html += "<thead><tr><th scope=\"col\">Start</th><th scope=\"col\">Length</th>"
          "<th scope=\"col\">Units billed</th><th scope=\"col\">Billed (" + currency +
          ")</th><th scope=\"col\">Units</th><th scope=\"col\">Computed (" + currency +
          ")</th><th scope=\"col\" class=\"text\">Status</th></tr></thead>\n"
          "<tbody>\n";
  for (const BillEntry& entry : bill.entries) html += rowOf(bill, entry, precision);
  // The heading spans Start, Length and Units billed, so the billed total falls in the fourth
  // column; the two empty cells stand under Units and Status.
  html += "</tbody>\n<tfoot><tr><th scope=\"row\" colspan=\"3\">Total</th>" +
          cell(formatAmount(bill.billedTotal, precision)) + "<td></td>" +
          cell(formatAmount(bill.computedTotal, precision)) + "<td></td></tr></tfoot>\n</table>\n";
  html += "<p class=\"note\">Difference, billed less computed: " + signedAmountText(bill.difference, precision) +
          " " + currency + ". Calls: " + htmlText(billCountsText(bill)) + ".</p>\n";
  if (!bill.currencyNote.empty()) html += "<p class=\"note\">" + htmlText(bill.currencyNote) + ".</p>\n";
  for (const std::string& cause : bill.causes) html += "<p class=\"note\">Likely cause: " + htmlText(cause) + "</p>\n";
  return html;
}

}  // namespace telmony
