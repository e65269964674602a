/*
 * Checks the running totals in two ways: directly on the list's entries, and through the text that
 * printCurrencyTotals writes for the list, captured in memory and compared with the whole expected
 * block.
 */
#include "report/currency_totals.h"
#include "report/text_report.h"

#include <gtest/gtest.h>

#include "io/writer.h"

#include <string>

namespace telmony {
namespace {

std::string printed(const CurrencyTotalList& list) {
  StringWriter captured;
  printCurrencyTotals(captured.writer(), list);
  return captured.text();
}

const std::string kHead =
    "\n"
    "Total amount all hosts\n"
    "----------------------------------------------------------------\n";
const std::string kTail = "****************************************************************\n";

// 12.84 and 3.5 add up to 16.34. The second DM amount has precision 1, yet the total is still
// printed with the 2 decimals of the first.
TEST(CurrencyTotals, SumsPerCurrencyWithTheLargestPrecisionInFirstSeenOrder) {
  CurrencyTotalList list;
  addCurrencyTotal(list, 12.84, "DM", 2);
  addCurrencyTotal(list, 3.5, "DM", 1);
  addCurrencyTotal(list, 4.2, "CHF", 2);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].currency, "DM");
  EXPECT_DOUBLE_EQ(list.entries[0].amount, 16.34);
  EXPECT_EQ(list.entries[0].precision, 2);
  EXPECT_EQ(printed(list), kHead +
                               "       16.34  DM\n"
                               "        4.20  CHF\n" +
                               kTail);
}

// The third call finds DM already there and adds no entry, so the address compared is that of the
// first entry, now 1.0 + 2.0.
TEST(CurrencyTotals, ReturnsTheEntryThatReceivedTheAmount) {
  CurrencyTotalList list;
  addCurrencyTotal(list, 1.0, "DM", 2);
  addCurrencyTotal(list, 1.0, "CHF", 2);
  CurrencyTotal& entry = addCurrencyTotal(list, 2.0, "DM", 2);
  EXPECT_EQ(&entry, &list.entries[0]);
  EXPECT_DOUBLE_EQ(entry.amount, 3.0);
}

// Case and a trailing space each make a currency of their own, and the empty text counts as one
// too. The later "dm" amount joins the first: 1.5 + 2.5 prints as 4.0, with the larger precision
// 1.
TEST(CurrencyTotals, KeepsCurrenciesApartByExactText) {
  CurrencyTotalList list;
  addCurrencyTotal(list, 1.5, "dm", 1);
  addCurrencyTotal(list, 2.0, "DM", 0);
  addCurrencyTotal(list, 0.25, "", 2);
  addCurrencyTotal(list, 0.5, "", 1);
  addCurrencyTotal(list, 1.0, "DM ", 0);
  addCurrencyTotal(list, 2.5, "dm", 0);
  EXPECT_EQ(printed(list), kHead +
                               "         4.0  dm\n"
                               "           2  DM\n"
                               "        0.75  \n"
                               "           1  DM \n" +
                               kTail);
}

// Precision 3 survives the later 0, even for a zero amount. At precision 0 the half in
// 1234567890.5 is expected to go to the even neighbour, 1234567890.
TEST(CurrencyTotals, APrecisionIsNeverLoweredByALaterHost) {
  CurrencyTotalList list;
  addCurrencyTotal(list, 0.0, "DM", 3);
  addCurrencyTotal(list, 0.0, "DM", 0);
  addCurrencyTotal(list, 1234567890.5, "ITL", 0);
  // An amount wider than the column widens the line.
  EXPECT_EQ(printed(list), kHead +
                               "       0.000  DM\n"
                               "  1234567890  ITL\n" +
                               kTail);
}

}  // namespace
}  // namespace telmony
