/*
 * Feeds small sections and logs to checkSection and checkLog and compares the findings, as "LINE:
 * message" strings, with the full expected texts, so a changed wording, line number or order fails
 * here. Sections are built in memory by configOf, while logs are written to a file and read back
 * through LineReader by the CheckLog fixture. Tables of cases hold input and expected messages
 * side by side, and the case name is printed on a mismatch.
 */
#include "report/check_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "support/temp_tree.h"

namespace telmony {
namespace {

using Messages = std::vector<std::string>;

// A configuration of the given lines, numbered from 1 unless numbers are given.
ConfigFile configOf(const std::vector<std::string>& lines, std::vector<std::size_t> numbers = {}) {
  // When numbers are given there must be one for each line, since they are read by the same index.
  ConfigFile config;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The newline is part of a stored line; checkSection cuts it off before it looks at the text.
    config.lines.push_back(lines[i] + "\n");
    config.lineNumbers.push_back(numbers.empty() ? i + 1 : numbers[i]);
  }
  return config;
}

// "LINE: message" of each finding of the section that begins after line 1.
Messages sectionFindings(const std::vector<std::string>& lines, int year, PlanDescription* plan = nullptr,
                         std::vector<std::size_t> numbers = {}) {
  const ConfigFile config = configOf(lines, std::move(numbers));
  PlanDescription description;
  Messages messages;
  // The start index 1 makes the first line the header, which is what findings about the whole
  // section are placed at.
  for (const CheckFinding& finding : checkSection(config, "t.cfg", 1, "acme", year, description)) {
    // File and host are checked here once for all callers, which is why the messages leave them
    // out.
    EXPECT_EQ(finding.file, "t.cfg");
    EXPECT_EQ(finding.host, "acme");
    messages.push_back(std::to_string(finding.line) + ": " + finding.message);
  }
  if (plan) *plan = description;
  return messages;
}

// One row of the table below. Its lines follow a sound beginning of a section, so the findings
// come from them alone.
struct SectionCase {
  const char* name;
  std::vector<std::string> lines;  // after the header, the unit line and level a
  int year;
  Messages expected;  // line numbers count the header as 1, the unit line as 2 and level a as 3
};

TEST(CheckSection, FindsEveryLineReadOtherwiseThanWritten) {
  // Several rows belong together as a thing reported and its harmless twin: 29 February is carried
  // in 1998 but exists in 2000, and level c without a definition is named while level b defined a
  // line later is not. In the first row, the line after "[next]" would be a finding if the walk
  // did not stop at the header.
  const std::vector<SectionCase> cases = {
      {"comments and empty lines", {"; a comment", "# another", "", "[next]", "f after the section"}, 1998, {}},
      {"mistyped line kind", {"f 12345 a 18 b"}, 1998,
       {"4: line read as a comment: 'f' is no line kind (u, t, d, h, s); comments begin with ';' or '#'"}},
      {"indented by a blank", {" d 0 a"}, 1998,
       {"4: indented line read as a comment; a line kind must be its first character"}},
      {"indented by a tab", {"\th 1.1"}, 1998,
       {"4: indented line read as a comment; a line kind must be its first character"}},
      {"classic warning at its line", {"t b 90 Evening", "d 0 a 25 b"}, 1998,
       {"5: invalid tariff hours line; the line is left out"}},
      {"holiday carried into July", {"h 31.6"}, 1998, {"4: holiday 31.6 is read as 01.07.1998"}},
      {"29 February of a common year", {"H 29.2"}, 1998, {"4: holiday 29.2 is read as 01.03.1998"}},
      {"29 February of a leap year", {"h 29.2"}, 2000, {}},
      {"Easter offsets are not dates", {"h -2.e", "h 50.e"}, 1998, {}},
      {"special date carried", {"d x a", "s x 31.4"}, 1998, {"5: special date 31.4 is read as 01.05.1998"}},
      {"special date of the plan's year", {"d x a", "s x 31.4.98"}, 1998,
       {"5: special date 31.4 is read as 01.05.1998"}},
      {"special date of another year changes nothing", {"d x a", "s x 31.4.1999"}, 1998, {}},
      {"level used but undefined, at its use", {"d 12345 a 18 c", "d 06 a"}, 1998,
       {"4: level c is used but no line defines it"}},
      {"level defined after its use", {"d 0 a 12 b", "t b 60 Later"}, 1998, {}},
      {"level with no seconds", {"t b 0 Free", "d 0 a 12 b"}, 1998,
       {"5: level b is used but its seconds per unit (0) are below 0.001"}},
  };
  for (const SectionCase& c : cases) {
    // Level a has to be defined here: it applies to minutes that no hours line sets, and without
    // it a row with no other level finding would get one at the header.
    std::vector<std::string> lines = {"[acme]", "u 0.12 DM", "t a 90 Day"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(sectionFindings(lines, c.year), c.expected) << c.name;
  }
}

TEST(CheckSection, ASectionWithoutUnitOrChargeableLevelIsNamedAtItsHeader) {
  // With level a defined, the missing unit line is the one cause. A section that lacks both would
  // still get just this finding about the host, as the unit line is named first.
  EXPECT_EQ(sectionFindings({"[acme]", "t a 60 Any"}, 1998),
            Messages{"1: section without unit line; the host is not reported"});
  // No hours line uses level a here, so there is no line of use to blame and the finding goes to
  // the header.
  EXPECT_EQ(sectionFindings({"[acme]", "u 1 EUR"}, 1998),
            Messages{"1: level a applies where no tariff hours line says otherwise, but no line defines it; the "
                     "host is not reported"});
}

// Position and line number part ways here: three entries share number 3, and the holiday line,
// sixth in the vector, must be reported at 5.
TEST(CheckSection, FindingsCarryTheLineOfTheFile) {
  // Lines 3 and 4 of the file are the pieces of one long line; the next line is line 5.
  EXPECT_EQ(sectionFindings({"[acme]", "u 0.12 DM", "t a 90 Day", "x piece", "y piece", "h 31.6"}, 1998, nullptr,
                            {1, 2, 3, 3, 3, 5}),
            (Messages{"3: line read as a comment: 'x' is no line kind (u, t, d, h, s); comments begin with ';' or '#'",
                      "3: line read as a comment: 'y' is no line kind (u, t, d, h, s); comments begin with ';' or '#'",
                      "5: holiday 31.6 is read as 01.07.1998"}));
}

// Follows one section through to its description. The weekday line gives c until 8, a until 18 and
// c again, hence three ranges. Nothing in the section is read otherwise than written, so it has no
// findings.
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
  // Level b has no definition and is left out, which puts c at position 1.
  ASSERT_EQ(plan.levels.size(), 2u);
  EXPECT_EQ(plan.levels[1].letter, 'c');
  EXPECT_EQ(plan.levels[1].secondsPerUnit, 240.0);
  EXPECT_EQ(plan.levels[1].name, "Night");

  std::vector<std::string> days;
  for (const PlanDayGroup& group : plan.hours) days.push_back(group.days);
  // The week starts on Monday, so Saturday and Sunday stand next to each other and are joined. The
  // holiday hours follow the week, and the special type comes last.
  EXPECT_EQ(days, (std::vector<std::string>{"Mon-Fri", "Sat-Sun", "Holiday", "Special h"}));
  ASSERT_EQ(plan.hours[0].ranges.size(), 3u);
  EXPECT_EQ(plan.hours[0].ranges[1].from, 8 * 60);
  EXPECT_EQ(plan.hours[0].ranges[1].to, 18 * 60);
  EXPECT_EQ(plan.hours[0].ranges[1].letter, 'a');
  EXPECT_EQ(plan.hours[0].ranges[1].name, "Day");
  // The end of a range is exclusive, so the last one of the day ends at 1440 and not at 1439.
  EXPECT_EQ(plan.hours[0].ranges[2].to, 24 * 60);

  // In date order, with weekdays: Easter Sunday 1998 was 12 April.
  std::vector<std::string> dates;
  // Written as text so that one comparison covers order, weekday and both marks.
  for (const PlanDate& date : plan.dates) {
    dates.push_back(std::string(weekdayName(date.weekday)) + " " + std::to_string(date.day) + "." +
                    std::to_string(date.month) + (date.special ? std::string(" ") + date.special : "") +
                    (date.holiday ? " holiday" : ""));
  }
  // The section lists the Easter lines before 1.1, so this also shows that the order is that of
  // the year. The offsets 1 and -2 from 12 April give the 13th and the 10th, and 24.12, named by
  // an s line and an h line, appears once with both marks.
  EXPECT_EQ(dates, (std::vector<std::string>{"Thu 1.1 holiday", "Fri 10.4 holiday", "Mon 13.4 holiday",
                                             "Thu 24.12 h holiday"}));
}

// Gives the log tests a temporary directory, since checkLog takes a LineReader, which is opened
// here on a real file.
class CheckLog : public TempTreeTest {
 protected:
  Messages findingsOf(const std::vector<std::string>& lines, std::optional<ReportMonth> month) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    writeFile("acme.log", bytes);
    std::optional<LineReader> log = LineReader::open("acme.log");
    // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is recorded
    // here and the return below keeps the empty reader from being used.
    EXPECT_TRUE(log);
    Messages messages;
    if (!log) return messages;
    for (const CheckFinding& finding : checkLog(*log, "acme.log", "acme", month)) {
      EXPECT_EQ(finding.file, "acme.log");
      messages.push_back(std::to_string(finding.line) + ": " + finding.message);
    }
    return messages;
  }
};

// The parts are plain strings, so that a case can write a date or clock that does not exist, such
// as 31.11.2024 or 25:00:00.
std::string logLine(const std::string& date, const std::string& start, const std::string& end,
                    const std::string& duration) {
  return "acme  DATE " + date + " START " + start + " END " + end + " DURATION " + duration;
}

TEST_F(CheckLog, FindsLinesReadOtherwiseThanWritten) {
  struct Case {
    const char* name;
    std::string line;
    Messages expected;
  };
  // The carried clocks get one finding and not two, because the END comparison works on the
  // carried values: 25:00:00 plus 10 minutes is 01:10:00 a day later, and 10:09:60 equals
  // 10:10:00. The rows one and two seconds off mark the limit of what is accepted.
  const std::vector<Case> cases = {
      {"usual line", logLine("02.12.2024", "10:00:00", "10:10:00", "10 min, 0 sec"), {}},
      {"end one second off", logLine("02.12.2024", "10:00:00", "10:10:01", "10 min, 0 sec"), {}},
      {"end two seconds off", logLine("02.12.2024", "10:00:00", "10:10:02", "10 min, 0 sec"),
       {"1: END 10:10:02 differs from START plus DURATION (10:10:00) by 2 seconds"}},
      {"over midnight", logLine("02.12.2024", "23:55:00", "00:05:00", "10 min, 0 sec"), {}},
      {"day carried", logLine("31.11.2024", "10:00:00", "10:10:00", "10 min, 0 sec"),
       {"1: date 31.11.2024 is read as 01.12.2024"}},
      {"month carried", logLine("01.13.2024", "10:00:00", "10:10:00", "10 min, 0 sec"),
       {"1: date 01.13.2024 is read as 01.01.2025"}},
      {"start hour carried", logLine("02.12.2024", "25:00:00", "01:10:00", "10 min, 0 sec"),
       {"1: START 25:00:00 is read as 01:00:00 on 03.12.2024"}},
      {"end second carried", logLine("02.12.2024", "10:00:00", "10:09:60", "10 min, 0 sec"),
       {"1: END 10:09:60 is read as 10:10:00 on 02.12.2024"}},
      {"other format",
       "acme  DATE 2024-12-02 START 10:00 END 10:10 DURATION 10 min",
       {"1: line names a field of a connection but is not read as one (the form is DATE dd.mm.yyyy START "
        "hh:mm:ss END hh:mm:ss DURATION m min, s sec)"}},
      {"one word alone", "connection END",
       {"1: line names a field of a connection but is not read as one (the form is DATE dd.mm.yyyy START "
        "hh:mm:ss END hh:mm:ss DURATION m min, s sec)"}},
      {"words in lower case are other text", "the date and start of nothing", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findingsOf({c.line}, std::nullopt), c.expected) << c.name;
}

// Reads the same four lines for two months, so that what one report leaves out shows up in the
// other.
TEST_F(CheckLog, AMonthChecksTheLinesItsReportCharges) {
  const std::vector<std::string> lines = {
      logLine("05.11.2024", "10:00:00", "10:30:00", "10 min, 0 sec"),  // November, not charged in December
      logLine("31.11.2024", "10:00:00", "10:30:00", "10 min, 0 sec"),  // read as 1 December
      // Charged in November alone, the minutes after midnight included.
      logLine("30.11.2024", "23:50:00", "00:20:00", "10 min, 0 sec"),
      "acme DATE 3.12.24",                                            // no connection: always checked
  };
  EXPECT_EQ(findingsOf(lines, ReportMonth{12, 2024}),
            (Messages{"2: date 31.11.2024 is read as 01.12.2024",
                      "2: END 10:30:00 differs from START plus DURATION (10:10:00) by 1200 seconds",
                      "4: line names a field of a connection but is not read as one (the form is DATE dd.mm.yyyy "
                      "START hh:mm:ss END hh:mm:ss DURATION m min, s sec)"}));
  EXPECT_EQ(findingsOf(lines, ReportMonth{11, 2024}),
            (Messages{"1: END 10:30:00 differs from START plus DURATION (10:10:00) by 1200 seconds",
                      "3: END 00:20:00 differs from START plus DURATION (00:00:00) by 1200 seconds",
                      // Line 2, read as 1 December, ended after this one begins.
                      "3: connection begins at 23:50:00 on 30.11.2024, before the one of line 2 ended (10:30:00 on "
                      "01.12.2024)",
                      "4: line names a field of a connection but is not read as one (the form is DATE dd.mm.yyyy "
                      "START hh:mm:ss END hh:mm:ss DURATION m min, s sec)"}));
}

TEST_F(CheckLog, AConnectionThatBeginsBeforeThePreviousEndedIsNamed) {
  EXPECT_EQ(findingsOf({logLine("05.12.2024", "10:00:00", "10:10:00", "10 min, 0 sec"),
                        logLine("05.12.2024", "10:10:00", "10:20:00", "10 min, 0 sec"),
                        logLine("05.12.2024", "23:55:00", "00:15:00", "20 min, 0 sec"),
                        logLine("06.12.2024", "00:10:00", "00:20:00", "10 min, 0 sec")},
                       std::nullopt),
            Messages{"4: connection begins at 00:10:00 on 06.12.2024, before the one of line 3 ended (00:15:00 on "
                     "06.12.2024)"});
}

TEST_F(CheckLog, AFailedDialLastsNoTimeAndADayLongConnectionADay) {
  // The dial that failed ends where it begins, so the retry a minute later overlaps nothing.
  EXPECT_EQ(findingsOf({logLine("05.12.2024", "10:00:00", "10:00:00", "0 min, 0 sec"),
                        logLine("05.12.2024", "10:01:00", "10:11:00", "10 min, 0 sec")},
                       ReportMonth{12, 2024}),
            Messages{});
  // The clocks are the same as for the failed dial, and the duration alone tells the two apart:
  // 1440 minutes put the end a day later, so 09:00:00 on the next day still lies within. The END
  // comparison sees a difference of a whole day, which counts as 0, and stays silent.
  EXPECT_EQ(findingsOf({logLine("05.12.2024", "10:00:00", "10:00:00", "1440 min, 0 sec"),
                        logLine("06.12.2024", "09:00:00", "09:10:00", "10 min, 0 sec")},
                       ReportMonth{12, 2024}),
            Messages{"2: connection begins at 09:00:00 on 06.12.2024, before the one of line 1 ended (10:00:00 on "
                     "06.12.2024)"});
}

}  // namespace
}  // namespace telmony
