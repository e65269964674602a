/*
 * Checks how log lines of connections over a clock change are read, in tables that hold each line
 * beside its expected result. One table takes a line through readOverClockChange() and on through
 * connectionRecordOf(), so a moved END is judged by the seconds charged in the end. The other
 * compares the parts from clockPartsOf() field by field. The remaining tests look zones up by name
 * and from a fixed system time.
 */
#include "accounting/clock_change.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "accounting/record.h"
#include "base/calendar.h"
#include "io/system_time.h"

namespace telmony {
namespace {

// One log line and its expected reading. Where `shifted` is false, the expected END is the one in
// `fields` and `charged` is the length of the plain reading.
struct ClockCase {
  const char* what;
  const char* zone;
  ConnectionFields fields;
  bool shifted;
  int endHour, endMinute, endSecond;  // END after the shift
  std::int64_t charged;                // seconds charged in the month of DATE
};

// DATE, START, END, DURATION as the log writes them.
ConnectionFields line(int day, int month, int year, int sh, int sm, int ss, int eh, int em, int es, int dm, int ds) {
  return {day, month, year, sh, sm, ss, eh, em, es, dm, ds};
}

TEST(ClockChange, AConnectionOverAClockChangeIsChargedAsDurationSays) {
  // In the first row 2:50 to 2:10 reads plainly as 86400 - 2400 = 84000 seconds, but DURATION says
  // 1200. The clock goes back at 1:00 universal time: 2:50 before that is 0:50 and 2:10 after it
  // is 1:10, so 1200 is the real time and END becomes 3:10. In the night-long row, 22:00 plus
  // 32400 seconds wraps past midnight to 7:00.
  const ClockCase cases[] = {
      {"back in Central Europe", "Europe/Berlin", line(25, 10, 1998, 2, 50, 0, 2, 10, 0, 20, 0), true, 3, 10, 0, 1200},
      {"forward in Central Europe", "Europe/Berlin", line(29, 3, 1998, 1, 50, 0, 3, 10, 30, 20, 30), true, 2, 10, 30,
       1230},
      {"back, a night long", "Europe/Berlin", line(24, 10, 1998, 22, 0, 0, 6, 0, 0, 540, 0), true, 7, 0, 0, 32400},
      {"back in New York", "America/New_York", line(25, 10, 1998, 1, 50, 0, 1, 10, 0, 20, 0), true, 2, 10, 0, 1200},
      // The classic reading already agrees with DURATION.
      {"back, DURATION of the plain reading", "Europe/Berlin", line(25, 10, 1998, 2, 50, 0, 2, 10, 0, 1400, 0), false,
       2, 10, 0, 84000},
      {"forward, END as START plus DURATION", "Europe/Berlin", line(29, 3, 1998, 1, 50, 0, 2, 10, 30, 20, 30), false,
       2, 10, 30, 1230},
      // DURATION one second off the real time.
      {"back, a second off", "Europe/Berlin", line(25, 10, 1998, 2, 50, 0, 2, 10, 0, 20, 1), false, 2, 10, 0, 84000},
      {"no clock change that day", "Europe/Berlin", line(24, 10, 1998, 2, 50, 0, 2, 10, 0, 20, 0), false, 2, 10, 0,
       84000},
      {"a zone without clock changes", "Asia/Tokyo", line(25, 10, 1998, 2, 50, 0, 2, 10, 0, 20, 0), false, 2, 10, 0,
       84000},
      {"another zone's day", "Europe/Berlin", line(1, 11, 1998, 1, 50, 0, 1, 10, 0, 20, 0), false, 1, 10, 0, 84000},
      // A clock time the clock jumps over has no real time.
      {"START in the gap", "Europe/Berlin", line(29, 3, 1998, 2, 30, 0, 3, 10, 0, 40, 0), false, 3, 10, 0, 2400},
      {"END carried over", "Europe/Berlin", line(25, 10, 1998, 2, 50, 0, 1, 70, 0, 20, 0), false, 1, 70, 0, 84000},
      {"far in the future", "Europe/Berlin", line(25, 10, 9998, 2, 50, 0, 2, 10, 0, 20, 0), false, 2, 10, 0, 84000},
  };
  for (const ClockCase& c : cases) {
    const std::optional<TimeZone> zone = findTimeZone(c.zone);
    ASSERT_TRUE(zone.has_value()) << c.zone;
    // Starts as a copy because a false result leaves it untouched, so the checks below serve both
    // outcomes.
    ConnectionFields read = c.fields;
    EXPECT_EQ(readOverClockChange(*zone, c.fields, read), c.shifted) << c.what;
    EXPECT_EQ(read.endHour * 3600 + read.endMinute * 60 + read.endSecond,
              c.endHour * 3600 + c.endMinute * 60 + c.endSecond)
        << c.what;
    ConnectionRecord record;
    // Each connection here ends within the month of DATE, so the month's bounds cut nothing off
    // `charged`.
    const ReportDays month = reportDaysOf({.month = c.fields.month, .year = c.fields.year, .billingDay = 1});
    ASSERT_TRUE(connectionRecordOf(read, record, month)) << c.what;
    EXPECT_EQ(record.endSecond - record.startSecond, c.charged) << c.what;
  }
}

struct PartsCase {
  const char* what;
  ConnectionFields fields;
  std::vector<ConnectionFields> parts;  // each as a line of its own
};

// The clock times count as well as the length: the instant of a change can be written as 2:00 or
// 3:00, and each part must use its own clock.
bool sameLine(const ConnectionFields& a, const ConnectionFields& b) {
  return a.day == b.day && a.month == b.month && a.year == b.year && a.startHour == b.startHour &&
         a.startMinute == b.startMinute && a.startSecond == b.startSecond && a.endHour == b.endHour &&
         a.endMinute == b.endMinute && a.endSecond == b.endSecond && a.durationMinutes == b.durationMinutes &&
         a.durationSeconds == b.durationSeconds;
}

// Each second is charged at the clock the zone showed then: up to the change on the clock before
// it, after the change on the clock after it.
TEST(ClockChange, AConnectionOverAClockChangeIsChargedInPartsOnTheClockOfTheirTime) {
  // In the first row 1:00 is 0:00 universal time, 6:00 is 4:00 and the change lies at 1:00, which
  // gives one hour ending at 2:00 on the old clock and three from 3:00 on the new. A connection
  // that ends on the change keeps only the first part, with END at 2:00 instead of the line's
  // 3:00.
  const PartsCase cases[] = {
      {"forward, the skipped hour not charged", line(29, 3, 1998, 1, 0, 0, 6, 0, 0, 240, 0),
       {line(29, 3, 1998, 1, 0, 0, 2, 0, 0, 60, 0), line(29, 3, 1998, 3, 0, 0, 6, 0, 0, 180, 0)}},
      {"back, the repeated hour charged twice", line(25, 10, 1998, 2, 50, 0, 2, 10, 0, 20, 0),
       {line(25, 10, 1998, 2, 50, 0, 3, 0, 0, 10, 0), line(25, 10, 1998, 2, 0, 0, 2, 10, 0, 10, 0)}},
      {"back, from the evening before", line(24, 10, 1998, 22, 0, 0, 6, 0, 0, 540, 0),
       {line(24, 10, 1998, 22, 0, 0, 3, 0, 0, 300, 0), line(25, 10, 1998, 2, 0, 0, 6, 0, 0, 240, 0)}},
      {"forward, ending on the change", line(29, 3, 1998, 1, 0, 0, 3, 0, 0, 60, 0),
       {line(29, 3, 1998, 1, 0, 0, 2, 0, 0, 60, 0)}},
      {"forward, seconds kept", line(29, 3, 1998, 1, 50, 0, 3, 10, 30, 20, 30),
       {line(29, 3, 1998, 1, 50, 0, 2, 0, 0, 10, 0), line(29, 3, 1998, 3, 0, 0, 3, 10, 30, 10, 30)}},
      {"read as written: DURATION of the plain reading", line(25, 10, 1998, 2, 50, 0, 2, 10, 0, 1400, 0), {}},
      {"read as written: no clock change that day", line(24, 10, 1998, 2, 50, 0, 2, 10, 0, 20, 0), {}},
  };
  const std::optional<TimeZone> zone = findTimeZone("Europe/Berlin");
  ASSERT_TRUE(zone.has_value());
  for (const PartsCase& c : cases) {
    const ClockParts parts = clockPartsOf(*zone, c.fields);
    // Stops here on a wrong count, since the loop indexes both lists by it.
    ASSERT_EQ(parts.count, c.parts.size()) << c.what;
    for (std::size_t i = 0; i < parts.count; ++i) EXPECT_TRUE(sameLine(parts.parts[i], c.parts[i])) << c.what << " " << i;
  }
}

// The zone of this system is the one TZ names, where the database has it.
TEST(ClockChange, TheSystemsZoneIsTheOneTzNamesAndItsChangesAreFound) {
  // systemTimeZone() takes the name from systemTime(), so the fixed one has to be in place during
  // the call.
  const auto zoneOf = [](const char* name) {
    const FixedSystemTime machine(0, name);
    const ScopedSystemTime fixed(machine);
    return systemTimeZone();
  };
  const std::optional<TimeZone> berlin = zoneOf("Europe/Berlin");
  // This name is not found, so the machine's own zone is taken; it varies, and only its presence
  // is checked.
  const std::optional<TimeZone> fallback = zoneOf("Nowhere/Else");
  // As the C library reads TZ: empty is universal time, a path a file of the database.
  EXPECT_EQ(zoneOf("")->name, "UTC");
  EXPECT_EQ(zoneOf("/usr/share/zoneinfo/Asia/Tokyo")->name, "Asia/Tokyo");
  ASSERT_TRUE(berlin.has_value());
  EXPECT_EQ(berlin->name, "Europe/Berlin");
  EXPECT_TRUE(fallback.has_value());  // the zone of /etc/localtime
  const std::int64_t autumn = civilDays(25, 10, 1998);
  EXPECT_TRUE(clockChangesAround(*berlin, autumn));
  // The window opens at the start of the day before, in universal time: for 26 October that is
  // 0:00 on the 25th, one hour ahead of the change.
  EXPECT_TRUE(clockChangesAround(*berlin, autumn + 1));
  EXPECT_FALSE(clockChangesAround(*berlin, autumn + 10));
  EXPECT_FALSE(clockChangesAround(*findTimeZone("Asia/Tokyo"), autumn));
}

TEST(ClockChange, ZonesAreFoundByTheirNamesInTheDatabase) {
  EXPECT_TRUE(findTimeZone("Europe/Berlin").has_value());
  EXPECT_EQ(findTimeZone("Europe/Berlin")->name, "Europe/Berlin");
  EXPECT_TRUE(findTimeZone("UTC").has_value());
  // The name is looked up as given: case counts, and a path fails here although systemTimeZone()
  // strips the database's directory first.
  for (const char* name : {"", "Nowhere/Else", "europe/berlin", "../zoneinfo/UTC", "/usr/share/zoneinfo/UTC",
                           "Europe/Berlin\n"}) {
    EXPECT_FALSE(findTimeZone(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace telmony
