/*
 * Checks how log lines are read and placed in the report month, by setting the fast code against
 * slower, plainer versions of the same rules. Lines go through readConnectionFields and through a
 * reader built on sscanf; fields go through connectionRecordOf and through a computation that
 * moves by a day or a week at a time. Such a comparison shows a difference but not a mistake that
 * both sides share, so fixed expected values stand beside it. A change of the rules therefore has
 * to be made in the tested code, in its reference and in the tables. The random tests use fixed
 * seeds and count the accepted inputs.
 */
#include "accounting/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/calendar.h"

namespace telmony {
namespace {

// The plain way to read the fields: the standard formatted scanner on a C text. A "%d" whose
// number does not fit in an int leaves the line unusable; read through "%lld", a number too large
// even for that saturates and is caught the same way.
bool referenceFields(const std::string& line, ConnectionFields& fields) {
  // A C text ends at its first NUL, so strstr and sscanf see nothing behind it. That gives the
  // reference the same end of line that readConnectionFields promises.
  const char* text = line.c_str();
  // Each keyword is searched from the start of the line on its own, so the fields may stand in any
  // order and the first occurrence counts, even inside another word: "ENDDATE 30.04.1998" gives
  // END at 0 and DATE at 3.
  const char* date = std::strstr(text, "DATE");
  const char* start = std::strstr(text, "START");
  const char* end = std::strstr(text, "END");
  const char* duration = std::strstr(text, "DURATION");
  if (date == nullptr || start == nullptr || end == nullptr || duration == nullptr) return false;
  // A blank in the format matches any run of white space, none included, and %2d skips white space
  // before its number. A sign counts toward the width. In "123.4.1998" the day takes "12", the
  // next character is "3" and not the dot, and the result is 1 instead of 3.
  if (std::sscanf(date, "DATE %2d.%2d.%4d", &fields.day, &fields.month, &fields.year) != 3) return false;
  if (std::sscanf(start, "START %2d:%2d:%2d", &fields.startHour, &fields.startMinute, &fields.startSecond) != 3) {
    return false;
  }
  if (std::sscanf(end, "END %2d:%2d:%2d", &fields.endHour, &fields.endMinute, &fields.endSecond) != 3) return false;
  long long minutes = 0;
  long long seconds = 0;
  // sscanf counts conversions, so 2 is reached once the seconds are read, and what follows them
  // has no influence: "1min,30" is accepted without its "sec". The text between the numbers does
  // matter, as the second conversion comes after it: "1 min , 30 sec" stops at the blank before
  // the comma and gives 1.
  if (std::sscanf(duration, "DURATION %lld min, %lld sec", &minutes, &seconds) != 2) return false;
  // Must come before the casts: 4294967297 minutes would otherwise turn into 1 on the usual 32-bit
  // int. Both ends of the int range are still accepted.
  if (minutes < INT_MIN || minutes > INT_MAX || seconds < INT_MIN || seconds > INT_MAX) return false;
  fields.durationMinutes = static_cast<int>(minutes);
  fields.durationSeconds = static_cast<int>(seconds);
  return true;
}

// The fields go into a local that is dropped on failure, so numbers stored before a line was
// refused never enter the comparison. A refused line is simply nullopt on both sides.
std::optional<ConnectionFields> fastFields(const std::string& line) {
  ConnectionFields fields;
  if (!readConnectionFields(line, fields)) return std::nullopt;
  return fields;
}

std::optional<ConnectionFields> slowFields(const std::string& line) {
  ConnectionFields fields;
  if (!referenceFields(line, fields)) return std::nullopt;
  return fields;
}

// One text stands for the verdict and all eleven numbers, so a single comparison covers them and a
// failure shows both readings. With 32-bit ints the longest text has 11 numbers of 11 characters,
// 10 separators and the NUL: 132 characters, within the 200.
std::string describe(const std::optional<ConnectionFields>& f) {
  if (!f) return "no fields";
  char text[200];
  std::snprintf(text, sizeof text, "%d.%d.%d %d:%d:%d %d:%d:%d %d/%d", f->day, f->month, f->year, f->startHour,
                f->startMinute, f->startSecond, f->endHour, f->endMinute, f->endSecond, f->durationMinutes,
                f->durationSeconds);
  return text;
}

// Uses EXPECT, so a difference is reported with its line and the remaining lines still run.
void expectSameFields(const std::string& line) {
  const std::optional<ConnectionFields> fast = fastFields(line);
  const std::optional<ConnectionFields> slow = slowFields(line);
  EXPECT_EQ(describe(fast), describe(slow)) << "line: \"" << line << "\"";
}

// A readable rest of a line, so that the outcome of an entry depends on its DATE field alone. It
// is a plain pointer and has to be wrapped in std::string before it can be joined to a literal.
constexpr const char* kTail = " START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec";

TEST(ConnectionFields, ReadLikeTheFormattedScannerOnTrickyLines) {
  const std::string date = "DATE 30.04.1998";
  // The entries carry no expected result; both readers must agree, whether they accept or refuse.
  // In "+12.04.1998" the sign and the 1 fill the day's width, so the 2 stands where the dot
  // belongs and the line is refused. In "12.04.19987" the year is 1998 and the 7 is left unread.
  // Entries that hold a NUL are given with their length, since a std::string made from a bare
  // literal would end at the NUL.
  const std::vector<std::string> lines = {
      "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 min, 30 sec",
      "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 min, 30 sec\n",
      "DURATION 1 min, 30 sec END 00:01:00 START 23:59:30 DATE 30.04.1998",
      "date 30.04.1998 start 23:59:30 end 00:01:00 duration 1 min, 30 sec",
      // Blanks and tabs in every place, none included.
      "DATE30.04.1998START23:59:30END00:01:00DURATION1min,30sec",
      "DATE \t 30 .04.1998" + std::string(kTail),
      "DATE 30. 04.\t1998" + std::string(kTail),
      "DATE 30.04. \n\v\f\r 1998" + std::string(kTail),
      "DATE 1.4.1998 START 1:2:3 END 4:5:6 DURATION 7 min, 8 sec",
      "DATE 30.04.1998 START 23 :59:30 END 00:01:00 DURATION 1 min, 30 sec",
      "DATE 30.04.1998 START 23: 59 : 30 END 00:01:00 DURATION 1 min, 30 sec",
      "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION   1   min,   30 sec",
      "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1min,30",
      "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 min , 30 sec",
      "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 min,",
      "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 minutes, 30 sec",
      "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 Min, 30 sec",
      "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 sec",
      // Signs count toward the width.
      "DATE +1.-4.+998" + std::string(kTail),
      "DATE -9.-9.-999" + std::string(kTail),
      "DATE +12.04.1998" + std::string(kTail),
      "DATE 30.04.+1998" + std::string(kTail),
      "DATE 30.04.-1998" + std::string(kTail),
      "DATE + 1.04.1998" + std::string(kTail),
      "DATE +-1.04.1998" + std::string(kTail),
      "DATE -.04.1998" + std::string(kTail),
      "DATE 30.04.1998 START -1:-1:-1 END +9:+9:+9 DURATION -1 min, +1 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION +-1 min, 0 sec",
      // Widths cut numbers in the middle.
      "DATE 123.4.1998" + std::string(kTail),
      "DATE 1.234.1998" + std::string(kTail),
      "DATE 12.04.19987" + std::string(kTail),
      "DATE 012.04.1998" + std::string(kTail),
      "DATE 30.04.1998 START 123:00:00 END 10:30:00 DURATION 30 min, 0 sec",
      "DATE 30.04.1998 START 10:00:123 END 10:30:00 DURATION 30 min, 0 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 000000000000030 min, 0000000000000 sec",
      // Missing or wrong separators, missing numbers.
      "DATE 30-04-1998" + std::string(kTail),
      "DATE 30.04" + std::string(kTail),
      "DATE 30.04." + std::string(kTail),
      "DATE" + std::string(kTail),
      "DATE 30.04.1998 START 10.00.00 END 10:30:00 DURATION 30 min, 0 sec",
      "DATE 30.04.1998 START 10:00 END 10:30:00 DURATION 30 min, 0 sec",
      "DATE 30.04.1998 START 1000:00 END 10:30:00 DURATION 30 min, 0 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30 DURATION 30 min, 0 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION min, 0 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 30 min, sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00",
      "START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec",
      "",
      "DATE",
      "DURATIO",
      "EN",
      // Keywords inside other words, and repeated keywords: the first occurrence counts.
      "ENDDATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec",
      "UPDATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec",
      "RESTART 10:00:00 DATE 30.04.1998 END 10:30:00 DURATION 30 min, 0 sec",
      "SENDING DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec",
      "DATE 30.04.1998 START 10:00:00 START 11:00:00 END 10:30:00 DURATION 30 min, 0 sec",
      "DATE 01.01.1990 DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec",
      "DATE x DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec",
      "DURATIONDATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec",
      "DATE 30.04.1998 START 10:00:00 ENDURATION 5 min, 0 sec END 10:30:00",
      "DATE 30.04.1998 STARTEND 10:00:00 START 11:00:00 DURATION 30 min, 0 sec",
      "DDATE 30.04.1998 SSTART 10:00:00 EEND 10:30:00 DDURATION 30 min, 0 sec",
      "Connect: DATE 30.04.1998, START 10:00:00, END 10:30:00, DURATION 30 min, 0 sec.",
      // Numbers at and past the int range.
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 2147483647 min, 2147483647 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION -2147483648 min, -2147483648 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 2147483648 min, 0 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 0 min, 2147483648 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION -2147483649 min, 0 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 0 min, -2147483649 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 99999999999999999999999 min, 0 sec",
      "DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 4294967297 min, 0 sec",
      // A NUL ends the line.
      std::string("DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec\0x", 67),
      std::string("DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 3\0 min, 0 sec", 67),
      std::string("DATE 30.04.1998 START 10:00:00 END\0 10:30:00 DURATION 30 min, 0 sec", 67),
  };
  for (const std::string& line : lines) expectSameFields(line);

  // A few lines read to the expected numbers, so that the table cannot pass on two equal faults.
  ASSERT_EQ(describe(fastFields("DURATION 1 min, 30 sec END 00:01:00 START 23:59:30 DATE 30.04.1998")),
            "30.4.1998 23:59:30 0:1:0 1/30");
  // No range is checked while reading, so the month stays -4. The sign uses one place of the
  // width, which leaves three digits for the year.
  ASSERT_EQ(describe(fastFields("DATE +1.-4.+998" + std::string(kTail))), "1.-4.998 10:0:0 10:30:0 30/0");
  // One more than the largest 32-bit int: the whole line is refused, and the number neither wraps
  // round nor is cut to the limit.
  ASSERT_EQ(describe(fastFields("DATE 30.04.1998 START 10:00:00 END 10:30:00 DURATION 2147483648 min, 0 sec")),
            "no fields");
}

// Every single character of a usual line changed to each character that matters to the scanner.
TEST(ConnectionFields, ReadLikeTheFormattedScannerOnEveryChangeOfOneCharacter) {
  const std::string usual = "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 min, 30 sec\n";
  // An array of characters and not a C text: the loop below visits its last element, the NUL, like
  // the others.
  const char replacements[] = {' ', '\t', 'x', '0', '9', '+', '-', '.', ':', ',', 'D', 'E', 'S', 'N', '\0'};
  for (std::size_t at = 0; at < usual.size(); ++at) {
    for (const char c : replacements) {
      std::string line = usual;
      line[at] = c;
      // Three lines for each place: the character replaced, the line cut off before it, and the
      // character inserted there, which shifts all that follows by one. The cut at 0 gives the
      // empty line, and the cut at the last place gives the usual line without its line feed.
      expectSameFields(line);
      expectSameFields(line.substr(0, at));
      expectSameFields(usual.substr(0, at) + c + usual.substr(at));
    }
  }
}

// Lines of the usual layout up to "DURATION", followed by every combination of the pieces that the
// duration's text can hold: numbers of one to thirteen digits (past an int as well), signs, other
// blanks, the words and comma changed or cut short, and the line ending right behind a number or
// a few words later.
TEST(ConnectionFields, ReadLikeTheFormattedScannerOnDurationsOfTheUsualLayout) {
  // The digits up to here stand in the fixed places of log_layout::kUsual, so the differences
  // between the lines below lie in the duration alone.
  const std::string head = "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION";
  const std::vector<std::string> leads = {" ", "", "  ", "\t", " +", " -", " x"};
  // Nine digits fit in a 32-bit int whatever they are; with ten it depends on the value, as the
  // pair 2147483647 and 2147483648 shows. The byte \xb9 is outside ASCII and negative where char
  // is signed; it has to end the number like the "a" in "12a". As minutes such a piece spoils the
  // line, as seconds it reads as 3 or 12.
  const std::vector<std::string> numbers = {"0",         "7",          "42",         "1234567",       "12345678",
                                            "000000001", "999999999",  "1000000000", "2147483647",    "2147483648",
                                            "3\xb9",     "0000000000042", "12a",     ""};
  // The last two put a sign before the seconds: " min, -" with "7" reads as -7, but with an empty
  // number, or with a sign from nowhere else to attach to, there is nothing to read.
  const std::vector<std::string> middles = {" min, ",  " min,",  "min, ",   " min,  ",  " min,\t",
                                            " min ,",  " mi, ",  "  min, ", " min, -", " min, +"};
  // The last two have digits right behind a NUL. They must not join the seconds: "42", NUL, "9"
  // reads as 42 and not as 429. std::string(1, '\0') is needed because a NUL at the start of a
  // literal would make the piece empty.
  const std::vector<std::string> ends = {" sec\n", "\n", "", " sec", " sec, 1998 connection\n",
                                         std::string(1, '\0') + "9", std::string(1, '\0') + "9 sec, 1998 connection"};
  // 7 leads, 14 minutes, 10 middles, 14 seconds and 7 ends make 96040 lines, so one more entry in
  // a list adds thousands of them.
  for (const std::string& lead : leads) {
    for (const std::string& minutes : numbers) {
      for (const std::string& middle : middles) {
        for (const std::string& seconds : numbers) {
          for (const std::string& end : ends) expectSameFields(head + lead + minutes + middle + seconds + end);
        }
      }
    }
  }
}

// Random lines built from the pieces that matter to the scanner, from a fixed seed.
TEST(ConnectionFields, ReadLikeTheFormattedScannerOnRandomLines) {
  // The fixed seed lets a failing line come up again in the next run of the same build. The
  // generator's numbers are set by the standard, but the distributions, std::shuffle and the order
  // in which the operands of + are evaluated are not, so another toolchain may draw other lines.
  std::mt19937 random(19980430);
  // The blank is listed twice and so comes up twice as often as any other piece.
  const std::vector<std::string> pieces = {
      "DATE", "START", "END", "DURATION", "min", "sec", ",", ".", ":", " ", " ", "\t", "+", "-", "0", "1", "7", "9",
      "12", "30", "123", "1998", "2147483647", "2147483648", "-2147483648", "99999999999", "x", "ENDDATE", "\r",
      std::string(1, '\0')};
  // An index from 0 to n - 1. n must be at least 1, because 0 - 1 wraps round to the largest
  // size_t.
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  const auto number = [&] {
    static const char* const numbers[] = {"0", "5", "12", "30", "+1", "-9", "99", "-0"};
    static const char* const longer[] = {"123", "007", "1998", "+12"};
    static const char* const broken[] = {"- 1", "+", "", "-", "+-2", "x"};
    // One number in 20 is broken and two in 20 are longer than a two-digit field takes. A line
    // needs eleven readable numbers, so a much larger share of broken ones would leave few
    // accepted lines to compare.
    const std::size_t kind = pick(20);
    if (kind == 0) return std::string(broken[pick(std::size(broken))]);
    if (kind <= 2) return std::string(longer[pick(std::size(longer))]);
    return std::string(numbers[pick(std::size(numbers))]);
  };
  const auto blank = [&] {
    static const char* const blanks[] = {"", "", " ", "  ", "\t", " \t "};
    return std::string(blanks[pick(std::size(blanks))]);
  };
  const auto separator = [&](char usual) {
    // One separator in 16 is drawn from the others, but that list holds the usual character too.
    // For the dot, 1 draw in 5 is right again, so about 1 separator in 20 really differs.
    static const char others[] = {'.', ':', ',', ' ', '-'};
    return pick(16) == 0 ? std::string(1, others[pick(std::size(others))]) : std::string(1, usual);
  };
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    // A quarter of the lines, 5000, are built without any order, from 0 to 29 pieces, the empty
    // line included.
    if (i % 4 == 0) {
      // Soup of pieces.
      const std::size_t count = pick(30);
      for (std::size_t k = 0; k < count; ++k) line += pieces[pick(pieces.size())];
    } else {
      // The four fields in a random order, each with perturbed numbers and separators.
      std::vector<std::string> fields = {
          "DATE" + blank() + number() + separator('.') + blank() + number() + separator('.') + blank() + number(),
          "START" + blank() + number() + separator(':') + number() + separator(':') + number(),
          "END" + blank() + number() + separator(':') + blank() + number() + separator(':') + number(),
          "DURATION" + blank() + (pick(5) == 0 ? pieces[pick(pieces.size())] : number()) + blank() +
              (pick(6) == 0 ? "mi" : "min") + separator(',') + blank() + number() + " sec"};
      std::shuffle(fields.begin(), fields.end(), random);
      // About one field in three is followed by no blank, so the next keyword can stand directly
      // behind it, as in "END 1:2:3DATE".
      for (const std::string& field : fields) line += field + (pick(3) == 0 ? "" : " ");
    }
    const std::optional<ConnectionFields> fast = fastFields(line);
    const std::optional<ConnectionFields> slow = slowFields(line);
    // Stops at the first difference, unlike the EXPECT of expectSameFields, since thousands of
    // similar lines may follow.
    ASSERT_EQ(describe(fast), describe(slow)) << "line: \"" << line << "\"";
    if (fast) ++accepted;
  }
  // Enough of the lines must get through to all four fields for the comparison to mean something.
  EXPECT_GT(accepted, 1500);
}

// `expected` counts as ConnectionRecord does: seconds from a Sunday, days from 1 January of
// `year`. It is compared for accepted lines only, so refused ones leave it empty. billingDay
// stands last so that the cases of a calendar month can omit it.
struct RecordCase {
  const char* what;
  std::string line;
  int month;
  int year;
  bool accepted;
  ConnectionRecord expected;
  int billingDay = 1;
};

const std::string kTypical = "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 min, 30 sec";
// 1500 minutes are 25 hours, but the clock times are one hour apart. The shortfall of 86400
// seconds is more than half a day and moves the end on by one day, to 1 May 23:00. April is
// charged up to 431999, the last second of Thursday, and May from 432000.
const std::string kTwentyFiveHours = "DATE 30.04.1998 START 22:00:00 END 23:00:00 DURATION 1500 min, 0 sec";
// 31 January 1998 is a Saturday, so the end on Sunday 21:00 is second 680400, past the week's
// 604800. February's part starts at 604800 and is folded back by a week to run from 0 to 75600;
// January's part ends at 604799.
const std::string kWeekFold = "DATE 31.01.1998 START 20:00:00 END 21:00:00 DURATION 1500 min, 0 sec";
// Here the end moves twice: once because 01:00 is before 23:00, and once for the whole day in the
// 26 hours. The end day has to become 121; with 120, the clipping for April would leave the end on
// 1 May, and that day would be charged in both months.
const std::string kTwoMidnights = "DATE 30.04.1998 START 23:00:00 END 01:00:00 DURATION 1560 min, 0 sec";
// 2147483647 * 61 seconds, some 1.5 million days. The sum needs 64 bits. In a month it covers,
// such as December 2089, the record runs over 31 days, and its end lies far beyond one week.
const std::string kLongest = "DATE 30.04.1998 START 10:00:00 END 11:00:00 DURATION 2147483647 min, 2147483647 sec";
// Counted from 1 January 1990 this connection begins on day -1 and ends on day 1, so it covers a
// start before the first day together with a roll-over.
const std::string kNewYearsEve1989 = "DATE 31.12.1989 START 22:00:00 END 02:00:00 DURATION 1680 min, 0 sec";

constexpr std::int64_t kDay = 86400;

TEST(ConnectionRecord, LinesGiveTheRecordsOfTheReportMonth) {
  // The limit of half a day is strict. For noon to noon with 2160 minutes the roll-over gives
  // 86400 of 129600 seconds; the 43200 left add no day. One second more leaves 43201 and adds a
  // whole day, and the end day goes from 104 to 106, since the rolled-over midnight then counts as
  // well.
  const RecordCase cases[] = {
      // 30 April 1998 is a Thursday, day 119.
      {"typical line", kTypical, 4, 1998, true, {431970, 345660 + kDay, 119, 119}},
      {"typical line, next month", kTypical, 5, 1998, false, {}},
      {"fields in reverse order", "DURATION 1 min, 30 sec END 00:01:00 START 23:59:30 DATE 30.04.1998", 4, 1998,
       true, {431970, 432060, 119, 119}},
      {"lower-case keywords", "date 30.04.1998 start 23:59:30 end 00:01:00 duration 1 min, 30 sec", 4, 1998, false,
       {}},
      // 1 April 1998 is a Wednesday, day 90.
      {"one-digit day and month", "DATE 1.4.1998 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec", 4, 1998, true,
       {3 * kDay + 36000, 3 * kDay + 37800, 90, 90}},
      {"two-digit day and month", "DATE 01.04.1998 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec", 4, 1998,
       true, {3 * kDay + 36000, 3 * kDay + 37800, 90, 90}},
      {"two-digit year", "DATE 01.04.98 START 10:00:00 END 10:30:00 DURATION 30 min, 0 sec", 4, 1998, false, {}},
      // 15 April 1998 is a Wednesday, day 104.
      // END equal to START: a failed dial lasts no time, a connection of half a day or more a day.
      {"END equal to START, no duration, lasts no time",
       "DATE 15.04.1998 START 12:00:00 END 12:00:00 DURATION 0 min, 0 sec", 4, 1998, true,
       {3 * kDay + 43200, 3 * kDay + 43200, 104, 104}},
      {"END equal to START, a second short of half a day, lasts no time",
       "DATE 15.04.1998 START 12:00:00 END 12:00:00 DURATION 719 min, 59 sec", 4, 1998, true,
       {3 * kDay + 43200, 3 * kDay + 43200, 104, 104}},
      {"END equal to START, half a day, lasts a day",
       "DATE 15.04.1998 START 12:00:00 END 12:00:00 DURATION 720 min, 0 sec", 4, 1998, true,
       {3 * kDay + 43200, 4 * kDay + 43200, 104, 104}},
      {"END equal to START, a day, lasts a day", "DATE 15.04.1998 START 12:00:00 END 12:00:00 DURATION 1440 min, 0 sec",
       4, 1998, true, {3 * kDay + 43200, 4 * kDay + 43200, 104, 104}},
      {"END equal to START, negative duration, lasts no time",
       "DATE 15.04.1998 START 12:00:00 END 12:00:00 DURATION -1440 min, 0 sec", 4, 1998, true,
       {3 * kDay + 43200, 3 * kDay + 43200, 104, 104}},
      {"END a second before START, no duration, lasts a day",
       "DATE 15.04.1998 START 12:00:00 END 11:59:59 DURATION 0 min, 0 sec", 4, 1998, true,
       {3 * kDay + 43200, 4 * kDay + 43199, 104, 104}},
      {"failed dial at midnight of the month's last day stays in it",
       "DATE 30.04.1998 START 00:00:00 END 00:00:00 DURATION 0 min, 0 sec", 4, 1998, true,
       {4 * kDay, 4 * kDay, 119, 119}},
      {"failed dial on New Year's Eve", "DATE 31.12.1998 START 23:59:59 END 23:59:59 DURATION 0 min, 0 sec", 12, 1998,
       true, {4 * kDay + 86399, 4 * kDay + 86399, 364, 364}},
      {"a day and a half adds no day", "DATE 15.04.1998 START 12:00:00 END 12:00:00 DURATION 2160 min, 0 sec", 4,
       1998, true, {3 * kDay + 43200, 4 * kDay + 43200, 104, 104}},
      {"one second more adds a day", "DATE 15.04.1998 START 12:00:00 END 12:00:00 DURATION 2160 min, 1 sec", 4, 1998,
       true, {3 * kDay + 43200, 5 * kDay + 43200, 104, 106}},
      {"duration just above the clock times", "DATE 15.04.1998 START 12:00:00 END 12:30:00 DURATION 30 min, 1 sec",
       4, 1998, true, {3 * kDay + 43200, 3 * kDay + 45000, 104, 104}},
      {"25 hours, April", kTwentyFiveHours, 4, 1998, true, {424800, 431999, 119, 119}},
      {"25 hours, May", kTwentyFiveHours, 5, 1998, true, {432000, 514800, 120, 120}},
      {"week fold, February", kWeekFold, 2, 1998, true, {0, 75600, 31, 31}},
      {"week fold, January", kWeekFold, 1, 1998, true, {590400, 604799, 30, 30}},
      {"31 April is 1 May, not April", "DATE 31.04.1998 START 10:00:00 END 11:00:00 DURATION 60 min, 0 sec", 4, 1998,
       false, {}},
      {"31 April is Friday 1 May", "DATE 31.04.1998 START 10:00:00 END 11:00:00 DURATION 60 min, 0 sec", 5, 1998,
       true, {5 * kDay + 36000, 5 * kDay + 39600, 120, 120}},
      {"31 December of the year before", "DATE 31.12.1997 START 10:00:00 END 11:00:00 DURATION 60 min, 0 sec", 1,
       1998, false, {}},
      // A midnight crossing without a day from the duration belongs to the month of DATE.
      {"over New Year, January", "DATE 31.12.1997 START 23:00:00 END 01:00:00 DURATION 120 min, 0 sec", 1, 1998,
       false, {}},
      {"over New Year, December", "DATE 31.12.1997 START 23:00:00 END 01:00:00 DURATION 120 min, 0 sec", 12, 1997,
       true, {3 * kDay + 82800, 4 * kDay + 3600, 364, 364}},
      // From Thursday 30 April 23:00 to Saturday 2 May 01:00: 1 May is charged in May only.
      {"two midnights, April", kTwoMidnights, 4, 1998, true, {428400, 431999, 119, 119}},
      {"two midnights, May", kTwoMidnights, 5, 1998, true, {432000, 522000, 120, 121}},
      {"end before start", "DATE 30.04.1998 START 23:59:59 END 00:00:-5 DURATION 0 min, 0 sec", 4, 1998, false, {}},
      {"end before start, with a duration", "DATE 30.04.1998 START 23:59:59 END 00:00:-5 DURATION 0 min, 30 sec", 4,
       1998, false, {}},
      // The largest durations: millions of days, clipped to the month.
      {"longest duration, April 1998", kLongest, 4, 1998, true, {381600, 431999, 119, 119}},
      {"longest duration, January 1990", kLongest, 1, 1990, false, {}},
      {"longest duration, December 2089", kLongest, 12, 2089, true, {4 * kDay, 34 * kDay + 86399, 334, 364}},
      {"most negative duration", "DATE 30.04.1998 START 10:00:00 END 11:00:00 DURATION -2147483648 min, "
       "-2147483648 sec", 4, 1998, true, {381600, 385200, 119, 119}},
      {"minutes past the int range", "DATE 30.04.1998 START 10:00:00 END 11:00:00 DURATION 2147483648 min, 0 sec", 4,
       1998, false, {}},
      {"seconds past the int range", "DATE 30.04.1998 START 10:00:00 END 11:00:00 DURATION 0 min, 2147483648 sec",
       4, 1998, false, {}},
      // Sunday 31 December 1989 22:00 to Tuesday 2 January 1990 02:00.
      {"over New Year 1990, January", kNewYearsEve1989, 1, 1990, true, {kDay, 2 * kDay + 7200, 0, 1}},
      {"over New Year 1990, December", kNewYearsEve1989, 12, 1989, true, {79200, 86399, 364, 364}},
      // 31 December 2089 is a Saturday.
      {"New Year's Eve 2089", "DATE 31.12.2089 START 23:30:00 END 00:30:00 DURATION 60 min, 0 sec", 12, 2089, true,
       {6 * kDay + 84600, 7 * kDay + 1800, 364, 364}},
      {"New Year's Eve 2089 into 2090", "DATE 31.12.2089 START 22:00:00 END 02:00:00 DURATION 1680 min, 0 sec", 12,
       2089, true, {6 * kDay + 79200, 6 * kDay + 86399, 364, 364}},
      // 0 May is 30 April; both clock times carry into Friday, the day after DATE.
      {"out-of-range fields carry", "DATE 0.5.1998 START 24:00:00 END 23:59:60 DURATION 1440 min, 0 sec", 4, 1998,
       true, {5 * kDay, 6 * kDay, 119, 119}},
      {"out-of-range fields carry, next month", "DATE 0.5.1998 START 24:00:00 END 23:59:60 DURATION 1440 min, 0 sec",
       5, 1998, false, {}},
      {"out-of-range fields equal after the carry", "DATE 0.5.1998 START 24:00:00 END 23:59:60 DURATION 0 min, 0 sec",
       4, 1998, true, {5 * kDay, 5 * kDay, 119, 119}},
      // Billing periods from the 15th: 15.04.1998 (day 104) to 14.05.1998 (day 133).
      {"period, dated in its second month", "DATE 14.05.1998 START 10:00:00 END 11:00:00 DURATION 60 min, 0 sec", 4,
       1998, true, {4 * kDay + 36000, 4 * kDay + 39600, 133, 133}, 15},
      {"period, the day before it", "DATE 14.04.1998 START 10:00:00 END 11:00:00 DURATION 60 min, 0 sec", 4, 1998,
       false, {}, 15},
      {"period, the day after it", "DATE 15.05.1998 START 10:00:00 END 11:00:00 DURATION 60 min, 0 sec", 4, 1998,
       false, {}, 15},
      // Thursday 14 May 23:00 to Friday 00:30: the period of its DATE charges it whole.
      {"period, past its last midnight", "DATE 14.05.1998 START 23:00:00 END 00:30:00 DURATION 90 min, 0 sec", 4,
       1998, true, {4 * kDay + 82800, 5 * kDay + 1800, 133, 133}, 15},
      {"next period, not this one", "DATE 14.05.1998 START 23:00:00 END 00:30:00 DURATION 90 min, 0 sec", 5, 1998,
       false, {}, 15},
      // Whole days from the duration are cut at the period's first midnight.
      {"period, begun the day before", "DATE 14.04.1998 START 22:00:00 END 23:00:00 DURATION 1500 min, 0 sec", 4,
       1998, true, {3 * kDay, 3 * kDay + 82800, 104, 104}, 15},
      // Across the year's end: day numbers of 1998 run on into January 1999 (1 January 1999 is day 365).
      {"period into the next year", "DATE 06.01.1999 START 10:00:00 END 11:00:00 DURATION 60 min, 0 sec", 12, 1998,
       true, {3 * kDay + 36000, 3 * kDay + 39600, 370, 370}, 15},
      {"period into the next year, its last day", "DATE 14.01.1999 START 23:30:00 END 00:30:00 DURATION 60 min, 0 sec",
       12, 1998, true, {4 * kDay + 84600, 5 * kDay + 1800, 378, 378}, 15},
  };
  for (const RecordCase& c : cases) {
    ConnectionRecord record;
    const bool accepted = parseConnectionLine(c.line, record, reportDaysOf({.month = c.month, .year = c.year, .billingDay = c.billingDay}));
    // The verdict is settled first: a refused line leaves the record unfilled, so there is nothing
    // to compare after it.
    ASSERT_EQ(accepted, c.accepted) << c.what;
    if (!accepted) continue;
    EXPECT_EQ(record.startSecond, c.expected.startSecond) << c.what;
    EXPECT_EQ(record.endSecond, c.expected.endSecond) << c.what;
    EXPECT_EQ(record.startDay, c.expected.startDay) << c.what;
    EXPECT_EQ(record.endDay, c.expected.endDay) << c.what;
  }
}

// The record computed the long way: the calendar's own functions, and a day or a week at a time.
bool referenceRecord(const ConnectionFields& f, ConnectionRecord& record, int month, int year, int billingDay) {
  // The arguments run from the second up to the year. Both times take the date of DATE, as the log
  // gives no date for END.
  std::int64_t startSecond = secondsOfWeek(f.startSecond, f.startMinute, f.startHour, f.day, f.month, f.year);
  std::int64_t endSecond = secondsOfWeek(f.endSecond, f.endMinute, f.endHour, f.day, f.month, f.year);
  // Counted from the report year and not from the year of DATE, so an earlier date gives a
  // negative day.
  std::int64_t startDay = daysBetween(1, 1, year, f.day, f.month, f.year);
  std::int64_t endDay = startDay;
  const std::int64_t duration = std::int64_t{f.durationMinutes} * 60 + f.durationSeconds;
  // The rule of endRollsOver is written out again and not called, so that a change to it shows up
  // as a difference here.
  const bool rolledOver = endSecond < startSecond || (endSecond == startSecond && duration >= 43200);
  if (rolledOver) endSecond += kDay;
  bool addedDays = false;
  // One pass for each whole day that the tested code gets by a division. A shortfall of 129600
  // takes one pass and leaves 43200, which ends the loop; 129601 takes two. The division gives the
  // same: (129600 - 43200 + 86399) / 86400 is 1, and with 129601 it is 2.
  while (startSecond + duration - endSecond > 43200) {
    endSecond += kDay;
    ++endDay;
    addedDays = true;
  }
  // A roll-over alone leaves the end day on the day of DATE, so a call past midnight on the last
  // day stays whole in its month. Once the duration adds days, the end day must be the true
  // calendar day, and the midnight is counted after all.
  if (rolledOver && addedDays) ++endDay;
  const std::int64_t firstDay = daysBetween(1, 1, year, billingDay, month, year);
  // The day before the billing day of the next month. December goes over to January of the next
  // year explicitly, where reportDaysOf passes month 13 to the calendar. With billing day 15,
  // April 1998 runs from day 104 to day 133.
  const std::int64_t lastDay = (month == 12 ? daysBetween(1, 1, year, billingDay, 1, year + 1)
                                            : daysBetween(1, 1, year, billingDay, month + 1, year)) -
                               1;
  if (startDay > lastDay || endDay < firstDay) return false;
  if (startDay < firstDay) {
    // The start moves to midnight of the first day. Tuesday 22:00 is 252000; one day later is
    // 338400, and cutting to whole days gives 259200, Wednesday 00:00. Plain division matches the
    // floorDiv of the tested code as long as the value is not negative.
    startSecond += (firstDay - startDay) * kDay;
    startSecond = startSecond / kDay * kDay;
    startDay = firstDay;
  }
  if (endDay > lastDay) {
    // The end moves to the last second of the last day, 23:59:59. For the 25 hours from 30 April,
    // 514800 less a day is 428400, whose day ends at 431999.
    endSecond -= (endDay - lastDay) * kDay;
    endSecond = endSecond / kDay * kDay + kDay - 1;
    endDay = lastDay;
  }
  // Both times move by the same weeks, so the length is kept. The start ends up within one week,
  // while the end may stay beyond it.
  while (startSecond >= 7 * kDay) {
    startSecond -= 7 * kDay;
    endSecond -= 7 * kDay;
  }
  // The extra day does not always bring the end past the start. On a Thursday, START 23:59:59 is
  // 431999, and END 00:00:-5 with its day added is 431995, four seconds too early.
  if (endSecond < startSecond) return false;
  record = {startSecond, endSecond, startDay, endDay};
  return true;
}

TEST(ConnectionRecord, MatchesTheStepByStepComputationOnRandomFields) {
  std::mt19937 random(20890101);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // Mostly ordinary values near the report month, sometimes any value the fields can hold.
  const auto field = [&](int low, int high, int wildLow, int wildHigh) {
    // About one field in ten comes from the wide range. With eleven fields to a case, ordinary and
    // odd values often meet in the same one.
    return between(0, 9) == 0 ? between(wildLow, wildHigh) : between(low, high);
  };
  int accepted = 0;
  // Billing days are drawn up to 28, a day that every month has.
  for (int i = 0; i < 20000; ++i) {
    const int month = between(1, 12);
    const int year = between(1990, 2089);
    // Calendar months and billing periods alike.
    const int billingDay = between(0, 1) == 0 ? 1 : between(2, 28);
    ConnectionFields f;
    f.day = field(1, 31, -9, 99);
    // The ordinary range already reaches month 0 in January and month 13 in December, so the carry
    // into the neighbouring year is covered without a wild value.
    f.month = field(month - 1, month + 1, -9, 99);
    f.year = field(year - 1, year, year - 2, year + 1);
    f.startHour = field(0, 23, -9, 99);
    f.startMinute = field(0, 59, -9, 99);
    f.startSecond = field(0, 59, -9, 99);
    f.endHour = field(0, 23, -9, 99);
    f.endMinute = field(0, 59, -9, 99);
    f.endSecond = field(0, 59, -9, 99);
    // The wild ranges also limit the work of the reference: 100000 minutes and 3000000 seconds are
    // 9000000 seconds, about 104 passes of its daily loop. Durations near the int limits would
    // need over a million passes and are left to the table above.
    f.durationMinutes = field(0, 3000, -100000, 100000);
    f.durationSeconds = field(0, 59, -3000000, 3000000);
    ConnectionRecord fast;
    ConnectionRecord slow;
    const bool fastAccepted = connectionRecordOf(f, fast, reportDaysOf({.month = month, .year = year, .billingDay = billingDay}));
    ASSERT_EQ(fastAccepted, referenceRecord(f, slow, month, year, billingDay)) << i;
    if (!fastAccepted) continue;
    ++accepted;
    ASSERT_EQ(fast.startSecond, slow.startSecond) << i;
    ASSERT_EQ(fast.endSecond, slow.endSecond) << i;
    ASSERT_EQ(fast.startDay, slow.startDay) << i;
    ASSERT_EQ(fast.endDay, slow.endDay) << i;
    // What the charging relies on.
    ASSERT_GE(fast.startSecond, 0);
    // Only the start is held to one week; the end has no such limit.
    ASSERT_LT(fast.startSecond, 7 * kDay);
    // Equal seconds are allowed: a failed dial has its end at its start and is still a record.
    ASSERT_LE(fast.startSecond, fast.endSecond);
    ASSERT_LE(fast.startDay, fast.endDay);
  }
  // Two refusals agree without comparing a single number, so enough cases must be accepted for the
  // test to mean anything.
  EXPECT_GT(accepted, 2000);
}

// The facts are noted before the month's bounds are applied, so they must be right even when the
// call returns false. In the case of 31 April the date carries to 1 May and 25 o'clock to 2 May
// 01:00; END 01:10, still on 1 May, rolls over to 2 May, which leaves 600 seconds.
TEST(ConnectionRecord, FactsPlaceTheConnectionBeforeTheMonthsBounds) {
  struct Case {
    const char* name;
    ConnectionFields fields;
    // What the clock times and whole days give, not what DURATION says: the case that ends a
    // second before its start logs 1 second and is charged 86399.
    std::int64_t charged;
    bool rolledOver, dateCarried, startCarried, endCarried;
  };
  // day, month, year, start h m s, end h m s, duration min s
  const std::vector<Case> cases = {
      {"usual", {7, 4, 1998, 10, 0, 0, 10, 10, 0, 10, 0}, 600, false, false, false, false},
      {"over midnight", {7, 4, 1998, 23, 50, 0, 0, 10, 0, 20, 0}, 1200, true, false, false, false},
      {"end a second before the start", {7, 4, 1998, 10, 0, 1, 10, 0, 0, 0, 1}, 86399, true, false, false, false},
      {"31 April, 25 o'clock", {31, 4, 1998, 25, 0, 0, 1, 10, 0, 10, 0}, 600, true, true, true, false},
      {"days from the duration", {7, 4, 1998, 10, 0, 0, 11, 0, 0, 1500, 0}, 90000, false, false, false, false},
  };
  for (const Case& c : cases) {
    ConnectionRecord record;
    RecordFacts facts;
    connectionRecordOf(c.fields, record, reportDaysOf({.month = 12, .year = 2030, .billingDay = 1}), facts);  // a month that holds none of them
    EXPECT_EQ(facts.chargedSeconds, c.charged) << c.name;
    EXPECT_EQ(facts.endAt - facts.startAt, c.charged) << c.name;
    // True for the midnight that the clock times imply, not for days added by the duration: 25
    // hours from 10:00 to 11:00 leave it false.
    EXPECT_EQ(facts.rolledOver, c.rolledOver) << c.name;
    EXPECT_EQ(facts.dateCarried, c.dateCarried) << c.name;
    EXPECT_EQ(facts.startCarried, c.startCarried) << c.name;
    EXPECT_EQ(facts.endCarried, c.endCarried) << c.name;
    EXPECT_EQ(facts.durationSeconds, std::int64_t{c.fields.durationMinutes} * 60 + c.fields.durationSeconds);
  }
  ConnectionRecord record;
  RecordFacts facts;
  connectionRecordOf(cases[0].fields, record, reportDaysOf({.month = 4, .year = 1998, .billingDay = 1}), facts);
  // The loop above compares only the distance between start and end; this pins the start itself to
  // 7 April 1998, 10:00, counted from 1970.
  EXPECT_EQ(facts.startAt, civilDays(7, 4, 1998) * 86400 + 36000);
}

}  // namespace
}  // namespace telmony
