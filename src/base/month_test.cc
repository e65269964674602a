/*
 * Pins what month texts leave unread and how billing periods run across month and year ends. The
 * period tests build report months directly, without reading a text, so a failure there points at
 * the date arithmetic or its formatting and not at the scanner.
 */
#include "base/month.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmony {
namespace {

TEST(MonthText, TheRestThatIsNotReadIsKept) {
  struct Case {
    std::string text;
    std::string unread;
  };
  // The blank before "4.1998" is skipped by %d and so is not reported, while a point with no year
  // behind it is.
  const std::vector<Case> cases = {
      {"4", ""},       {"4.98", ""},      {" 4.1998", ""}, {"4/98", "/98"},
      {"4 98", " 98"}, {"4.98x", "x"},    {"4.", "."},     {"april", "april"},
  };
  for (const Case& c : cases) EXPECT_EQ(unreadMonthText(c.text), c.unread) << c.text;
}

TEST(BillingPeriod, RunsFromItsDayToTheDayBeforeItInTheNextMonth) {
  const struct {
    ReportMonth month;
    std::string first;
    std::string last;
    std::string text;
  } cases[] = {
      {{4, 1998, 15}, "1998-04-15", "1998-05-14", "15.04.1998 to 14.05.1998"},
      {{12, 1998, 15}, "1998-12-15", "1999-01-14", "15.12.1998 to 14.01.1999"},
      // Day 1 is the calendar month, of 28 to 31 days.
      {{4, 1998, 1}, "1998-04-01", "1998-04-30", "01.04.1998 to 30.04.1998"},
      {{2, 2000, 1}, "2000-02-01", "2000-02-29", "01.02.2000 to 29.02.2000"},
      {{12, 2089, 1}, "2089-12-01", "2089-12-31", "01.12.2089 to 31.12.2089"},
      // Day 28 exists in every month; a period over February is short.
      {{1, 1999, 28}, "1999-01-28", "1999-02-27", "28.01.1999 to 27.02.1999"},
      {{2, 2000, 28}, "2000-02-28", "2000-03-27", "28.02.2000 to 27.03.2000"},
      {{1, 2000, 2}, "2000-01-02", "2000-02-01", "02.01.2000 to 01.02.2000"},
  };
  for (const auto& c : cases) {
    // The two ends are compared as ISO dates before the joined text, so that a wrong date can be
    // told from wrong wording.
    EXPECT_EQ(isoDate(firstDateOf(c.month)), c.first) << c.text;
    EXPECT_EQ(isoDate(lastDateOf(c.month)), c.last) << c.text;
    EXPECT_EQ(periodText(c.month), c.text);
    EXPECT_EQ(isBillingPeriod(c.month), c.month.billingDay != 1) << c.text;
  }
}

TEST(BillingPeriod, TheNextPeriodKeepsItsDayAcrossTheYearsEnd) {
  const ReportMonth next = nextMonth({12, 1998, 15});
  EXPECT_EQ(next.month, 1);
  EXPECT_EQ(next.year, 1999);
  EXPECT_EQ(next.billingDay, 15);
  EXPECT_EQ(periodText(next), "15.01.1999 to 14.02.1999");
  // The billing day left out here takes its default of 1, and nextMonth must carry that over too.
  EXPECT_EQ(nextMonth({4, 1998}).billingDay, 1);
}

}  // namespace
}  // namespace telmony
