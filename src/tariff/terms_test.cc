#include "tariff/terms.h"

#include <gtest/gtest.h>

namespace telmony {
namespace {

TEST(MoneyTermLine, ReadsEachTermAndAWordInAnyCase) {
  MoneyTerms terms;
  DiagnosticList diagnostics;
  // Text after the amount is passed over once a blank ends the number, so "9.90 DM a month" gives
  // 9.90.
  for (const char* line : {"$ connection 0.06", "$PERIOD 9.90 DM a month", "$ included 20", "$\tMinimum 2"}) {
    EXPECT_TRUE(parseMoneyTermLine(line, terms, diagnostics)) << line;
  }
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_DOUBLE_EQ(*terms.connectionFee, 0.06);
  EXPECT_DOUBLE_EQ(*terms.periodFee, 9.90);
  EXPECT_EQ(*terms.includedUnits, 20);
  EXPECT_EQ(*terms.minimumUnits, 2);
}

TEST(MoneyTermLine, RejectsWhatCannotBeReadAndKeepsTheEarlierTerm) {
  // In "0,06" the scan stops at the comma with 0 read, and the character there is no blank, so the
  // line fails; 1e300 is whole but above kMostUnits, which keeps it from the cast to 64 bits.
  const char* const rejected[] = {"$ speed 3",         "$ connection -0.5", "$ period",      "$ connection 0,06",
                                  "$ included 1.5",    "$ minimum nan",     "$ period inf",  "$",
                                  "$ minimum 2units",  "$ included 1e300"};
  for (const char* line : rejected) {
    MoneyTerms terms;
    terms.connectionFee = 0.1;
    terms.minimumUnits = 1;
    DiagnosticList diagnostics;
    EXPECT_FALSE(parseMoneyTermLine(line, terms, diagnostics)) << line;
    // Stops here on a wrong count, since the next check indexes the first entry.
    ASSERT_EQ(diagnostics.size(), 1u) << line;
    EXPECT_EQ(classicText(diagnostics[0]), std::string("\nWarning: invalid money term line:\n") + line + "\n");
    EXPECT_DOUBLE_EQ(*terms.connectionFee, 0.1);
    EXPECT_EQ(*terms.minimumUnits, 1);
    EXPECT_FALSE(terms.periodFee || terms.includedUnits) << line;
  }
}

// A budget is read like a fee, but charges nothing: a plan with a budget alone has no money terms,
// and its connections take the plain charging.
TEST(MoneyTermLine, ABudgetIsReadButIsNoTermOfTheCharging) {
  MoneyTerms terms;
  DiagnosticList diagnostics;
  EXPECT_TRUE(parseMoneyTermLine("$ Budget 20.00", terms, diagnostics));
  EXPECT_DOUBLE_EQ(*terms.budget, 20.0);
  EXPECT_FALSE(terms.any());
  for (const char* line : {"$ budget -1", "$ budget 2,50", "$ budget", "$ budget inf"}) {
    EXPECT_FALSE(parseMoneyTermLine(line, terms, diagnostics)) << line;
    EXPECT_DOUBLE_EQ(*terms.budget, 20.0) << line;
  }
}

// A telephone number names the host on an itemised bill: read whole, with its blanks and signs, and
// no term of the charging; a line without a digit is rejected like any unknown term.
TEST(MoneyTermLine, ANumberNamesTheHostOnABillAndChargesNothing) {
  const struct {
    const char* line;
    const char* number;
  } numbers[] = {{"$ number 0191 011", "0191 011"}, {"$ Number +49 (30) 123-45 ", "+49 (30) 123-45"},
                 {"$\tnumber\t030/1234", "030/1234"}};
  for (const auto& each : numbers) {
    MoneyTerms terms;
    DiagnosticList diagnostics;
    EXPECT_TRUE(parseMoneyTermLine(each.line, terms, diagnostics)) << each.line;
    EXPECT_TRUE(diagnostics.empty()) << each.line;
    EXPECT_FALSE(terms.any() || terms.budget) << each.line;
    EXPECT_EQ(phoneNumberOf(each.line), each.number);
  }
  for (const char* line : {"$ number", "$ number none", "$ numbers 0191", "$ connection 0.06"}) {
    EXPECT_FALSE(phoneNumberOf(line)) << line;
  }
  MoneyTerms terms;
  DiagnosticList diagnostics;
  EXPECT_FALSE(parseMoneyTermLine("$ number none", terms, diagnostics));
  EXPECT_EQ(diagnostics.size(), 1u);
}

TEST(MoneyTermLine, ALaterLineReplacesAnEarlierOne) {
  MoneyTerms terms;
  DiagnosticList diagnostics;
  parseMoneyTermLine("$ minimum 2", terms, diagnostics);
  parseMoneyTermLine("$ minimum 0", terms, diagnostics);
  EXPECT_EQ(*terms.minimumUnits, 0);
  // A minimum of 0 still counts as a term that is set.
  EXPECT_TRUE(terms.any());
}

}  // namespace
}  // namespace telmony
