/*
 * Pins how a month text is checked and completed, how the prompt consumes its input and which year
 * counts as the current one. A table of texts goes through monthTextIsValid and reportMonthOf. The
 * prompt tests feed selectReportMonth from a stream and compare the captured output and error text
 * character by character, so a change of wording in the prompt or its diagnostics shows up here.
 * The last test replaces the system's time and zone to check the turn of the year.
 */
#include "run/month.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "base/calendar.h"
#include "io/system_time.h"

namespace telmony {
namespace {

// A year no rule of the completion produces from a text, so a row shows where the year came from.
constexpr int kCurrentYear = 2031;

// One text with its expected reading. Where `valid` is false the test returns before it looks at
// month and year, so those rows just hold 0.
struct MonthTextCase {
  std::string text;
  bool valid;
  int month;
  int year;
};

// GoogleTest finds this by its name and argument type when it prints a parameter; the quotes make
// the empty text and the blank one visible.
void PrintTo(const MonthTextCase& row, std::ostream* out) { *out << '\'' << row.text << '\''; }

class MonthText : public testing::TestWithParam<MonthTextCase> {};

TEST_P(MonthText, IsCheckedAndCompletedLikeTheScannedNumbers) {
  const MonthTextCase& row = GetParam();
  // An ASSERT rather than an EXPECT: on a mismatch the test stops here, so a text found invalid is
  // not completed.
  ASSERT_EQ(monthTextIsValid(row.text), row.valid);
  if (!row.valid) return;
  const ReportMonth month = reportMonthOf(row.text, kCurrentYear);
  EXPECT_EQ(month.month, row.month);
  EXPECT_EQ(month.year, row.year);
}

// The rows sit at the edges of the completion: 89 becomes 2089 but 90 becomes 1990, and 189
// becomes 1900 + 189 = 2089, while 190, 1990 and 2090 are refused. A point without a number behind
// it, as in "4." or "4.x98", leaves the current year.
INSTANTIATE_TEST_SUITE_P(
    Table, MonthText,
    testing::Values(
        MonthTextCase{"4", true, 4, kCurrentYear}, MonthTextCase{"4.", true, 4, kCurrentYear},
        MonthTextCase{"4.98", true, 4, 1998}, MonthTextCase{"4.1998", true, 4, 1998},
        MonthTextCase{"04.98", true, 4, 1998}, MonthTextCase{"4.4", true, 4, 2004},
        MonthTextCase{"4.89", true, 4, 2089}, MonthTextCase{"4.90", true, 4, 1990},
        MonthTextCase{"4.150", true, 4, 2050}, MonthTextCase{"4.189", true, 4, 2089},
        MonthTextCase{"4.1991", true, 4, 1991}, MonthTextCase{"4.2089", true, 4, 2089},
        MonthTextCase{"12.5abc", true, 12, 2005}, MonthTextCase{"1.1", true, 1, 2001},
        // The point must follow the month directly; white space before each number is skipped.
        MonthTextCase{"4 .98", true, 4, kCurrentYear}, MonthTextCase{" 4. 98", true, 4, 1998},
        MonthTextCase{"+4.+98", true, 4, 1998}, MonthTextCase{"4.-", true, 4, kCurrentYear},
        MonthTextCase{"4.x98", true, 4, kCurrentYear},
        // Leading zeros do not make a number too large.
        MonthTextCase{"0000000000004.00000000001998", true, 4, 1998},
        // Numbers behind the scanned ones are never looked at, however large.
        MonthTextCase{"4.98.99999999999", true, 4, 1998}, MonthTextCase{"4 .99999999999", true, 4, kCurrentYear},
        MonthTextCase{"0", false, 0, 0}, MonthTextCase{"13", false, 0, 0}, MonthTextCase{"-4", false, 0, 0},
        MonthTextCase{"x4", false, 0, 0}, MonthTextCase{"", false, 0, 0}, MonthTextCase{" ", false, 0, 0},
        MonthTextCase{"+", false, 0, 0}, MonthTextCase{".98", false, 0, 0},
        MonthTextCase{"4.0", false, 0, 0}, MonthTextCase{"4.190", false, 0, 0},
        MonthTextCase{"4.1990", false, 0, 0}, MonthTextCase{"4.2090", false, 0, 0},
        MonthTextCase{"4.-98", false, 0, 0},
        // Numbers that do not fit an int, including ones whose low 32 bits would look valid
        // (4294967300 = 2^32 + 4, 4294967394 = 2^32 + 98).
        MonthTextCase{"4.99999999999", false, 0, 0}, MonthTextCase{"99999999999", false, 0, 0},
        MonthTextCase{"4294967300", false, 0, 0}, MonthTextCase{"-4294967292", false, 0, 0},
        MonthTextCase{"4.4294967394", false, 0, 0}, MonthTextCase{"4294967300.98", false, 0, 0},
        MonthTextCase{"4.2147483648", false, 0, 0}, MonthTextCase{"4.-2147483649", false, 0, 0}));

// The same refused text is reported under both kinds, which differ in one word of the message. A
// valid text must leave the error stream empty.
TEST(MonthTextWord, NamesTheSourceOfTheText) {
  const std::pair<DiagnosticKind, const char*> kinds[] = {{DiagnosticKind::invalidMonthInput, "input"},
                                                          {DiagnosticKind::invalidMonthArgument, "parameter"}};
  DiagnosticSink sink;
  for (const auto& [kind, word] : kinds) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(validateMonthText("13", kind, sink));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("\nError: Invalid ") + word + ": <13>\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(validateMonthText("4.98", kind, sink));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// The explicit lengths carry the NUL byte into the string: 4 + 1 + 11 = 16 characters. The digits
// behind it would make the year too large if they were read, and in the second text ".98" would
// turn the current year into 1998.
TEST(MonthTextAsCText, EndsAtTheFirstNulByte) {
  DiagnosticSink sink;
  EXPECT_TRUE(validateMonthText(std::string("4.98\0" "99999999999", 16), DiagnosticKind::invalidMonthArgument, sink));
  EXPECT_EQ(reportMonthOf(std::string("4\0.98", 5), kCurrentYear).year, kCurrentYear);
}

// Standard input of a prompt, made from the given bytes.
struct InputFile {
  // Initialized before the constructor's body runs, which writes to it. Closing a tmpfile also
  // removes it.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), &std::fclose};

  explicit InputFile(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    // Goes back to the first byte; C also requires a repositioning or a flush between writing to a
    // stream and reading from it.
    std::rewind(file.get());
  }
};

struct PromptRun {
  std::optional<ReportMonth> month;
  std::string out;
  std::string errors;
};

// Runs the prompt without a given text on `input`. Both captures start before the call and are
// collected after it, so `out` holds the prompts and `errors` the diagnostics, without their order
// relative to each other.
PromptRun prompt(std::FILE* input) {
  PromptRun run;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  DiagnosticSink sink;
  run.month = selectReportMonth(std::nullopt, input, kCurrentYear, 1, stdout, sink);
  run.out = testing::internal::GetCapturedStdout();
  run.errors = testing::internal::GetCapturedStderr();
  return run;
}

// Has to match the words in selectReportMonth exactly; the tests count the prompts by repeating
// it.
const std::string kPrompt = "Please enter month or month.year: ";

// The waiting line "13" would be refused if it were read. That its '1' is still the next character
// shows that the stream was not touched.
TEST(MonthPrompt, AGivenTextIsUsedWithoutReadingInput) {
  InputFile input("13\n");
  testing::internal::CaptureStdout();
  DiagnosticSink sink;
  const std::optional<ReportMonth> month =
      selectReportMonth(std::string("2.90"), input.file.get(), kCurrentYear, 1, stdout, sink);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(month);
  EXPECT_EQ(month->month, 2);
  EXPECT_EQ(month->year, 1990);
  EXPECT_EQ(std::fgetc(input.file.get()), '1');
}

// Three lines are read, hence three prompts: "13" and "x4" are refused and "4.98" is accepted. The
// single line feed at the end of the output follows the accepted answer only.
TEST(MonthPrompt, AsksAgainAfterEachInvalidLineAndStopsAtTheFirstValidOne) {
  InputFile input("13\nx4\r\n4.98\n5.99\n");
  const PromptRun run = prompt(input.file.get());
  ASSERT_TRUE(run.month);
  EXPECT_EQ(run.month->month, 4);
  EXPECT_EQ(run.month->year, 1998);
  EXPECT_EQ(run.out, kPrompt + kPrompt + kPrompt + "\n");
  EXPECT_EQ(run.errors, "\nError: Invalid input: <13>\n\nError: Invalid input: <x4>\n");
  // Only the line that was answered is consumed.
  EXPECT_EQ(std::fgetc(input.file.get()), '5');
}

// "13\r\r\n" loses one carriage return and keeps the other, "\r13\n" keeps its leading one, and
// "\r\n" becomes an empty line, which is refused like any invalid text.
TEST(MonthPrompt, DropsOnlyTheLineFeedAndACarriageReturnDirectlyBeforeIt) {
  InputFile input("13\r\r\n\r13\n\r\n4.98\r\n");
  const PromptRun run = prompt(input.file.get());
  ASSERT_TRUE(run.month);
  EXPECT_EQ(run.month->year, 1998);
  EXPECT_EQ(run.errors,
            "\nError: Invalid input: <13\r>\n\nError: Invalid input: <\r13>\n\nError: Invalid input: <>\n");
}

// Reading the long word in pieces would give more than one diagnostic and more prompts. The blanks
// before "5.98" are skipped as white space before a number, so the second line is valid.
TEST(MonthPrompt, ReadsLinesOfAnyLengthWhole) {
  const std::string longWord(5000, 'x');
  const std::string blanks(3000, ' ');
  InputFile input(longWord + "\n" + blanks + "5.98\n");
  const PromptRun run = prompt(input.file.get());
  ASSERT_TRUE(run.month);
  EXPECT_EQ(run.month->month, 5);
  EXPECT_EQ(run.month->year, 1998);
  EXPECT_EQ(run.out, kPrompt + kPrompt + "\n");
  EXPECT_EQ(run.errors, "\nError: Invalid input: <" + longWord + ">\n");
}

TEST(MonthPrompt, SeesALineAsTextUpToItsFirstNulByte) {
  // The literal is split after the first \0 because a 4 directly behind it would be taken as part
  // of the octal escape. The first line is reported as "13", without the 4 that follows the NUL
  // byte.
  InputFile input(std::string("13\0" "4\n4.98\0" "x\n", 13));
  const PromptRun run = prompt(input.file.get());
  ASSERT_TRUE(run.month);
  EXPECT_EQ(run.month->year, 1998);
  EXPECT_EQ(run.errors, "\nError: Invalid input: <13>\n");
}

// The end of input after "7.5" ends the line, not the prompt; only an end before a single
// character counts as no answer.
TEST(MonthPrompt, ALastLineWithoutLineFeedIsStillAnAnswer) {
  InputFile input("7.5");
  const PromptRun run = prompt(input.file.get());
  ASSERT_TRUE(run.month);
  EXPECT_EQ(run.month->month, 7);
  EXPECT_EQ(run.month->year, 2005);
  EXPECT_EQ(run.out, kPrompt + "\n");
}

TEST(MonthPrompt, InputThatEndsBeforeAValidLineEndsThePrompt) {
  struct Case {
    std::string input;
    std::string out;
    std::string errors;
  };
  // In "13\n0" the unfinished last line is still read and refused, and the third prompt then meets
  // the end. A lone "\n" is an invalid empty answer first, so it takes a second prompt to reach
  // the end.
  const Case cases[] = {
      {"", kPrompt, "\nError: No month entered.\n"},
      {"13\n0", kPrompt + kPrompt + kPrompt,
       "\nError: Invalid input: <13>\n\nError: Invalid input: <0>\n\nError: No month entered.\n"},
      {"\n", kPrompt + kPrompt, "\nError: Invalid input: <>\n\nError: No month entered.\n"},
  };
  for (const Case& c : cases) {
    InputFile input(c.input);
    const PromptRun run = prompt(input.file.get());
    EXPECT_FALSE(run.month) << c.input;
    EXPECT_EQ(run.out, c.out) << c.input;
    EXPECT_EQ(run.errors, c.errors) << c.input;
  }
}

// std::getc returns EOF for a failed read as well as for the end, so the prompt stops instead of
// asking forever.
TEST(MonthPrompt, AReadErrorEndsThePromptLikeTheEndOfInput) {
  // A stream opened for writing only fails every read.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> writeOnly{std::fopen("/dev/null", "w"), &std::fclose};
  ASSERT_TRUE(writeOnly);
  const PromptRun run = prompt(writeOnly.get());
  EXPECT_FALSE(run.month);
  EXPECT_EQ(run.errors, "\nError: No month entered.\n");
}

// Runs on the machine's real clock, so it can check no more than a plausible range.
TEST(CurrentLocalYear, IsAFourDigitYear) {
  const int year = currentLocalYear();
  EXPECT_GE(year, 2000);
  EXPECT_LE(year, 9999);
}

// The year of the machine's own calendar: New Year's Eve at 23:30 universal time is already the new
// year in Central Europe, still the old one in New York.
TEST(CurrentLocalYear, IsTheYearOfTheMachinesZone) {
  // In Berlin, an hour ahead, this is 00:30 on 1 January 2027, and in Tokyo 08:30; in New York it
  // is still 18:30 on 31 December.
  const std::int64_t eve = (civilDays(31, 12, 2026) * 86400) + 23 * 3600 + 30 * 60;
  const struct {
    const char* zone;
    int year;
  } cases[] = {{"Europe/Berlin", 2027}, {"UTC", 2026}, {"America/New_York", 2026}, {"Asia/Tokyo", 2027}};
  for (const auto& c : cases) {
    const FixedSystemTime machine(eve, c.zone);
    // Declared after `machine`, so it is destroyed first and the replacement ends while `machine`
    // still exists.
    const ScopedSystemTime fixed(machine);
    EXPECT_EQ(currentLocalYear(), c.year) << c.zone;
  }
}

}  // namespace
}  // namespace telmony
