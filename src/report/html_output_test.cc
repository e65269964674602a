/*
 * Checks the HTML of the report by looking for exact pieces of it in the returned strings, so a
 * change of markup, attribute order or number format shows here at once. The first tests call the
 * functions for single pieces with the results that host() and days() build, which the tests copy
 * and then change. The tests of the overview drive an HtmlOutput through its events as a run does,
 * and pageOf() returns the whole page as text. linksOf() then gathers the ids and the links within
 * that page, so that the sections and the overview are checked against each other.
 */
#include "report/html_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "io/writer.h"
#include "report/range_summary.h"

namespace telmony {
namespace {

// Goes on one byte after each find, not behind the whole piece, so overlapping occurrences would
// count as well. The pieces searched here cannot overlap themselves.
std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t found = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++found;
  return found;
}

// Bytes that form no valid UTF-8 are replaced one by one, so the cut sequence gives two
// replacements and the surrogate three. A well-formed sequence for a character the page may not
// hold, such as the two bytes c2 85 or the three of a noncharacter, gives only one.
TEST(HtmlText, EscapesMarkupAndReplacesWhatAPageMayNotHold) {
  const std::string replacement = "\xef\xbf\xbd";
  const struct {
    std::string text;
    std::string html;
  } cases[] = {
      {"nordnet", "nordnet"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"</td><script>", "&lt;/td&gt;&lt;script&gt;"},
      {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x9e", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x9e"},
      {"tab\tand line\n", "tab\tand line\n"},
      {"Caf\xe9", "Caf" + replacement},                           // Latin-1, no UTF-8
      {"cut \xe2\x82", "cut " + replacement + replacement},       // a sequence cut short
      {"\xc0\xaf", replacement + replacement},                    // an overlong '/'
      {"\xed\xa0\x80", replacement + replacement + replacement},  // a surrogate
      {std::string("nul\0bell\x01", 9), "nul" + replacement + "bell" + replacement},
      {"del\x7f c1\xc2\x85", "del" + replacement + " c1" + replacement},
      {"cr\r ff\f esc\x1b[0m", "cr" + replacement + " ff" + replacement + " esc" + replacement + "[0m"},
      {"\xef\xbf\xbe \xef\xb7\x90", replacement + " " + replacement},  // noncharacters
  };
  for (const auto& c : cases) EXPECT_EQ(htmlText(c.text), c.html) << c.text;
}

// 8103 seconds are 2 * 3600 + 15 * 60 + 3. Hours are not carried into days, and they stand even
// when they are 0.
TEST(HtmlDuration, HasTwoDigitMinutesAndSeconds) {
  EXPECT_EQ(htmlDuration(8103), "2h 15m 03s");
  EXPECT_EQ(htmlDuration(0), "0h 00m 00s");
  EXPECT_EQ(htmlDuration(360000 + 59), "100h 00m 59s");
}

HostResult host() {
  HostResult result;
  result.month = {4, 1998};
  result.host = "a<b";
  result.currency = "DM";
  result.precision = 2;
  result.unitPrice = 0.12;
  result.levels.push_back({'a', "Day & night", 8103, 90.0, 91, 10.92});
  result.total = {8103, 91, 10.92};
  return result;
}

TEST(HtmlLevelTable, HoldsTheEscapedNamesAndTheClassicFigures) {
  // The seconds per unit are held as 90.0 and printed with two decimals; the Total row leaves that
  // column empty, since the figure belongs to a level.
  const std::string table = htmlLevelTable(host());
  EXPECT_NE(table.find("<th scope=\"col\">Cost (DM)</th>"), std::string::npos);
  EXPECT_NE(table.find("<tr><th scope=\"row\">Day &amp; night</th><td>2h 15m 03s</td><td>90.00</td><td>91</td>"
                       "<td>10.92</td></tr>"),
            std::string::npos);
  EXPECT_NE(table.find("<tfoot><tr><th scope=\"row\">Total</th><td>2h 15m 03s</td><td></td><td>91</td>"
                       "<td>10.92</td></tr></tfoot>"),
            std::string::npos);
}

// The rounding row holds the Total minus the sum of the levels, each column by itself, and a
// column without a difference stays blank.
TEST(HtmlLevelTable, HasARoundingRowWhereTheRowsLeaveSomeOfTheTotal) {
  struct Case {
    const char* what;
    std::int64_t units;  // of the Total; the levels have 1 and 4
    double cost;         // of the Total; the levels cost 0.06 and 0.18
    const char* row;     // the rounding row, or empty where there is none
  };
  // The levels sum to 5 units and 0.24. A Total of 0.25 leaves 0.01 with no units; a Total of 4
  // units and 0.18 leaves 4 - 5 = -1 and 0.18 - 0.24 = -0.06, so the row can be negative.
  const Case cases[] = {
      {"rows that add up", 5, 0.24, ""},
      {"a bill in euro rounded once", 5, 0.25,
       "<tr class=\"rounding\"><th scope=\"row\">Rounding</th><td></td><td></td><td></td><td>0.01</td></tr>"},
      {"units rounded per connection", 4, 0.18,
       "<tr class=\"rounding\"><th scope=\"row\">Rounding</th><td></td><td></td><td>-1</td><td>-0.06</td></tr>"},
  };
  for (const Case& c : cases) {
    HostResult result = host();
    result.levels = {{'a', "Day", 60, 60.0, 1, 0.06}, {'b', "Night", 240, 60.0, 4, 0.18}};
    // The time is 60 + 240 in each case, so the row's time cell is blank throughout.
    result.total = {300, c.units, c.cost};
    const std::string table = htmlLevelTable(result);
    const std::size_t rounding = table.find("<tr class=\"rounding\">");
    if (*c.row == '\0') {
      EXPECT_EQ(rounding, std::string::npos) << c.what;
      continue;
    }
    EXPECT_NE(table.find(c.row), std::string::npos) << c.what << "\n" << table;
    // The row belongs to the body of the table, after the levels and ahead of the Total in the
    // foot.
    EXPECT_LT(rounding, table.find("</tbody>")) << c.what;
  }
}

// April 1998 with four days in use; a day's row is at index day - 1. The sums below are those of
// the rows and must be changed with them: 600 + 1200 + 735 + 60 = 2595 seconds, 4 + 8 + 1 = 13
// units, and 13 * 0.12 = 1.56.
DaysResult days() {
  DaysResult result;
  result.month = {4, 1998};
  // The weekday counts from Sunday as 0: the 1st gives (1 + 2) % 7 = 3, a Wednesday.
  for (int day = 1; day <= 30; ++day) result.rows.push_back({day, 4, 1998, (day + 2) % 7, 0, 0, 0, 0.0});
  result.rows[0] = {1, 4, 1998, 3, 600, 1, 4, 0.48};
  result.rows[8] = {9, 4, 1998, 4, 1200, 2, 8, 0.96};
  result.rows[12] = {13, 4, 1998, 1, 735, 0, 0, 0.0};  // time of a connection begun the day before
  result.rows[29] = {30, 4, 1998, 4, 60, 1, 1, 0.12};
  result.seconds = 2595;
  result.connections = 4;
  result.units = 13;
  result.cost = 1.56;
  result.mostUnits = 8;
  return result;
}

// The bars are those of the 1st, 9th and 30th. The 13th has time but neither a cost nor a
// connection of its own, so it gets no bar and counts among the 27 days without a connection.
TEST(HtmlDayChart, HasABarForEachDayWithACostAndAnEmptySlotForTheOthers) {
  const std::string chart = htmlDayChart(host(), days());
  EXPECT_EQ(count(chart, "class=\"bar\""), 3u);
  EXPECT_EQ(count(chart, "text-anchor=\"middle\">"), 30u);  // a slot per day, each with its number
  EXPECT_EQ(count(chart, "class=\"weekend\""), 8u);         // April 1998: four Saturdays, four Sundays
  // Scaled to the dearest day; the smallest cost still shows.
  EXPECT_NE(chart.find("height=\"130.0\"><title>Thu 09.04.1998: 0.96 DM</title>"), std::string::npos);
  // 0.12 of the highest 0.96 is an eighth of the full height of 130, so 16.25, printed with one
  // decimal.
  EXPECT_NE(chart.find("height=\"16.2\"><title>Thu 30.04.1998: 0.12 DM</title>"), std::string::npos);
  EXPECT_NE(chart.find("<title>Cost per day of a&lt;b in April 1998: highest 0.96 DM on Thu 09.04.1998; 27 of 30 "
                       "days without a connection</title>"),
            std::string::npos);
}

// With money terms a day's cost holds its connection fees: the bars and the scale follow the cost,
// so a day whose units the included units took off still shows what it cost.
TEST(HtmlDayChart, FollowsTheCostOfEachDayWithItsFees) {
  // The month's sums and mostUnits stay as days() set them. By units the 9th would still lead with
  // 8, which is what tells a scale by units from one by cost.
  DaysResult fees = days();
  fees.rows[1] = {2, 4, 1998, 4, 300, 1, 0, 0.05};        // units included: the connection fee alone
  fees.rows[29] = {30, 4, 1998, 4, 60, 12, 1, 1.32};      // the dearest day by cost, not by units
  const std::string chart = htmlDayChart(host(), fees);
  // The three days of days() and the 2nd, which has a cost without any units.
  EXPECT_EQ(count(chart, "class=\"bar\""), 4u);
  EXPECT_NE(chart.find("height=\"130.0\"><title>Thu 30.04.1998: 1.32 DM</title>"), std::string::npos);
  EXPECT_NE(chart.find("<title>Thu 02.04.1998: 0.05 DM</title>"), std::string::npos);
  EXPECT_NE(chart.find("highest 1.32 DM on Thu 30.04.1998"), std::string::npos);
}

TEST(HtmlDayChart, OfAMonthWithoutCostHasNoBar) {
  DaysResult empty = days();
  // The seconds stay, so the days without a connection are counted by connections and not by time:
  // all 30, although four days still have some.
  for (DayResult& day : empty.rows) day.units = 0, day.cost = 0.0, day.connections = 0;
  empty.mostUnits = 0;
  const std::string chart = htmlDayChart(host(), empty);
  EXPECT_EQ(count(chart, "class=\"bar\""), 0u);
  EXPECT_NE(chart.find("nothing charged; 30 of 30 days"), std::string::npos);
}

// Only sections in the host's own currency can be compared with its cost. The host is the cheapest
// at 10.92 DM, although 9.10 CHF is the smaller number.
TEST(HtmlRatedAs, ShowsTheDifferenceInOneCurrencyOnly) {
  HostResult own = host();
  RatedResult same;
  same.section = "campus";
  same.currency = "DM";
  same.precision = 2;
  same.total = {8103, 136, 25.84};
  same.comparable = true;
  // 25.84 - 10.92, what the section costs more than the host's own tariff.
  same.difference = 14.92;
  same.differencePrecision = 2;
  // Keeps the total of 25.84 but has a difference of 0, so the page must print the difference it
  // is given and not work it out again from the totals.
  RatedResult equal = same;
  equal.section = "twin";
  equal.difference = 0.0;
  // Has no difference set, as it is in another currency; its cell in the table stays empty.
  RatedResult other;
  other.section = "alp\"net";
  other.currency = "CHF";
  other.precision = 2;
  other.total = {8103, 91, 9.1};
  own.rated = {same, equal, other};
  const std::string html = htmlRatedAs(own);
  EXPECT_NE(html.find("<tr class=\"cheapest\"><th scope=\"row\">a&lt;b (own) <strong>(cheapest)</strong></th>"
                      "<td class=\"text\">DM</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<td>25.84</td><td>+14.92</td></tr>"), std::string::npos);
  // A difference of zero is printed with a plus sign, which keeps it apart from the empty cell of
  // a section that cannot be compared.
  EXPECT_NE(html.find("<td>+0.00</td></tr>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">alp&quot;net</th><td class=\"text\">CHF</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>9.10</td><td></td></tr>"), std::string::npos);
  // A bar per tariff: the dearest of a currency fills the scale, whatever the other currency holds.
  EXPECT_EQ(count(html, "<rect class="), 4u);
  // The full width goes to each bar that equals the highest of its currency. The host's own 10.92
  // is the one bar that falls short of it.
  EXPECT_EQ(count(html, "width=\"380.0\""), 3u);  // campus and twin in DM, alpnet alone in CHF
}

// A day that is both special and a holiday is drawn and listed as a special day, with the holiday
// told in words, so each marked day gets one class and one letter.
TEST(HtmlDayChart, MarksTheHolidaysAndSpecialDaysWithTheirNames) {
  DaysResult marked = days();
  marked.rows[9].holiday = true;  // Fri 10 April
  marked.rows[9].name = "Good <Friday>";
  marked.rows[12].holiday = true;  // Mon 13 April, without a name
  marked.rows[21].special = 'p';   // Wed 22 April
  marked.rows[21].name = "Promotion";
  marked.rows[23].special = 'h';  // Fri 24 April, a special day that is a holiday too
  marked.rows[23].holiday = true;
  const std::string chart = htmlDayChart(host(), marked);
  // The 10th and the 13th; the 24th counts as special. The key's class is "key holiday", which
  // this search does not match.
  EXPECT_EQ(count(chart, "class=\"holiday\""), 2u);
  EXPECT_EQ(count(chart, "class=\"special\""), 2u);
  EXPECT_EQ(count(chart, "class=\"weekend\""), 8u);  // none of them falls on a weekend
  EXPECT_NE(chart.find("<title>Fri 10.04.1998: public holiday: Good &lt;Friday&gt;</title>"), std::string::npos);
  EXPECT_NE(chart.find("<title>Mon 13.04.1998: public holiday</title>"), std::string::npos);
  EXPECT_NE(chart.find("<title>Wed 22.04.1998: special day p: Promotion</title>"), std::string::npos);
  EXPECT_NE(chart.find("<title>Fri 24.04.1998: special day h (also a public holiday)</title>"), std::string::npos);
  // Below the day numbers: H for a holiday, the letter of a special day's type.
  EXPECT_EQ(count(chart, "class=\"mark\""), 4u);
  EXPECT_NE(chart.find(">p</text>"), std::string::npos);
  // The key below the chart names every marked day, in words.
  EXPECT_NE(chart.find("<figcaption><p><span class=\"key holiday\"></span>Public holidays (H): Fri 10.04.1998 Good "
                       "&lt;Friday&gt;; Mon 13.04.1998</p><p><span class=\"key special\"></span>Special days (their "
                       "type): Wed 22.04.1998 (p) Promotion; Fri 24.04.1998 (h, also a public holiday)</p></figcaption>"),
            std::string::npos);
  // The table of days says the same in a column of its own; a month without such days has none.
  const std::string table = htmlDays(host(), marked);
  EXPECT_NE(table.find("<tr class=\"holiday\"><th scope=\"row\">Fri 10.04.1998</th>"), std::string::npos);
  EXPECT_NE(table.find("<td class=\"kind\">special day p: Promotion</td></tr>"), std::string::npos);
  // Without marked days the table has no extra column and the chart no key, so an ordinary month
  // keeps its plain form.
  EXPECT_EQ(htmlDays(host(), days()).find("Holiday or special day"), std::string::npos);
  EXPECT_EQ(htmlDayChart(host(), days()).find("figcaption"), std::string::npos);
}

// Each byte outside ASCII letters and digits becomes an underscore and two hex digits, so a
// two-byte character gives two such groups. The underscore is itself written as _5f, which keeps
// it apart from one that begins a group.
TEST(HtmlIds, NameMonthsAndHostsWithPlainCharactersOnce) {
  EXPECT_EQ(htmlMonthId({4, 1998}), "m1998-04");
  // The first day of a billing period is not part of the id; month and year are enough to tell the
  // periods of a run apart.
  EXPECT_EQ(htmlMonthId({12, 2089, 15}), "m2089-12");
  EXPECT_EQ(htmlHostId({4, 1998}, "nordnet2"), "m1998-04-nordnet2");
  EXPECT_EQ(htmlHostId({4, 1998}, "a<b c-d_\xc3\xa9"), "m1998-04-a_3cb_20c_2dd_5f_c3_a9");
  RangeSummary summary{{2, 1998}, {4, 1998}, {}, {}};
  // A host really named "home-2" must not meet the id of the second "home". Its hyphen is written
  // _2d, so a bare hyphen before a number comes only from the counting.
  for (const char* name : {"home", "home-2", "home", "home"}) summary.hosts.push_back({name, "DM", 2, {}, {}, {}});
  EXPECT_EQ(htmlSummaryIds(summary),
            (std::vector<std::string>{"summary-home", "summary-home_2d2", "summary-home-2", "summary-home-3"}));
}

// The third figure of a month is the day on which its billing period begins, and the period ends
// on the day before that date in the next month. The range from 10.12.1998 whose last period
// begins on 10.02.1999 therefore ends on 09.03.1999. A range of one month is named like the month
// alone.
TEST(HtmlRunTitle, NamesTheMonthPeriodOrRange) {
  const struct {
    ReportMonth first;
    ReportMonth last;
    bool range;
    std::string title;
  } cases[] = {
      {{4, 1998}, {4, 1998}, false, "April 1998"},
      {{4, 1998, 15}, {4, 1998, 15}, false, "15.04.1998 to 14.05.1998"},
      {{2, 1998}, {5, 1998}, true, "February 1998 to May 1998"},
      {{4, 1998}, {4, 1998}, true, "April 1998"},
      {{12, 1998, 10}, {2, 1999, 10}, true, "10.12.1998 to 09.03.1999"},
  };
  for (const auto& c : cases) EXPECT_EQ(htmlRunTitle(c.first, c.last, c.range), c.title) << c.title;
}

// The ids of a page, and whether every link of the page leads to one of them.
struct PageLinks {
  // In the order of the page, with repeated ids kept, so that a test can find duplicates.
  std::vector<std::string> ids;
  // The targets of links for which the page has no id.
  std::vector<std::string> unresolved;
};

// Reads all ids before any link, since a link may lead to a section further down. The offsets 5
// and 7 are the lengths of the two search texts, and a value runs to the next quote. Links that do
// not begin with # are passed over.
PageLinks linksOf(const std::string& page) {
  PageLinks links;
  for (std::size_t at = page.find(" id=\""); at != std::string::npos; at = page.find(" id=\"", at + 1)) {
    links.ids.push_back(page.substr(at + 5, page.find('"', at + 5) - at - 5));
  }
  for (std::size_t at = page.find("href=\"#"); at != std::string::npos; at = page.find("href=\"#", at + 1)) {
    const std::string id = page.substr(at + 7, page.find('"', at + 7) - at - 7);
    if (std::find(links.ids.begin(), links.ids.end(), id) == links.ids.end()) links.unresolved.push_back(id);
  }
  return links;
}

// Sets the total but keeps the level and the unit price of host(), so the levels need not add up
// to it. It suits checks of the overview and the links, not of the level table.
HostResult hostOf(const ReportMonth& month, const std::string& name, const std::string& currency, TotalResult total) {
  HostResult result = host();
  result.month = month;
  result.host = name;
  result.currency = currency;
  result.total = total;
  return result;
}

// What the page of a run of the given months holds after its events.
std::string pageOf(const OutputOptions& options, const RunMonths& months, const std::function<void(HtmlOutput&)>& events) {
  StringWriter text;
  HtmlOutput output(options, text.writer());
  // Comes before begin(), because the title at the top of the page names the months.
  output.runMonths(months);
  output.begin();
  // The events must include end(), which writes the overview; nothing here calls it for them.
  events(output);
  // Flushed before the text is read, so that the end of the page is in it too.
  text.writer().flush();
  return text.text();
}

// Two hosts share the name "home", so the second one's section and its link both need the id with
// -2.
TEST(HtmlOverview, OfAMonthListsEachHostsTotalTheHostsNotReportedAndTheTotalsPerCurrency) {
  const ReportMonth april{4, 1998};
  Diagnostic gone = diagnosticOf(DiagnosticKind::logNotFound, "gone", "gone.log");
  gone.host = "gone";
  const std::string page = pageOf({}, {.first = april, .last = april, .summed = false}, [&](HtmlOutput& output) {
    output.beginMonth(april);
    for (const auto& [name, currency, total] : {std::tuple("home", "DM", TotalResult{600, 5, 0.6}),
                                                std::tuple("alp<net", "CHF", TotalResult{60, 1, 0.1}),
                                                std::tuple("home", "DM", TotalResult{120, 2, 0.24})}) {
      const HostResult result = hostOf(april, name, currency, total);
      output.beginHost(result);
      output.endHost(result);
    }
    // Reported within the month, before endMonth(), so that it belongs to April.
    output.problem(gone);
    CurrencyTotalList totals;
    addCurrencyTotal(totals, 0.84, "DM", 2);
    addCurrencyTotal(totals, 0.1, "CHF", 2);
    // Four hosts matched: the three written above and the one whose log was not found.
    output.endMonth(totals, 4);
    output.end(totals);
  });
  EXPECT_NE(page.find("<title>telmony: April 1998</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>Cost of connections: April 1998</h1>"), std::string::npos);
  // The overview ends the document and is the first link in it.
  const std::size_t overview = page.find("<section class=\"overview\" id=\"overview\"");
  // The test stops here if there is no overview, because substr() below would throw on npos.
  ASSERT_NE(overview, std::string::npos);
  EXPECT_GT(overview, page.rfind("<section class=\"month\""));
  // The first link on the page leads to the overview, although that section is written last.
  EXPECT_EQ(page.find("href=\""), page.find("href=\"#overview\""));
  const std::string part = page.substr(overview);
  EXPECT_NE(part.find("<p>3 hosts reported, 1 not reported, in <a href=\"#m1998-04\">April 1998</a>.</p>"),
            std::string::npos);
  EXPECT_NE(part.find("<tr><th scope=\"row\"><a href=\"#m1998-04-home\">home</a></th><td>0h 10m 00s</td><td>5</td>"
                      "<td>0.60</td><td class=\"text\">DM</td></tr>"),
            std::string::npos);
  EXPECT_NE(part.find("<a href=\"#m1998-04-alp_3cnet\">alp&lt;net</a>"), std::string::npos);
  EXPECT_NE(part.find("<a href=\"#m1998-04-home-2\">home</a></th><td>0h 02m 00s</td>"), std::string::npos);
  EXPECT_NE(part.find("<li><span class=\"host\">gone</span>: " + htmlText(problemText(gone)) + "</li>"),
            std::string::npos);
  EXPECT_NE(part.find("<caption>Total amount all hosts</caption>"), std::string::npos);
  // The currencies keep the order in which they were added, DM before CHF.
  EXPECT_NE(part.find("<tr><td>0.84</td><td class=\"text\">DM</td></tr>\n<tr><td>0.10</td><td class=\"text\">CHF"),
            std::string::npos);
  const PageLinks links = linksOf(page);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(links.unresolved.empty()) << links.unresolved.front();
  // A set drops repeated ids, so equal sizes mean that each id is given once.
  EXPECT_EQ(std::set<std::string>(links.ids.begin(), links.ids.end()).size(), links.ids.size());
}

// Both periods begin on the 15th, so the range ends on 14.05.1998, a month after the last one
// begins.
TEST(HtmlOverview, OfARangeListsItsMonthsAndEachHostsSummaryWithTheCheapestTariff) {
  const ReportMonth march{3, 1998, 15};
  const ReportMonth april{4, 1998, 15};
  OutputOptions options;
  options.ratedAs = true;
  RangeSummary summary{march, april, {}, {}};
  Diagnostic gone = diagnosticOf(DiagnosticKind::logNotFound, "gone", "gone.log");
  gone.host = "gone";
  const std::string page = pageOf(options, {.first = march, .last = april, .summed = true}, [&](HtmlOutput& output) {
    for (const ReportMonth& month : {march, april}) {
      output.beginMonth(month);
      HostResult result = hostOf(month, "home", "DM", {600, 10, 1.2});
      // 0.60 against the host's own 1.20 makes a difference of -0.6 in each period, so the
      // overview shows -1.20 over the two.
      RatedResult cheap{"cheap", "DM", 2, {600, 5, 0.6}, true, -0.6, 2};
      result.rated = {cheap};
      output.beginHost(result);
      output.endHost(result);
      // The summary is gathered beside the events, as the output gets it only through endRange().
      addToRange(summary, result);
      // Reported only while April is being written, which is why the overview's line links to that
      // period.
      if (month.month == 4) output.problem(gone);
      CurrencyTotalList totals;
      addCurrencyTotal(totals, 1.2, "DM", 2);
      output.endMonth(totals, 2);
    }
    // The summary goes out before end(): the overview written there links to the id of the host's
    // summary.
    output.endRange(summary);
    output.end(summary.totals);
  });
  EXPECT_NE(page.find("<title>telmony: 15.03.1998 to 14.05.1998</title>"), std::string::npos);
  const std::string part = page.substr(page.find("<section class=\"overview\""));
  EXPECT_NE(part.find("<caption>Periods</caption>"), std::string::npos);
  // One host reported and one not, then the period's amount with its currency.
  EXPECT_NE(part.find("<tr><th scope=\"row\"><a href=\"#m1998-04\">15.04.1998 to 14.05.1998</a></th><td>1</td>"
                      "<td>1</td><td><span class=\"amount\">1.20 DM</span></td></tr>"),
            std::string::npos);
  // The host over the range, linked to its summary, with the cheapest tariff over the range.
  EXPECT_NE(part.find("<tr><th scope=\"row\"><a href=\"#summary-home\">home</a></th><td>2</td><td>0h 20m 00s</td>"
                      "<td>20</td><td>2.40</td><td class=\"text\">DM</td><td class=\"text\">cheap</td><td>-1.20</td>"
                      "</tr>"),
            std::string::npos);
  EXPECT_NE(part.find("<span class=\"host\">gone</span>: " + htmlText(problemText(gone)) +
                      " (<a href=\"#m1998-04\">15.04.1998 to 14.05.1998</a>)</li>"),
            std::string::npos);
  EXPECT_NE(part.find("<caption>Total amount all periods</caption>"), std::string::npos);
  // The summary's months lead to the host's sections of each month.
  EXPECT_NE(page.find("<a href=\"#m1998-03-home\">15.03.1998</a>"), std::string::npos);
  const PageLinks links = linksOf(page);
  EXPECT_TRUE(links.unresolved.empty()) << links.unresolved.front();
}

// Neither runMonths(), begin() nor a month comes before the problem. The page must still have its
// head, with a title that names no month, and an overview that holds the reason.
TEST(HtmlOverview, OfARunStoppedBeforeItsFirstMonthSaysWhy) {
  StringWriter text;
  HtmlOutput output({}, text.writer());
  output.problem(diagnosticOf(DiagnosticKind::configNotFound, "", "telmony.cfg"));
  output.end({});
  text.writer().flush();
  const std::string page = text.text();
  EXPECT_NE(page.find("<title>telmony: cost of connections</title>"), std::string::npos);
  // The problem is listed once, in the overview, as there is no month at whose end it could stand
  // too.
  EXPECT_EQ(count(page, "<li>"), 1u);
  EXPECT_NE(page.find("<section class=\"overview\""), std::string::npos);
  EXPECT_LT(page.find("<section class=\"overview\""), page.find("<li>"));
}

// abandonHost() takes the place of endHost(), and the problem with the reason follows it. The host
// keeps its section and its id but is not counted as reported.
TEST(HtmlOverview, LeavesOutAHostWhoseLogFailedPartWay) {
  const ReportMonth april{4, 1998};
  Diagnostic failed = diagnosticOf(DiagnosticKind::logReadFailed, "home.log");
  failed.host = "home";
  const std::string page = pageOf({}, {.first = april, .last = april, .summed = false}, [&](HtmlOutput& output) {
    output.beginMonth(april);
    const HostResult partial = hostOf(april, "home", "DM", {600, 5, 0.6});
    output.beginHost(partial);
    output.abandonHost(partial);
    output.problem(failed);
    // One host matched and none was reported, so there are no totals to pass on.
    output.endMonth({}, 1);
    output.end({});
  });
  // Its section shows what was read, and says that the host is not reported.
  const std::size_t section = page.find("<section class=\"host\" id=\"m1998-04-home\">");
  ASSERT_NE(section, std::string::npos);
  // Searched from the start of the host's section, so a note further up the page cannot satisfy
  // it.
  EXPECT_NE(page.find("<p class=\"note\">Not reported: ", section), std::string::npos);
  const std::string part = page.substr(page.find("<section class=\"overview\""));
  EXPECT_NE(part.find("<p>0 hosts reported, 1 not reported, in"), std::string::npos);
  // With no host reported, the overview leaves out its table of hosts altogether.
  EXPECT_EQ(part.find("overview-hosts"), std::string::npos);
  EXPECT_NE(part.find("<li><span class=\"host\">home</span>: " + htmlText(problemText(failed)) + "</li>"),
            std::string::npos);
}

}  // namespace
}  // namespace telmony
