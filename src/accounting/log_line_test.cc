#include "accounting/log_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "accounting/record.h"
#include "base/calendar.h"

namespace telmony {
namespace {

// The local clock `seconds` after the civil second `at` (seconds since 1 January 1970, no clock changes).
LocalClock clockAt(long long at) {
  const CivilDate date = civilDate(at / 86400);
  const int second = static_cast<int>(at % 86400);
  return {static_cast<int>(date.year), date.month, date.day, second / 3600, second / 60 % 60, second % 60};
}

long long secondsOf(int year, int month, int day, int hour, int minute, int second) {
  return civilDays(day, month, year) * 86400 + hour * 3600 + minute * 60 + second;
}

// The line written for a connection is read back by the report's reader with its seconds charged
// whole, over midnight, over whole days and over the end of a month or year.
TEST(RecordedConnectionLine, ReadBackWithTheRecordedSeconds) {
  struct Case {
    long long start;
    long long seconds;
  };
  const Case cases[] = {
      {secondsOf(1998, 4, 30, 23, 59, 30), 90},          {secondsOf(1998, 4, 1, 10, 0, 0), 0},
      {secondsOf(1998, 4, 1, 10, 0, 0), 86400},          {secondsOf(1998, 4, 1, 10, 0, 0), 86399},
      {secondsOf(1998, 4, 1, 10, 0, 0), 43200},          {secondsOf(1998, 4, 1, 20, 0, 0), 43200},
      {secondsOf(1998, 4, 1, 20, 0, 0), 100000},         {secondsOf(1998, 4, 1, 0, 0, 0), 3 * 86400 + 1},
      {secondsOf(2026, 12, 31, 23, 0, 0), 7200},         {secondsOf(2024, 2, 28, 23, 30, 0), 86400 + 3600},
      {secondsOf(2037, 12, 31, 23, 59, 59), 1},          {secondsOf(1998, 4, 2, 12, 0, 0), 129601},
  };
  for (const Case& c : cases) {
    const LocalClock start = clockAt(c.start);
    const std::string line = connectionLineOf(recordedConnectionFields(start, clockAt(c.start + c.seconds), c.seconds));
    SCOPED_TRACE(line);
    // Every digit of the usual layout in place: the reader's fast path reads it.
    std::string digitsAsZero = line.substr(0, log_layout::kUsual.size());
    for (char& ch : digitsAsZero) {
      if (ch >= '0' && ch <= '9') ch = '0';
    }
    EXPECT_EQ(digitsAsZero, log_layout::kUsual);
    ConnectionFields fields;
    ASSERT_TRUE(readConnectionFields(line, fields));
    ConnectionRecord record;
    RecordFacts facts;
    connectionRecordOf(fields, record, reportDaysOf(ReportMonth{start.month, start.year, 1}), facts);
    EXPECT_EQ(facts.chargedSeconds, c.seconds);
    EXPECT_EQ(facts.durationSeconds, c.seconds);
  }
}

TEST(RecordedConnectionLine, HasTheLogsLayout) {
  const ConnectionFields fields = recordedConnectionFields({1998, 4, 30, 23, 59, 30}, {1998, 5, 1, 0, 1, 0}, 90);
  EXPECT_EQ(connectionLineOf(fields), "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 min, 30 sec");
}

// A connection of two instants on one clock, as a line of the log writes it.
TEST(ConnectionFieldsOfClock, WritesStartEndAndLength) {
  constexpr std::int64_t kDay = kSecondsPerDay;
  const std::int64_t may1998 = civilDays(1, 5, 1998) * kDay;
  const std::int64_t longest = std::int64_t{INT_MAX} * 60 + 59;
  struct Case {
    const char* name;
    std::int64_t start;
    std::int64_t seconds;
    const char* line;
  };
  const Case cases[] = {
      {"within a day", may1998 + 10 * 3600, 90, "DATE 01.05.1998 START 10:00:00 END 10:01:30 DURATION 1 min, 30 sec"},
      {"no second", may1998, 0, "DATE 01.05.1998 START 00:00:00 END 00:00:00 DURATION 0 min, 0 sec"},
      {"over midnight", may1998 - 30, 90, "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 min, 30 sec"},
      {"before 1970", -30, 60, "DATE 31.12.1969 START 23:59:30 END 00:00:30 DURATION 1 min, 0 sec"},
      {"the longest DURATION", may1998, longest,
       "DATE 01.05.1998 START 00:00:00 END 02:07:59 DURATION 2147483647 min, 59 sec"},
      {"longer than DURATION can say", may1998, longest + 3 * kDay,
       "DATE 01.05.1998 START 00:00:00 END 02:07:59 DURATION 2147483647 min, 59 sec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(connectionLineOf(connectionFieldsOf(c.start, c.seconds)), c.line);
  }
}

}  // namespace
}  // namespace telmony
