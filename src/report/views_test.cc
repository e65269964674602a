/*
 * Tests the tally of connections per day and the printing of logged dates and clocks. Most tally
 * tests turn a log line into a charged connection, add it to an empty month or billing period and
 * compare single rows, whose index is the day's distance from the first day. The printing tests
 * read fields from log lines, odd ones included, and compare the text, with the pattern output
 * held against that of the functions for single fields.
 */
#include "report/views.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "accounting/record.h"
#include "base/text.h"

namespace telmony {
namespace {

// Builds a connection from a log line through the real parsing, with the units given by the test.
// Only the totals of the usage are set, not its levels, which is enough for addToDays. The checks
// are EXPECT because ASSERT cannot be used in a function that returns a value.
ChargedConnection charged(const char* line, const ReportDays& days, std::int64_t units) {
  ChargedConnection connection;
  EXPECT_TRUE(readConnectionFields(line, connection.fields)) << line;
  EXPECT_TRUE(connectionRecordOf(connection.fields, connection.record, days)) << line;
  connection.usage.totalSeconds = connection.record.endSecond - connection.record.startSecond;
  connection.usage.totalUnits = units;
  return connection;
}

std::int64_t secondsOf(const DaysResult& days) {
  // The 64-bit zero sets the type of the sum; a plain 0 would make it an int.
  return std::accumulate(days.rows.begin(), days.rows.end(), std::int64_t{0},
                         [](std::int64_t sum, const DayResult& row) { return sum + row.seconds; });
}

TEST(DaysResult, HasEveryDayOfTheMonthWithItsWeekday) {
  const DaysResult february = daysOf({2, 2000});
  ASSERT_EQ(february.rows.size(), 29u);
  EXPECT_EQ(february.rows[0].weekday, 2);  // Tuesday 1 February 2000
  // Row 28 is the 29th, there because 2000 is a leap year.
  EXPECT_EQ(dayLabel(february, february.rows[28]), "Tue 29.02.2000");
  EXPECT_EQ(isoDate(february.month, 29), "2000-02-29");
  EXPECT_EQ(daysOf({12, 1998}).rows.size(), 31u);
}

TEST(DaysResult, ListsTheDaysOfABillingPeriodAcrossTheYearsEnd) {
  const DaysResult days = daysOf({12, 1998, 10});  // 10.12.1998 to 09.01.1999
  // 22 days from 10 to 31 December and 9 in January make 31, so row 22 is 1 January and row 30 the
  // period's last day.
  ASSERT_EQ(days.rows.size(), 31u);
  EXPECT_EQ(dayLabel(days, days.rows[0]), "Thu 10.12.1998");
  EXPECT_EQ(dayLabel(days, days.rows[30]), "Sat 09.01.1999");
  EXPECT_EQ(isoDate(days.rows[22]), "1999-01-01");
  EXPECT_EQ(daysOf({2, 2000, 28}).rows.size(), 29u);  // 28.02.2000 to 27.03.2000

  const ReportDays reportDays = reportDaysOf({.month = 12, .year = 1998, .billingDay = 10});
  DaysResult tally = daysOf({12, 1998, 10});
  addToDays(tally, reportDays, charged("DATE 01.01.1999 START 10:00:00 END 11:00:00 DURATION 60 min, 0 sec", reportDays, 2));
  EXPECT_EQ(tally.rows[22].seconds, 3600);
  EXPECT_EQ(tally.rows[22].connections, 1);
  // Past the period's last midnight without a day from its duration: its last day holds it all.
  addToDays(tally, reportDays, charged("DATE 09.01.1999 START 23:50:00 END 00:10:00 DURATION 20 min, 0 sec", reportDays, 1));
  // 600 seconds before midnight and 600 after it fall on the same row.
  EXPECT_EQ(tally.rows[30].seconds, 1200);
  // 3600 from the first connection and 1200 from the second: no second is lost or counted twice.
  EXPECT_EQ(secondsOf(tally), 4800);
}

TEST(DaysResult, SplitsTimeAtMidnightAndCountsAConnectionOnItsFirstDay) {
  const ReportDays reportDays = reportDaysOf({.month = 4, .year = 1998, .billingDay = 1});
  DaysResult days = daysOf({4, 1998});
  addToDays(days, reportDays, charged("DATE 09.04.1998 START 23:55:30 END 00:04:30 DURATION 9 min, 0 sec", reportDays, 5));
  // Midnight halves the 540 seconds: 4 minutes 30 on either side. The units are not split and stay
  // with the day of the start.
  EXPECT_EQ(days.rows[8].seconds, 270);
  EXPECT_EQ(days.rows[9].seconds, 270);
  EXPECT_EQ(days.rows[8].connections, 1);
  EXPECT_EQ(days.rows[8].units, 5);
  EXPECT_EQ(days.rows[9].connections, 0);
}

TEST(DaysResult, KeepsEverySecondOfTheMonthAtItsEdges) {
  const ReportDays reportDays = reportDaysOf({.month = 4, .year = 1998, .billingDay = 1});
  DaysResult days = daysOf({4, 1998});
  // Begun in March: counted on 1 April with the seconds from April's first midnight.
  const ChargedConnection fromMarch =
      charged("DATE 31.03.1998 START 23:00:00 END 01:00:00 DURATION 1560 min, 0 sec", reportDays, 7);
  // 1560 minutes are 26 hours, from 23:00 on 31 March to 01:00 on 2 April. The hour in March is
  // left out, so 25 hours remain: 86400 seconds on 1 April and 3600 on the 2nd.
  addToDays(days, reportDays, fromMarch);
  EXPECT_EQ(days.rows[0].connections, 1);
  EXPECT_EQ(days.rows[0].units, 7);
  EXPECT_EQ(days.rows[0].seconds, 86400);
  EXPECT_EQ(days.rows[1].seconds, 3600);
  // Past April's last midnight without a day from its duration: the month charges it whole, and its
  // minutes after midnight count on 30 April.
  const ChargedConnection intoMay =
      charged("DATE 30.04.1998 START 23:50:00 END 00:10:00 DURATION 20 min, 0 sec", reportDays, 3);
  addToDays(days, reportDays, intoMay);
  EXPECT_EQ(days.rows[29].seconds, 1200);
  // The totals come from the records, 90000 and 1200 seconds, so this holds only if the rows take
  // up each second charged to the month.
  EXPECT_EQ(secondsOf(days), fromMarch.usage.totalSeconds + intoMay.usage.totalSeconds);
  // A connection of many days spreads over them.
  DaysResult week = daysOf({4, 1998});
  addToDays(week, reportDays, charged("DATE 10.04.1998 START 12:00:00 END 12:00:00 DURATION 4320 min, 0 sec", reportDays, 1));
  // 4320 minutes are 72 hours, from noon on the 10th to noon on the 13th: half a day at each end
  // and full days between.
  EXPECT_EQ(week.rows[9].seconds, 43200);
  EXPECT_EQ(week.rows[10].seconds, 86400);
  EXPECT_EQ(week.rows[12].seconds, 43200);
}

TEST(LoggedFields, AreShownAsWrittenWithTwoDigitsEach) {
  ConnectionFields fields;
  // Neither 31 November nor hour 25 exists, and both must come out unchanged. The 65 seconds below
  // are the logged duration of 1 minute 5, not the distance between the clocks.
  ASSERT_TRUE(readConnectionFields("DATE 31.11.2024 START 25:00:00 END 1:2:3 DURATION 1 min, 5 sec", fields));
  EXPECT_EQ(loggedDate(fields), "31.11.2024");
  EXPECT_EQ(loggedIsoDate(fields), "2024-11-31");
  EXPECT_EQ(loggedStart(fields), "25:00:00");
  EXPECT_EQ(loggedEnd(fields), "01:02:03");
  EXPECT_EQ(loggedSeconds(fields), 65);
}

TEST(DateAndClocksPattern, WritesEveryFieldBetweenThePatternsTexts) {
  // The same fields in a row of CSV, of JSON and of HTML (a date as the log writes it): at their
  // places, or one by one where one is wider.
  constexpr DateAndClocksPattern html =
      dateAndClocksPattern("</td><td>00.00.0000</td><td>00:00:00</td><td>00:00:00</td><td>");
  // This pattern and the JSON one hold an ISO date; the HTML one has none, so its date is searched
  // for in the dotted form.
  constexpr DateAndClocksPattern csv = dateAndClocksPattern(",0000-00-00,00:00:00,00:00:00,");
  constexpr DateAndClocksPattern json =
      dateAndClocksPattern(",\"date\":\"0000-00-00\",\"start\":\"00:00:00\",\"end\":\"00:00:00\",\"logged_seconds\":");
  // The first three lines have fields that fit their places, hour 25 among them. The last three
  // have a negative field or a year of five digits, which forces the output field by field.
  const char* const lines[] = {
      "DATE 09.04.1998 START 17:55:00 END 18:05:09 DURATION 10 min, 9 sec",
      "DATE 1.1.5 START 0:0:0 END 23:59:59 DURATION 1 min, 0 sec",
      "DATE 31.11.2024 START 25:00:00 END 1:2:3 DURATION 1 min, 5 sec",
      "DATE 09.04.1998 START -1:00:00 END 18:05:00 DURATION 1 min, 0 sec",
      "DATE 09.04.12345 START 10:00:00 END -9:-9:-9 DURATION 1 min, 0 sec",
      "DATE 09.04.19980 START 10:00:00 END 18:05:00 DURATION 1 min, 0 sec",
  };
  for (const char* line : lines) {
    ConnectionFields fields;
    ASSERT_TRUE(readConnectionFields(line, fields)) << line;
    // The expected text is joined from the single fields, so a wrong offset in the pattern shows
    // up as a difference.
    const std::string date = loggedIsoDate(fields);
    const std::string start = loggedStart(fields);
    const std::string end = loggedEnd(fields);
    RowText row;
    putDateAndClocks(row, csv, fields);
    EXPECT_EQ(row.view(), concat({",", date, ",", start, ",", end, ","})) << line;
    // The row is shared by the three patterns and has to be emptied, as output is appended to what
    // it holds.
    row.clear();
    putDateAndClocks(row, json, fields);
    EXPECT_EQ(row.view(), concat({",\"date\":\"", date, "\",\"start\":\"", start, "\",\"end\":\"", end,
                                  "\",\"logged_seconds\":"}))
        << line;
    row.clear();
    putDateAndClocks(row, html, fields);
    EXPECT_EQ(row.view(), concat({"</td><td>", loggedDate(fields), "</td><td>", start, "</td><td>", end, "</td><td>"}))
        << line;
  }
}

}  // namespace
}  // namespace telmony
