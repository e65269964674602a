// The fast scanner of a host log's line: the numbers of its four keyword fields, as written.
#pragma once

#include <string_view>

namespace telmony {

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

// A clock as written: each field within its range, so that nothing carries over into the next one.
constexpr bool clockInRange(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Reads the fields "DATE dd.mm.yyyy", "START hh:mm:ss", "END hh:mm:ss" and
// "DURATION m min, s sec", each at the first occurrence of its keyword, in any order. False when
// a keyword is missing, a field lacks a number, or a number does not fit in an int. The line ends
// at its first NUL byte.
bool readConnectionFields(std::string_view line, ConnectionFields& fields);

}  // namespace telmony
