/*
 * Feeds short bill texts to readBill and checks what comes out: the calls, the lines passed over,
 * the error message and the currency. Whole bills go through billOf, which also checks whether the
 * reading was meant to succeed. The parameterised suite holds several spellings of the same two
 * calls to one set of expectations, while the parsers in bill_text are called directly, one field
 * at a time.
 */
#include "io/bill_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/calendar.h"

namespace telmony {
namespace {

// The error pointer decides what is expected: without one the reading must succeed, with one it
// must fail, and the message is handed back. The path is set because the messages begin with it,
// as in "bill.csv:3: ...".
BillFile billOf(const std::string& text, std::string* error = nullptr) {
  BillFile bill;
  bill.path = "bill.csv";
  std::string message;
  const bool read = readBill(text, bill, message);
  if (error != nullptr) *error = message;
  EXPECT_EQ(read, error == nullptr) << message;
  return bill;
}

// The same two calls, as portals and spreadsheets write them.
struct Spelling {
  const char* name;
  std::string text;
};

class BillSpellings : public ::testing::TestWithParam<Spelling> {};

TEST_P(BillSpellings, ReadTheSameCalls) {
  const BillFile bill = billOf(GetParam().text);
  ASSERT_EQ(bill.calls.size(), 2u);
  EXPECT_EQ(bill.calls[0].day, civilDays(9, 4, 1998));
  EXPECT_EQ(bill.calls[0].startSecond, 17 * 3600 + 55 * 60 + 40);
  EXPECT_EQ(bill.calls[0].seconds, 600);
  EXPECT_EQ(bill.calls[0].units, 8);
  ASSERT_TRUE(bill.calls[0].amount);
  EXPECT_DOUBLE_EQ(*bill.calls[0].amount, 0.96);
  // Every spelling must come to 3725 seconds: 1:02:05 is 3600 + 120 + 5, and 62:05 is 62 * 60 + 5,
  // so the minutes may pass 59 where no hours stand before them.
  EXPECT_EQ(bill.calls[1].seconds, 3725);
  ASSERT_TRUE(bill.calls[1].amount);
  EXPECT_DOUBLE_EQ(*bill.calls[1].amount, 1234.5);
  // A quoted field may hold a line end: the record is counted by the line it begins on.
  EXPECT_EQ(bill.calls[1].line, 3u);
}

// The byte order mark is a literal of its own because a hex escape runs on as long as hex digits
// follow, and would swallow the A of AMOUNT. The same case has a two-digit year and a start
// without seconds. GoogleTest accepts only letters, digits and underscores in the names that the
// lambda returns.
INSTANTIATE_TEST_SUITE_P(
    Bill, BillSpellings,
    ::testing::Values(
        Spelling{"german", "Datum;Uhrzeit;Dauer;Einheiten;Betrag\n09.04.1998;17:55:40;10:00;8;0,96\n"
                           "10.04.1998;08:00:00;1:02:05;3;1.234,50\n"},
        Spelling{"english", "date,time,duration,units,amount\n1998-04-09,17:55:40,600,8,0.96\n"
                            "1998-04-10,08:00:00,3725,3,\"1,234.50\"\n"},
        Spelling{"order_case_bom_crlf",
                 "\xEF\xBB\xBF" "AMOUNT;Units;DAUER;Beginn;datum\r\n0,96 DM;8;600;17:55:40;09.04.98\r\n"
                 "1234,50;3;62:05;08:00;10/04/1998\r\n"},
        Spelling{"quoted_fields", "\"Datum\";\"Uhrzeit\";\"Dauer\";\"Tarifeinheiten\";\"Preis\";\"Ziel\"\n"
                                  "\"09.04.1998\";\"17:55:40\";\"10:00\";\"8\";\"0,96\";\"a;b\"\n"
                                  "\"10.04.1998\";\"08:00:00\";\"1:02:05\";\"3\";\"1234,50\";\"x\ny\"\n"}),
    [](const auto& spelling) { return std::string(spelling.param.name); });

TEST(Bill, LinesThatAreNoCallArePassedOverAndCounted) {
  const BillFile bill = billOf(
      "Einzelverbindungsnachweis April 1998\n"
      "Datum;Uhrzeit;Dauer;Betrag\n"
      "09.04.1998;17:55:40;10:00;0,96\n"
      "\n"
      "Summe;;;0,96\n"
      "31.04.1998;10:00:00;1:00;0,12\n"
      "Seite 1 von 1\n");
  EXPECT_EQ(bill.headerLine, 2u);
  ASSERT_EQ(bill.calls.size(), 1u);
  // The header has no units column, so the field stays empty rather than becoming 0.
  EXPECT_FALSE(bill.calls[0].units);
  // The title above the header, the sum, a date that does not exist and the footer; not the empty line.
  EXPECT_EQ(bill.passedOver, (std::vector<std::size_t>{1, 5, 6, 7}));
}

TEST(Bill, AMissingColumnNamesTheHeaderAndWhatWasLookedFor) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Either units or an amount is enough, so the second message lists the names of both. The third
  // header lacks a start as well, but only the date is reported; its line is 3 because the empty
  // lines above it count.
  const Case cases[] = {
      {"Datum;Zeit;Dauer;Betrag\n",
       "bill.csv:1: the header \"Datum;Zeit;Dauer;Betrag\" has no column of the start: looked for time, start, "
       "Uhrzeit, Beginn"},
      {"date,time,duration,number\n",
       "bill.csv:1: the header \"date,time,duration,number\" has no column of the units or the amount: looked for "
       "units, Einheiten, Tarifeinheiten, amount, cost, Betrag, Preis"},
      {"\n\nWhen,Length\n", "bill.csv:3: the header \"When,Length\" has no column of the date: looked for date, Datum"},
  };
  for (const Case& each : cases) {
    std::string error;
    billOf(each.text, &error);
    EXPECT_EQ(error, each.error);
  }
}

TEST(Bill, NumbersAreComparedByTheirDigits) {
  const BillFile bill = billOf("Datum;Uhrzeit;Dauer;Betrag;Zielrufnummer\n09.04.1998;17:55;1:00;0,12;0191 / 011-2\n");
  ASSERT_EQ(bill.calls.size(), 1u);
  // Blanks, the slash and the hyphen are dropped, and the leading zero stays because the number is
  // kept as text.
  EXPECT_EQ(bill.calls[0].number, "01910112");
  EXPECT_TRUE(bill.has(BillColumn::number));
}

TEST(BillText, FieldsAsSpreadsheetsWriteThem) {
  // Two parts are minutes and seconds here but hours and minutes in clockOf: "1:35" is 95 seconds,
  // "07:05" is 25500.
  EXPECT_EQ(bill_text::lengthOf("0:01:35"), 95);
  EXPECT_EQ(bill_text::lengthOf("1:35"), 95);
  EXPECT_EQ(bill_text::lengthOf("95"), 95);
  EXPECT_FALSE(bill_text::lengthOf("1:75"));
  EXPECT_FALSE(bill_text::lengthOf("1,5"));
  EXPECT_FALSE(bill_text::dateOf("29.02.1999"));
  EXPECT_EQ(bill_text::dateOf("29.02.2000"), civilDays(29, 2, 2000));
  // A two-digit year can fall in either century: 05 is 2005, while the 98 in a bill above is 1998.
  EXPECT_EQ(bill_text::dateOf("01.01.05"), civilDays(1, 1, 2005));
  EXPECT_FALSE(bill_text::clockOf("24:00:00"));
  EXPECT_EQ(bill_text::clockOf("07:05"), 7 * 3600 + 5 * 60);
  EXPECT_EQ(bill_text::amountOf("-0,12"), -0.12);
  EXPECT_EQ(bill_text::amountOf("EUR 1.20"), 1.2);
  EXPECT_FALSE(bill_text::amountOf("Summe"));
  EXPECT_FALSE(bill_text::amountOf("1.2.3x4"));
}

TEST(Bill, TheCurrencyItsAmountsAreIn) {
  struct Case {
    const char* name;
    std::string text;
    std::string currency;
  };
  // The header of the amount column comes first, then what stands beside an amount. A bracketed
  // word that is no currency, or a currency in the header of another column, leaves the result
  // empty without failing the reading.
  const Case cases[] = {
      {"the header's brackets", "Datum;Beginn;Dauer;Betrag (EUR)\n05.04.1999;10:00;1:00;0,06\n", "EUR"},
      {"the header's words", "date,start,duration,Amount in DM\n05.04.1999,10:00,1:00,0.12\n", "DM"},
      {"the header's code", "date,start,duration,cost/DEM\n05.04.1999,10:00,1:00,0.12\n", "DEM"},
      {"beside an amount", "Datum;Beginn;Dauer;Betrag\n05.04.1999;10:00;1:00;0,06 \xE2\x82\xAC\n", "\xE2\x82\xAC"},
      {"before an amount", "Datum;Beginn;Dauer;Betrag\n05.04.1999;10:00;1:00;DM 0,12\n", "DM"},
      {"the header before the amounts", "Datum;Beginn;Dauer;Betrag (DM)\n05.04.1999;10:00;1:00;0,06 EUR\n", "DM"},
      {"a word that is no currency", "Datum;Beginn;Dauer;Betrag (brutto)\n05.04.1999;10:00;1:00;0,12\n", ""},
      {"a currency of another column", "Datum;Beginn;Dauer (DM);Einheiten\n05.04.1999;10:00;1:00;1\n", ""},
      {"none", "Datum;Beginn;Dauer;Betrag\n05.04.1999;10:00;1:00;0,12\n", ""},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(billOf(each.text).currency, each.currency) << each.name;
  }
}

}  // namespace
}  // namespace telmony
