// The fast scanner of a host log's line: the numbers of its four keyword fields, as written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace telmony {

// The layout of a host log's line, for the parser and for everything that tells of it.
namespace log_layout {

// The keywords of the four fields, in the order the dial-up program writes them.
inline constexpr std::string_view kDate = "DATE";
inline constexpr std::string_view kStart = "START";
inline constexpr std::string_view kEnd = "END";
inline constexpr std::string_view kDuration = "DURATION";
inline constexpr std::array<std::string_view, 4> kFieldWords = {kDate, kStart, kEnd, kDuration};

// The line as the dial-up program writes it, with every digit a 0: up to DURATION, each field
// stands at a fixed place with all its digits.
inline constexpr std::string_view kUsual = "DATE 00.00.0000 START 00:00:00 END 00:00:00 DURATION";
// What stands between the duration's minutes and its seconds, and what follows the seconds.
inline constexpr std::string_view kDurationMiddle = " min, ";
inline constexpr std::string_view kDurationEnd = " sec";

// The form of a line, as messages show it.
inline constexpr std::string_view kForm = "DATE dd.mm.yyyy START hh:mm:ss END hh:mm:ss DURATION m min, s sec";

}  // namespace log_layout

// The numbers of the four keyword fields of a log line, as written: no range is checked.
struct ConnectionFields {
  int day = 0;
  int month = 0;
  int year = 0;
  int startHour = 0;
  int startMinute = 0;
  int startSecond = 0;
  int endHour = 0;
  int endMinute = 0;
  int endSecond = 0;
  int durationMinutes = 0;
  int durationSeconds = 0;
};

// What DURATION says, in seconds.
constexpr std::int64_t loggedSeconds(const ConnectionFields& fields) {
  return std::int64_t{fields.durationMinutes} * 60 + fields.durationSeconds;
}

// The longest connection taken as one: a dial-up provider ends a connection after a day at most,
// so a length of more than three days is a fault of the log or of what wrote it (a clock set far
// back or ahead while it ran). --record refuses it; the check finds such a line.
inline constexpr std::int64_t kLongestPlausibleSeconds = 3 * 86400;

// A clock as written: each field within its range, so that nothing carries over into the next one.
constexpr bool clockInRange(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// The line that records a connection, in the usual layout and without its line feed:
// "DATE 30.04.1998 START 23:59:30 END 00:01:00 DURATION 1 min, 30 sec". The reader above reads
// exactly these fields back from it.
std::string connectionLineOf(const ConnectionFields& fields);

// The fields of a connection of `seconds` (at least 0, minutes within an int) that starts and ends
// at the given local dates and clock times: DATE and START of its start, END of its end.
struct LocalClock {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
ConnectionFields recordedConnectionFields(const LocalClock& start, const LocalClock& end, long long seconds);

// The fields of a connection of `seconds` (at least 0) that starts at `start`, both read on one
// clock (seconds since 1970 as that clock shows them): DATE and START of its start, END of its end.
// No longer than DURATION's minutes can say: a length beyond them is cut to the longest they hold.
ConnectionFields connectionFieldsOf(std::int64_t start, std::int64_t seconds);

// Reads the fields "DATE dd.mm.yyyy", "START hh:mm:ss", "END hh:mm:ss" and
// "DURATION m min, s sec", each at the first occurrence of its keyword, in any order. False when
// a keyword is missing, a field lacks a number, or a number does not fit in an int. The line ends
// at its first NUL byte.
bool readConnectionFields(std::string_view line, ConnectionFields& fields);

}  // namespace telmony
