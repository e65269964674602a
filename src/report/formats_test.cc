/*
 * Pins down, byte for byte, the text that the outputs write for CSV fields, JSON strings and
 * amounts. Plain CSV fields are tested for quoting alone, CSV names also for the guard against
 * formulas and for broken UTF-8. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "report/csv_output.h"
#include "report/host_result.h"
#include "report/json_output.h"

namespace telmony {
namespace {

TEST(CsvField, IsQuotedOnlyWhereItMustBe) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {
      {"nordnet", "nordnet"},        {"", ""},
      {"a,b", "\"a,b\""},            {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""},
      {"semi;colon", "semi;colon"},
  };
  for (const auto& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

// The expected fields fix the order of the steps: bytes are replaced first, then the first
// character decides on the apostrophe, then the quotes go around it all.
TEST(CsvNameField, OpensAsTextInASpreadsheetAndIsValidUtf8) {
  const struct {
    std::string name;
    std::string field;
  } cases[] = {
      {"home", "home"},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+49", "'+49"},
      {"-1+2", "'-1+2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tcmd", "'\tcmd"},
      // Control characters but the tab and the line feed become U+FFFD: a CR no longer guards.
      {"\r=1", "\xef\xbf\xbd=1"},
      {"esc\x1b[31m", "esc\xef\xbf\xbd[31m"},
      {"del\x7f c1\xc2\x85 nbsp\xc2\xa0", "del\xef\xbf\xbd c1\xef\xbf\xbd nbsp\xc2\xa0"},
      {"two\nlines\tand tab", "\"two\nlines\tand tab\""},
      {"a=b", "a=b"},
      {"'=x", "'=x"},
      {"", ""},
      {"Tag \xc3\xa4", "Tag \xc3\xa4"},
      {"bad \xff byte", "bad \xef\xbf\xbd byte"},
      {"-\xe2\x82", "'-\xef\xbf\xbd"},
      {"\xff,x", "\"\xef\xbf\xbd,x\""},
  };
  for (const auto& c : cases) EXPECT_EQ(csvNameField(c.name), c.field) << c.name;
}

// DEL passes unescaped, as JSON demands escapes only below U+0020. The cut sequence e2 82 must
// yield one U+FFFD, not one for each byte.
TEST(JsonString, EscapesAndReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(jsonString("say \"hi\"\\"), "\"say \\\"hi\\\"\\\\\"");
  EXPECT_EQ(jsonString("\x01\n"), "\"\\u0001\\n\"");
  EXPECT_EQ(jsonString("esc\x1b cr\r del\x7f"), "\"esc\\u001b cr\\r del\x7f\"");
  EXPECT_EQ(jsonString("Tag \xc3\xa4"), "\"Tag \xc3\xa4\"");
  EXPECT_EQ(jsonString("bad \xff byte"), "\"bad \xef\xbf\xbd byte\"");
  EXPECT_EQ(nlohmann::json::parse(jsonString("cut \xe2\x82")).get<std::string>(), "cut \xef\xbf\xbd");
}

TEST(Amounts, KeepTheCurrencysDecimalsAndStayValidJson) {
  EXPECT_EQ(formatAmount(0.6, 2), "0.60");
  EXPECT_EQ(formatAmount(51.24, 2), "51.24");
  // 12.5 is exact in binary, so this is a true tie, and it goes to the even digit.
  EXPECT_EQ(formatAmount(12.5, 0), "12");
  // 301 digits before the point, the point and two decimals.
  EXPECT_EQ(formatAmount(1e300, 2).size(), 304u);
  EXPECT_EQ(jsonAmount(0.6, 3), "0.600");
  EXPECT_EQ(jsonAmount(std::numeric_limits<double>::infinity(), 2), "null");
  EXPECT_EQ(jsonAmount(std::nan(""), 2), "null");
  EXPECT_DOUBLE_EQ(nlohmann::json::parse(jsonAmount(13.08, 2)).get<double>(), 13.08);
}

}  // namespace
}  // namespace telmony
