#include "accounting/record.h"

#include <climits>
#include <cstring>

#include "accounting/calendar.h"

namespace telmony {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerWeek = 7 * kSecondsPerDay;
constexpr std::int64_t kHalfDay = kSecondsPerDay / 2;

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// White space as the formatted scanner knows it in the C locale.
constexpr bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr int kUnbounded = -1;

// Reads one "%d" (with `width`, or kUnbounded) the way the formatted scanner does: white space
// is skipped first and not counted, then an optional sign and the digits together take at most
// `width` characters. A number that does not fit in an int makes the line unusable.
bool scanInt(const char*& p, const char* end, int width, int& value) {
  while (p != end && isSpace(*p)) ++p;
  int left = width;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
    --left;
  }
  const char* const digits = p;
  std::int64_t magnitude = 0;
  while (p != end && left != 0 && isDigit(*p)) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > std::int64_t{INT_MAX} + 1) return false;
    ++p;
    --left;
  }
  if (p == digits) return false;
  if (!negative && magnitude > INT_MAX) return false;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

bool matchChar(const char*& p, const char* end, char c) {
  if (p == end || *p != c) return false;
  ++p;
  return true;
}

// "%d<separator>%d<separator>%d" with the given widths, as in "DATE %2d.%2d.%4d".
bool scanTriple(const char* p, const char* end, char separator, int lastWidth, int& first, int& second,
                int& third) {
  return scanInt(p, end, 2, first) && matchChar(p, end, separator) && scanInt(p, end, 2, second) &&
         matchChar(p, end, separator) && scanInt(p, end, lastWidth, third);
}

// "%d min, %d sec": a blank in the format matches any run of white space, none included.
bool scanDuration(const char* p, const char* end, int& minutes, int& seconds) {
  if (!scanInt(p, end, kUnbounded, minutes)) return false;
  while (p != end && isSpace(*p)) ++p;
  return matchChar(p, end, 'm') && matchChar(p, end, 'i') && matchChar(p, end, 'n') &&
         matchChar(p, end, ',') && scanInt(p, end, kUnbounded, seconds);
}

bool startsWith(const char* p, const char* end, std::string_view word) {
  return static_cast<std::size_t>(end - p) >= word.size() && std::memcmp(p, word.data(), word.size()) == 0;
}

}  // namespace

bool readConnectionFields(std::string_view line, ConnectionFields& fields) {
  const char* const begin = line.data();
  const char* end = begin + line.size();
  if (const void* nul = std::memchr(begin, '\0', line.size())) end = static_cast<const char*>(nul);

  // One pass finds the first occurrence of each keyword.
  const char* date = nullptr;
  const char* start = nullptr;
  const char* finish = nullptr;
  const char* duration = nullptr;
  for (const char* p = begin; end - p >= 3; ++p) {
    switch (*p) {
      case 'D':
        if (date == nullptr && startsWith(p, end, "DATE")) date = p;
        if (duration == nullptr && startsWith(p, end, "DURATION")) duration = p;
        break;
      case 'S':
        if (start == nullptr && startsWith(p, end, "START")) start = p;
        break;
      case 'E':
        if (finish == nullptr && startsWith(p, end, "END")) finish = p;
        break;
      default:
        continue;
    }
    if (date != nullptr && start != nullptr && finish != nullptr && duration != nullptr) break;
  }
  if (date == nullptr || start == nullptr || finish == nullptr || duration == nullptr) return false;

  return scanTriple(date + 4, end, '.', 4, fields.day, fields.month, fields.year) &&
         scanTriple(start + 5, end, ':', 2, fields.startHour, fields.startMinute, fields.startSecond) &&
         scanTriple(finish + 3, end, ':', 2, fields.endHour, fields.endMinute, fields.endSecond) &&
         scanDuration(duration + 8, end, fields.durationMinutes, fields.durationSeconds);
}

bool connectionRecordOf(const ConnectionFields& fields, ConnectionRecord& record, int month, int year) {
  const std::int64_t newYear = civilDays(1, 1, year);
  const std::int64_t firstDay = civilDays(1, month, year) - newYear;
  const std::int64_t lastDay = civilDays(1, std::int64_t{month} + 1, year) - newYear - 1;

  // Both clock times lie on the day of DATE, whatever carry-over their fields need; the seconds of
  // the week count from the Sunday on or before the normalised time. 1 January 1970 was a Thursday.
  const std::int64_t dateDays = civilDays(fields.day, fields.month, fields.year);
  const std::int64_t weekdayStart = floorMod(dateDays + 4, 7) * kSecondsPerDay;
  const auto clock = [](std::int64_t hour, std::int64_t minute, std::int64_t second) {
    return hour * 3600 + minute * 60 + second;
  };
  std::int64_t startSecond =
      floorMod(weekdayStart + clock(fields.startHour, fields.startMinute, fields.startSecond), kSecondsPerWeek);
  std::int64_t endSecond =
      floorMod(weekdayStart + clock(fields.endHour, fields.endMinute, fields.endSecond), kSecondsPerWeek);
  std::int64_t startDay = dateDays - newYear;
  std::int64_t endDay = startDay;

  // An end that is not after the start lies on the next day.
  const bool rolledOver = endSecond <= startSecond;
  if (rolledOver) endSecond += kSecondsPerDay;

  // Whole days from the duration: the end moves on by days until it lies no more than half a day
  // before start + duration. Counted at once, since a duration can span millions of days.
  const std::int64_t duration = std::int64_t{fields.durationMinutes} * 60 + fields.durationSeconds;
  const std::int64_t shortfall = startSecond + duration - endSecond;
  if (shortfall > kHalfDay) {
    const std::int64_t days = (shortfall - kHalfDay + kSecondsPerDay - 1) / kSecondsPerDay;
    endSecond += days * kSecondsPerDay;
    endDay += days;
    // Otherwise the end day would lag one behind the calendar day of the end, and a connection
    // running past the month's end would be charged for that day in both months.
    if (rolledOver) ++endDay;
  }

  if (startDay > lastDay || endDay < firstDay) return false;

  if (startDay < firstDay) {
    startSecond += (firstDay - startDay) * kSecondsPerDay;
    startSecond = floorDiv(startSecond, kSecondsPerDay) * kSecondsPerDay;
    startDay = firstDay;
  }
  if (endDay > lastDay) {
    endSecond -= (endDay - lastDay) * kSecondsPerDay;
    endSecond = floorDiv(endSecond, kSecondsPerDay) * kSecondsPerDay + kSecondsPerDay - 1;
    endDay = lastDay;
  }

  const std::int64_t weeks = floorDiv(startSecond, kSecondsPerWeek);
  startSecond -= weeks * kSecondsPerWeek;
  endSecond -= weeks * kSecondsPerWeek;

  // Clock fields out of range can leave an end before the start: no connection.
  if (endSecond < startSecond) return false;

  record.startSecond = startSecond;
  record.endSecond = endSecond;
  record.startDay = startDay;
  record.endDay = endDay;
  return true;
}

bool parseConnectionLine(std::string_view line, ConnectionRecord& record, int month, int year) {
  ConnectionFields fields;
  return readConnectionFields(line, fields) && connectionRecordOf(fields, record, month, year);
}

}  // namespace telmony
