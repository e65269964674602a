/*
 * Formats the dates and clocks of logged connections, lists the parts that a connection's cost is
 * made of, and tallies connections onto the days of a month or billing period. The text functions
 * share putDate and putClock, which append to a RowText; the ones that return a string fill a
 * local row and copy it out. Fields are printed as they were logged, with no test that a date or
 * time exists. Text of the usual width is written into space reserved once, and other values go
 * through padded output of whatever length they need.
 */
#include "report/views.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"
#include "io/writer.h"
#include "report/term_rows.h"

namespace telmony {

namespace {


inline void twoDigits(char* at, int value) { RowText::twoDigits(at, value); }

// Guards each direct write: a value that passes fills exactly two characters. It is a test of
// width and not of meaning, so an hour of 25 passes, while -1 and 100 do not.
inline bool isTwoDigits(int value) { return value >= 0 && value < 100; }

void putClock(RowText& row, int hour, int minute, int second) {
  // The usual clock, every field of two digits, at once.
  if (isTwoDigits(hour) && isTwoDigits(minute) && isTwoDigits(second)) {
    // The eight characters reserved here are all set below: digits at 0, 3 and 6, colons at 2 and
    // 5. A change to the layout has to keep the length and the offsets in step.
    char* const at = row.extend(8);
    twoDigits(at, hour);
    at[2] = ':';
    twoDigits(at + 3, minute);
    at[5] = ':';
    twoDigits(at + 6, second);
    return;
  }
  // A padded field may grow past two characters, so the length is not known beforehand and the
  // parts are appended in order.
  row.putPadded(hour, 2);
  row.put(':');
  row.putPadded(minute, 2);
  row.put(':');
  row.putPadded(second, 2);
}

// Day, month and year as "%04d-%02d-%02d", or "%02d.%02d.%04d".
void putDate(RowText& row, int day, int month, int year, bool iso) {
  // The usual ISO date, with a year of four digits, at once.
  if (iso && isTwoDigits(day) && isTwoDigits(month) && year >= 0 && year < 10000) {
    char* const at = row.extend(10);
    // The year is written as two pairs: 1998 gives 19 and 98, and the year 5 gives 00 and 05, so
    // "0005". The upper limit of 9999 keeps the first pair within two digits.
    twoDigits(at, year / 100);
    twoDigits(at + 2, year % 100);
    at[4] = '-';
    twoDigits(at + 5, month);
    at[7] = '-';
    twoDigits(at + 8, day);
    return;
  }
  if (iso) {
    row.putPadded(year, 4);
    row.put('-');
    row.putPadded(month, 2);
    row.put('-');
    row.putPadded(day, 2);
  } else {
    row.putPadded(day, 2);
    row.put('.');
    row.putPadded(month, 2);
    row.put('.');
    row.putPadded(year, 4);
  }
}

// The copy is needed because callers pass a local row, whose text ends with it.
std::string textOf(const RowText& row) { return std::string(row.view()); }

}  // namespace

void flushRows(Writer& out, RowText& rows) {
  if (rows.size() == 0) return;
  out.write(rows.view());
  // Without this the next flush would write the same rows again.
  rows.clear();
}

void putDateAndClocks(RowText& row, const DateAndClocksPattern& pattern, const ConnectionFields& fields) {
  // All nine fields are tested before anything is written, since a single wider field would shift
  // all the text behind it and the fixed offsets would no longer hold.
  if (!(fields.year >= 0 && fields.year < 10000 && isTwoDigits(fields.month) && isTwoDigits(fields.day) &&
        isTwoDigits(fields.startHour) && isTwoDigits(fields.startMinute) && isTwoDigits(fields.startSecond) &&
        isTwoDigits(fields.endHour) && isTwoDigits(fields.endMinute) && isTwoDigits(fields.endSecond))) {
    // A field of other width: the pattern's text between the places, the fields one by one.
    const std::string_view text = pattern.text;
    // A date takes 10 characters of the pattern and a clock 8. In ",0000-00-00,00:00:00,00:00:00,"
    // the date is at 1 and the clocks at 12 and 21, so the texts between are one comma each: 12 -
    // 1 - 10 = 1 and 21 - 12 - 8 = 1.
    row.put(text.substr(0, pattern.date));
    putDate(row, fields.day, fields.month, fields.year, !pattern.dotted);
    row.put(text.substr(pattern.date + 10, pattern.start - pattern.date - 10));
    putLoggedStart(row, fields);
    row.put(text.substr(pattern.start + 8, pattern.end - pattern.start - 8));
    putLoggedEnd(row, fields);
    row.put(text.substr(pattern.end + 8));
    return;
  }
  char* const at = row.extend(pattern.text.size());
  // The whole pattern is copied first, which brings the separators with it; after that just the
  // zeros are overwritten. The offsets must therefore lie within the text, as they do when the
  // pattern holds a date and two clocks.
  std::memcpy(at, pattern.text.data(), pattern.text.size());
  char* const date = at + pattern.date;
  if (pattern.dotted) {
    twoDigits(date, fields.day);
    twoDigits(date + 3, fields.month);
    twoDigits(date + 6, fields.year / 100);
    twoDigits(date + 8, fields.year % 100);
  } else {
    twoDigits(date, fields.year / 100);
    twoDigits(date + 2, fields.year % 100);
    twoDigits(date + 5, fields.month);
    twoDigits(date + 8, fields.day);
  }
  // Both clocks have the same layout, so one loop fills them; the offset is cast to int to share
  // an array with the fields.
  for (const auto& [offset, hour, minute, second] :
       {std::array<int, 4>{static_cast<int>(pattern.start), fields.startHour, fields.startMinute, fields.startSecond},
        std::array<int, 4>{static_cast<int>(pattern.end), fields.endHour, fields.endMinute, fields.endSecond}}) {
    twoDigits(at + offset, hour);
    twoDigits(at + offset + 3, minute);
    twoDigits(at + offset + 6, second);
  }
}

void putLoggedIsoDate(RowText& row, const ConnectionFields& fields) {
  putDate(row, fields.day, fields.month, fields.year, true);
}

void putLoggedStart(RowText& row, const ConnectionFields& fields) {
  putClock(row, fields.startHour, fields.startMinute, fields.startSecond);
}

void putLoggedEnd(RowText& row, const ConnectionFields& fields) {
  putClock(row, fields.endHour, fields.endMinute, fields.endSecond);
}

std::string loggedDate(const ConnectionFields& fields) {
  RowText row;
  putDate(row, fields.day, fields.month, fields.year, false);
  return textOf(row);
}

std::string loggedIsoDate(const ConnectionFields& fields) {
  RowText row;
  putLoggedIsoDate(row, fields);
  return textOf(row);
}

std::string loggedStart(const ConnectionFields& fields) {
  RowText row;
  putLoggedStart(row, fields);
  return textOf(row);
}

std::string loggedEnd(const ConnectionFields& fields) {
  RowText row;
  putLoggedEnd(row, fields);
  return textOf(row);
}

void connectionParts(const HostResult& host, const ChargedConnection& connection, std::vector<ConnectionPart>& parts) {
  parts.clear();
  std::int64_t levelUnits = 0;
  // Each round takes the lowest set bit and then clears it, which yields the levels in order of
  // their letters. With bits 0 and 2 set, the first round handles "a" and leaves bit 2, and the
  // second handles "c".
  for (LevelSet levels = connection.levels; levels != 0; levels &= levels - 1) {
    const auto index = static_cast<std::size_t>(std::countr_zero(levels));
    const char letter = static_cast<char>('a' + index);
    // A level that the host does not name is still listed, under its letter.
    const auto named = std::find_if(host.levels.begin(), host.levels.end(),
                                    [letter](const LevelResult& level) { return level.letter == letter; });
    // A connection that ends on a level's first second reaches that level for no time at all.
    const std::int64_t seconds = connection.usage.secondsPerLevel[index];
    if (seconds == 0 && connection.usage.totalSeconds > 0) continue;
    const std::int64_t units = connection.usage.unitsPerLevel[index];
    levelUnits += units;
    parts.push_back({ConnectionPart::Kind::level, named != host.levels.end() ? named->name : std::string(1, letter),
                     seconds, units, costOf(units, host.unitPrice)});
  }
  // Each level's units are rounded up on their own, the connection's as a whole.
  const std::int64_t rounding = connection.usage.totalUnits - levelUnits;
  // The difference can be negative: two levels of 3 units each in a connection of 5 units give a
  // rounding of -1, which brings the sum back to 5.
  if (rounding != 0) {
    parts.push_back({ConnectionPart::Kind::rounding, "Rounding", std::nullopt, rounding, costOf(rounding, host.unitPrice)});
  }
  if (!host.terms) return;
  // The rows are taken by reference so that their labels can be moved into the parts.
  for (TermRow& row : connectionTermRowsOf(host.terms->offer, connection.terms, host.unitPrice)) {
    parts.push_back({ConnectionPart::Kind::term, std::move(row.label), std::nullopt, row.units, row.cost});
  }
}

void addToDays(DaysResult& days, const ReportDays& reportDays, const ChargedConnection& connection) {
  const ConnectionRecord& record = connection.record;
  // A connection that crosses the month's last midnight without a day from its duration is charged
  // in this month in full: its minutes after that midnight count on the last day, so that the days
  // add up to the month.
  const auto rowOf = [&](std::int64_t dayOfYear) -> DayResult& {
    // The tally needs at least one row: with none, the upper bound of the clamp would be -1, below
    // its lower bound.
    const auto last = static_cast<std::int64_t>(days.rows.size()) - 1;
    const std::int64_t index = std::clamp<std::int64_t>(dayOfYear - reportDays.firstDay, 0, last);
    return days.rows[static_cast<std::size_t>(index)];
  };
  DayResult& start = rowOf(record.startDay);
  ++start.connections;
  if (days.terms) {
    // Under terms a day counts the units left after the free ones, not the units of the usage.
    start.units += connection.terms.units - connection.terms.freeUnits;
    if (connection.terms.paysFee) ++start.feeConnections;
  } else {
    start.units += connection.usage.totalUnits;
  }
  // The seconds of the week count on past the week's end; each day boundary cuts the connection.
  const std::int64_t startDate = floorDiv(record.startSecond, kSecondsPerDay);
  // Each round handles the piece up to the next midnight or the end, whichever is first. From
  // 23:55:30 to 00:04:30 the first piece is 270 seconds and the second 270 on the next day. A
  // connection of no seconds skips the loop, though it has been counted above.
  for (std::int64_t at = record.startSecond; at < record.endSecond;) {
    const std::int64_t date = floorDiv(at, kSecondsPerDay);
    const std::int64_t dayEnd = (date + 1) * kSecondsPerDay;
    const std::int64_t until = dayEnd < record.endSecond ? dayEnd : record.endSecond;
    // Only the distance in days from the start is used, so the count of seconds and the day of the
    // year need no common origin.
    rowOf(record.startDay + (date - startDate)).seconds += until - at;
    at = until;
  }
}

std::string isoDate(const ReportMonth& month, int day) {
  RowText row;
  putDate(row, day, month.month, month.year, true);
  return textOf(row);
}

std::string isoDate(const DayResult& row) {
  RowText text;
  putDate(text, row.day, row.month, row.year, true);
  return textOf(text);
}

std::string dayLabel(const DaysResult&, const DayResult& row) {
  return formatText("%s %02d.%02d.%04d", weekdayName(row.weekday), row.day, row.month, row.year);
}

}  // namespace telmony
