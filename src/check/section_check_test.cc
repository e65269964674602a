/*
 * Tests for the checks of configuration sections: each builds a small configuration in memory,
 * runs a check on it and compares the complete list of findings as texts of the form "LINE:
 * message". Two helpers turn strings into a ConfigFile, one from separate lines and one by
 * splitting a text; the section tests then go through a helper that runs checkSection, while the
 * December test calls it directly. Because whole lists are compared, a finding too many, a missing
 * one or a changed order fails as surely as a changed word. The last test takes another path: it
 * reads the section as a report does, passes the resulting plan and facts on to
 * checkSectionLinesRead, and counts the lines read otherwise.
 */
#include "check/section_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/format.h"
#include "tariff/section.h"

namespace telmony {
namespace {

using Messages = std::vector<std::string>;

// A configuration of the given lines, numbered from 1 unless numbers are given.
ConfigFile configOf(const std::vector<std::string>& lines, std::vector<std::size_t> numbers = {}) {
  // The two vectors run in parallel, so numbers, where given, must hold at least one entry for
  // each line. A number may occur more than once, as it does for the pieces of a long line.
  ConfigFile config;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The line end belongs to the stored line, just as loadedConfig keeps it.
    config.lines.push_back(lines[i] + "\n");
    config.lineNumbers.push_back(numbers.empty() ? i + 1 : numbers[i]);
  }
  return config;
}

// "LINE: message" of each finding of the section that begins after line 1.
Messages sectionFindings(const std::vector<std::string>& lines, int year, PlanDescription* plan = nullptr,
                         std::vector<std::size_t> numbers = {}) {
  // lines[0] is the header. The section starts at index 1, right behind it, and a finding about
  // the section as a whole carries the header's line number.
  const ConfigFile config = configOf(lines, std::move(numbers));
  PlanDescription description;
  Messages messages;
  // The braces fill SectionCheckFor in the order of its fields: the year, no month, and not a
  // section of --rate-as. Without a month no day of the following year is listed.
  for (const Diagnostic& finding : checkSection(config, "t.cfg", 1, "acme", {year, std::nullopt, false}, description)) {
    EXPECT_EQ(finding.file, "t.cfg");
    EXPECT_EQ(finding.host, "acme");
    messages.push_back(std::to_string(finding.line) + ": " + finding.subject);
  }
  // The description is handed out only on request; the tests that look at findings alone leave the
  // pointer null.
  if (plan) *plan = description;
  return messages;
}

struct SectionCase {
  // Printed when the case fails, as all cases run in one loop.
  const char* name;
  std::vector<std::string> lines;  // after the header, the unit line and level a
  int year;
  Messages expected;  // line numbers count the header as 1, the unit line as 2 and level a as 3
};

// The cases come in pairs where a rule has a limit, so that the check neither misses a line nor
// reports a sound one. So 29.2 is carried to 1 March in 1998 but stands in the leap year 2000,
// 31.4.98 is carried but 31.4.1999 lies outside the plan's year, and 7.5 is read as 07:05 while
// 7.30 is taken as meant. Findings about an unchargeable plan name the first place met from Sunday
// on: with "d 06 a" and "d 12345 a 18 c" that is Monday at 18:00.
TEST(CheckSection, FindsEveryLineReadOtherwiseThanWritten) {
  const std::string R4 = "4: this unit line replaces the one of line 2: only the last unit line of a section counts";
  const std::vector<SectionCase> cases = {
      {"comments and empty lines", {"; a comment", "# another", "", "[next]", "f after the section"}, 1998, {}},
      {"mistyped line kind", {"f 12345 a 18 b"}, 1998,
       {"4: line read as a comment: 'f' is no line kind (u, t, d, h, s, $); comments begin with ';' or '#'"}},
      {"mistyped kind of a holiday", {"f 1.e Ostermontag"}, 1998,
       {"4: line read as a comment: 'f' is no line kind (u, t, d, h, s, $); comments begin with ';' or '#'"}},
      {"words behind included units", {"$ included 2 Stunden"}, 1998,
       {"4: 'Stunden' is passed over: '$ included' is read as 2 units; a remark begins with ';' or '#'"}},
      {"words behind a fee", {"$ period 9.90 a month"}, 1998,
       {"4: 'a month' is passed over: '$ period' is read as 9.90 DM, in the section's currency; a remark begins "
        "with ';' or '#'"}},
      {"a fee in the section's currency, or with a remark", {"$connection 0.06 DM", "$ minimum 2 ; a call"}, 1998, {}},
      {"indented by a blank", {" d 0 a"}, 1998,
       {"4: indented line read as a comment; a line kind must be its first character"}},
      {"indented by a tab", {"\th 1.1"}, 1998,
       {"4: indented line read as a comment; a line kind must be its first character"}},
      {"classic warning at its line", {"t b 90 Evening", "d 0 a 25 b"}, 1998,
       {"5: invalid tariff hours line: item 'a 25': the hour is not 0 to 23; the line is left out"}},
      {"holiday carried into July", {"h 31.6"}, 1998, {"4: holiday 31.6 is read as 01.07.1998"}},
      {"29 February of a common year", {"H 29.2"}, 1998, {"4: holiday 29.2 is read as 01.03.1998"}},
      {"29 February of a leap year", {"h 29.2"}, 2000, {}},
      {"Easter offsets are not dates", {"h -2.e", "h 50.e"}, 1998, {}},
      {"special date carried", {"d x a", "s x 31.4"}, 1998, {"5: special date 31.4 is read as 01.05.1998"}},
      {"special date of the plan's year", {"d x a", "s x 31.4.98"}, 1998,
       {"5: special date 31.4 is read as 01.05.1998"}},
      {"special date of another year changes nothing", {"d x a", "s x 31.4.1999"}, 1998, {}},
      {"level used but undefined, at its use", {"d 12345 a 18 c", "d 06 a"}, 1998,
       {"1: the plan cannot be charged: on Mondays at 18:00 level c applies, but no line defines it (a level applies "
        "where no tariff hours line says otherwise); the host is not reported",
        "4: level c is used but no line defines it"}},
      {"level defined after its use", {"d 0 a 12 b", "t b 60 Later"}, 1998, {}},
      {"level with no seconds", {"t b 0 Free", "d 0 a 12 b"}, 1998,
       {"1: the plan cannot be charged: on Sundays at 12:00 level b applies, but its seconds per unit are below "
        "0.001 (a level applies where no tariff hours line says otherwise); the host is not reported",
        "5: level b is used but its seconds per unit (0) are below 0.001"}},
      {"decimal comma", {"u 0,12 DM"}, 1998,
       {R4, "4: decimal comma: the price is read as 0 and the currency as ',12'; probably meant: u 0.12 DM"}},
      {"a comma behind the currency is no decimal comma", {"u 1 DM,-"}, 1998, {R4}},
      {"decimals glued to the currency", {"u 0.12DM"}, 1998,
       {R4, "4: the price has 2 decimals, but amounts are printed without decimals (they are counted up to a blank "
        "behind the price); probably meant: u 0.12 DM"}},
      {"the currency counted as decimals", {"u 0.12DM per unit"}, 1998,
       {R4, "4: amounts are printed with 4 decimals: the characters '12DM' behind the point, up to the next blank, are "
        "counted as decimals"}},
      {"a price without decimals", {"u 1 DM", "U 0.120 DM"}, 1998,
       {R4, "5: this unit line replaces the one of line 4: only the last unit line of a section counts"}},
      {"a later version's currency differs only in case", {"$ from 1.6.1998", "u 0.09 dm"}, 1998,
       {"5: the currency 'dm' differs only in case from 'DM' of line 2: currencies are compared exactly, so its "
        "amounts are another currency, never added to those in 'DM'"}},
      {"a later version in the same currency, or in another", {"$ from 1.6.1998", "u 0.09 DM", "$ from 1.7.1998",
                                                               "u 0.05 EUR"}, 1998, {}},
      {"a year on a holiday line", {"h 25.12.1998 Christmas"}, 1998,
       {"4: the year '1998' of holiday 25.12 is not read: a holiday line holds for every year (a special date line "
        "can name one year)"}},
      {"text behind a holiday", {"h 1.1 New Year's Day", "h 3.10. Unity"}, 1998, {}},
      {"decimal comma in the seconds", {"t b 7,5 Night"}, 1998,
       {"4: decimal comma: the seconds per unit '7,5' of level b are read as 7; probably meant: t b 7.5 Night"}},
      {"a level line replaces an earlier one", {"t A 60 Again"}, 1998,
       {"4: this line replaces level a of line 3: only the last line of a level counts"}},
      {"hours with one digit behind the point", {"d 12345 a 7.5 a"}, 1998,
       {"4: time 7.5 is read as 07:05 (behind the point stand minutes); half past seven is written 7.30; probably "
        "meant: 7.30"}},
      {"two digits behind the point are minutes as meant", {"d 12345 a 7.30 a"}, 1998, {}},
      {"a word in the key's place", {"Silvester 31.12 like a holiday: night"}, 1998,
       {"4: the word 'Silvester' is read as a special date line of day type i (a line's first character is its "
        "kind); a comment begins with ';' or '#'",
        "4: special day type i: no tariff hours line lists it, so 31.12.1998 is charged at level a all day; "
        "probably meant a line such as: d i <level>"}},
      {"a special date whose type no hours line lists", {"s e 24.12 Christmas Eve"}, 1998,
       {"4: special day type e: no tariff hours line lists it, so 24.12.1998 is charged at level a all day; "
        "probably meant a line such as: d e <level>"}},
      {"reasons of rejected lines",
       {"d 1 a 8.60 b", "d 1 a 8 b 8 a", "d 1 5", "d 9 a", "d 1 a 24 b", "h 25.13", "h 25 .12", "s a 24.13",
        "t 5 60 x", "u 0.12"},
       1998,
       {"4: invalid tariff hours line: item 'a 8.60': the minutes are over 59; the line is left out",
        "5: invalid tariff hours line: item 'b 8': the times must rise from item to item; the line is left out",
        "6: invalid tariff hours line: item '5': the level is not a letter a to z; the line is left out",
        "7: invalid tariff hours line: day types '9': '9' is none (0-6 Sunday-Saturday, 7 holidays, a-z special "
        "days, written together); the line is left out",
        "8: invalid tariff hours line: item 'a 24': hour 24 is never written (a bare level runs to 24:00); the line "
        "is left out",
        "9: invalid holiday line: month 13 does not exist (1 to 12); the line is left out",
        "10: invalid holiday line: a holiday line is: h day.month, or h days.e for days from Easter Sunday (a point "
        "directly behind the day); the line is left out",
        "11: invalid special date line: month 13 does not exist (1 to 12); the line is left out",
        "12: invalid tariff level line: the level is not a letter a to z; the line is left out",
        "13: invalid tariff unit line: no currency behind the price; the line is left out",
        "13: this unit line replaces the one of line 2: only the last unit line of a section counts"}},
  };
  for (const SectionCase& c : cases) {
    std::vector<std::string> lines = {"[acme]", "u 0.12 DM", "t a 90 Day"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(sectionFindings(lines, c.year), c.expected) << c.name;
  }
}

TEST(CheckSection, ALevelThatNoLineDefinesIsNamedOnceWhereItIsUsed) {
  // Level a, the level of every map that no hours line sets, holds the special day type x.
  EXPECT_EQ(sectionFindings({"[acme]", "u 1 EUR", "t b 60 Any", "d 01234567 b", "s x 24.12"}, 1998),
            (Messages{"1: the plan cannot be charged: on special days x at 00:00 level a applies, but no line defines "
                      "it (a level applies where no tariff hours line says otherwise); the host is not reported",
                      "5: special day type x: no tariff hours line lists it, so 24.12.1998 is charged at level a all "
                      "day; probably meant a line such as: d x <level>"}));
  EXPECT_EQ(sectionFindings({"[acme]", "u 1 EUR", "t b 60 Any", "d 01234567 c"}, 1998),
            (Messages{"1: the plan cannot be charged: on Sundays at 00:00 level c applies, but no line defines it (a "
                      "level applies where no tariff hours line says otherwise); the host is not reported",
                      "4: level c is used but no line defines it"}));
}

// A period begun on day N of December ends on day N-1 of January, and its last connections can run
// into day N. Begun on the 6th, it ends on 5 January yet must still list 6 January; a check that
// stopped at the period's last day would lose that date. "h 6.1" holds for every year, so its 1998
// date appears in every case and its 1999 date only where the period reaches it.
TEST(CheckSection, ADecemberIsCheckedWithTheFollowingYearsDaysThatItsChargingReaches) {
  // Level a, which no line defines, holds the special day type x, dated 1 January 1999 alone: the
  // report refuses the plan for a December 1998, whose last connections run into that day.
  const ConfigFile config = configOf({"[acme]", "u 1 EUR", "t b 60 Any", "d 01234567 b", "h 6.1", "s x 1.1.1999"});
  // The common beginning of the refusal. Its end depends on the use of the section: a host is not
  // reported, a section of --rate-as is not compared.
  const std::string refused =
      "1: the plan cannot be charged: on special days x at 00:00 level a applies, but no line defines it (a level "
      "applies where no tariff hours line says otherwise); ";
  const struct {
    const char* name;
    std::optional<ReportMonth> month;
    bool rated;
    // False in exactly the cases that expect the refusal: the plan becomes unchargeable only once
    // 1 January 1999 is reached, though the configuration is the same throughout.
    bool usable;
    Messages dates;
    Messages findings;
  } cases[] = {
      {"the year alone", std::nullopt, false, true, {"Tue 06.01.1998 holiday"}, {}},
      {"November", ReportMonth{11, 1998, 1}, false, true, {"Tue 06.01.1998 holiday"}, {}},
      {"a period of November into December", ReportMonth{11, 1998, 15}, false, true, {"Tue 06.01.1998 holiday"}, {}},
      {"December reaches 1 January",
       ReportMonth{12, 1998, 1},
       false,
       false,
       {"Tue 06.01.1998 holiday", "Fri 01.01.1999 x"},
       {refused + "the host is not reported"}},
      {"a period from 6 December reaches 6 January",
       ReportMonth{12, 1998, 6},
       false,
       false,
       {"Tue 06.01.1998 holiday", "Fri 01.01.1999 x", "Wed 06.01.1999 holiday"},
       {refused + "the host is not reported"}},
      {"a period from 7 December ends on 6 January and reaches 7 January",
       ReportMonth{12, 1998, 7},
       false,
       false,
       {"Tue 06.01.1998 holiday", "Fri 01.01.1999 x", "Wed 06.01.1999 holiday"},
       {refused + "the host is not reported"}},
      {"a section of --rate-as is compared, not reported",
       ReportMonth{12, 1998, 1},
       true,
       false,
       {"Tue 06.01.1998 holiday", "Fri 01.01.1999 x"},
       {refused + "the section is not compared"}},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that dates or hours described for one month cannot show up in the
    // next.
    PlanDescription plan;
    Messages findings;
    for (const Diagnostic& finding : checkSection(config, "t.cfg", 1, "acme", {1998, c.month, c.rated}, plan)) {
      findings.push_back(std::to_string(finding.line) + ": " + finding.subject);
    }
    EXPECT_EQ(findings, c.findings) << c.name;
    EXPECT_EQ(plan.usable, c.usable) << c.name;
    EXPECT_EQ(plan.rated, c.rated) << c.name;
    EXPECT_EQ(plan.year, 1998) << c.name;
    Messages dates;
    for (const PlanDate& date : plan.dates) {
      // A date with a special type prints its letter, otherwise "holiday"; "Fri 01.01.1999 x" is
      // thus the special date and "Wed 06.01.1999 holiday" the public one.
      dates.push_back(formatText("%s %02d.%02d.%04d ", weekdayName(date.weekday), date.day, date.month, date.year) +
                      (date.special ? std::string(1, date.special) : "holiday"));
    }
    EXPECT_EQ(dates, c.dates) << c.name;
    // The hours of special day x are listed where one of its dates is.
    const bool special = std::any_of(plan.hours.begin(), plan.hours.end(),
                                     [](const PlanDayGroup& group) { return group.days == "Special x"; });
    // The size stands for "a date of x is listed": the first date is 6 January 1998 in every case,
    // and a second one, where there is one, is 1 January 1999. A new case with another second date
    // would need a different test here.
    EXPECT_EQ(special, c.dates.size() > 1) << c.name;
  }
}

// Splits a text into lines that keep their line ends, numbered from 1.
ConfigFile loadedConfig(const std::string& bytes) {
  ConfigFile config;
  std::size_t number = 1;
  for (std::size_t at = 0; at < bytes.size();) {
    // Without a further line end, find() gives npos and the minimum falls back to the last byte,
    // so the rest of the text becomes the last line. For "a\nb" the ends are 2 and 3, giving "a\n"
    // and "b". The end lies at least one byte behind the start, so the loop ends, and an empty
    // text does not enter it.
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size() - 1) + 1;
    config.lines.push_back(bytes.substr(at, end - at));
    config.lineNumbers.push_back(number++);
    at = end;
  }
  return config;
}

TEST(CheckConfigFile, NamesTextBehindAHeader) {
  // Takes its own copy of the configuration, because it adds the list of trailed headers before
  // the check runs.
  const auto findings = [](ConfigFile config, const char* checked) {
    // As the reader notes them.
    for (std::size_t i = 0; i < config.lines.size(); ++i) {
      const std::string& line = config.lines[i];
      // Looks at the character right behind the first ']'. The texts below end every header line
      // with a line end; a header closing the text without one would count as trailed, as the
      // character read there is then '\0'.
      if (line[0] == '[' && line.find(']') != std::string::npos && line[line.find(']') + 1] != '\n') {
        config.trailedHeaders.push_back(i);
      }
    }
    Messages messages;
    for (const Diagnostic& finding :
         checkConfigFile(config, "t.cfg", [&](const std::string& name) { return name == checked; })) {
      messages.push_back(std::to_string(finding.line) + ": " + finding.host + ": " + finding.subject);
    }
    return messages;
  };
  // Only one of the four lines is reported: "[other] y" has text behind it too, but its name is
  // not the one checked, and "[plain]" ends at its bracket. The name as read, 'acme] ', is the
  // line without its first and last characters. The finding's host is the name that was meant,
  // acme, and that is also the name the filter accepts.
  EXPECT_EQ(findings(loadedConfig("; tariffs\n[acme] x\n[other] y\n[plain]\n"), "acme"),
            Messages{"2: acme: text behind ']' is read as part of the host name: the header names the host 'acme] ', "
                     "whose section is never found; probably meant: [acme]"});
  EXPECT_EQ(findings(loadedConfig("[acme]\nu 1 EUR\n"), "acme"), Messages{});
}

// Both faults lie in what the section lacks, so there is no line of its own to point at and the
// header's number stands in. A missing unit line is the only finding of the first section, whose
// level a is defined.
TEST(CheckSection, ASectionWithoutUnitOrChargeableLevelIsNamedAtItsHeader) {
  EXPECT_EQ(sectionFindings({"[acme]", "t a 60 Any"}, 1998),
            Messages{"1: section without unit line; the host is not reported"});
  // With neither level nor hours lines, every hour of every day type falls to level a, so the very
  // first place looked at, Sunday at 00:00, already fails.
  EXPECT_EQ(sectionFindings({"[acme]", "u 1 EUR"}, 1998),
            Messages{"1: the plan cannot be charged: on Sundays at 00:00 level a applies, but no line defines it (a "
                     "level applies where no tariff hours line says otherwise); the host is not reported"});
}

// Findings must use the stored line numbers and not the position in the list. The last line is the
// sixth entry but carries number 5, and the two pieces that share number 3 are each reported under
// it.
TEST(CheckSection, FindingsCarryTheLineOfTheFile) {
  // Lines 3 and 4 of the file are the pieces of one long line; the next line is line 5.
  EXPECT_EQ(sectionFindings({"[acme]", "u 0.12 DM", "t a 90 Day", "x piece", "y piece", "h 31.6"}, 1998, nullptr,
                            {1, 2, 3, 3, 3, 5}),
            (Messages{"3: line read as a comment: 'x' is no line kind (u, t, d, h, s, $); comments begin with ';' or '#'",
                      "3: line read as a comment: 'y' is no line kind (u, t, d, h, s, $); comments begin with ';' or '#'",
                      "5: holiday 31.6 is read as 01.07.1998"}));
}

// The lines are given out of order on purpose of the comparison: the Easter dates precede 1.1, and
// the hours of day type h follow the date that uses it. The description must come out sorted, and
// none of this may cause a finding.
TEST(CheckSection, DescribesThePlanAsRead) {
  PlanDescription plan;
  const Messages findings =
      sectionFindings({"[acme]", "u 0.12 DM", "t a 90 Day", "t c 240 Night", "d 12345 c 8 a 18 c", "d 067 c",
                       "h 1.e", "h -2.e", "h 1.1", "s h 24.12", "h 24.12", "d h a 14 c"},
                      1998, &plan);
  EXPECT_TRUE(findings.empty());
  EXPECT_TRUE(plan.usable);
  EXPECT_EQ(plan.year, 1998);
  EXPECT_EQ(plan.currency, "DM");
  EXPECT_EQ(plan.precision, 2);
  // ASSERT ends the test here, since the lines below index into the list and would read past its
  // end if it were shorter.
  ASSERT_EQ(plan.levels.size(), 2u);
  // Levels without a line are left out of the list, so c follows a directly at index 1.
  EXPECT_EQ(plan.levels[1].letter, 'c');
  EXPECT_EQ(plan.levels[1].secondsPerUnit, 240.0);
  EXPECT_EQ(plan.levels[1].name, "Night");

  std::vector<std::string> days;
  for (const PlanDayGroup& group : plan.hours) days.push_back(group.days);
  // "d 067 c" sets Sunday, Saturday and holidays alike, yet gives two groups: weekdays with equal
  // hours are joined, while holidays stand by themselves.
  EXPECT_EQ(days, (std::vector<std::string>{"Mon-Fri", "Sat-Sun", "Holiday", "Special h"}));
  ASSERT_EQ(plan.hours[0].ranges.size(), 3u);
  // From "c 8 a 18 c": c runs from 0 to 480, a from 480 to 1080, and c again from 1080 to 1440,
  // each end being the start of the next range.
  EXPECT_EQ(plan.hours[0].ranges[1].from, 8 * 60);
  EXPECT_EQ(plan.hours[0].ranges[1].to, 18 * 60);
  EXPECT_EQ(plan.hours[0].ranges[1].letter, 'a');
  EXPECT_EQ(plan.hours[0].ranges[1].name, "Day");
  EXPECT_EQ(plan.hours[0].ranges[2].to, 24 * 60);

  // In date order, with weekdays: Easter Sunday 1998 was 12 April.
  std::vector<std::string> dates;
  for (const PlanDate& date : plan.dates) {
    dates.push_back(std::string(weekdayName(date.weekday)) + " " + std::to_string(date.day) + "." +
                    std::to_string(date.month) + (date.special ? std::string(" ") + date.special : "") +
                    (date.holiday ? " holiday" : ""));
  }
  // The offsets -2 and 1 from 12 April give Friday the 10th and Monday the 13th. 24.12 stands on
  // both an "s" and an "h" line and yields one entry with both marks, not two.
  EXPECT_EQ(dates, (std::vector<std::string>{"Thu 1.1 holiday", "Fri 10.4 holiday", "Mon 13.4 holiday",
                                             "Thu 24.12 h holiday"}));
}

// The lines of a section that the report's reading finds read otherwise than written, as the
// report counts them for its note.
std::size_t linesReadOtherwiseOf(const std::vector<std::string>& lines, int year) {
  // The spans below refer to this object's vectors, so it has to live until the count is taken.
  const ConfigFile config = configOf(lines);
  const std::span<const std::string> section = std::span<const std::string>(config.lines).subspan(1);
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  SectionFacts facts;
  // Must run before the check, which works from the plan and the facts filled in here. Lines and
  // numbers are both cut by one entry for the header, to keep each number with its line, and the
  // check is given the same start, 1. The diagnostics of the reading itself are not part of the
  // count.
  readTariffSection(section, *plan, year, diagnostics, std::span<const std::size_t>(config.lineNumbers).subspan(1),
                    &facts);
  return linesReadOtherwise(checkSectionLinesRead(config, "t.cfg", 1, "acme", *plan, facts));
}

// Every kind of line that the check counts as read otherwise, in a section that is clean without it.
TEST(CheckSection, CountsEveryLineKindReadOtherwise) {
  const std::vector<std::string> findings = {
      "f 12345 a 18 b", " d 0 a", "\th 1.1", "h 31.6", "H 29.2", "s x 31.4", "u 0,12 DM", "u 0.12DM",
      "u 0.12DM per unit", "U 0.120 DM", "h 25.12.1998 Christmas", "t b 7,5 Night", "t A 60 Again",
      "d 12345 a 7.5 a", "Silvester 31.12 like a holiday: night", "s e 24.12 Christmas Eve",
      "f 1.e Ostermontag", "$ included 2 Stunden", "$ minimum 2 per call", "x 12345 a 18 b", "r a 60 Any",
      "g -2.e", "k e 24.12"};
  for (const std::string& finding : findings) {
    std::vector<std::string> lines = {"[acme]", "u 0.12 DM", "t a 90 Day", finding};
    // Asks only for more than none, with the entry in the message, so that a kind that drops out
    // of the report's note is named.
    EXPECT_GT(linesReadOtherwiseOf(lines, 1998), 0u) << finding;
  }
}

}  // namespace
}  // namespace telmony
