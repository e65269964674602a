/*
 * Runs the log check and the count made while charging on small logs written to disk, and compares
 * their findings word for word or as numbers. Most tests build lines with logLine, pass them
 * through findingsOf, and expect messages of the form "line: subject" in the order found. Others
 * drive checkLogFile over two files that share one LogFilesSeen, or read a log through chargeLog
 * with a LogFindingCount as its watcher. The last test ties both ways together: it changes one
 * character at a time in a clean log and requires equal counts from the check and from the
 * charging.
 */
#include "check/check_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "accounting/charging.h"
#include "accounting/log_charging.h"
#include "base/calendar.h"
#include "tariff/section.h"

namespace telmony {
namespace {

using Messages = std::vector<std::string>;

// Fixture for the tests that write a log and read it back by the same relative name, acme.log.
// Each call of findingsOf writes that log anew, so one test can run many cases in turn.
class CheckLog : public TempTreeTest {
 protected:
  // Writes the lines, each ended by a newline, and returns the findings as "number: subject". The
  // number is the position in `lines` counted from 1, which is what the expected messages rely on.
  // An empty vector gives an empty log. No time zone is passed, so lengths are judged by the clock
  // times alone.
  Messages findingsOf(const std::vector<std::string>& lines, std::optional<ReportMonth> month) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    writeFile("acme.log", bytes);
    std::optional<LineReader> log = LineReader::open("acme.log");
    EXPECT_TRUE(log);
    Messages messages;
    // EXPECT_TRUE records a failure but goes on, and ASSERT_TRUE can't be used in a function that
    // returns a value; this return keeps an empty optional from being dereferenced below.
    if (!log) return messages;
    for (const Diagnostic& finding : checkLog(*log, "acme.log", "acme", month)) {
      // The file name is compared here because the returned message leaves it out.
      EXPECT_EQ(finding.file, "acme.log");
      messages.push_back(std::to_string(finding.line) + ": " + finding.subject);
    }
    return messages;
  }
};

// Puts the four values in as they are given, so that a test can write dates and times that don't
// exist, such as 31.11.2024 or 25:00:00. The line begins with the host name that the tests pass to
// the check, and has no newline: the caller adds it.
std::string logLine(const std::string& date, const std::string& start, const std::string& end,
                    const std::string& duration) {
  return "acme  DATE " + date + " START " + start + " END " + end + " DURATION " + duration;
}

// The findings read otherwise of the log at `path` in the month, counted in the reading that charges
// it under a plain plan.
FindingCounts countedWhileCharging(const std::string& path, const ReportMonth& month) {
  // Declared before the charger that is built on it, so it is destroyed after the charger.
  auto plan = std::make_unique<TariffPlan>();
  DiagnosticList diagnostics;
  const std::vector<std::string> section = {"u 0.12 DM\n", "t a 60 Minute\n", "d 01234567 a\n"};
  readTariffSection(section, *plan, month.year, diagnostics);
  Charger charger(*plan);
  HostUsage usage;
  // A span over the single month: its counts are therefore found at index 0 below.
  LogFindingCount count(std::span(&month, 1), "acme", nullptr);
  std::optional<LineReader> log = LineReader::open(path);
  EXPECT_TRUE(log);
  if (!log) return {};
  // The order matters: beginFile opens the file's count, chargeLog hands the lines to the watcher
  // as it charges them, and endFile closes the count, with failed() asked only once the reading is
  // over.
  count.beginFile(path);
  chargeLog(*log, reportDaysOf(month), charger, usage, {}, {}, &count);
  count.endFile(log->failed());
  // One file was begun, so the vector for the month holds one entry and front() is that file's
  // count.
  return count.countsOf(0).front();
}

TEST_F(CheckLog, FindsLinesReadOtherwiseThanWritten) {
  struct Case {
    const char* name;
    std::string line;
    Messages expected;
  };
  // The cases mark where a finding starts. END may be one second off START plus DURATION, but two
  // seconds are named. Values out of range carry over: November has 30 days, so its 31st is 1
  // December, and hour 25 is 01:00 of the next day. In the carried cases END still fits the
  // carried START (01:00:00 plus 10 min is 01:10:00; 10:09:60 is 10:10:00), so the carry is the
  // only finding expected.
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
      {"one field with a number", "connection END 10:10",
       {"1: line names a field of a connection but is not read as one (the form is DATE dd.mm.yyyy START "
        "hh:mm:ss END hh:mm:ss DURATION m min, s sec)"}},
      {"a header line names the fields without numbers", "DATE       START    END      DURATION", {}},
      {"words in lower case are other text", "the date and start of nothing", {}},
  };
  // A clean connection behind each line keeps the log from being one without connections.
  const std::string clean = logLine("01.01.2030", "10:00:00", "10:10:00", "10 min, 0 sec");
  // The line under test stands first, hence the "1:" in the messages. The clean one behind it lies
  // in 2030, after all the dates of the cases, so it begins before none of them ended.
  for (const Case& c : cases) EXPECT_EQ(findingsOf({c.line, clean}, std::nullopt), c.expected) << c.name;
}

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
                      // Written for November: named there too, though December charges it.
                      "2: date 31.11.2024 is read as 01.12.2024",
                      "3: END 00:20:00 differs from START plus DURATION (00:00:00) by 1200 seconds",
                      // Line 2, read as 1 December, ended after this one begins.
                      "3: connection begins at 23:50:00 on 30.11.2024, before the one of line 2 ended (10:30:00 on "
                      "01.12.2024)",
                      "4: line names a field of a connection but is not read as one (the form is DATE dd.mm.yyyy "
                      "START hh:mm:ss END hh:mm:ss DURATION m min, s sec)"}));
}

TEST_F(CheckLog, FindsWhatANewUserGetsWrong) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // behind a clean connection of 1 April 1998
    std::optional<ReportMonth> month;
    Messages expected;  // line numbers count the clean connection as 1
  };
  // Shared by the three cases of foreign log lines; each puts the line number before it.
  const std::string other = "line looks like another program's connection log (clock times or a date, but none of "
                            "the fields DATE, START, END and DURATION); it is not read";
  // A finding about a date belongs to the months it touches: 31.04.1998 is named in April, where
  // it was written, and in May, where it is charged, but not in June. The June case also shows
  // that a log with connections only in other months isn't named as one without connections. In
  // the last two cases END is one second before START, so it falls on the next day, 86399 seconds
  // later; 1439 min, 59 sec is exactly that length, while 1 sec is not.
  const std::vector<Case> cases = {
      {"keywords in lower case", {"acme  date 07.04.1998 Start 10:00:00 end 10:10:00 duration 10 min, 0 sec"},
       ReportMonth{4, 1998},
       {"2: the keywords are read in capitals only, so the line is no connection; probably meant: acme  DATE "
        "07.04.1998 START 10:00:00 END 10:10:00 DURATION 10 min, 0 sec"}},
      {"lower case words without a connection", {"the date and start of nothing 10"}, ReportMonth{4, 1998}, {}},
      {"two-digit year, in the month it was meant for",
       {logLine("12.04.98", "10:00:00", "10:10:00", "10 min, 0 sec")}, ReportMonth{4, 1998},
       {"2: the year 98 is read as written, not as 1998: the line is charged in no month of that year; probably "
        "meant: DATE 12.04.1998"}},
      {"two-digit year, another month", {logLine("12.05.98", "10:00:00", "10:10:00", "10 min, 0 sec")},
       ReportMonth{4, 1998}, {}},
      {"31 April, checked in April", {logLine("31.04.1998", "10:00:00", "10:10:00", "10 min, 0 sec")},
       ReportMonth{4, 1998}, {"2: date 31.04.1998 is read as 01.05.1998"}},
      {"31 April, checked in May", {logLine("31.04.1998", "10:00:00", "10:10:00", "10 min, 0 sec")},
       ReportMonth{5, 1998}, {"2: date 31.04.1998 is read as 01.05.1998"}},
      {"31 April, checked in June", {logLine("31.04.1998", "10:00:00", "10:10:00", "10 min, 0 sec")},
       ReportMonth{6, 1998}, {}},
      {"an ISO date and a clock time", {"1998-04-07 10:00:00 connected"}, std::nullopt, {"2: " + other}},
      {"two clock times", {"07.04.1998 10:00:00 - 10:10:00 acme"}, std::nullopt, {"2: " + other}},
      {"a syslog line", {"Apr  7 10:00:00 ppp: connect"}, std::nullopt, {"2: " + other}},
      {"a failed dial of the dial-up program", {"acme  07.04.1998 18:59:48 dial-up failed: line busy"},
       std::nullopt, {}},
      {"modem messages, comments, a header and empty lines",
       {"NO CARRIER", "CONNECT 28800", "; comment", "# comment", "", "  ", "DATE  START  END  DURATION"},
       std::nullopt, {}},
      {"a connection behind NUL bytes, as a crash leaves a log",
       {std::string(3, '\0') + logLine("07.04.1998", "10:00:00", "10:10:00", "10 min, 0 sec")}, ReportMonth{4, 1998},
       {"2: the line holds text behind NUL bytes (as a crash leaves a log), which is not read: a connection "
        "written there is not charged"}},
      {"NUL bytes and blanks alone", {std::string(3, '\0') + "  "}, ReportMonth{4, 1998}, {}},
      {"binary content, named once", {"\x1f\x8b\x08 gzip", "\x01\x02"}, std::nullopt,
       {"2: binary content (byte 0x1F): the log is no text file"}},
      {"charged a day, DURATION one second",
       {logLine("07.04.1998", "10:00:01", "10:00:00", "0 min, 1 sec")}, std::nullopt,
       {"2: the connection is charged 23 h 59 min 59 s (END 10:00:00 is read on the day after START), but "
        "DURATION says 0 min, 1 sec"}},
      {"charged a day, DURATION a day", {logLine("07.04.1998", "10:00:01", "10:00:00", "1439 min, 59 sec")},
       std::nullopt, {}},
  };
  // Put first in each log, so the lines under test begin at number 2. It is a connection, which
  // keeps the finding for a log without connections out of the expected messages.
  const std::string clean = logLine("01.04.1998", "10:00:00", "10:10:00", "10 min, 0 sec");
  for (const Case& c : cases) {
    std::vector<std::string> lines = {clean};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(findingsOf(lines, c.month), c.expected) << c.name;
  }
}

// The finding for the whole log needs a line with a digit to stand on: the third of the first log,
// none in the second, where text without numbers gives no finding, and none in an empty log. In
// the UTF-16 case the literal is split before D because D is a hex digit and would otherwise be
// taken into the escape before it.
TEST_F(CheckLog, ALogWithLinesButNoConnectionIsNamedAtItsFirstLineWithANumber) {
  const std::string message =
      "no line of the log is read as a connection (the form is DATE dd.mm.yyyy START hh:mm:ss END hh:mm:ss "
      "DURATION m min, s sec)";
  EXPECT_EQ(findingsOf({"; log", "NO CARRIER", "CONNECT 28800"}, std::nullopt), Messages{"3: " + message});
  EXPECT_EQ(findingsOf({"; log", "NO CARRIER"}, std::nullopt), Messages{});
  EXPECT_EQ(findingsOf({}, std::nullopt), Messages{});
  // UTF-16 text reads as bytes: named as such, not line by line.
  EXPECT_EQ(findingsOf({"\xFF\xFE" "D"}, std::nullopt),
            Messages{"1: the log is UTF-16 text (it begins with the bytes FF FE or FE FF), which is read as bytes: no "
                     "line is read as a connection"});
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
  // START and END are the same as in the dial above, so DURATION alone tells the two apart: 1440
  // minutes are 24 hours, which puts the end at 10:00:00 on 6 December and the next line's
  // 09:00:00 before it.
  EXPECT_EQ(findingsOf({logLine("05.12.2024", "10:00:00", "10:00:00", "1440 min, 0 sec"),
                        logLine("06.12.2024", "09:00:00", "09:10:00", "10 min, 0 sec")},
                       ReportMonth{12, 2024}),
            Messages{"2: connection begins at 09:00:00 on 06.12.2024, before the one of line 1 ended (10:00:00 on "
                     "06.12.2024)"});
}

// A length off by a clock change names --time-zone, and the zone of this system (TZ) where its
// clock changed that night.
TEST_F(CheckLog, AClockChangeNamesTheSystemsZoneWhereItsClockChanged) {
  const char* before = std::getenv("TZ");
  // Copied at once, because the setenv calls below may invalidate the string that getenv returned.
  // Afterwards `before` is only compared with null, to tell an unset TZ from one that was set but
  // empty.
  const std::string kept = before != nullptr ? before : "";
  // The clock in Berlin went back from 03:00 to 02:00 that night: 20 minutes after 02:50 it showed
  // 02:10. Read without a zone, END lies before START and so falls on the next day, 23 h 20 min
  // later.
  const std::vector<std::string> night = {logLine("25.10.1998", "02:50:00", "02:10:00", "20 min, 0 sec")};
  ::setenv("TZ", "Europe/Berlin", 1);
  const Messages berlin = findingsOf(night, ReportMonth{10, 1998});
  ::setenv("TZ", "Asia/Tokyo", 1);
  const Messages tokyo = findingsOf(night, ReportMonth{10, 1998});
  // TZ is put back before the first ASSERT, since a failing ASSERT leaves the test at once and the
  // changed zone would stay for the tests that run after it in this process.
  if (before != nullptr) {
    ::setenv("TZ", kept.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  // The size is asserted, not just expected, because the next line reads element 0.
  ASSERT_EQ(berlin.size(), 1u);
  EXPECT_NE(berlin[0].find("the clock of this system's zone changed then: --time-zone=Europe/Berlin reads it"),
            std::string::npos);
  // Tokyo's clock didn't change in 1998, so the message can only give the general form of the
  // option, with a zone as an example.
  ASSERT_EQ(tokyo.size(), 1u);
  EXPECT_NE(tokyo[0].find("--time-zone=ZONE (such as --time-zone=Europe/Berlin)"), std::string::npos);
}

// A copy of the log left among its rotations: each connection of the later file is named with the
// line and file that hold it already; a file alone names none.
TEST_F(CheckLog, AConnectionThatAnEarlierFileHoldsIsNamedWithThatFile) {
  const std::string lines = logLine("02.04.1998", "10:00:00", "10:10:00", "10 min, 0 sec") + "\n" +
                            logLine("03.04.1998", "11:00:00", "11:05:00", "5 min, 0 sec") + "\n";
  writeFile("acme.log.1", lines);
  writeFile("acme.log", logLine("01.04.1998", "09:00:00", "09:01:00", "1 min, 0 sec") + "\n" + lines);
  // Made outside the loop, as it has to last over both files: the connections and paths of the
  // first are what the second is compared with.
  LogFilesSeen seen;
  Messages messages;
  const FindingReceiver receiver = [&messages](Diagnostic&& finding) {
    messages.push_back(finding.file + ":" + std::to_string(finding.line) + ": " + finding.subject);
  };
  // The older file comes first, so the findings fall on the later one.
  for (const char* path : {"acme.log.1", "acme.log"}) {
    std::optional<LineReader> log = LineReader::open(path);
    ASSERT_TRUE(log);
    checkLogFile(*log, path, "acme", ReportMonth{4, 1998}, nullptr, receiver, seen);
  }
  EXPECT_EQ(messages,
            (Messages{"acme.log:2: the same connection as line 1 of acme.log.1 (10:00:00 on 02.04.1998 to 10:10:00 on "
                      "02.04.1998): it is charged twice",
                      "acme.log:3: the same connection as line 2 of acme.log.1 (11:00:00 on 03.04.1998 to 11:05:00 on "
                      "03.04.1998): it is charged twice"}));
  // Read alone with a fresh count, acme.log has no connection twice, so the findings above come
  // from the earlier file and not from its own lines.
  EXPECT_EQ(countedWhileCharging("acme.log", ReportMonth{4, 1998}).lines, 0u);
}

// The count of a log's lines read otherwise keeps the date of the first whose length is off by what a
// clock change moves, for the note that names --time-zone; another slip gives none.
TEST_F(CheckLog, TheCountKeepsTheDateOfALineOffByAClockChange) {
  struct Case {
    const char* name;
    std::string line;
    std::size_t lines;
    std::optional<std::int64_t> clockChangeDate;
  };
  // What decides is the gap between the clock times and DURATION. In the first case 23 h 20 min
  // stand against 20 min: 23 hours, an hour short of a day. In the second, 22:00 to 06:00 is 480
  // minutes against 540: one hour. Ten minutes against twenty is still a finding, but no clock
  // change moves that much, so no date is kept.
  const std::vector<Case> cases = {
      {"night the clock goes back", logLine("25.10.1998", "02:50:00", "02:10:00", "20 min, 0 sec"), 1,
       civilDays(25, 10, 1998)},
      {"an hour off", logLine("24.10.1998", "22:00:00", "06:00:00", "540 min, 0 sec"), 1, civilDays(24, 10, 1998)},
      {"ten minutes off", logLine("24.10.1998", "10:00:00", "10:20:00", "10 min, 0 sec"), 1, std::nullopt},
      {"clean", logLine("24.10.1998", "10:00:00", "10:20:00", "20 min, 0 sec"), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    writeFile("acme.log", c.line + "\n");
    const FindingCounts counted = countedWhileCharging("acme.log", ReportMonth{10, 1998});
    EXPECT_EQ(counted.lines, c.lines) << c.name;
    EXPECT_EQ(counted.clockChangeDate, c.clockChangeDate) << c.name;
    // The kind and the date go together: one finding of this kind where a date is kept, none where
    // it isn't, even if the line is counted for its length.
    EXPECT_EQ(counted.findingsOf(DiagnosticKind::lengthOverClockChange), c.clockChangeDate ? 1u : 0u) << c.name;
  }
}

// The report counts a log's findings read otherwise in the reading that charges it: over slips of
// one character in one line of a clean log of April 1998, the count is that of the check's findings,
// line for line and kind for kind.
class CountWhileCharging : public CheckLog {
 protected:
  // The count made while charging, and that of the check's findings.
  std::pair<FindingCounts, FindingCounts> countAndCheck(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    writeFile("acme.log", bytes);
    // The same month goes to both readings, so that a difference between the counts can't come
    // from the choice of lines.
    const ReportMonth april{.month = 4, .year = 1998, .billingDay = 1};
    std::optional<LineReader> log = LineReader::open("acme.log");
    FindingCounts checked = log ? countsOf(checkLog(*log, "acme.log", "acme", april), "acme", "acme.log") : FindingCounts{};
    // countedWhileCharging opens the file again by its name, as the reader above has already been
    // read through by the check.
    return {countedWhileCharging("acme.log", april), std::move(checked)};
  }
};

TEST_F(CountWhileCharging, CountsWhatTheCheckFindsOfEverySlipOfOneLine) {
  // Lines lie on both sides of April's edges, so that a slip in a date can move one into the month
  // or out of it: 28.03 with 4 for 3 in the month becomes 28.04. Two run over midnight, the one of
  // 30 April into May, and one has seconds in its length.
  const std::vector<std::string> clean = {
      "DATE 28.03.1998 START 10:00:00 END 10:05:00 DURATION 5 min, 0 sec",
      "DATE 03.04.1998 START 10:00:00 END 10:05:00 DURATION 5 min, 0 sec",
      "DATE 14.04.1998 START 23:50:00 END 00:10:00 DURATION 20 min, 0 sec",
      "DATE 20.04.1998 START 08:00:00 END 09:30:15 DURATION 90 min, 15 sec",
      "DATE 30.04.1998 START 23:00:00 END 00:30:00 DURATION 90 min, 0 sec",
      "DATE 02.05.1998 START 10:00:00 END 10:05:00 DURATION 5 min, 0 sec"};
  // The untouched log has to count nothing; otherwise a finding below could not be put down to the
  // slip.
  ASSERT_EQ(countAndCheck(clean).first.lines, 0u);
  // The length is given because the text ends in a NUL that belongs to the set; built from the
  // literal alone, the string would stop before it, at 18 characters.
  const std::string replacements("0123456789. :,aeDS\0", 19);  // a NUL too, as a crash leaves it
  std::size_t counted = 0;
  for (std::size_t line = 0; line < clean.size(); ++line) {
    const std::string& text = clean[line];
    for (std::size_t at = 0; at < text.size(); ++at) {
      // For each position, first the line without that character, then the line with it replaced
      // by each character of the set.
      std::vector<std::string> slips = {text.substr(0, at) + text.substr(at + 1)};
      for (const char c : replacements) {
        // Replacing a character by itself would only give the clean line again.
        if (c != text[at]) slips.push_back(text.substr(0, at) + c + text.substr(at + 1));
      }
      for (const std::string& slip : slips) {
        // Copied afresh for each slip, so that one line at a time differs from the clean log.
        std::vector<std::string> lines = clean;
        lines[line] = slip;
        const auto [whileCharging, checked] = countAndCheck(lines);
        if (checked.lines > 0) ++counted;
        ASSERT_EQ(whileCharging.lines, checked.lines) << "'" << slip << "' for '" << text << "'";
        for (const KindCount& kind : checked.kinds) {
          ASSERT_EQ(whileCharging.findingsOf(kind.kind), kind.findings) << "'" << slip << "' for '" << text << "'";
        }
      }
    }
  }
  // Equal counts would also come out if neither side found anything; this makes sure that more
  // than 50 slips really gave findings to compare.
  EXPECT_GT(counted, 50u);
}

}  // namespace
}  // namespace telmony
