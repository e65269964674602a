/*
 * Checks how lines of a system log become pppd connections, first one line at a time and then
 * whole logs. The line tests run tables through parseSyslogLine and compare the fields it fills.
 * The connection tests write log files into a temporary tree, set the time of their last write,
 * pass them in order through one SyslogReading and compare what finish returns as short texts. The
 * last write matters as much as the content, because stamps without a year are dated back from it.
 * Pppd's own Connect time is tested both as a parsed number and as a value kept with its
 * connection.
 */
#include "accounting/syslog_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/time.h>

#include <cstdint>
#include <utility>

#include "base/calendar.h"
#include "support/temp_tree.h"

namespace telmony {
namespace {

// The clock fields are those written in the line, not converted by the offset: 06:14:37 gives hour
// 6 under +01:00, -05:00 and Z alike. The fraction of a second is accepted and dropped, and a
// newline at the end does not become part of the message.
TEST(SyslogLine, ReadsTheStampTheTagAndTheMessage) {
  struct Case {
    const char* line;
    bool parsed;
    // A stamp without a year is expected to leave year 0. Feb 29 is therefore accepted in such a
    // stamp, as its year is not known yet, while 2026-02-29 is refused.
    int year, month, day, hour, minute, second;
    const char* program;
    // A tag without brackets, such as "kernel:", has no process id and gives -1.
    long pid;
    const char* message;
  };
  // Most refused lines differ from a good one in a single point, so that a failure names the rule
  // that broke: a fraction without digits, a letter within the process id, a tag without its
  // colon, or an RFC 3339 stamp without an offset.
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
      {"2026-12-18T06:14:37+24:00 box pppd[9]: Exit.", false, 0, 0, 0, 0, 0, 0, "", 0, ""},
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
    // A fresh object for each line, so that a field left over from the line before cannot satisfy
    // a check.
    SyslogLine parsed;
    ASSERT_EQ(parseSyslogLine(c.line, parsed), c.parsed) << c.line;
    // For a refused line just the result counts; what the fields hold then is not checked.
    if (!c.parsed) continue;
    EXPECT_EQ(parsed.year, c.year) << c.line;
    EXPECT_EQ(parsed.month, c.month) << c.line;
    EXPECT_EQ(parsed.day, c.day) << c.line;
    // The clock is compared as one second of the day, so 06:14:37 is 22477 on both sides.
    EXPECT_EQ(parsed.hour * 3600 + parsed.minute * 60 + parsed.second, c.hour * 3600 + c.minute * 60 + c.second)
        << c.line;
    EXPECT_EQ(parsed.program, c.program) << c.line;
    EXPECT_EQ(parsed.pid, c.pid) << c.line;
    EXPECT_EQ(parsed.message, c.message) << c.line;
  }
}

// The offset is kept in seconds east of universal time, with or without the colon: +0530 is 19800
// and -05:00 is -18000.
TEST(SyslogLine, AnRFC3339StampKeepsItsOffset) {
  const struct {
    const char* line;
    // Empty means that the stamp names no offset, which differs from the 0 of a stamp ending in Z:
    // the first needs a zone and a year to become an instant, the second is one already.
    std::optional<int> offset;
  } cases[] = {{"2026-12-18T06:14:37.123456+01:00 box pppd[1]: x", 3600},
               {"2026-12-18T06:14:37+0530 box pppd[1]: x", 5 * 3600 + 1800},
               {"2026-12-18T06:14:37-05:00 box pppd[1]: x", -5 * 3600},
               {"2026-12-18T06:14:37Z box pppd[1]: x", 0},
               {"Dec 18 06:14:37 box pppd[1]: x", std::nullopt}};
  for (const auto& c : cases) {
    SyslogLine parsed;
    ASSERT_TRUE(parseSyslogLine(c.line, parsed)) << c.line;
    EXPECT_EQ(parsed.offset, c.offset) << c.line;
  }
}

// The instant of a clock time of universal time.
std::int64_t utc(int day, int month, int year, int hour = 0, int minute = 0) {
  // The day count starts at 1 January 1970, so the result is in seconds since then and can serve
  // as a file time: utc(2, 1, 1970, 1) is 86400 + 3600 = 90000. The arguments run day, month,
  // year, as in civilDays.
  return civilDays(day, month, year) * kSecondsPerDay + hour * 3600 + minute * 60;
}

class SyslogConnections : public TempTreeTest {
 protected:
  // "DATE START END DURATION" of each connection, with "+" for one that has its end, and "parts"
  // where it runs over a clock change, of the files read one after another as one log, each
  // written last at its instant, on the clock of the zone (the clock as written without one).
  static std::vector<std::string> connectionsOf(const std::vector<std::pair<std::string, std::int64_t>>& files,
                                                const char* zoneName) {
    // The reading below gets a pointer into this local, so the zone must live until finish has
    // returned.
    const std::optional<TimeZone> zone = zoneName != nullptr ? findTimeZone(zoneName) : std::nullopt;
    // A zone name that is not found would otherwise turn the test silently into one without a
    // zone.
    EXPECT_EQ(zone.has_value(), zoneName != nullptr);
    // One reading serves all the files, so that the years of one file can be settled by the file
    // after it.
    SyslogReading reading(zone ? &*zone : nullptr);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string name = "ppp.log." + std::to_string(i);
      writeFile(name, files[i].first);
      // The first entry is the access time, the second the time of the last write; both get the
      // same whole second.
      const timeval times[2] = {{static_cast<time_t>(files[i].second), 0}, {static_cast<time_t>(files[i].second), 0}};
      // This must follow writeFile, which itself sets the last write to now, and come before the
      // file is read. Without it the years found would depend on the day the test runs.
      EXPECT_EQ(::utimes(name.c_str(), times), 0);
      std::optional<LineReader> reader = LineReader::open(name);
      EXPECT_TRUE(reader.has_value());
      // EXPECT_TRUE does not stop the function, and ASSERT_TRUE cannot be used in one that returns
      // a value, so this return keeps an empty reader from being dereferenced.
      if (!reader) return found;
      reading.read(*reader, {});
    }
    // Called after the last file, when no further line can end a connection or settle a year.
    for (const SyslogConnection& c : reading.finish()) {
      // The first five characters, "DATE ", are cut off, so the expected texts begin with the
      // date. The line number is that of the "established" line and is counted within its own
      // file.
      found.push_back(connectionLineOf(c.fields).substr(5) + " line " + std::to_string(c.line) +
                      (c.terminated ? " +" : " open") + (c.parts.count > 0 ? " parts" : ""));
    }
    return found;
  }

  static std::vector<std::string> connectionsOf(const std::string& log, std::int64_t lastWritten,
                                                const char* zoneName = "UTC") {
    // A log of one file; with UTC as the default zone no clock change can affect the tests that
    // name no zone.
    return connectionsOf({{log, lastWritten}}, zoneName);
  }
};

// Process 11 ends before process 10 but is expected second: the result follows the order of the
// starts. The "terminated" lines of chat and of process 13 belong to no start and yield nothing.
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
  EXPECT_EQ(connectionsOf(log, utc(1, 5, 1998)),
            (std::vector<std::string>{"01.04.1998 START 10:00:20 END 10:30:20 DURATION 30 min, 0 sec line 2 +",
                                      "01.04.1998 START 10:00:21 END 10:05:00 DURATION 4 min, 39 sec line 3 +"}));
}

// The first connection ends at 10:20:00, not at noon, because the "started by" line shows that
// another process now has the id. The second has no message after its own start before the next
// one, so it lasts 0 seconds.
TEST_F(SyslogConnections, WithoutItsEndRunsToItsProcesssLastMessage) {
  const std::string log =
      "Apr  1 10:00:00 box pppd[10]: Serial connection established.\n"
      "Apr  1 10:20:00 box pppd[10]: Terminating on signal 15\n"
      "Apr  1 12:00:00 box pppd[10]: pppd 2.4.9 started by root, uid 0\n"  // the same id anew
      "Apr  1 12:00:10 box pppd[10]: Serial connection established.\n"
      "Apr  1 12:00:50 box pppd[10]: Serial connection established.\n"  // a second start: the first ended
      "Apr  1 12:09:00 box pppd[10]: LCP terminated by peer\n";
  EXPECT_EQ(connectionsOf(log, utc(1, 4, 1998, 13)),
            (std::vector<std::string>{"01.04.1998 START 10:00:00 END 10:20:00 DURATION 20 min, 0 sec line 1 open",
                                      "01.04.1998 START 12:00:10 END 12:00:10 DURATION 0 min, 0 sec line 4 open",
                                      "01.04.1998 START 12:00:50 END 12:09:00 DURATION 8 min, 10 sec line 5 open"}));
}

// A stamp without year takes its year from the time order of the file, anchored on its last write.
TEST_F(SyslogConnections, StampsWithoutYearFollowTheFileUpToItsLastWrite) {
  const std::string newYear =
      "Dec 31 23:50:00 box pppd[10]: Serial connection established.\n"
      "Jan  1 00:10:00 box pppd[10]: Connection terminated.\n"
      "Jan  2 08:00:00 box pppd[11]: Serial connection established.\n"
      "Jan  2 08:01:00 box pppd[11]: Connection terminated.\n";
  const std::vector<std::string> overNewYear = {
      "31.12.2026 START 23:50:00 END 00:10:00 DURATION 20 min, 0 sec line 1 +",
      "02.01.2027 START 08:00:00 END 08:01:00 DURATION 1 min, 0 sec line 3 +"};
  // The last write equals the stamp of the last line to the second, which must still count as the
  // same year and not push the stamp back to 2026. From there back, Dec 31 comes later in the year
  // than Jan 1 and so falls into 2026.
  EXPECT_EQ(connectionsOf(newYear, utc(2, 1, 2027, 8, 1)), overNewYear);
  // Written last months later, or a minute after its last line on New Year's Eve: the same years.
  EXPECT_EQ(connectionsOf(newYear, utc(30, 11, 2027)), overNewYear);
  // Three years in one file, from the last line back.
  const std::string years =
      "Nov 20 10:00:00 box pppd[1]: Serial connection established.\n"
      "Nov 20 10:10:00 box pppd[1]: Connection terminated.\n"
      "Feb 29 10:00:00 box pppd[2]: Serial connection established.\n"
      "Feb 29 10:01:00 box pppd[2]: Connection terminated.\n"
      "Jan  5 10:00:00 box pppd[3]: Serial connection established.\n"
      "Jan  5 10:02:00 box pppd[3]: Connection terminated.\n"
      "Jun 30 23:59:00 box pppd[4]: Serial connection established.\n"
      "Jul  1 00:03:00 box pppd[4]: Connection terminated.\n";
  // Traced back from 1 July 2001: Jun 30 and Jan 5 fit into 2001, Feb 29 lies later in the year
  // than Jan 5 and so belongs to 2000, and Nov 20 lies later than Feb 29 and so belongs to 1999.
  EXPECT_EQ(connectionsOf(years, utc(1, 7, 2001, 0, 3)),
            (std::vector<std::string>{"20.11.1999 START 10:00:00 END 10:10:00 DURATION 10 min, 0 sec line 1 +",
                                      "29.02.2000 START 10:00:00 END 10:01:00 DURATION 1 min, 0 sec line 3 +",
                                      "05.01.2001 START 10:00:00 END 10:02:00 DURATION 2 min, 0 sec line 5 +",
                                      "30.06.2001 START 23:59:00 END 00:03:00 DURATION 4 min, 0 sec line 7 +"}));
}

// Rotations read older first: each lies before the first stamp of the file after it, even where it
// was written anew long after its last line (compressed at a later rotation).
TEST_F(SyslogConnections, ARotationLiesBeforeTheFileAfterIt) {
  const std::string older =
      "Dec 30 10:00:00 box pppd[1]: Serial connection established.\n"
      "Dec 30 10:05:00 box pppd[1]: Connection terminated.\n";
  const std::string newer =
      "Jan  3 10:00:00 box pppd[2]: Serial connection established.\n"
      "Jan  3 10:07:00 box pppd[2]: Connection terminated.\n";
  EXPECT_EQ(connectionsOf({{older, utc(2, 2, 2002)}, {newer, utc(1, 2, 2002)}}, "UTC"),
            (std::vector<std::string>{"30.12.2001 START 10:00:00 END 10:05:00 DURATION 5 min, 0 sec line 1 +",
                                      "03.01.2002 START 10:00:00 END 10:07:00 DURATION 7 min, 0 sec line 1 +"}));
}

// On the zone's clock, a connection is charged for the real time that passed; a stamp that goes back
// within the hour of the change is the clock going back, not a New Year.
TEST_F(SyslogConnections, OverAClockChangeLastTheRealTime) {
  // The expected END is the start's clock plus the time that really passed, not the clock of the
  // last stamp. From 01:50 to 03:10 over the change in March 20 minutes pass, so END is 02:10; in
  // October 02:50 to the second 02:10 gives END 03:10.
  struct Case {
    const char* log;
    // Null reads the clocks as written and ignores their offsets: 02:50+02:00 to 03:10+01:00 then
    // lasts 20 minutes, although the instants lie 80 minutes apart.
    const char* zone;
    const char* expected;
  };
  const Case cases[] = {
      // Central Europe, 28.10.2001: back from 03:00 to 02:00.
      {"Oct 28 02:50:00 box pppd[1]: Serial connection established.\n"
       "Oct 28 02:10:00 box pppd[1]: Connection terminated.\n",
       "Europe/Berlin", "28.10.2001 START 02:50:00 END 03:10:00 DURATION 20 min, 0 sec line 1 + parts"},
      // Another program's line shows that 02:30 came twice; pppd's own lines would not.
      {"Oct 28 02:20:00 box pppd[1]: Serial connection established.\n"
       "Oct 28 02:55:00 box cron[7]: (root) CMD (true)\n"
       "Oct 28 02:05:00 box cron[8]: (root) CMD (true)\n"
       "Oct 28 02:30:00 box pppd[1]: Connection terminated.\n",
       "Europe/Berlin", "28.10.2001 START 02:20:00 END 03:30:00 DURATION 70 min, 0 sec line 1 + parts"},
      // Nothing in between shows the clock going back: pppd's Connect time tells 75 minutes from 15.
      {"Oct 28 02:30:00 box pppd[1]: Serial connection established.\n"
       "Oct 28 02:44:59 box pppd[1]: Connect time 75.0 minutes.\n"
       "Oct 28 02:45:00 box pppd[1]: Connection terminated.\n",
       "Europe/Berlin", "28.10.2001 START 02:30:00 END 03:45:00 DURATION 75 min, 0 sec line 1 + parts"},
      {"Oct 28 02:30:00 box pppd[1]: Serial connection established.\n"
       "Oct 28 02:45:00 box pppd[1]: Connection terminated.\n",
       "Europe/Berlin", "28.10.2001 START 02:30:00 END 02:45:00 DURATION 15 min, 0 sec line 1 +"},
      // 25.03.2001: forward from 02:00 to 03:00.
      {"Mar 25 01:50:00 box pppd[1]: Serial connection established.\n"
       "Mar 25 03:10:00 box pppd[1]: Connection terminated.\n",
       "Europe/Berlin", "25.03.2001 START 01:50:00 END 02:10:00 DURATION 20 min, 0 sec line 1 + parts"},
      // RFC 3339 stamps name their instants; charged on the zone's clock.
      {"2001-10-28T02:50:00.000000+02:00 box pppd[1]: Serial connection established.\n"
       "2001-10-28T02:10:00.000000+01:00 box pppd[1]: Connection terminated.\n",
       "Europe/Berlin", "28.10.2001 START 02:50:00 END 03:10:00 DURATION 20 min, 0 sec line 1 + parts"},
      {"2001-03-25T01:50:00+0100 box pppd[1]: Serial connection established.\n"
       "2001-03-25T03:10:00+0200 box pppd[1]: Connection terminated.\n",
       "Europe/Berlin", "25.03.2001 START 01:50:00 END 02:10:00 DURATION 20 min, 0 sec line 1 + parts"},
      {"2001-10-28T02:50:00+02:00 box pppd[1]: Serial connection established.\n"
       "2001-10-28T02:10:00+01:00 box pppd[1]: Connection terminated.\n",
       "UTC", "28.10.2001 START 00:50:00 END 01:10:00 DURATION 20 min, 0 sec line 1 +"},
      // Without a zone, the clocks as written.
      {"2001-10-28T02:50:00+02:00 box pppd[1]: Serial connection established.\n"
       "2001-10-28T03:10:00+01:00 box pppd[1]: Connection terminated.\n",
       nullptr, "28.10.2001 START 02:50:00 END 03:10:00 DURATION 20 min, 0 sec line 1 +"},
  };
  for (const Case& c : cases) {
    // The last write, 1 December 2001, lies after both changes of that year, so stamps of March
    // and October without a year both fall into 2001. The list of one text also checks that no
    // second connection appears.
    EXPECT_EQ(connectionsOf(c.log, utc(1, 12, 2001), c.zone), std::vector<std::string>{c.expected}) << c.log;
  }
}

// The time is returned in whole tenths, so 1440.5 minutes is 14405 and no rounding of a
// floating-point number comes in.
TEST(SyslogConnectTime, ReadsPppdsTenthsOfAMinute) {
  EXPECT_EQ(connectTimeTenths("Connect time 20.0 minutes."), 200);
  EXPECT_EQ(connectTimeTenths("Connect time 0.3 minutes."), 3);
  EXPECT_EQ(connectTimeTenths("Connect time 1440.5 minutes."), 14405);
  // The form is strict: digits, a point, exactly one digit, and the closing "minutes." with its
  // full stop. Anything else gives no value rather than 0, which would read as a reported time.
  for (const char* other : {"Connect time 20 minutes.", "Connect time .5 minutes.", "Connect time 2.55 minutes.",
                            "Connect time 2.x minutes.", "Connect time 2.5 minutes", "Sent 100 bytes"}) {
    EXPECT_EQ(connectTimeTenths(other), std::nullopt) << other;
  }
}

// Reads through readSyslogConnections directly, since the texts of connectionsOf do not show
// connectTenths. The last write is not set here, so the checks use a difference of instants and no
// year.
TEST_F(SyslogConnections, KeepPppdsConnectTime) {
  writeFile("ppp.log",
            "Apr  1 10:00:00 box pppd[1]: Serial connection established.\n"
            "Apr  1 10:20:02 box pppd[1]: Connect time 20.0 minutes.\n"
            "Apr  1 10:20:03 box pppd[1]: Connection terminated.\n"
            "Apr  1 11:00:00 box pppd[1]: Serial connection established.\n"
            "Apr  1 11:01:00 box pppd[1]: Connection terminated.\n");
  std::optional<LineReader> reader = LineReader::open("ppp.log");
  ASSERT_TRUE(reader.has_value());
  const std::optional<TimeZone> zone = findTimeZone("UTC");
  const std::vector<SyslogConnection> found = readSyslogConnections(*reader, &*zone);
  // Stops the test on a wrong count, as the checks below index both entries.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].connectTenths, 200);
  // The reported 20.0 minutes stand beside the times of the stamps and do not replace them: the
  // connection still lasts 1203 seconds.
  EXPECT_EQ(found[0].endAt - found[0].startAt, 20 * 60 + 3);
  // The second connection has the same process id but no Connect time line, so the value of the
  // first must not carry over to it.
  EXPECT_EQ(found[1].connectTenths, std::nullopt);
}

}  // namespace
}  // namespace telmony
