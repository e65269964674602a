// The views of single connections and of single days, over the charged connections of a host.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounting/log_charging.h"
#include "accounting/record.h"
#include "base/format.h"
#include "base/month.h"
#include "io/writer.h"
#include "report/host_result.h"

namespace telmony {

// A connection's date and clock times as the log writes them, printed with two digits each.
std::string loggedDate(const ConnectionFields& fields);    // "09.04.1998"
std::string loggedIsoDate(const ConnectionFields& fields); // "1998-04-09"
std::string loggedStart(const ConnectionFields& fields);   // "17:55:00"
std::string loggedEnd(const ConnectionFields& fields);

// The rows of single connections are written in batches of about this many bytes.
inline constexpr std::size_t kRowsWritten = std::size_t{1} << 15;

// Writes the rows gathered so far to `out` and empties the text.
void flushRows(Writer& out, RowText& rows);

// A piece of a row that holds a connection's date and its two clocks: an ISO date "0000-00-00", or
// a date as the log writes it, "00.00.0000", and then two "00:00:00" within the text, each filled
// in at its place.
struct DateAndClocksPattern {
  std::string_view text;
  std::size_t date = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  bool dotted = false;  // the date as "00.00.0000"
};

constexpr DateAndClocksPattern dateAndClocksPattern(std::string_view text) {
  const std::size_t iso = text.find("0000-00-00");
  const bool dotted = iso == std::string_view::npos;
  const std::size_t date = dotted ? text.find("00.00.0000") : iso;
  const std::size_t start = text.find("00:00:00", date);
  return {text, date, start, text.find("00:00:00", start + 1), dotted};
}

// The pattern with the connection's date and clocks in it: filled in at its places where every field
// is the usual year of four digits or other field of two, otherwise written field by field between
// the pattern's texts.
void putDateAndClocks(RowText& row, const DateAndClocksPattern& pattern, const ConnectionFields& fields);

// The same into a row: "1998-04-09", and "17:55:00" of START or END.
void putLoggedIsoDate(RowText& row, const ConnectionFields& fields);
void putLoggedStart(RowText& row, const ConnectionFields& fields);
void putLoggedEnd(RowText& row, const ConnectionFields& fields);

// A row under a connection in the view of single connections: a level it reached, the difference
// that rounding the connection up as a whole makes against rounding each level up, or a money term
// that applies to it.
struct ConnectionPart {
  enum class Kind { level, rounding, term };
  Kind kind = Kind::level;
  std::string label;                    // the level's name, "Rounding", or the term's label
  std::optional<std::int64_t> seconds;  // a level's
  std::optional<std::int64_t> units;    // none for the connection fee
  double cost = 0.0;                    // the units at the unit price, or the fee
};

// The parts of a connection, in this order: its levels from a to z, the rounding where the units of
// its levels are not its own, then the minimum, the included units and the connection fee where they
// apply to it. The seconds of the levels add up to the connection's; the units of the parts to its
// units as the view shows them (CostTexts::unitsOf), and their costs to its cost. A level that the
// connection reached for no second is no part of it, except for a connection of no seconds, whose
// one part is the level at its start.
void connectionParts(const HostResult& host, const ChargedConnection& connection, std::vector<ConnectionPart>& parts);

// Counts a connection on the day it started (the month's first day for one begun before it), and
// its seconds on the days they fell on (the month's last day for seconds the month charges after
// its last midnight). A billing period counts as a month does.
void addToDays(DaysResult& days, const ReportDays& reportDays, const ChargedConnection& connection);

// "Wed 01.04.1998" and "1998-04-01".
std::string dayLabel(const DaysResult& days, const DayResult& row);
std::string isoDate(const ReportMonth& month, int day);
std::string isoDate(const DayResult& row);

}  // namespace telmony
