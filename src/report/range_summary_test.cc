/*
 * Builds range summaries by hand and checks both the sums and the exact text printed from them. A
 * test starts from a summary that knows its first and last month but holds no hosts, feeds it one
 * host result per month through addToRange in calendar order, then reads the hosts and totals or
 * captures printRangeSummary in a StringWriter. Expected tables are written out character by
 * character, so a changed column width or rule line in the text report fails here too.
 */
#include "report/range_summary.h"
#include "report/text_report.h"

#include <gtest/gtest.h>

#include "io/writer.h"

#include <string>

namespace telmony {
namespace {

// Sets just the month, the names, the precision and the total; levels, versions, terms and
// conversion keep their defaults, as the range tests don't need them.
HostResult monthOf(const std::string& host, const std::string& currency, int precision, ReportMonth month,
                   std::int64_t seconds, std::int64_t units, double cost) {
  HostResult result;
  result.month = month;
  result.host = host;
  result.currency = currency;
  result.precision = precision;
  result.total = {seconds, units, cost};
  return result;
}

TEST(RangeSummary, SumsEachHostOverItsMonthsAndEachCurrencyOverTheRange) {
  RangeSummary summary{{12, 1998}, {1, 1999}, {}, {}};
  addToRange(summary, monthOf("nordnet", "DM", 2, {12, 1998}, 9300, 59, 7.08));
  addToRange(summary, monthOf("alpnet", "CHF", 2, {12, 1998}, 3600, 23, 2.30));
  addToRange(summary, monthOf("nordnet", "DM", 2, {1, 1999}, 2400, 19, 2.28));
  addToRange(summary, monthOf("campus", "DM", 2, {1, 1999}, 180, 3, 0.57));
  // A host whose currency changed between months is summed apart in each currency.
  addToRange(summary, monthOf("alpnet", "EUR", 2, {1, 1999}, 60, 1, 0.05));

  // Five results make four hosts: nordnet's two months fall into one entry, while alpnet has one
  // entry in CHF and another in EUR.
  ASSERT_EQ(summary.hosts.size(), 4u);
  const RangeHost& nordnet = summary.hosts[0];
  EXPECT_EQ(nordnet.host, "nordnet");
  ASSERT_EQ(nordnet.rows.size(), 2u);
  EXPECT_EQ(nordnet.rows[1].month.year, 1999);
  // 9300 + 2400 seconds, and below it 59 + 19 units.
  EXPECT_EQ(nordnet.total.seconds, 11700);
  EXPECT_EQ(nordnet.total.units, 78);
  EXPECT_DOUBLE_EQ(nordnet.total.cost, 7.08 + 2.28);
  // Hosts stand in the order in which they were first added, so alpnet's EUR entry comes last,
  // after campus.
  EXPECT_EQ(summary.hosts[1].host, "alpnet");
  EXPECT_EQ(summary.hosts[2].host, "campus");
  EXPECT_EQ(summary.hosts[3].currency, "EUR");

  ASSERT_EQ(summary.totals.entries.size(), 3u);
  EXPECT_EQ(summary.totals.entries[0].currency, "DM");
  // DM gathers both months of nordnet and the one of campus, 9.93 in all; currencies too keep the
  // order of their first amount.
  EXPECT_DOUBLE_EQ(summary.totals.entries[0].amount, 7.08 + 2.28 + 0.57);
  EXPECT_EQ(summary.totals.entries[1].currency, "CHF");
  EXPECT_DOUBLE_EQ(summary.totals.entries[1].amount, 2.30);
}

TEST(RangeSummary, PrintsAHostsMonthsUnderTheColumnsOfItsTable) {
  RangeSummary summary{{12, 1998}, {1, 1999}, {}, {}};
  addToRange(summary, monthOf("nordnet", "DM", 2, {12, 1998}, 9300, 59, 7.08));
  addToRange(summary, monthOf("nordnet", "DM", 2, {1, 1999}, 2400, 19, 2.28));
  StringWriter captured;
  printRangeSummary(captured.writer(), summary);
  // 9300 s print as 2h 35m 0s and the sum of 11700 s as 3h 15m 0s. The Sec/Unit column has no
  // title and no values here but keeps its width. The totals table follows even for a single host.
  EXPECT_EQ(captured.text(),
            "\nSummary: December 1998 to January 1999\n"
            "\nHost definition: nordnet\n\n"
            "Month                 Time (sec)              Units   Cost ( DM)\n"
            "----------------------------------------------------------------\n"
            "December 1998         2h 35m  0s                 59         7.08\n"
            "January 1999          0h 40m  0s                 19         2.28\n"
            "----------------------------------------------------------------\n"
            "Total                 3h 15m  0s                 78         9.36\n"
            "****************************************************************\n"
            "\nTotal amount all months\n"
            "----------------------------------------------------------------\n"
            "        9.36  DM\n"
            "****************************************************************\n");
}

// Leaves comparable and difference at their defaults: the test expects them to be worked out from
// the sums.
RatedResult ratedOf(const std::string& section, const std::string& currency, std::int64_t seconds,
                    std::int64_t units, double cost) {
  RatedResult rated;
  rated.section = section;
  rated.currency = currency;
  rated.precision = 2;
  rated.total = {seconds, units, cost};
  return rated;
}

TEST(RangeSummary, SumsEachOtherTariffOverTheMonthsAndComparesTheSums) {
  RangeSummary summary{{12, 1998}, {1, 1999}, {}, {}};
  HostResult december = monthOf("nordnet", "DM", 2, {12, 1998}, 9300, 59, 7.08);
  // December has two other tariffs and January one, so the two lists differ in length and have to
  // be matched by section.
  december.rated = {ratedOf("campus", "DM", 9300, 155, 29.45), ratedOf("alpnet", "CHF", 9300, 90, 9.00)};
  HostResult january = monthOf("nordnet", "DM", 2, {1, 1999}, 2400, 19, 2.28);
  // A section that could not be read for a month is missing from it; the others are summed.
  january.rated = {ratedOf("campus", "DM", 2400, 40, 7.60)};
  addToRange(summary, december);
  addToRange(summary, january);

  const RangeHost& host = summary.hosts.at(0);
  ASSERT_EQ(host.rated.size(), 2u);
  EXPECT_EQ(host.rated[0].section, "campus");
  EXPECT_EQ(host.rated[0].total.seconds, 11700);
  EXPECT_EQ(host.rated[0].total.units, 195);
  EXPECT_DOUBLE_EQ(host.rated[0].total.cost, 29.45 + 7.60);
  // The difference is that of the sums, not of the last month.
  EXPECT_TRUE(host.rated[0].comparable);
  EXPECT_DOUBLE_EQ(host.rated[0].difference, (29.45 + 7.60) - (7.08 + 2.28));
  EXPECT_EQ(host.rated[1].section, "alpnet");
  // alpnet has December's figures alone, which is why its row below shows 2h 35m 0s where the
  // others show 3h 15m 0s.
  EXPECT_EQ(host.rated[1].total.units, 90);
  // CHF against the host's DM: no difference is printed, and 9.00 doesn't win as cheapest although
  // the number is below 9.36.
  EXPECT_FALSE(host.rated[1].comparable);

  StringWriter captured;
  // The last argument asks for the comparison table under the host's own table.
  printRangeSummary(captured.writer(), summary, true);
  const std::string text = captured.text();
  // Searches for the end of the host's table together with the comparison, to pin their order; the
  // whole text is shown when it isn't found.
  EXPECT_NE(text.find("Total                 3h 15m  0s                 78         9.36\n"
                      "****************************************************************\n"
                      "\nRated as other tariffs: nordnet\n\n"
                      "Tariff of       Cur.     Time (sec)   Units      Cost Difference\n"
                      "----------------------------------------------------------------\n"
                      "nordnet         DM       3h 15m  0s      78      9.36\n"
                      "campus          DM       3h 15m  0s     195     37.05     +27.69\n"
                      "alpnet          CHF      2h 35m  0s      90      9.00\n"
                      "----------------------------------------------------------------\n"
                      "Cheapest over the range: nordnet\n"
                      "****************************************************************\n"),
            std::string::npos)
      << text;
}

TEST(RangeSummary, NamesBillingPeriodsByTheirDates) {
  // The third number is the day on which the billing periods begin. The last period starts on
  // 10.01.1999 and so ends on 09.02.1999, the end date of the heading.
  RangeSummary summary{{12, 1998, 10}, {1, 1999, 10}, {}, {}};
  addToRange(summary, monthOf("home", "DM", 2, {12, 1998, 10}, 3600, 40, 4.80));
  addToRange(summary, monthOf("home", "DM", 2, {1, 1999, 10}, 1200, 9, 1.08));
  StringWriter captured;
  printRangeSummary(captured.writer(), summary);
  const std::string text = captured.text();
  // Compares the beginning alone, as the rows after the periods are covered by the test of
  // calendar months.
  EXPECT_TRUE(text.starts_with("\nSummary: 10.12.1998 to 09.02.1999\n"
                               "\nHost definition: home\n\n"
                               "Period from           Time (sec)              Units   Cost ( DM)\n"
                               "----------------------------------------------------------------\n"
                               "10.12.1998            1h  0m  0s                 40         4.80\n"
                               "10.01.1999            0h 20m  0s                  9         1.08\n"))
      << text;
}

TEST(RangeSummary, NamesMonthsInFull) {
  EXPECT_EQ(monthAndYear({1, 1999}), "January 1999");
  EXPECT_EQ(monthAndYear({12, 2089}), "December 2089");
}

}  // namespace
}  // namespace telmony
