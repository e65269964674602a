/*
 * Builds a cost report as one HTML page. Free functions turn results that are already computed
 * into pieces of HTML (tables, SVG charts, ids, headings), and HtmlOutput writes those pieces to
 * its Writer as the run goes on. The calls nest as the page does: begin, then for a month
 * beginMonth, its hosts and endMonth, then endRange for a summed range, and end. A host is opened
 * by beginHost, takes its connections, and is closed by endHost or abandonHost. Along the way
 * HtmlOutput collects ids, totals, problems and warnings in overview_, which end writes last. Text
 * from outside passes through htmlText once, so a helper's parameter is either plain text or
 * finished HTML, and the two must not be mixed up.
 */
#include "report/html_output.h"

#include "report/bill_html.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <map>
#include <span>

#include "base/calendar.h"
#include "base/format.h"
#include "base/text.h"
#include "base/month.h"
#include "base/version.h"
#include "io/writer.h"
#include "report/rated_as.h"
#include "report/term_rows.h"
#include "report/text_report.h"

namespace telmony {

namespace {

// The class names are the link between this sheet and the functions below: a class renamed in one
// place loses its look without any error. The page loads no other style, and the policy that begin
// writes admits inline style alone, so a rule must be added here and not in a file of its own. The
// print rules keep rows and charts whole across pages and show a table's foot once, at its end.
constexpr std::string_view kStyle = R"(<style>
:root { color-scheme: light; }
body { font: 15px/1.45 system-ui, "DejaVu Sans", sans-serif; color: #1d2433; background: #fff;
  max-width: 62em; margin: 1.5em auto; padding: 0 1.2em; }
h1 { font-size: 1.7em; margin: 0 0 .2em; }
h2 { font-size: 1.35em; margin: 1.8em 0 .4em; padding-bottom: .15em; border-bottom: 2px solid #2f5d8c; }
h3 { font-size: 1.12em; margin: 1.4em 0 .4em; }
h4 { font-size: 1em; margin: 1em 0 .3em; color: #3a4356; }
table { border-collapse: collapse; margin: .3em 0 1em; font-variant-numeric: tabular-nums; }
th, td { padding: .22em .7em; border-bottom: 1px solid #dde1ea; }
thead th { background: #e9eef6; border-bottom: 2px solid #8d9bb5; text-align: right; font-weight: 600;
  white-space: nowrap; }
thead th:first-child, tbody th, tfoot th { text-align: left; }
table.connections thead th:first-child { text-align: right; }
tbody th { font-weight: normal; white-space: nowrap; }
thead th.text { text-align: left; }
td { text-align: right; white-space: nowrap; }
td.text { text-align: left; }
tbody tr:nth-child(even) { background: #f6f8fb; }
tfoot th, tfoot td { font-weight: 700; border-top: 2px solid #8d9bb5; border-bottom: none; }
caption { text-align: left; font-weight: 700; padding: .3em 0; white-space: nowrap; }
.chart { margin: .5em 0; }
.chart svg { display: block; max-width: 100%; height: auto; }
svg text { font: 11px system-ui, "DejaVu Sans", sans-serif; fill: #3a4356; }
svg .bar { fill: #2f6fb0; }
svg .own { fill: #c2702b; }
svg .weekend { fill: #eef1f6; }
svg .axis { stroke: #8d9bb5; stroke-width: 1; }
svg .grid { stroke: #c5cddb; stroke-width: 1; stroke-dasharray: 3 3; }
/* The overview is written last, when every host is known, and shown first: see HtmlOutput::end. */
.report { display: flex; flex-direction: column; }
.report > .overview { order: -1; }
.overview { background: #f4f7fb; border: 1px solid #dde1ea; border-radius: 6px; padding: 0 1.2em .4em;
  margin-top: 1em; }
.overview h2 { margin-top: .8em; }
.overview h3 { font-size: 1em; margin: .8em 0 .3em; }
.overview tbody tr:nth-child(even) { background: #eaf0f7; }
.skip { margin: 0; }
.skip a { position: absolute; left: -999em; }
.skip a:focus { position: static; }
td.kind { text-align: left; white-space: normal; min-width: 14em; }
figcaption { font-size: .9em; margin: .1em 0 .6em; }
figcaption p { margin: .15em 0; }
.key { display: inline-block; width: .8em; height: .8em; margin-right: .35em; vertical-align: -.05em;
  border: 1px solid #8d9bb5; }
.key.holiday, svg .holiday { background: #f9ddb9; fill: #f9ddb9; }
.key.special, svg .special { background: #d3ebcf; fill: #d3ebcf; }
svg .mark { font-weight: 700; fill: #8a4b0f; }
table.days tr.holiday, table.days tr.special { background: #fdf0df; }
table.days tr.special { background: #ebf6e9; }
.skipped li { margin: .2em 0; }
.skipped .host { font-weight: 600; }
p.note { color: #5a6376; margin: .2em 0; }
table.bill tr.differs { background: #fdeceb; }
table.bill td.status { white-space: normal; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 10pt; }
  tr, svg, figure, li { break-inside: avoid; }
  h2, h3, h4 { break-after: avoid; }
  thead { display: table-header-group; }
  tfoot { display: table-row-group; }
  * { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
  a { color: inherit; text-decoration: none; }
  .skip { display: none; }
}
</style>
)";

// The decoded character at `at` and the length of its UTF-8 sequence; length 0 where the bytes
// there are no valid sequence.
struct Decoded {
  char32_t character = 0;
  // The default of 0 is the failure value: an empty Decoded means that no character could be read.
  // A valid sequence has a length of 1 to 4, even for the character 0.
  std::size_t length = 0;
};

// Needs `at` below text.size(), since the lead byte is read without a check. The lead byte gives
// the length, the first bits of the value and the least value that needs that length; each
// following byte adds six bits. The bytes c3 a4 give 0x03 from the lead, then (0x03 << 6) | 0x24 =
// 0xe4, with length 2.
Decoded decodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  // The leads c0 and c1 are left out because two bytes starting with them could only spell a
  // character below 0x80, which has a form of one byte. Bytes from 80 to bf are continuations and
  // cannot start a character; they fall to the last branch.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, value = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, value = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  // Must come before the loop, which reads the following bytes without looking at the end of the
  // text: a name cut off in the middle of a character ends here.
  if (at + length > text.size()) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return {};
    value = (value << 6) | (byte(at + i) & 0x3f);
  }
  // Refuses what has the right shape but is no character: a form longer than needed (e0 80 80
  // gives 0, below the least 0x800), a value above 0x10ffff, and the surrogates d800 to dfff.
  if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return {};
  return {value, length};
}

// A character that an HTML document may not hold, even as a reference.
bool notAllowedInHtml(char32_t c) {
  // A carriage return or a form feed in a name is no text: it is replaced as every other control
  // character is, but the tab and the line feed.
  if (c == '\t' || c == '\n') return false;
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  // The mask drops the lowest bit and whatever lies above 16 bits, so the second test finds the
  // last two code points of every plane: 0x1ffff & 0xfffe is 0xfffe, as it is for 0xfffe itself.
  // Surrogates need no test here, since decodeUtf8 has refused them already.
  return (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe;
}

std::string amountText(double amount, int precision) { return formatAmount(amount, precision); }

// A coordinate of a chart, with one decimal.
std::string at(double value) { return formatText("%.1f", value); }

// The result is finished HTML with the currency escaped, so callers put it into a heading cell as
// it is.
std::string costHeading(std::string_view currency) {
  return currency.empty() ? std::string("Cost") : "Cost (" + htmlText(currency) + ")";
}

// A row of the tables shaped like the Total row: a heading cell, time, units and cost.
std::string totalCells(const TotalResult& total, int precision) {
  // Three cells without the row around them or its heading: the caller opens the row, writes the
  // heading and closes it. Tables that use this need Time, Units and Cost side by side in this
  // order.
  return "<td>" + htmlDuration(total.seconds) + "</td><td>" + std::to_string(total.units) + "</td><td>" +
         amountText(total.cost, precision) + "</td>";
}

// The share of `value` in `most` as a length of up to `full`; at least 1 for any positive value,
// so that a small figure still shows; 0 for nothing or a figure that is not a number.
double barLength(double value, double most, double full) {
  // The comparisons are written as "not greater than" so that a NaN, for which every comparison is
  // false, ends here too. Infinity passes them and needs the separate test.
  if (!(value > 0.0) || !(most > 0.0) || !std::isfinite(value) || !std::isfinite(most)) return 0.0;
  // With a full length of 130, a value of 5 in 20 gives 32.5, and 0.05 in 20 gives 0.325, which is
  // raised to 1. The inner minimum keeps a value above `most` from running out of the chart.
  return std::max(1.0, std::min(1.0, value / most) * full);
}

// Leaves both the figure and the svg element open, so whoever calls it has to close them, with
// kCloseSvg or by hand as htmlDayChart does. The title goes in as it is: names in it must have
// been through htmlText.
std::string openSvg(double width, double height, std::string_view title) {
  return "<figure class=\"chart\"><svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" viewBox=\"0 0 " + at(width) +
         " " + at(height) + "\" width=\"" + at(width) + "\" height=\"" + at(height) + "\"><title>" +
         std::string(title) + "</title>\n";
}

constexpr std::string_view kCloseSvg = "</svg></figure>\n";

// The dashed line at the top of a chart's bars, with the figure that a full bar stands for.
std::string scaleLine(double left, double top, double right, const std::string& figure) {
  // The figure stands 5 above the line and is inserted as finished HTML. The charts that use this
  // start their plot at 20, which leaves room for the text above the line.
  return "<line class=\"grid\" x1=\"" + at(left) + "\" y1=\"" + at(top) + "\" x2=\"" + at(right) + "\" y2=\"" +
         at(top) + "\"/><text x=\"" + at(left) + "\" y=\"" + at(top - 5) + "\">" + figure + "</text>\n";
}

// "Thu 09.04.1998", as the text report writes a day.
std::string dayText(const DayResult& day) {
  return formatText("%s %02d.%02d.%04d", weekdayName(day.weekday), day.day, day.month, day.year);
}

// A zero character in `special` means no special day. The two marks are independent, so a day may
// be a holiday and a special day at once; where one look must be chosen, the code below lets the
// special day win.
bool isMarked(const DayResult& day) { return day.holiday || day.special != '\0'; }

// "public holiday: Good Friday", "special day p", "special day h (also a public holiday): Christmas
// Eve", as the check lists the dates of a plan; empty for another day.
std::string dayKindText(const DayResult& day) {
  // Returns finished HTML: the name is escaped here and must not be escaped again by the table or
  // the chart title that takes it.
  if (!isMarked(day)) return {};
  std::string kind = day.special == '\0' ? std::string("public holiday") : std::string("special day ") + day.special;
  if (day.special != '\0' && day.holiday) kind += " (also a public holiday)";
  if (!day.name.empty()) kind += ": " + htmlText(day.name);
  return kind;
}

// "April 1998", or a billing period's "15.04.1998 to 14.05.1998".
std::string spanText(const ReportMonth& month) {
  return isBillingPeriod(month) ? periodText(month) : monthAndYear(month);
}

// The day of the highest cost, for the chart's title.
const DayResult* dearestDay(const DaysResult& days) {
  // Null where no day costs more than 0, which callers take as "nothing charged". The comparison
  // is strict, so of two equally dear days the earlier row is kept. The pointer leads into
  // days.rows and holds only as long as those rows stay unchanged.
  const DayResult* dearest = nullptr;
  for (const DayResult& day : days.rows) {
    // By cost, which counts a day's connection fees as well as its units.
    if (day.cost > 0.0 && (dearest == nullptr || day.cost > dearest->cost)) dearest = &day;
  }
  return dearest;
}

// Puts together, for example, "Cost per day of home in April 1998: highest 1.20 DM on Thu
// 09.04.1998; 20 of 30 days without a connection". The result is finished HTML for openSvg.
std::string dayChartTitle(const HostResult& host, const DaysResult& days) {
  std::int64_t idle = 0;
  // Idle is judged by the number of connections and not by the cost: a day whose connections cost
  // nothing is not counted as idle.
  for (const DayResult& day : days.rows) idle += day.connections == 0 ? 1 : 0;
  std::string title = "Cost per day of " + htmlText(host.host) +
                      (isBillingPeriod(days.month) ? " in the period " : " in ") + spanText(days.month);
  if (const DayResult* dearest = dearestDay(days)) {
    title += ": highest " + amountText(dearest->cost, host.precision) + " " + htmlText(host.currency) + " on " +
             dayText(*dearest);
  } else {
    title += ": nothing charged";
  }
  return title + "; " + std::to_string(idle) + " of " + std::to_string(days.rows.size()) + " days without a connection";
}

// Five cells, in the order of the head that htmlLevelTable writes; a column added to one must be
// added to the other, and to the term, rounding, Total and budget rows there.
std::string levelRow(const LevelResult& level, int precision) {
  return "<tr><th scope=\"row\">" + htmlText(level.name) + "</th><td>" + htmlDuration(level.seconds) + "</td><td>" +
         formatText("%.2f", level.secondsPerUnit) + "</td><td>" + std::to_string(level.units) + "</td><td>" +
         amountText(level.cost, precision) + "</td></tr>\n";
}

// `name` and `difference` are inserted as finished HTML, while the currency is escaped here. The
// row has to begin with a plain opening tag and hold a single heading cell, because
// htmlComparisonRows marks the cheapest row by replacing text at those two places.
std::string ratedRow(std::string_view name, const std::string& currency, int precision, const TotalResult& total,
                     const std::string& difference) {
  return "<tr><th scope=\"row\">" + std::string(name) + "</th><td class=\"text\">" + htmlText(currency) + "</td>" +
         totalCells(total, precision) + "<td>" + difference + "</td></tr>\n";
}


std::string monthShort(const ReportMonth& month) { return std::string(monthName(month.month)).substr(0, 3); }

// The connections table's head, up to the title of its Cost column, and the piece of each row from
// its date to its time.
constexpr std::string_view kConnectionsHead =
    "<table class=\"connections\">\n<caption>Connections</caption>\n<thead><tr><th scope=\"col\">Line</th>"
    "<th scope=\"col\">Date</th><th scope=\"col\">Start</th><th scope=\"col\">End</th><th scope=\"col\">Time</th>"
    "<th scope=\"col\">Units</th><th scope=\"col\">";
// The pattern is built at compile time, and the zeros hold the places of the date and the two
// clock times. It also closes the cell before it and opens the Time cell after it, so
// HtmlOutput::connection writes the duration straight after it, with no tag between.
constexpr DateAndClocksPattern kDateAndClocks =
    dateAndClocksPattern("</td><td>00.00.0000</td><td>00:00:00</td><td>00:00:00</td><td>");

// Writes 3725 seconds as "1h 02m 05s". Hours are neither padded nor turned into days, so 100 hours
// stay "100h 00m 00s". It appends to the caller's buffer, so a row of the connections table needs
// no string of its own for the time. The sign is left to htmlDuration.
void putDuration(RowText& row, std::int64_t seconds) {
  row.putInt(seconds / 3600);
  row.put("h ");
  row.putPadded(static_cast<int>(seconds % 3600 / 60), 2);
  row.put("m ");
  row.putPadded(static_cast<int>(seconds % 60), 2);
  row.put('s');
}

}  // namespace

// Works in one pass over the decoded characters, so an ampersand that it writes itself is not
// escaped again; a second call on the result would show "&amp;" to the reader as text. Both kinds
// of quotes are replaced, which lets the result stand inside an attribute as well as between tags.
std::string htmlText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded decoded = decodeUtf8(text, i);
    if (decoded.length == 0 || notAllowedInHtml(decoded.character)) {
      // These three bytes are the UTF-8 form of U+FFFD, the replacement character.
      escaped += "\xef\xbf\xbd";
      // A broken sequence gives up just one byte, and decoding starts again at the next: the byte
      // e4 followed by "n" becomes one replacement character and the "n" survives. A valid but
      // forbidden character is skipped whole. Without the step of 1, a length of 0 would keep the
      // loop on the same byte.
      i += decoded.length == 0 ? 1 : decoded.length;
      continue;
    }
    switch (decoded.character) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      // Copies the original bytes of the sequence, so nothing has to be encoded again.
      default: escaped.append(text.substr(i, decoded.length));
    }
    i += decoded.length;
  }
  return escaped;
}

// Takes the sign off before the parts are computed, since a remainder of a negative number would
// be negative in minutes and seconds too: -65 becomes "-0h 01m 05s".
std::string htmlDuration(std::int64_t seconds) {
  RowText row;
  if (seconds < 0) {
    row.put('-');
    seconds = -seconds;
  }
  putDuration(row, seconds);
  return std::string(row.view());
}

// The body holds what the Total is made of (levels, then fees and other terms, then a rounding row
// where something is left), so that a reader can add it up. The foot holds the Total and, where
// the host has a budget, how the Total compares with it.
std::string htmlLevelTable(const HostResult& host) {
  std::string html =
      "<table class=\"levels\">\n<thead><tr><th scope=\"col\">Tariff</th><th scope=\"col\">Time</th>"
      "<th scope=\"col\">Sec/Unit</th><th scope=\"col\">Units</th><th scope=\"col\">" +
      costHeading(host.currency) + "</th></tr></thead>\n<tbody>\n";
  // Appends to `html` in place. A row without a number of units gets an empty cell instead of a 0,
  // and the detail takes the Time column.
  const auto termRows = [&](const TermsResult& terms) {
    for (const TermRow& row : termRowsOf(terms, host.precision, isBillingPeriod(host.month))) {
      html += "<tr class=\"term\"><th scope=\"row\">" + htmlText(row.label) + "</th><td>" + htmlText(row.detail) +
              "</td><td></td><td>" + (row.units ? std::to_string(*row.units) : std::string()) + "</td><td>" +
              amountText(row.cost, host.precision) + "</td></tr>\n";
    }
  };
  // Without versions the levels and the host's own terms are listed directly. With versions
  // host.terms is not read here: the terms come from each version, so fees are not listed a second
  // time.
  if (host.versions.empty()) {
    for (const LevelResult& level : host.levels) html += levelRow(level, host.precision);
    if (host.terms) termRows(*host.terms);
  }
  // Where several versions of the tariff hold in the month: the rows of each under its title.
  for (std::size_t i = 0; i < host.versions.size(); ++i) {
    html += concat({"<tr class=\"version\"><th scope=\"rowgroup\" colspan=\"5\">", htmlText(versionTitle(host, i)),
                    "</th></tr>\n"});
    for (const LevelResult& level : host.levels) {
      // level.version is an index into host.versions. The levels are scanned once per version,
      // which keeps their order within a version and does not need them to be sorted by version.
      if (level.version == i) html += levelRow(level, host.precision);
    }
    if (host.versions[i].terms) termRows(*host.versions[i].terms);
  }
  // What the rows leave of the Total: the units rounded per connection, and a bill in euro rounded once.
  if (const auto [units, steps] = tableRemainderOf(host); units != 0 || steps != 0) {
    // A level shown as 0.29 and a fee shown as 0.29 under a Total of 0.57 leave one cent too much,
    // which this row takes off. The units cell stays empty where only the amount differs.
    html += "<tr class=\"rounding\"><th scope=\"row\">Rounding</th><td></td><td></td><td>" +
            (units != 0 ? std::to_string(units) : std::string()) + "</td><td>" + amountOfSteps(steps, host.precision) +
            "</td></tr>\n";
  }
  html += "</tbody>\n<tfoot><tr><th scope=\"row\">Total</th><td>" + htmlDuration(host.total.seconds) +
          "</td><td></td><td>" + std::to_string(host.total.units) + "</td><td>" +
          amountText(host.total.cost, host.precision) + "</td></tr>";
  // No budget, no row. overBudget compares the Total as printed: with a budget of 2.00 and two
  // decimals, a Total of 2.52 reads "passed by 0.52", while 2.004 prints as 2.00 and reads "kept".
  // The budget itself stands in the Cost column, below the Total.
  if (host.budget) {
    const std::optional<double> over = overBudget(host);
    html += "\n<tr class=\"budget\"><th scope=\"row\">Budget</th><td colspan=\"3\">" +
            std::string(over ? "passed by " + amountText(*over, host.precision) : "kept") + "</td><td>" +
            amountText(*host.budget, host.precision) + "</td></tr>";
  }
  html += "</tfoot>\n</table>\n";
  return html;
}

namespace {

// The background of a day's slot in the day chart: a public holiday or special day, with what it
// is as its title, or a weekend day; nothing for another day.
std::string daySlot(const DayResult& day, double x, double top, double width, double height) {
  // A marked day wins over the weekend, so a holiday on a Sunday gets the holiday's colour;
  // weekdays 0 and 6 are the weekend. The rectangle must be written before the day's bar, because
  // SVG paints later elements over earlier ones.
  const bool marked = isMarked(day);
  if (!marked && day.weekday != 0 && day.weekday != 6) return {};
  const std::string rect = "<rect class=\"" + std::string(!marked ? "weekend" : day.special != '\0' ? "special" : "holiday") +
                           "\" x=\"" + at(x) + "\" y=\"" + at(top) + "\" width=\"" + at(width) + "\" height=\"" +
                           at(height) + "\"";
  if (!marked) return rect + "/>";
  return rect + "><title>" + dayText(day) + ": " + dayKindText(day) + "</title></rect>";
}

// The key below the day chart: the public holidays and the special days of the month, each with
// its date and name.
std::string markedDaysKey(const DaysResult& days) {
  // A day that is both goes into the list of special days alone, with a remark: "Thu 24.12.1998
  // (h, also a public holiday) Christmas Eve". A list that stays empty gets no paragraph. The
  // letters in brackets are those that htmlDayChart writes below the day numbers.
  std::string holidays;
  std::string specials;
  for (const DayResult& day : days.rows) {
    if (!isMarked(day)) continue;
    std::string& list = day.special != '\0' ? specials : holidays;
    if (!list.empty()) list += "; ";
    list += dayText(day);
    if (day.special != '\0') list += std::string(" (") + day.special + (day.holiday ? ", also a public holiday)" : ")");
    if (!day.name.empty()) list += " " + htmlText(day.name);
  }
  std::string key = "<figcaption>";
  if (!holidays.empty()) {
    key += "<p><span class=\"key holiday\"></span>Public holidays (H): " + holidays + "</p>";
  }
  if (!specials.empty()) {
    key += "<p><span class=\"key special\"></span>Special days (their type): " + specials + "</p>";
  }
  return key + "</figcaption>";
}

}  // namespace

std::string htmlDayChart(const HostResult& host, const DaysResult& days) {
  constexpr double kSlot = 22.0, kBar = 16.0, kLeft = 8.0, kTop = 20.0, kPlot = 130.0;
  const bool anyMarked = std::any_of(days.rows.begin(), days.rows.end(), isMarked);
  // One slot of 22 per day and a margin of 8 on both sides: 30 days give 16 + 660 = 676. The bars
  // stand on `base`, at 20 + 130 = 150; what is added to it below is room for the day numbers and,
  // where needed, the marks.
  const double width = kLeft * 2 + kSlot * static_cast<double>(days.rows.size());
  const double base = kTop + kPlot;
  // Below the day numbers, a line that marks the holidays and special days where there are any.
  std::string svg = openSvg(width, base + (anyMarked ? 36.0 : 22.0), dayChartTitle(host, days));
  const DayResult* dearest = dearestDay(days);
  // Where nothing was charged there is no figure for a full bar to stand for: the line is left out
  // and the heights below stay 0, but the slots and day numbers are still drawn.
  if (dearest != nullptr) {
    svg += scaleLine(kLeft, kTop, width - kLeft,
                     amountText(dearest->cost, host.precision) + " " + htmlText(host.currency));
  }
  for (std::size_t i = 0; i < days.rows.size(); ++i) {
    const DayResult& day = days.rows[i];
    const double x = kLeft + kSlot * static_cast<double>(i);
    svg += daySlot(day, x, kTop, kSlot, kPlot);
    // The dearest day fills the plot of 130, and a day of half its cost gets 65. The null test is
    // needed because the dearest day is read for the scale.
    const double height = dearest != nullptr ? barLength(day.cost, dearest->cost, kPlot) : 0.0;
    if (height > 0.0) {
      // In SVG y grows downwards, so a bar that stands on `base` starts at base - height. The bar
      // of 16 is centred in its slot of 22 by 3 on either side.
      svg += "<rect class=\"bar\" x=\"" + at(x + (kSlot - kBar) / 2) + "\" y=\"" + at(base - height) + "\" width=\"" +
             at(kBar) + "\" height=\"" + at(height) + "\"><title>" + dayText(day) + ": " +
             amountText(day.cost, host.precision) + " " + htmlText(host.currency) + "</title></rect>";
    }
    svg += "<text x=\"" + at(x + kSlot / 2) + "\" y=\"" + at(base + 15) + "\" text-anchor=\"middle\">" +
           std::to_string(day.day) + "</text>";
    // The third line of the chart repeats the mark as a letter, "H" or the type of the special
    // day, which markedDaysKey explains.
    if (isMarked(day)) {
      svg += "<text class=\"mark\" x=\"" + at(x + kSlot / 2) + "\" y=\"" + at(base + 30) + "\" text-anchor=\"middle\">" +
             (day.special != '\0' ? std::string(1, day.special) : std::string("H")) + "</text>";
    }
    svg += "\n";
  }
  // The svg is closed here by hand and kCloseSvg is not used, because the key has to come after
  // the svg but still inside the figure.
  svg += "<line class=\"axis\" x1=\"" + at(kLeft) + "\" y1=\"" + at(base) + "\" x2=\"" + at(width - kLeft) +
         "\" y2=\"" + at(base) + "\"/>\n</svg>";
  return svg + (anyMarked ? markedDaysKey(days) : std::string()) + "</figure>\n";
}

std::string htmlDays(const HostResult& host, const DaysResult& days) {
  // A column that says what the holidays and special days are, where the month has any.
  const bool anyMarked = std::any_of(days.rows.begin(), days.rows.end(), isMarked);
  // The extra column must appear in the head, in each day's row and in each row of the foot, or
  // the cells move out of line. All three depend on anyMarked; a new foot row has to append
  // kindFoot as well.
  const std::string kindHead = anyMarked ? "<th scope=\"col\" class=\"text\">Holiday or special day</th>" : "";
  const std::string kindFoot = anyMarked ? "<td></td>" : "";
  std::string html = "<h4>Days</h4>\n" + htmlDayChart(host, days) +
                     "<table class=\"days\">\n<thead><tr><th scope=\"col\">Day</th><th scope=\"col\">Time</th>"
                     "<th scope=\"col\">Conn.</th><th scope=\"col\">Units</th><th scope=\"col\">" +
                     costHeading(host.currency) + "</th>" + kindHead + "</tr></thead>\n<tbody>\n";
  for (const DayResult& day : days.rows) {
    html += std::string(!isMarked(day) ? "<tr>" : day.special != '\0' ? "<tr class=\"special\">" : "<tr class=\"holiday\">") +
            "<th scope=\"row\">" + dayText(day) + "</th><td>" + htmlDuration(day.seconds) + "</td><td>" +
            std::to_string(day.connections) + "</td><td>" + std::to_string(day.units) + "</td><td>" +
            amountText(day.cost, host.precision) + "</td>" +
            (anyMarked ? "<td class=\"kind\">" + dayKindText(day) + "</td>" : std::string()) + "</tr>\n";
  }
  html += "</tbody>\n<tfoot>";
  // The fee belongs to no single day, so it stands in the foot, between the days and the Total
  // they add up to. The offer decides whether there is a row; the amount is the one in the terms.
  if (days.terms && days.terms->offer.periodFee) {
    html += std::string("<tr><th scope=\"row\">") + periodFeeLabel(isBillingPeriod(host.month)) +
            "</th><td></td><td></td><td></td><td>" + amountText(days.terms->periodFee, host.precision) + "</td>" +
            kindFoot + "</tr>";
  }
  // What the printed costs of the days and the fee leave of the Total; no row where they add up
  // exactly.
  if (const std::int64_t steps = daysRemainderSteps(host, days); steps != 0) {
    html += "<tr class=\"rounding\"><th scope=\"row\">Rounding</th><td></td><td></td><td></td><td>" +
            amountOfSteps(steps, host.precision) + "</td>" + kindFoot + "</tr>";
  }
  html += "<tr><th scope=\"row\">Total</th><td>" + htmlDuration(days.seconds) + "</td><td>" +
          std::to_string(days.connections) + "</td><td>" + std::to_string(days.units) + "</td><td>" +
          amountText(days.cost, host.precision) + "</td>" + kindFoot + "</tr></tfoot>\n</table>\n";
  return html;
}

std::string htmlRatedChart(const HostResult& host) {
  constexpr double kWidth = 520.0, kRow = 38.0, kBarHeight = 14.0, kFull = 380.0;
  // Amounts in one currency share a scale; those of another currency are scaled among themselves.
  const auto most = [&](const std::string& currency) {
    // The largest finite cost in one currency, starting from the host's own cost where the
    // currency is the host's. With 10 DM of its own, 20 DM and 8 EUR, the bars are 190, 380 and
    // 380 long. Figures that are not finite are passed over, so that one of them does not spoil
    // the scale of the others.
    double largest = currency == host.currency && std::isfinite(host.total.cost) ? host.total.cost : 0.0;
    for (const RatedResult& rated : host.rated) {
      if (rated.currency == currency && std::isfinite(rated.total.cost)) largest = std::max(largest, rated.total.cost);
    }
    return largest;
  };
  const std::size_t others = host.rated.size();
  std::string title = "Cost of the connections of " + htmlText(host.host) + " under its own tariff";
  if (others > 0) title += " and " + std::to_string(others) + (others == 1 ? " other" : " others");
  std::string svg = openSvg(kWidth, kRow * static_cast<double>(others + 1) + 4, title);
  const auto bar = [&](std::size_t index, const std::string& name, const std::string& currency, double cost,
                       int precision, const char* kind) {
    // A row is 38 high: the name at 11, the bar from 16 to 30, and the figure beside the end of
    // the bar at 27. The 4 added here is the same 4 that is added to the chart's height above.
    const double y = kRow * static_cast<double>(index) + 4;
    const double length = barLength(cost, most(currency), kFull);
    const std::string figure = amountText(cost, precision) + " " + htmlText(currency);
    svg += "<text x=\"0\" y=\"" + at(y + 11) + "\">" + name + "</text>";
    // A cost of 0 draws no bar, but its figure is still written, at the left edge. `name` arrives
    // as finished HTML, since it is used both as text and in the title.
    if (length > 0.0) {
      svg += "<rect class=\"" + std::string(kind) + "\" x=\"0\" y=\"" + at(y + 16) + "\" width=\"" + at(length) +
             "\" height=\"" + at(kBarHeight) + "\"><title>" + name + ": " + figure + "</title></rect>";
    }
    svg += "<text x=\"" + at(length + 6) + "\" y=\"" + at(y + 27) + "\">" + figure + "</text>\n";
  };
  bar(0, htmlText(host.host) + " (own tariff)", host.currency, host.total.cost, host.precision, "own");
  for (std::size_t i = 0; i < host.rated.size(); ++i) {
    const RatedResult& rated = host.rated[i];
    bar(i + 1, htmlText(rated.section), rated.currency, rated.total.cost, rated.precision, "bar");
  }
  return svg + std::string(kCloseSvg);
}

// The comparison table: every cost and difference with the same decimals, the cheapest row marked;
// the first row, of the own costs, named by `ownName` (HTML).
std::string htmlComparisonRows(const std::string& ownName, const std::string& currency, int precision,
                               const TotalResult& total, std::span<const RatedResult> rated) {
  // comparison.cheapest counts table rows and not entries of `rated`: 0 is the own tariff and i +
  // 1 is rated[i]. comparison.decimals is used for every amount in the table, in place of each
  // tariff's own precision.
  const Comparison comparison = comparisonOf(currency, precision, total, rated);
  const auto mark = [&](std::size_t row, std::string rowHtml) {
    if (comparison.cheapest != row) return rowHtml;
    // Relies on the text that ratedRow returns: the first four characters are the bare opening
    // tag, and the first closing heading tag ends the name. If that row ever lost its heading
    // cell, find would return npos and replace would throw std::out_of_range.
    rowHtml.replace(0, 4, "<tr class=\"cheapest\">");
    return rowHtml.replace(rowHtml.find("</th>"), 5, " <strong>(cheapest)</strong></th>");
  };
  std::string html =
      "<table class=\"rated\">\n<thead><tr><th scope=\"col\">Tariff of</th><th scope=\"col\">Currency"
      "</th><th scope=\"col\">Time</th><th scope=\"col\">Units</th><th scope=\"col\">Cost</th>"
      "<th scope=\"col\">Difference</th></tr></thead>\n<tbody>\n";
  // The own row has no difference, being what the others are measured against.
  html += mark(0, ratedRow(ownName, currency, comparison.decimals, total, ""));
  for (std::size_t i = 0; i < rated.size(); ++i) {
    html += mark(i + 1, ratedRow(htmlText(rated[i].section), rated[i].currency, comparison.decimals, rated[i].total,
                                 differenceText(rated[i], comparison.decimals)));
    // Where a later version of the other tariff holds in the month: a row of each version under its own.
    for (std::size_t v = 0; v < rated[i].versions.size(); ++v) {
      // These rows split the total above them, so they do not go through `mark` and leave the
      // Difference cell empty.
      const VersionResult& version = rated[i].versions[v];
      html += "<tr class=\"version\"><th scope=\"row\">" + htmlText(versionLabel(rated[i].versions, v)) +
              "</th><td class=\"text\">" + htmlText(version.currency) + "</td>" +
              totalCells(version.total, comparison.decimals) + "<td></td></tr>\n";
    }
  }
  return html + "</tbody>\n</table>\n";
}

std::string htmlComparisonTable(const std::string& host, const std::string& currency, int precision,
                                const TotalResult& total, std::span<const RatedResult> rated) {
  return htmlComparisonRows(htmlText(host) + " (own)", currency, precision, total, rated);
}

std::string htmlRatedAs(const HostResult& host) {
  std::string html = "<h4>Rated as other tariffs</h4>\n" + htmlRatedChart(host);
  // The note explains the chart above it, where bars in different currencies have different
  // scales; it is left out where every tariff has the host's currency.
  if (std::any_of(host.rated.begin(), host.rated.end(),
                  [&](const RatedResult& rated) { return rated.currency != host.currency; })) {
    html +=
        "<p class=\"note\">Each currency has a scale of its own: amounts in different currencies are not "
        "compared.</p>\n";
  }
  return html + htmlComparisonTable(host.host, host.currency, host.precision, host.total, host.rated);
}

// Takes a plain title and escapes it here. Currencies are not added to one another: each entry is
// a row with its own number of decimals.
std::string htmlCurrencyTable(std::string_view title, const CurrencyTotalList& totals) {
  std::string html = "<table class=\"currencies\">\n<caption>" + htmlText(title) +
                     "</caption>\n<thead><tr><th scope=\"col\">Amount</th><th scope=\"col\">Currency</th></tr>"
                     "</thead>\n<tbody>\n";
  for (const CurrencyTotal& entry : totals.entries) {
    html += "<tr><td>" + amountText(entry.amount, entry.precision) + "</td><td class=\"text\">" +
            htmlText(entry.currency) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// Needs at least one row, since the title reads the first and the last month; htmlRangeHost tests
// this before the call. Months whose cost is not finite are left out of the scale and get no bar
// from barLength, but keep their slot and name.
std::string htmlRangeChart(const RangeHost& host) {
  constexpr double kSlot = 44.0, kBar = 30.0, kLeft = 8.0, kTop = 20.0, kPlot = 130.0, kBottom = 34.0;
  double most = 0.0;
  for (const RangeRow& row : host.rows) {
    if (std::isfinite(row.total.cost)) most = std::max(most, row.total.cost);
  }
  const double width = kLeft * 2 + kSlot * static_cast<double>(host.rows.size());
  const double base = kTop + kPlot;
  std::string svg = openSvg(width, base + kBottom,
                            "Cost per month of " + htmlText(host.host) + " in " + htmlText(host.currency) + ", " +
                                rangeStartText(host.rows.front().month) + " to " +
                                rangeStartText(host.rows.back().month));
  if (most > 0.0)
    svg += scaleLine(kLeft, kTop, width - kLeft, amountText(most, host.precision) + " " + htmlText(host.currency));
  for (std::size_t i = 0; i < host.rows.size(); ++i) {
    const RangeRow& row = host.rows[i];
    const double x = kLeft + kSlot * static_cast<double>(i);
    const double height = barLength(row.total.cost, most, kPlot);
    if (height > 0.0) {
      svg += "<rect class=\"bar\" x=\"" + at(x + (kSlot - kBar) / 2) + "\" y=\"" + at(base - height) + "\" width=\"" +
             at(kBar) + "\" height=\"" + at(height) + "\"><title>" + rangeStartText(row.month) + ": " +
             amountText(row.total.cost, host.precision) + " " + htmlText(host.currency) + "</title></rect>";
    }
    svg += "<text x=\"" + at(x + kSlot / 2) + "\" y=\"" + at(base + 14) + "\" text-anchor=\"middle\">" +
           monthShort(row.month) + "</text>";
    // The year stands under the first bar and under each January: a range from November 1998 to
    // February 1999 shows 1998 below "Nov" and 1999 below "Jan".
    if (i == 0 || row.month.month == 1) {
      svg += "<text x=\"" + at(x + kSlot / 2) + "\" y=\"" + at(base + 28) + "\" text-anchor=\"middle\">" +
             std::to_string(row.month.year) + "</text>";
    }
    svg += "\n";
  }
  svg += "<line class=\"axis\" x1=\"" + at(kLeft) + "\" y1=\"" + at(base) + "\" x2=\"" + at(width - kLeft) +
         "\" y2=\"" + at(base) + "\"/>\n";
  return svg + std::string(kCloseSvg);
}

namespace {

// A name's bytes as an id holds them: ASCII letters and digits as they are, every other byte as
// "_" and its two hex digits, so that no name gives the "-" that separates the parts of an id.
std::string idPart(std::string_view name) {
  std::string part;
  part.reserve(name.size());
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // The name "home-1" becomes "home_2d1". The underscore itself becomes "_5f", so two different
    // names cannot give the same part. The cast to unsigned char is needed where char is signed:
    // without it the byte e4 would be printed as ffffffe4.
    part += plain ? std::string(1, c) : formatText("_%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
  }
  return part;
}

// `id`, or where it was given before, "id-2", "id-3", ...
std::string uniqueId(std::map<std::string, int>& given, const std::string& id) {
  // `given` counts how often each id was asked for, so the caller has to keep one map for as long
  // as the ids must differ. The added "-2" cannot meet the id of a host named "home-2", because
  // idPart writes that hyphen as "_2d".
  const int count = ++given[id];
  return count == 1 ? id : id + "-" + std::to_string(count);
}

// A row's heading that links to the section `id`.
std::string linkedHeading(const std::string& id, const std::string& text) {
  // Both parameters go in as they are: the id has to come from the id functions here, and the text
  // must be finished HTML.
  return "<th scope=\"row\"><a href=\"#" + id + "\">" + text + "</a></th>";
}

// A month's heading as its section gives it: "Month: April 1998", "Period: 15.04.1998 to 14.05.1998".
std::string monthHeading(const ReportMonth& month) {
  return isBillingPeriod(month) ? "Period: " + periodText(month) : "Month: " + monthAndYear(month);
}

}  // namespace

std::string htmlRunTitle(const ReportMonth& first, const ReportMonth& last, bool range) {
  // A range whose first and last month are the same is titled like a single month, so the title
  // does not read "from" and "to" the same month.
  if (!range || monthIndex(first) == monthIndex(last)) return spanText(first);
  return rangeStartText(first) + " to " + rangeEndText(last);
}

// April 1998 gives "m1998-04". The padding keeps the width fixed, and a billing period is named by
// its year and month, without its start day. Both the month's section and the overview's links
// take their id from here.
std::string htmlMonthId(const ReportMonth& month) { return formatText("m%04d-%02d", month.year, month.month); }

// For example "m1998-04-home". This is the id before uniqueId: where a name occurs twice in a
// month, beginHost gives the later section a suffix, and a link made from this function leads to
// the first.
std::string htmlHostId(const ReportMonth& month, std::string_view host) {
  return htmlMonthId(month) + "-" + idPart(host);
}

// The ids stand in the order of summary.hosts, one for each. The result depends on the summary
// alone, which is why writeRange and endRange can each compute them and still agree on the link
// and its target.
std::vector<std::string> htmlSummaryIds(const RangeSummary& summary) {
  std::map<std::string, int> given;
  std::vector<std::string> ids;
  for (const RangeHost& host : summary.hosts) ids.push_back(uniqueId(given, "summary-" + idPart(host.host)));
  return ids;
}

namespace {

// <p class="conversion">Amounts converted to EUR from DM at 1 EUR = 1.95583 DEM</p>
std::string conversionParagraph(const std::string& what, const CurrencyConversion& conversion) {
  // Escapes the whole sentence at the end, so `what` has to be plain text; an already escaped
  // section name would be escaped twice.
  return "<p class=\"conversion\">" + htmlText(conversionSentence(what, conversion)) + "</p>\n";
}

}  // namespace

// The id comes from htmlSummaryIds and is the target of the overview's link. `periods` changes
// just the heading of the first column. The host's conversions come first, because they hold for
// every amount below them.
std::string htmlRangeHost(const RangeHost& host, const std::string& id, bool periods) {
  std::string html = "<section class=\"host\" id=\"" + id + "\">\n<h3>Host definition: " + htmlText(host.host) + "</h3>\n";
  for (const CurrencyConversion& conversion : host.conversions) html += conversionParagraph("Amounts", conversion);
  if (!host.rows.empty()) html += htmlRangeChart(host);
  html += "<table class=\"months\">\n<thead><tr><th scope=\"col\">" + std::string(periods ? "Period from" : "Month") +
          "</th><th scope=\"col\">Time</th>"
          "<th scope=\"col\">Units</th><th scope=\"col\">" +
          costHeading(host.currency) + "</th></tr></thead>\n<tbody>\n";
  for (const RangeRow& row : host.rows) {
    // Leads back to the host's own section in that month, by the id without a suffix.
    html += "<tr>" + linkedHeading(htmlHostId(row.month, host.host), rangeStartText(row.month)) +
            totalCells(row.total, host.precision) + "</tr>\n";
  }
  html += "</tbody>\n<tfoot><tr><th scope=\"row\">Total</th>" + totalCells(host.total, host.precision) +
          "</tr></tfoot>\n</table>\n";
  if (!host.rated.empty()) {
    html += "<h4>Rated as other tariffs over the range</h4>\n" +
            htmlComparisonTable(host.host, host.currency, host.precision, host.total, host.rated);
  }
  return html + "</section>\n";
}

std::string htmlLines(const TogetherResult& together, bool range) {
  std::string html;
  for (const LineResult& line : together.lines) {
    std::string hosts;
    for (const std::string& host : line.hosts) hosts += (hosts.empty() ? "" : ", ") + htmlText(host);
    html += std::string("<section class=\"line\">\n<h3>Rated as one line") + (range ? " over the range" : "") + ": " +
            (line.hosts.empty() ? "no host is billed in " + htmlText(line.currency) : hosts) + "</h3>\n";
    // A line without hosts has nothing to compare and ends with its heading, but the hosts billed
    // in another currency are still named below.
    if (!line.hosts.empty()) {
      html += htmlComparisonRows("Own tariffs", line.currency, line.precision, line.own, line.rated);
      // An empty name means that no other section beats the own tariffs. With a single other
      // tariff two are compared, hence "Cheaper" and not "Cheapest".
      const std::string cheapest = cheapestSection(line);
      html += std::string("<p>") + (line.rated.size() == 1 ? "Cheaper" : "Cheapest") + ": " +
              (cheapest.empty() ? std::string("own tariffs") : htmlText(cheapest)) + "</p>\n";
      for (const RatedResult& rated : line.rated) {
        if (rated.conversion) html += conversionParagraph("Amounts of " + rated.section, *rated.conversion);
      }
    }
    std::string left;
    for (const LineHost& host : hostsNotIn(together, line)) {
      left += (left.empty() ? "" : ", ") + htmlText(leftOutText(host));
    }
    if (!left.empty()) html += "<p class=\"note\">Not in the line, billed in another currency: " + left + "</p>\n";
    html += "</section>\n";
  }
  return html;
}

void writeRange(Writer& out, const RangeSummary& summary) {
  const bool periods = isBillingPeriod(summary.first);
  const std::vector<std::string> ids = htmlSummaryIds(summary);
  // The id "summary" is the target of the link in htmlOverview's paragraph about the range; the
  // two have to be changed together.
  out.write("<section class=\"range\" id=\"summary\">\n<h2>Summary: " + rangeStartText(summary.first) + " to " +
            rangeEndText(summary.last) + "</h2>\n");
  // Host by host: the summary of many hosts is not held twice.
  for (std::size_t i = 0; i < summary.hosts.size(); ++i) out.write(htmlRangeHost(summary.hosts[i], ids[i], periods));
  if (summary.together) out.write(htmlLines(*summary.together, true));
  out.write(htmlCurrencyTable(rangeTotalsTitle(summary.first), summary.totals) +
            "</section>\n");
}

namespace {

// The cheapest tariff of a comparison, and its difference to the host's own cost.
void setCheapest(OverviewHost& line, std::span<const RatedResult> rated) {
  // Reads the line's currency, precision, total and host, so those must be filled in before the
  // call. Row 0 of the comparison is the own tariff, which has no difference; any other row is one
  // ahead of its index in `rated`, hence the - 1.
  const Comparison comparison = comparisonOf(line.currency, line.precision, line.total, rated);
  line.cheapest = comparison.cheapest == 0 ? std::string("own tariff") : cheapestName(comparison, line.host, rated);
  line.difference = comparison.cheapest == 0 ? std::string() : differenceText(rated[comparison.cheapest - 1],
                                                                             comparison.decimals);
}

// The cells depend on overview.range and overview.ratedAs in the same way as the head in
// overviewHosts, and both must keep the same order. line.difference is written as it is, while the
// names are escaped here.
std::string overviewHostRow(const OverviewHost& line, const HtmlOverview& overview) {
  std::string row = "<tr>" + linkedHeading(line.id, htmlText(line.host));
  if (overview.range) row += "<td>" + std::to_string(line.months) + "</td>";
  row += totalCells(line.total, line.precision) + "<td class=\"text\">" + htmlText(line.currency) + "</td>";
  if (overview.ratedAs) {
    row += "<td class=\"text\">" + htmlText(line.cheapest) + "</td><td>" + line.difference + "</td>";
  }
  return row + "</tr>\n";
}

// Each host's total: of the month, or over the range, with the cheapest tariff where others are
// compared; each host linked to its section.
std::string overviewHosts(const HtmlOverview& overview) {
  std::string html = "<table class=\"overview-hosts\">\n<caption>" +
                     std::string(overview.range ? "Each host over the range" : "Each host's total") +
                     "</caption>\n<thead><tr><th scope=\"col\">Host</th>";
  // The test for an empty list has to come first, since front() on an empty vector is undefined.
  // Without months the column is headed "Months".
  if (overview.range) html += "<th scope=\"col\">" + std::string(overview.months.empty() ||
                                                                 !isBillingPeriod(overview.months.front().month)
                                                             ? "Months" : "Periods") + "</th>";
  html += "<th scope=\"col\">Time</th><th scope=\"col\">Units</th><th scope=\"col\">Cost</th>"
          "<th scope=\"col\" class=\"text\">Currency</th>";
  if (overview.ratedAs) {
    html += std::string("<th scope=\"col\" class=\"text\">Cheapest") + (overview.range ? " over the range" : "") +
            "</th><th scope=\"col\">Difference</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  for (const OverviewHost& line : overview.hosts) html += overviewHostRow(line, overview);
  return html + "</tbody>\n</table>\n";
}

// The months of a range, each linked to its section, with its hosts and its totals per currency.
std::string overviewMonths(const HtmlOverview& overview) {
  // Needs at least one month, which htmlOverview makes sure of before the call. The first month
  // decides between "Month" and "Period" for the whole table.
  const bool periods = isBillingPeriod(overview.months.front().month);
  std::string html = std::string("<table class=\"overview-months\">\n<caption>") + (periods ? "Periods" : "Months") +
                     "</caption>\n<thead><tr><th scope=\"col\">" + (periods ? "Period" : "Month") +
                     "</th><th scope=\"col\">Hosts reported</th><th scope=\"col\">Not reported</th>"
                     "<th scope=\"col\">Total amount</th></tr></thead>\n<tbody>\n";
  for (const OverviewMonth& month : overview.months) {
    std::string amounts;
    for (const CurrencyTotal& entry : month.totals.entries) {
      if (!amounts.empty()) amounts += "<br>";
      amounts += "<span class=\"amount\">" + amountText(entry.amount, entry.precision) + " " +
                 htmlText(entry.currency) + "</span>";
    }
    // What is not reported is the difference of two counts: with 5 hosts in the month and 3 that
    // reached endHost, the cells show 3 and 2. Both are unsigned, so `reported` must not be
    // greater than hostCount.
    html += "<tr>" + linkedHeading(htmlMonthId(month.month), spanText(month.month)) + "<td>" +
            std::to_string(month.reported) + "</td><td>" + std::to_string(month.hostCount - month.reported) +
            "</td><td>" + amounts + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// Why hosts were not reported, or sections of --rate-as not compared, and what stopped a run; or
// the lines of sections that were left out.
std::string overviewProblems(const HtmlOverview& overview, const std::vector<OverviewProblem>& problems,
                             std::string_view heading) {
  std::string html = concat({"<section class=\"skipped\">\n<h3>", heading, "</h3>\n<ul>\n"});
  for (const OverviewProblem& problem : problems) {
    html += "<li>";
    if (!problem.host.empty()) html += "<span class=\"host\">" + htmlText(problem.host) + "</span>: ";
    html += htmlText(problem.problem);
    // The month is named only in a range, where it is in doubt, and only for a problem that has
    // one: those noted outside a month carry none.
    if (overview.range && problem.month) {
      html += " (<a href=\"#" + htmlMonthId(*problem.month) + "\">" + spanText(*problem.month) + "</a>)";
    }
    html += "</li>\n";
  }
  return html + "</ul>\n</section>\n";
}

}  // namespace

// Puts the page's summary together from what HtmlOutput collected. A single month gets a sentence,
// a range gets a table of its months; totals, problems, warnings and hosts follow, and a part with
// no entries is left out altogether.
std::string htmlOverview(const HtmlOverview& overview) {
  std::string html =
      "<section class=\"overview\" id=\"overview\" aria-labelledby=\"overview-heading\">\n"
      "<h2 id=\"overview-heading\">Overview</h2>\n";
  if (!overview.range && !overview.months.empty()) {
    const OverviewMonth& month = overview.months.front();
    // With 4 hosts of which 3 were reported, the sentence reads "3 hosts reported, 1 not reported,
    // in April 1998." The part about the others is left out where there are none.
    const std::size_t missing = month.hostCount - month.reported;
    html += "<p>" + std::to_string(month.reported) + (month.reported == 1 ? " host" : " hosts") + " reported" +
            (missing > 0 ? ", " + std::to_string(missing) + " not reported," : std::string()) +
            (isBillingPeriod(month.month) ? " in the period " : " in ") + "<a href=\"#" + htmlMonthId(month.month) +
            "\">" + spanText(month.month) + "</a>.</p>\n";
  }
  if (overview.range && !overview.months.empty()) html += overviewMonths(overview);
  // What is short comes first, the list of every host last: a page of many hosts says at its top
  // what they cost together and which were not reported.
  const bool periods = !overview.months.empty() && isBillingPeriod(overview.months.front().month);
  if (!overview.totals.entries.empty()) {
    html += htmlCurrencyTable(!overview.range ? "Total amount all hosts"
                              : periods       ? "Total amount all periods"
                                              : "Total amount all months",
                              overview.totals);
  }
  if (!overview.problems.empty()) html += overviewProblems(overview, overview.problems, "Not reported");
  if (!overview.warnings.empty()) html += overviewProblems(overview, overview.warnings, "Lines left out");
  if (overview.range && !overview.hosts.empty()) {
    html += std::string("<p>Each host's ") + (periods ? "periods" : "months") +
            ", their chart and its comparison over the range are in the <a href=\"#summary\">summary</a>; each "
            "host below links to its own.</p>\n";
  }
  if (!overview.hosts.empty()) html += overviewHosts(overview);
  return html + "</section>\n";
}

// Writes everything up to the open element with the class "report", which end closes again.
// Without months_ the page gets a general title, since there is no month to name.
void HtmlOutput::begin() {
  out_.write(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // Nothing is fetched and nothing runs: a browser refuses both, and says so.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n");
  out_.write("<meta name=\"generator\" content=\"telmony " + htmlText(kVersion) + "\">\n");
  const std::string title = months_ ? htmlRunTitle(months_->first, months_->last, months_->summed) : std::string();
  out_.write("<title>telmony: " + (months_ ? title : std::string("cost of connections")) + "</title>\n");
  out_.write(kStyle);
  // The overview comes last in the document, since it is known only when every host has been
  // written; the page shows it first (see the style of .report). Who reads in the order of the
  // document, with a screen reader or the keyboard, finds this link to it first.
  out_.write("</head>\n<body>\n<h1>Cost of connections" + (months_ ? ": " + title : std::string()) +
             "</h1>\n<p class=\"skip\"><a href=\"#overview\">Go to the overview</a></p>\n<div class=\"report\">\n");
  // Read by end, which calls begin itself where this is still unset, so that a run that stopped
  // early gives a complete page too.
  begun_ = true;
}

// From here to endMonth, month_ is set and problems count as this month's. The count of reported
// hosts and the given ids start afresh; ids may be forgotten because each host's id begins with
// its month.
void HtmlOutput::beginMonth(const ReportMonth& month) {
  month_ = month;
  reported_ = 0;
  hostIds_.clear();
  out_.write(concat({"<section class=\"month\" id=\"", htmlMonthId(month), "\">\n<h2>", monthHeading(month),
                     "</h2>\n"}));
}

// Opens the host's section, which endHost or abandonHost closes. hostId_ is kept for the anchor of
// the totals in writeHost and for the host's link in the overview, so it must not change in
// between.
void HtmlOutput::beginHost(const HostResult& host) {
  hostId_ = uniqueId(hostIds_, htmlHostId(host.month, host.host));
  out_.write("<section class=\"host\" id=\"" + hostId_ + "\">\n<h3>Host definition: " + htmlText(host.host) +
             "</h3>\n");
  if (host.conversion) out_.write(conversionParagraph("Amounts", *host.conversion));
  // Without the connections option no table is opened, and writeHost tests the same option before
  // it closes one.
  if (!options_.connections) return;
  out_.write("<p class=\"note\"><a href=\"#" + hostId_ + "-total\">Levels and total</a> after the connections</p>\n");
  std::string head(kConnectionsHead);
  // The File column goes before the Line column, which is found by its exact text in
  // kConnectionsHead; a change there has to be made here too. The cells in `connection` and the
  // column spans 8 and 5 count on this column.
  if (options_.rotated) head.insert(head.find("<th scope=\"col\">Line</th>"), "<th scope=\"col\">File</th>");
  out_.write(head + costHeading(host.currency) + "</th></tr></thead>\n<tbody>\n");
  // The costs, the count and the current version belong to one host. Left over from the host
  // before, they would give a wrong rounding row, a wrong number of connections or a lost version
  // title.
  costs_.reset(host);
  connections_ = 0;
  version_.clear();
}

void HtmlOutput::connection(const HostResult& host, const ChargedConnection& connection) {
  costs_.follow(host);
  // One row per connection of a log of any length: built field by field, and written with the
  // rows before it once they fill a buffer or the host ends.
  RowText& row = rows_;
  // version_ starts empty, so a host whose chargedBy stays empty gets no title row. Otherwise one
  // is written at the first connection and wherever the version changes from one connection to the
  // next.
  if (host.chargedBy != version_) {
    // Where a later version of the tariff holds in the month: the connections of each version under
    // the title of its rows in the table of levels.
    version_ = host.chargedBy;
    // The title spans the whole table: Line, Date, Start, End, Time, Units and Cost make 7
    // columns, and File makes 8.
    row.put(std::string_view(formatText("<tr class=\"version\"><th scope=\"rowgroup\" colspan=\"%d\">",
                                        options_.rotated ? 8 : 7)));
    row.put(std::string_view(htmlText(versionTitleOf(version_, host.unitPrice, host.pricePrecision, host.currency))));
    row.put("</th></tr>\n");
  }
  row.put("<tr><td>");
  if (options_.rotated) {
    row.put(std::string_view(htmlText(connection.file)));
    row.put("</td><td>");
  }
  row.putInt(static_cast<std::int64_t>(connection.line));
  putDateAndClocks(row, kDateAndClocks, connection.fields);
  putDuration(row, connection.usage.totalSeconds);
  row.put("</td><td>");
  // Units and cost are asked of costs_, which was brought up to date with the host above and whose
  // shown costs writeHost later compares with the Total.
  row.putInt(costs_.unitsOf(connection));
  row.put("</td><td>");
  costs_.putCost(row, connection);
  row.put("</td></tr>\n");
  ++connections_;
  // Rows stay in rows_ between calls and go out in larger pieces, so memory does not grow with the
  // log. What is left below the limit is written by writeHost.
  if (row.size() >= kRowsWritten) flushRows(out_, row);
}

// Shared by endHost and abandonHost: a host that broke off also needs its table of connections
// closed, or the rest of the page would end up inside it. The section itself stays open for the
// caller to close.
void HtmlOutput::writeHost(const HostResult& host) {
  if (options_.connections) {
    // Has to come before anything else is written: rows still in the buffer would otherwise land
    // after the table's foot, or in the next host's table.
    flushRows(out_, rows_);
    // The fee of the month and what the connections as shown leave of the Total (a bill in euro
    // rounded once), so that the rows add up to it.
    const std::string label = formatText("<tr><th scope=\"row\" colspan=\"%d\">", options_.rotated ? 5 : 4);
    // The label covers Line, Date, Start and End, and File where there is one, which leaves the
    // cells for Time, Units and Cost. The row for the fee or the rounding fills just the last of
    // them.
    std::string foot = "</tbody>\n<tfoot>";
    if (const TermsResult* terms = periodFeeTerms(host)) {
      foot += concat({label, periodFeeLabel(isBillingPeriod(host.month)), "</th><td></td><td></td><td>",
                      amountText(terms->periodFee, host.precision), "</td></tr>"});
    }
    // Costs of the connections are rounded one by one, while the Total may be rounded once;
    // shownSteps gives what was printed in the rows, and the difference gets a row where it is not
    // 0.
    if (const std::int64_t steps = connectionsRemainderSteps(host, costs_.shownSteps()); steps != 0) {
      foot += concat({label, "Rounding</th><td></td><td></td><td>", amountOfSteps(steps, host.precision), "</td></tr>"});
    }
    out_.write(foot + label + formatText("Total of %" PRId64 " connection%s</th>", connections_, connections_ == 1 ? "" : "s") +
               totalCells(host.total, host.precision) + "</tr></tfoot>\n</table>\n");
    // The target of the link that beginHost wrote above the connections.
    out_.write("<h4 id=\"" + hostId_ + "-total\">Levels and total</h4>\n");
  }
  out_.write(htmlLevelTable(host));
  if (host.bill) out_.write(htmlBill(host));
  if (host.days) out_.write(htmlDays(host, *host.days));
  if (options_.ratedAs) out_.write(htmlRatedAs(host));
  // The conversions of the other tariffs follow all the tables, one paragraph for each tariff that
  // was converted.
  for (const RatedResult& rated : host.rated) {
    if (rated.conversion) out_.write(conversionParagraph("Amounts of " + rated.section, *rated.conversion));
  }
  for (const std::string& note : host.notes) out_.write("<p class=\"note\">Note: " + htmlText(note) + "</p>\n");
}

void HtmlOutput::endHost(const HostResult& host) {
  writeHost(host);
  out_.write("</section>\n");
  ++reported_;
  // A single month lists each host in the overview; a range lists each host's summary instead.
  if (months_ && months_->summed) return;
  // The reference is used at once and not kept, since the next emplace_back may move the entries.
  // setCheapest comes last because it reads the fields set before it.
  OverviewHost& line = overview_.hosts.emplace_back();
  line.id = hostId_;
  line.host = host.host;
  line.currency = host.currency;
  line.precision = host.precision;
  line.total = host.total;
  line.months = 1;
  if (options_.ratedAs) setCheapest(line, host.rated);
}

// Shows what was read so far, but neither raises reported_ nor adds a line to the overview: the
// host then counts among those not reported when endMonth compares the two numbers.
void HtmlOutput::abandonHost(const HostResult& partial) {
  writeHost(partial);
  out_.write("<p class=\"note\">Not reported: the figures above are those of the part of its log that could be "
             "read.</p>\n</section>\n");
}

// Held back and not written at once, since a host's section may be open at this point;
// writeSkipped puts them out at the end of the month. The text is kept plain and escaped when it
// is written.
void HtmlOutput::problem(const Diagnostic& problem) { skipped_.push_back({problem.host, problemText(problem)}); }

// Goes to the overview alone, without a list in the month's section. The entry starts with the
// place as "file:12: ", or "file: " where the line number is 0, followed by the problem and its
// subject.
void HtmlOutput::warning(const Diagnostic& warning) {
  std::string place = warning.file;
  if (warning.line > 0) place += ":" + std::to_string(warning.line);
  overview_.warnings.push_back(
      {month_, warning.host, concat({place.empty() ? "" : place + ": ", problemText(warning), ": ", warning.subject})});
}

// Every problem goes to the overview, stamped with the current month if there is one. The list on
// the spot is written only inside a month, whose section is open then. Clearing in both cases
// keeps a later call from reporting the same problems again.
void HtmlOutput::writeSkipped() {
  for (const Skipped& skipped : skipped_) overview_.problems.push_back({month_, skipped.host, skipped.problem});
  if (skipped_.empty() || !month_) {
    skipped_.clear();
    return;
  }
  std::string html = "<section class=\"skipped\">\n<h3>Not reported</h3>\n<ul>\n";
  for (const Skipped& skipped : skipped_) {
    const std::string host =
        skipped.host.empty() ? std::string() : "<span class=\"host\">" + htmlText(skipped.host) + "</span>: ";
    html += "<li>" + host + htmlText(skipped.problem) + "</li>\n";
  }
  out_.write(html + "</ul>\n</section>\n");
  skipped_.clear();
}

// Needs a beginMonth before it, since month_ is read without a test. writeSkipped must run while
// month_ is still set, or the problems would lose their month and their list. With a single host
// the table of totals is left out, as it would repeat that host's Total.
void HtmlOutput::endMonth(const CurrencyTotalList& totals, std::size_t hostCount) {
  writeSkipped();
  if (hostCount > 1 && !totals.entries.empty()) out_.write(htmlCurrencyTable("Total amount all hosts", totals));
  out_.write("</section>\n");
  overview_.months.push_back({*month_, hostCount, reported_, totals});
  // From here on a problem belongs to no month, and appears in the overview only.
  month_.reset();
}

// Fills the overview's lines with the totals over the range; endHost leaves them out in a summed
// run, so a host is not listed once per month. The links lead to the sections in the summary and
// not to those of a month.
void HtmlOutput::endRange(const RangeSummary& summary) {
  writeRange(out_, summary);
  const std::vector<std::string> ids = htmlSummaryIds(summary);
  for (std::size_t i = 0; i < summary.hosts.size(); ++i) {
    const RangeHost& host = summary.hosts[i];
    OverviewHost& line = overview_.hosts.emplace_back();
    line.id = ids[i];
    line.host = host.host;
    line.currency = host.currency;
    line.precision = host.precision;
    line.total = host.total;
    line.months = host.rows.size();
    if (options_.ratedAs) setCheapest(line, host.rated);
  }
}

void HtmlOutput::end(const CurrencyTotalList& totals) {
  if (!begun_) begin();
  // Catches what came up after the last endMonth, or before any month began. It must run before
  // the overview is written, which would otherwise lack these problems.
  writeSkipped();
  overview_.totals = totals;
  out_.write(htmlOverview(overview_));
  // Closes the element with the class "report" that begin opened. The overview has to stay a
  // direct child of it, because the style moves it to the top by that relation.
  out_.write("</div>\n</body>\n</html>\n");
}

}  // namespace telmony
