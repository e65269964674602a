#include "report/views.h"

#include <algorithm>
#include <array>

#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"

namespace telmony {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::array<const char*, 7> kWeekdayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string clock(int hour, int minute, int second) {
  std::string text;
  appendPadded(text, hour, 2);
  text += ':';
  appendPadded(text, minute, 2);
  text += ':';
  appendPadded(text, second, 2);
  return text;
}

// Day, month and year as "%02d.%02d.%04d" or "%04d-%02d-%02d".
std::string dateText(int day, int month, int year, bool iso) {
  std::string text;
  if (iso) {
    appendPadded(text, year, 4);
    text += '-';
    appendPadded(text, month, 2);
    text += '-';
    appendPadded(text, day, 2);
  } else {
    appendPadded(text, day, 2);
    text += '.';
    appendPadded(text, month, 2);
    text += '.';
    appendPadded(text, year, 4);
  }
  return text;
}

}  // namespace

std::string loggedDate(const ConnectionFields& fields) { return dateText(fields.day, fields.month, fields.year, false); }

std::string loggedIsoDate(const ConnectionFields& fields) { return dateText(fields.day, fields.month, fields.year, true); }

std::string loggedStart(const ConnectionFields& fields) {
  return clock(fields.startHour, fields.startMinute, fields.startSecond);
}

std::string loggedEnd(const ConnectionFields& fields) { return clock(fields.endHour, fields.endMinute, fields.endSecond); }

std::int64_t loggedSeconds(const ConnectionFields& fields) {
  return std::int64_t{fields.durationMinutes} * 60 + fields.durationSeconds;
}

DayTally dayTallyOf(const ReportMonth& month) {
  DayTally days;
  days.month = month;
  const std::int64_t first = civilDays(1, month.month, month.year);
  const std::int64_t next = civilDays(1, std::int64_t{month.month} + 1, month.year);
  for (std::int64_t day = first; day < next; ++day) {
    DayRow& row = days.rows.emplace_back();
    row.day = static_cast<int>(day - first + 1);
    row.weekday = civilDate(day).weekday;
  }
  return days;
}

void addToDays(DayTally& days, const ReportDays& reportDays, const ChargedConnection& connection) {
  const ConnectionRecord& record = connection.record;
  // A connection that crosses the month's last midnight without a day from its duration is charged
  // in this month in full: its minutes after that midnight count on the last day, so that the days
  // add up to the month.
  const auto rowOf = [&](std::int64_t dayOfYear) -> DayRow& {
    const auto last = static_cast<std::int64_t>(days.rows.size()) - 1;
    const std::int64_t index = std::clamp<std::int64_t>(dayOfYear - reportDays.firstDay, 0, last);
    return days.rows[static_cast<std::size_t>(index)];
  };
  DayRow& start = rowOf(record.startDay);
  ++start.connections;
  start.units += connection.usage.totalUnits;
  // The seconds of the week count on past the week's end; each day boundary cuts the connection.
  const std::int64_t startDate = floorDiv(record.startSecond, kSecondsPerDay);
  for (std::int64_t at = record.startSecond; at < record.endSecond;) {
    const std::int64_t date = floorDiv(at, kSecondsPerDay);
    const std::int64_t dayEnd = (date + 1) * kSecondsPerDay;
    const std::int64_t until = dayEnd < record.endSecond ? dayEnd : record.endSecond;
    rowOf(record.startDay + (date - startDate)).seconds += until - at;
    at = until;
  }
}

std::string isoDate(const ReportMonth& month, int day) { return dateText(day, month.month, month.year, true); }

std::string dayLabel(const DayTally& days, const DayRow& row) {
  return formatText("%s %02d.%02d.%04d", kWeekdayNames[static_cast<std::size_t>(row.weekday)], row.day,
                    days.month.month, days.month.year);
}

}  // namespace telmony
