// Connections that run over a clock change of a time zone from the system's time zone database.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "accounting/log_line.h"

namespace date {
class time_zone;
}

namespace telmony {

// A zone of the system's time zone database, found by its name.
struct TimeZone {
  std::string name;
  const date::time_zone* zone = nullptr;
};

// The zone of that name (such as "Europe/Berlin"); nothing when the database has none.
std::optional<TimeZone> findTimeZone(std::string_view name);

// The zone of this system: the one TZ names where it names one of the database (":Europe/Berlin"
// too), else the one of /etc/localtime; nothing where neither is known.
std::optional<TimeZone> systemTimeZone();

// Whether the zone's clock changed within a day before or after the day `dateDays` (days since
// 1 January 1970).
bool clockChangesAround(const TimeZone& zone, std::int64_t dateDays);

// Whether the zone's clock changes anywhere from the day `fromDays` to the day `toDays` (days
// since 1 January 1970), both included.
bool clockChangesWithin(const TimeZone& zone, std::int64_t fromDays, std::int64_t toDays);

// How far the zone's clock is ahead of universal time at `instant` (seconds since 1970), in seconds.
std::int64_t clockOffsetAt(const TimeZone& zone, std::int64_t instant);

// The instant at which the zone's clock showed `clockSeconds` (its clock time as seconds since
// 1 January 1970 on that clock). Where the clock showed it twice (the hour after it went back), the
// first time unless `later`; where it skipped it (the hour it went forward), the instant that the
// clock before the change would have shown it at.
std::int64_t instantOfClock(const TimeZone& zone, std::int64_t clockSeconds, bool later);

// The fields read over a clock change of `zone`: when the connection runs over one and DURATION is
// exactly the real time from START to END, both read as the zone's clock on START's date or END on
// the day after, while the plain reading of the fields gives another length, `shifted` is the line
// with END moved to START plus DURATION, and the result is true. Otherwise false, and `shifted`
// is left as it was.
bool readOverClockChange(const TimeZone& zone, const ConnectionFields& fields, ConnectionFields& shifted);

// A connection over a clock change as the clock showed each of its seconds: the part up to the
// change on the clock before it, and the part after it on the clock after it, each written as a
// line of its own (DATE, START, END and DURATION as that clock shows them). A part of no second is
// left out.
struct ClockParts {
  std::array<ConnectionFields, 2> parts{};
  std::size_t count = 0;
};

// The parts of a connection that readOverClockChange() reads over a clock change; no part where
// it reads none.
ClockParts clockPartsOf(const TimeZone& zone, const ConnectionFields& fields);

// The real time from `start` to `end` (instants, seconds since 1970) as the zone's clock showed it:
// one part, or two where its clock changed in between (a second change within it is read on the
// clock of the first part's end).
ClockParts clockPartsBetween(const TimeZone& zone, std::int64_t start, std::int64_t end);

}  // namespace telmony
