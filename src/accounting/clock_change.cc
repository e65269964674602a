#include "accounting/clock_change.h"

#include <date/tz.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "accounting/record.h"
#include "base/calendar.h"
#include "io/system_time.h"

namespace telmony {

namespace {


using Seconds = std::chrono::seconds;

// The instants that a clock time of the zone stands for: none in a gap the clock jumps over, two
// where it goes back and shows the time twice.
struct Instants {
  std::array<std::int64_t, 2> at{};
  std::size_t count = 0;
};

Instants instantsOf(const date::time_zone& zone, std::int64_t localSeconds) {
  const date::local_seconds local{Seconds{localSeconds}};
  const date::local_info info = zone.get_info(local);
  Instants instants;
  if (info.result == date::local_info::nonexistent) return instants;
  instants.at[instants.count++] = localSeconds - info.first.offset.count();
  if (info.result == date::local_info::ambiguous) instants.at[instants.count++] = localSeconds - info.second.offset.count();
  return instants;
}

// The length the plain reading gives the fields, as the report charges it before the month's bounds.
std::int64_t plainLength(const ConnectionFields& fields) {
  static const ReportDays anyMonth = reportDaysOf({.month = 1, .year = 1970, .billingDay = 1});
  ConnectionRecord record;
  RecordFacts facts;
  connectionRecordOf(fields, record, anyMonth, facts);
  return facts.chargedSeconds;
}

// Whether the zone's offset changes within the three days from the start of `dateDays` on.
bool changesAround(const date::time_zone& zone, std::int64_t dateDays) {
  // A day before and after covers every offset a zone has had.
  const date::sys_seconds from{Seconds{(dateDays - 1) * kSecondsPerDay}};
  const date::sys_info info = zone.get_info(from);
  return info.end < from + Seconds{4 * kSecondsPerDay};
}

// The real start of the connection where DURATION is the real time from some reading of START to
// some reading of END, with a clock change between them; nothing otherwise.
std::optional<std::int64_t> realStart(const date::time_zone& zone, const ConnectionFields& fields,
                                      std::int64_t dateDays, std::int64_t duration) {
  const std::int64_t day = dateDays * kSecondsPerDay;
  const Instants starts =
      instantsOf(zone, day + fields.startHour * 3600 + fields.startMinute * 60 + fields.startSecond);
  const std::int64_t endClock = fields.endHour * 3600 + fields.endMinute * 60 + fields.endSecond;
  for (const std::int64_t endDay : {day, day + kSecondsPerDay}) {
    const Instants ends = instantsOf(zone, endDay + endClock);
    for (std::size_t s = 0; s < starts.count; ++s) {
      for (std::size_t e = 0; e < ends.count; ++e) {
        const std::int64_t real = ends.at[e] - starts.at[s];
        const date::sys_seconds startAt{Seconds{starts.at[s]}};
        if (real == duration && real > 0 && zone.get_info(startAt).end <= startAt + Seconds{real}) {
          return starts.at[s];
        }
      }
    }
  }
  return std::nullopt;
}

// DURATION of a connection over a clock change, and the real start that makes it the real time
// from START to END; nothing where the fields are read as written.
struct RealReading {
  std::int64_t start = 0;
  std::int64_t duration = 0;
};

std::optional<RealReading> realReadingOf(const TimeZone& zone, const ConnectionFields& fields) {
  if (!clockInRange(fields.startHour, fields.startMinute, fields.startSecond) ||
      !clockInRange(fields.endHour, fields.endMinute, fields.endSecond)) {
    return std::nullopt;
  }
  // Whether the clock changes around DATE, kept for the DATE of the line before: a log's lines come
  // in the order of their dates.
  struct DateMemo {
    const date::time_zone* zone = nullptr;
    int day = 0, month = 0, year = 0;
    std::int64_t dateDays = 0;
    bool changes = false;
  };
  static DateMemo memo;
  if (memo.zone != zone.zone || memo.day != fields.day || memo.month != fields.month || memo.year != fields.year) {
    const std::int64_t days = civilDays(fields.day, fields.month, fields.year);
    memo = {zone.zone, fields.day, fields.month, fields.year, days, clockChangesAround(zone, days)};
  }
  if (!memo.changes) return std::nullopt;
  const std::int64_t dateDays = memo.dateDays;
  const std::int64_t duration = loggedSeconds(fields);
  // Most lines of the days around a change are read alike both ways: the plain length first.
  if (plainLength(fields) == duration) return std::nullopt;
  const std::optional<std::int64_t> start = realStart(*zone.zone, fields, dateDays, duration);
  if (!start) return std::nullopt;
  return RealReading{*start, duration};
}

}  // namespace

std::optional<TimeZone> findTimeZone(std::string_view name) {
  try {
    return TimeZone{std::string(name), date::locate_zone(name)};
  } catch (const std::exception&) {
    // Not in the database, or no database at all.
    return std::nullopt;
  }
}

std::optional<TimeZone> systemTimeZone() {
  if (const std::optional<std::string> name = systemTime().zoneName()) {
    // An empty TZ is universal time to the C library; a path names a file of the database.
    std::string_view zoneName = *name;
    constexpr std::string_view kDatabase = "/usr/share/zoneinfo/";
    if (zoneName.starts_with(kDatabase)) zoneName.remove_prefix(kDatabase.size());
    if (std::optional<TimeZone> zone = findTimeZone(zoneName.empty() ? "UTC" : zoneName)) return zone;
  }
  try {
    const date::time_zone* zone = date::current_zone();
    return TimeZone{std::string(zone->name()), zone};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool clockChangesAround(const TimeZone& zone, std::int64_t dateDays) {
  if (dateDays < civilDays(1, 1, 1800) || dateDays > civilDays(1, 1, 2200)) return false;
  return changesAround(*zone.zone, dateDays);
}

bool readOverClockChange(const TimeZone& zone, const ConnectionFields& fields, ConnectionFields& shifted) {
  const std::optional<RealReading> reading = realReadingOf(zone, fields);
  if (!reading) return false;
  const std::int64_t end = (fields.startHour * 3600 + fields.startMinute * 60 + fields.startSecond +
                            reading->duration) % kSecondsPerDay;
  shifted = fields;
  shifted.endHour = static_cast<int>(end / 3600);
  shifted.endMinute = static_cast<int>(end / 60 % 60);
  shifted.endSecond = static_cast<int>(end % 60);
  return true;
}

bool clockChangesWithin(const TimeZone& zone, std::int64_t fromDays, std::int64_t toDays) {
  fromDays = std::max(fromDays, civilDays(1, 1, 1800));
  toDays = std::min(toDays, civilDays(1, 1, 2200));
  if (fromDays > toDays) return false;
  const date::sys_info info = zone.zone->get_info(date::sys_seconds{Seconds{fromDays * kSecondsPerDay}});
  return info.end < date::sys_seconds{Seconds{(toDays + 1) * kSecondsPerDay}};
}

std::int64_t clockOffsetAt(const TimeZone& zone, std::int64_t instant) {
  return zone.zone->get_info(date::sys_seconds{Seconds{instant}}).offset.count();
}

std::int64_t instantOfClock(const TimeZone& zone, std::int64_t clockSeconds, bool later) {
  const date::local_info info = zone.zone->get_info(date::local_seconds{Seconds{clockSeconds}});
  if (info.result == date::local_info::ambiguous && later) return clockSeconds - info.second.offset.count();
  // Before a gap, `first` is the offset of the clock before the change.
  return clockSeconds - info.first.offset.count();
}

ClockParts clockPartsBetween(const TimeZone& zone, std::int64_t start, std::int64_t end) {
  ClockParts result;
  const date::sys_info before = zone.zone->get_info(date::sys_seconds{Seconds{start}});
  const std::int64_t change = std::clamp<std::int64_t>(before.end.time_since_epoch().count(), start, end);
  if (change > start || end == start) result.parts[result.count++] = connectionFieldsOf(start + before.offset.count(), change - start);
  if (end > change) result.parts[result.count++] = connectionFieldsOf(change + clockOffsetAt(zone, change), end - change);
  return result;
}

ClockParts clockPartsOf(const TimeZone& zone, const ConnectionFields& fields) {
  const std::optional<RealReading> reading = realReadingOf(zone, fields);
  if (!reading) return {};
  return clockPartsBetween(zone, reading->start, reading->start + reading->duration);
}

}  // namespace telmony
