/*
 * Checks the system log reader at two levels: single lines through parseSyslogLine against a
 * table, and whole logs through readSyslogConnections. The log tests hand their text to the
 * fixture, which writes it to a file, reads it back with a LineReader and turns each connection
 * into one string. A single comparison of string lists thus covers the dates, the duration, the
 * starting line, the order of the connections and whether an end was found.
 */
#include "accounting/syslog_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace telmony {
namespace {

// The first row ends in a line feed and the second does not, yet both expect a message without
// one.
TEST(SyslogLine, ReadsTheStampTheTagAndTheMessage) {
  struct Case {
    const char* line;
    // Where this is false the fields behind it are only filled in to complete the row and are
    // never compared.
    bool parsed;
    int year, month, day, hour, minute, second;
    const char* program;
    long pid;
    const char* message;
  };
  const Case cases[] = {
      {"Dec  8 06:14:37 box pppd[812]: Serial connection established.\n", true, 0, 12, 8, 6, 14, 37, "pppd", 812,
       "Serial connection established."},
      {"Jan 18 23:59:59 box pppd[1]: Connection terminated.", true, 0, 1, 18, 23, 59, 59, "pppd", 1,
       "Connection terminated."},
      {"Feb 29 00:00:00 box pppd[2]: x", true, 0, 2, 29, 0, 0, 0, "pppd", 2, "x"},
      {"2026-12-18T06:14:37.123456+01:00 box pppd[4711]: Serial connection established.", true, 2026, 12, 18, 6, 14,
       37, "pppd", 4711, "Serial connection established."},
      {"2026-12-18T06:14:37+0100 box pppd[9]: Exit.", true, 2026, 12, 18, 6, 14, 37, "pppd", 9, "Exit."},
      {"2026-12-18T06:14:37Z box pppd[9]: Exit.", true, 2026, 12, 18, 6, 14, 37, "pppd", 9, "Exit."},
      {"2026-12-18T06:14:37-05:00 box kernel: ppp0 up", true, 2026, 12, 18, 6, 14, 37, "kernel", -1, "ppp0 up"},
      {"Dec  8 06:14:37 box chat[813]: CONNECT 56000", true, 0, 12, 8, 6, 14, 37, "chat", 813, "CONNECT 56000"},
      // Not a line of the system log, or a field out of its range.
      {"DATE 01.04.1998 START 10:00:00 END 10:01:00 DURATION 1 min, 0 sec", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"Dez  8 06:14:37 box pppd[812]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"Dec 32 06:14:37 box pppd[812]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"Feb 30 06:14:37 box pppd[812]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"Dec  8 24:14:37 box pppd[812]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"Dec  8 06:14 box pppd[812]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"Dec  8 06:14:37 box pppd[81a]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"Dec  8 06:14:37 box pppd[812] x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"Dec  8 06:14:37 box", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"1969-12-31T23:59:59Z box pppd[9]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"2026-02-29T06:14:37Z box pppd[9]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"2026-12-18 06:14:37 box pppd[9]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"2026-12-18T06:14:37.+01:00 box pppd[9]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"2026-12-18T06:14:37 box pppd[9]: x", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
      {"", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
  };
  for (const Case& c : cases) {
    // A fresh object for each row, so that no field of the line before can pass for a parsed one;
    // the kernel row expects the -1 of a tag without a process id.
    SyslogLine parsed;
    // ASSERT ends the test at the first wrong verdict, because the fields of a misjudged line
    // would say nothing.
    ASSERT_EQ(parseSyslogLine(c.line, parsed), c.parsed) << c.line;
    if (!c.parsed) continue;
    EXPECT_EQ(parsed.year, c.year) << c.line;
    EXPECT_EQ(parsed.month, c.month) << c.line;
    EXPECT_EQ(parsed.day, c.day) << c.line;
    // The clock is compared as one count of seconds: 06:14:37 is 21600 + 840 + 37 = 22477.
    EXPECT_EQ(parsed.hour * 3600 + parsed.minute * 60 + parsed.second, c.hour * 3600 + c.minute * 60 + c.second)
        << c.line;
    EXPECT_EQ(parsed.program, c.program) << c.line;
    EXPECT_EQ(parsed.pid, c.pid) << c.line;
    EXPECT_EQ(parsed.message, c.message) << c.line;
  }
}

class SyslogConnections : public TempTreeTest {
 protected:
  // "DATE START END DURATION" of each connection, with "+" for one that has its end, for the report month.
  static std::vector<std::string> connectionsOf(const std::string& log, int month, int year) {
    // Each call writes the log anew under the same name, so one test can read the same text for
    // two report months.
    writeFile("ppp.log", log);
    std::optional<LineReader> reader = LineReader::open("ppp.log");
    // EXPECT, since ASSERT returns without a value and does not compile in a function that returns
    // a vector. The check below then leaves with an empty list before the missing reader is used.
    EXPECT_TRUE(reader.has_value());
    std::vector<std::string> found;
    if (!reader) return found;
    for (const SyslogConnection& c : readSyslogConnections(*reader, month, year)) {
      // Drops the five characters of "DATE ", so that a string starts with the date itself.
      found.push_back(connectionLineOf(c.fields).substr(5) + " line " + std::to_string(c.line) +
                      (c.terminated ? " +" : " open"));
    }
    return found;
  }
};

TEST_F(SyslogConnections, RunFromEstablishedToTerminatedOfTheSameProcess) {
  const std::string log =
      "Apr  1 10:00:00 box pppd[10]: pppd 2.4.9 started by root, uid 0\n"
      "Apr  1 10:00:20 box pppd[10]: Serial connection established.\n"
      "Apr  1 10:00:21 box pppd[11]: Serial connection established.\n"  // interleaved processes
      "Apr  1 10:01:00 box chat[12]: Connection terminated.\n"          // another program's line
      "Apr  1 10:05:00 box pppd[11]: Connection terminated.\n"
      "Apr  1 10:30:20 box pppd[10]: Connection terminated.\n"
      "Apr  1 11:00:00 box pppd[13]: Connect script failed\n"  // a dial that never connected
      "Apr  1 11:00:01 box pppd[13]: Connection terminated.\n";
  EXPECT_EQ(connectionsOf(log, 4, 1998),
            (std::vector<std::string>{"01.04.1998 START 10:00:20 END 10:30:20 DURATION 30 min, 0 sec line 2 +",
                                      "01.04.1998 START 10:00:21 END 10:05:00 DURATION 4 min, 39 sec line 3 +"}));
}

// An open connection ends at the last message before its process id starts another. The first ends
// at 10:20:00, not at the 12:00:00 message of the new run; the second has no message after its
// start and so lasts 0 seconds; the third reaches 12:09:00, 8 min 10 sec after 12:00:50.
TEST_F(SyslogConnections, WithoutItsEndRunsToItsProcesssLastMessage) {
  const std::string log =
      "Apr  1 10:00:00 box pppd[10]: Serial connection established.\n"
      "Apr  1 10:20:00 box pppd[10]: Terminating on signal 15\n"
      "Apr  1 12:00:00 box pppd[10]: pppd 2.4.9 started by root, uid 0\n"  // the same id anew
      "Apr  1 12:00:10 box pppd[10]: Serial connection established.\n"
      "Apr  1 12:00:50 box pppd[10]: Serial connection established.\n"  // a second start: the first ended
      "Apr  1 12:09:00 box pppd[10]: LCP terminated by peer\n";
  EXPECT_EQ(connectionsOf(log, 4, 1998),
            (std::vector<std::string>{"01.04.1998 START 10:00:00 END 10:20:00 DURATION 20 min, 0 sec line 1 open",
                                      "01.04.1998 START 12:00:10 END 12:00:10 DURATION 0 min, 0 sec line 4 open",
                                      "01.04.1998 START 12:00:50 END 12:09:00 DURATION 8 min, 10 sec line 5 open"}));
}

TEST_F(SyslogConnections, StampsWithoutYearOverANewYear) {
  const std::string log =
      "Dec 31 23:50:00 box pppd[10]: Serial connection established.\n"
      "Jan  1 00:10:00 box pppd[10]: Connection terminated.\n"
      "Jan  2 08:00:00 box pppd[11]: Serial connection established.\n"
      "Jan  2 08:01:00 box pppd[11]: Connection terminated.\n";
  // The first connection crosses midnight and the year: 10 minutes on each side give 20, which
  // only comes out if January is placed in the year after December.
  const std::vector<std::string> expected = {
      "31.12.2026 START 23:50:00 END 00:10:00 DURATION 20 min, 0 sec line 1 +",
      "02.01.2027 START 08:00:00 END 08:01:00 DURATION 1 min, 0 sec line 3 +"};
  // Read for January, December is of the year before; read for December, January is of the next.
  EXPECT_EQ(connectionsOf(log, 1, 2027), expected);
  // Only the first connection is compared. Its January stamp would lie before the December one of
  // process 10 and so moves on to 2027, while process 11 has no earlier stamp to move its own.
  EXPECT_EQ(connectionsOf(log, 12, 2026)[0], expected[0]);
}

// The report month, June 2020, is far from the stamps on purpose: their written year must win, and
// the connection is returned although it lies outside that month. Fractions are dropped before
// subtracting: 23:59:00 to 00:01:30 is 2 min 30 sec, where the exact stamps lie 2 min 29.75 sec
// apart.
TEST_F(SyslogConnections, RFC3339StampsKeepTheirClockTimeAndYear) {
  const std::string log =
      "2026-12-31T23:59:00.5+01:00 box pppd[10]: Serial connection established.\n"
      "2027-01-01T00:01:30.25+01:00 box pppd[10]: Connection terminated.\n";
  EXPECT_EQ(connectionsOf(log, 6, 2020),
            (std::vector<std::string>{"31.12.2026 START 23:59:00 END 00:01:30 DURATION 2 min, 30 sec line 1 +"}));
}

}  // namespace
}  // namespace telmony
