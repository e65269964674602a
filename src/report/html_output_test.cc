#include "report/html_output.h"

#include <gtest/gtest.h>

#include <string>

namespace telmony {
namespace {

std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t found = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++found;
  return found;
}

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
      {"\xef\xbf\xbe \xef\xb7\x90", replacement + " " + replacement},  // noncharacters
  };
  for (const auto& c : cases) EXPECT_EQ(htmlText(c.text), c.html) << c.text;
}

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
  const std::string table = htmlLevelTable(host());
  EXPECT_NE(table.find("<th scope=\"col\">Cost (DM)</th>"), std::string::npos);
  EXPECT_NE(table.find("<tr><th scope=\"row\">Day &amp; night</th><td>2h 15m 03s</td><td>90.00</td><td>91</td>"
                       "<td>10.92</td></tr>"),
            std::string::npos);
  EXPECT_NE(table.find("<tfoot><tr><th scope=\"row\">Total</th><td>2h 15m 03s</td><td></td><td>91</td>"
                       "<td>10.92</td></tr></tfoot>"),
            std::string::npos);
}

DaysResult days() {
  DaysResult result;
  result.month = {4, 1998};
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

TEST(HtmlDayChart, HasABarForEachDayWithACostAndAnEmptySlotForTheOthers) {
  const std::string chart = htmlDayChart(host(), days());
  EXPECT_EQ(count(chart, "class=\"bar\""), 3u);
  EXPECT_EQ(count(chart, "text-anchor=\"middle\">"), 30u);  // a slot per day, each with its number
  EXPECT_EQ(count(chart, "class=\"weekend\""), 8u);         // April 1998: four Saturdays, four Sundays
  // Scaled to the dearest day; the smallest cost still shows.
  EXPECT_NE(chart.find("height=\"130.0\"><title>Thu 1998-04-09: 0.96 DM</title>"), std::string::npos);
  EXPECT_NE(chart.find("height=\"16.2\"><title>Thu 1998-04-30: 0.12 DM</title>"), std::string::npos);
  EXPECT_NE(chart.find("<title>Cost per day of a&lt;b in April 1998: highest 0.96 DM on Thu 1998-04-09; 27 of 30 "
                       "days without a connection</title>"),
            std::string::npos);
}

TEST(HtmlDayChart, OfAMonthWithoutCostHasNoBar) {
  DaysResult empty = days();
  for (DayResult& day : empty.rows) day.units = 0, day.cost = 0.0, day.connections = 0;
  empty.mostUnits = 0;
  const std::string chart = htmlDayChart(host(), empty);
  EXPECT_EQ(count(chart, "class=\"bar\""), 0u);
  EXPECT_NE(chart.find("nothing charged; 30 of 30 days"), std::string::npos);
}

TEST(HtmlRatedAs, ShowsTheDifferenceInOneCurrencyOnly) {
  HostResult own = host();
  RatedResult same;
  same.section = "campus";
  same.currency = "DM";
  same.precision = 2;
  same.total = {8103, 136, 25.84};
  same.comparable = true;
  same.difference = 14.92;
  same.differencePrecision = 2;
  RatedResult equal = same;
  equal.section = "twin";
  equal.difference = 0.0;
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
  EXPECT_NE(html.find("<td>+0.00</td></tr>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">alp&quot;net</th><td class=\"text\">CHF</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>9.10</td><td></td></tr>"), std::string::npos);
  // A bar per tariff: the dearest of a currency fills the scale, whatever the other currency holds.
  EXPECT_EQ(count(html, "<rect class="), 4u);
  EXPECT_EQ(count(html, "width=\"380.0\""), 3u);  // campus and twin in DM, alpnet alone in CHF
}

}  // namespace
}  // namespace telmony
