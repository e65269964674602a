// Connection lines of a host log and the records they give for the report month.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "accounting/log_line.h"
#include "base/month.h"

namespace telmony {

struct TimeZone;

// One connection of the report month. Seconds count from Sunday 00:00:00 of a week; days count
// from 1 January of the report year.
struct ConnectionRecord {
  std::int64_t startSecond = 0;  // 0 to 604799
  std::int64_t endSecond = 0;    // from the same Sunday as startSecond; may pass 604799
  std::int64_t startDay = 0;
  std::int64_t endDay = 0;
};

// True when the line describes a connection that touches the report month; the record is then
// filled, clipped to the month. Prints nothing.
bool parseConnectionLine(std::string_view line, ConnectionRecord& record, int month, int year);

// The day numbers of the report month or billing period (days since 1 January of the report year,
// running on past 31 December), worked out once for all lines of a log.
struct ReportDays {
  int month = 0;              // the report month, 1 to 12: the month the period begins in
  int year = 0;               // the report year
  std::int64_t newYear = 0;   // 1 January of the report year, in days since 1 January 1970
  std::int64_t monthDay0 = 0; // the day before the 1st of the report month, in days since 1 January 1970
  std::int64_t firstDay = 0;  // first day of the month or period
  std::int64_t lastDay = 0;   // last day of the month or period
  const TimeZone* timeZone = nullptr;  // whose clock changes a connection may run over (see clock_change.h)
  // The zone whose clock the stamps of the system log without offset show, and whose clock charges
  // its connections; timeZone is it where its clock changes around the month, else none.
  const TimeZone* clockZone = nullptr;
  int monthDays = 0;          // the days of the report month
  // Where one version of a tariff is charged: the connections that start from the day versionFrom
  // up to the day before versionUntil (days since 1 January 1970); every connection elsewhere.
  std::int64_t versionFrom = std::numeric_limits<std::int64_t>::min();
  std::int64_t versionUntil = std::numeric_limits<std::int64_t>::max();

  bool versioned() const {
    return versionFrom != std::numeric_limits<std::int64_t>::min() ||
           versionUntil != std::numeric_limits<std::int64_t>::max();
  }
};

// The calendar month; with a billing day above 1, the period from that day of the month to the day
// before it in the next month.
ReportDays reportDaysOf(const ReportMonth& month);

// Whether a connection's end lies on the day after its start, both given as clock times of the same
// day (in seconds) and the duration in seconds: an end before the start always does; an end equal
// to the start only with a duration of at least half a day, since a dial that failed is logged
// with its end equal to its start and a duration of 0.
inline bool endRollsOver(std::int64_t startSecond, std::int64_t endSecond, std::int64_t durationSeconds) {
  return endSecond < startSecond || (endSecond == startSecond && durationSeconds >= 43200);
}

// As above, with the report month's days worked out beforehand: the same result for every line.
bool parseConnectionLine(std::string_view line, ConnectionRecord& record, const ReportDays& report);

// The record that the fields give for the report month: the midnight roll-over, whole days from
// the duration, the clipping to the month and the fold into the first week. False when the
// connection lies outside the month or would end before it starts.
bool connectionRecordOf(const ConnectionFields& fields, ConnectionRecord& record, int month, int year);
bool connectionRecordOf(const ConnectionFields& fields, ConnectionRecord& record, const ReportDays& report);

// How the fields of a line were read, for the check mode: where the connection lies before it is
// clipped to a month, and which fields carried over into the next larger one.
struct RecordFacts {
  std::int64_t dateDays = 0;         // the day of DATE as read, in days since 1 January 1970
  std::int64_t startAt = 0;          // the start, in seconds since 1 January 1970
  std::int64_t endAt = 0;            // the end, after the roll-over and the days of the duration
  std::int64_t chargedSeconds = 0;   // endAt - startAt: charged whole when the month holds it
  std::int64_t durationSeconds = 0;  // what DURATION says
  bool rolledOver = false;           // END is read on the day after START
  bool dateCarried = false;          // day or month of DATE outside its range
  bool startCarried = false;         // a field of START outside its range
  bool endCarried = false;           // a field of END outside its range
};

// As above, and also the facts of the line, given whether or not the line is of the month.
bool connectionRecordOf(const ConnectionFields& fields, ConnectionRecord& record, const ReportDays& report,
                        RecordFacts& facts);

}  // namespace telmony
