// Reading a host's section of the configuration file into its tariff plan.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"
#include "tariff/plan.h"

namespace telmony {

// What the reading of a section found beyond the plan: how each line was read, for the check mode.
// The classic reading passes no place for these facts and pays nothing for them.
struct UnitLineFacts {
  static constexpr std::size_t kNone = std::string_view::npos;
  bool accepted = false;
  double price = 0.0;                // as read
  std::string currency;              // as read
  std::size_t pointAt = kNone;       // the first "." of the line, key included
  std::size_t precisionEnd = kNone;  // the white space that ended the count of decimals
  std::size_t currencyAt = kNone;    // where the currency word begins
  int writtenDecimals = 0;           // digits written directly after the point
  std::string reason;                // a rejected line: the rule it breaks
};

// A tariff level line.
struct LevelLineFacts {
  bool accepted = false;
  char letter = '\0';       // the level it defines
  double seconds = 0.0;     // as read
  std::string secondsWord;  // the seconds as written, such as "7,5"
  std::string reason;       // a rejected line: the rule it breaks
};

// A tariff hours line.
struct HoursLineFacts {
  std::uint32_t levelsUsed = 0;   // an accepted line: bit i set for each level i it applies
  std::uint64_t dayTypesSet = 0;  // an accepted line: bit t set for each day type t it lists
  // The first boundary written with a single digit behind the point, such as "7.5" (07:05).
  std::string oneDigitMinutes;
  int oneDigitAt = 0;  // that boundary, in minutes of the day
  std::string reason;  // a rejected line: the item and the rule it breaks
};

// A holiday or special date line.
struct DateLineFacts {
  bool marked = false;         // a day of the report year's table was marked
  bool easter = false;         // a holiday counted from Easter Sunday
  int writtenDay = 0;          // day and month as written
  int writtenMonth = 0;
  std::int64_t markedDate = 0;  // the date marked, in days since 1 January 1970
  bool carried = false;         // the written day or month lies outside its range and carried over
  std::string unreadText;       // holiday: what follows the month number in its word, such as ".1998"
  char special = '\0';          // special date: its type
  std::string name;             // the text behind the date, such as "Christmas Day"
  std::string reason;           // a rejected line: the rule it breaks
};

struct SectionLineFacts {
  std::size_t index = 0;  // among the lines handed to the reading
  std::size_t line = 0;   // its line in the file, 0 where not known
  char key = '\0';        // the first character, lowered
  bool version = false;   // a "$ from" line that begins a later version
  bool leftOut = false;   // a line of a version whose "$ from" line was rejected: not read
  UnitLineFacts unit;
  DateLineFacts date;
  LevelLineFacts level;
  HoursLineFacts hours;
};

struct SectionFacts {
  std::vector<SectionLineFacts> lines;  // the section's lines that are not empty, in order
};

// Reads the lines of a section, from the line after its header, into the plan, handing each line
// to the parser of its first character. A "$ from DD.MM.YYYY" line begins a later version of the
// tariff (plan.later): a copy of the version before it, to which the lines up to the next such line
// apply. A "$ from" line whose date does not exist or is not after the version before is warned as an
// invalid money term line, and the lines of its version are left out. Stops before the first line that begins with "[" (the
// next section) or at the end of `lines`, and returns how many lines it consumed, that header
// included. Lines are as delivered by the line reader, line end kept. A rejected line appends its
// warning; `lineNumbers`, when given, holds the line number of each of `lines` for the warnings.
// `facts`, when given, receives how each line was read.
std::size_t readTariffSection(std::span<const std::string> lines, TariffPlan& plan, int reportYear,
                              DiagnosticList& diagnostics, std::span<const std::size_t> lineNumbers = {},
                              SectionFacts* facts = nullptr);

// The days (since 1 January 1970) that the later versions of a section's tariff hold from, as
// readTariffSection reads its "$ from" lines: in the order of the lines, a rejected line left out.
// Nothing else of the section is read.
std::vector<std::int64_t> versionDatesOf(std::span<const std::string> lines);

// Parses a unit line (line end removed) into price, currency and precision. Returns whether the
// line was accepted; a rejected line appends its warning and sets the price 0.0, the currency
// empty and the precision 0, as the classic reading does.
bool parseUnitLine(const std::string& line, double& price, std::string& currency, int& precision,
                   DiagnosticList& diagnostics, UnitLineFacts* facts = nullptr);

// Parses a tariff level line into its level; a rejected line appends its warning and changes
// nothing. Returns the letter of the level it defines, or '\0' for a rejected line.
char parseTariffLevelLine(const std::string& line, std::array<TariffLevel, kLevelCount>& levels,
                          DiagnosticList& diagnostics, LevelLineFacts* facts = nullptr);

// Whether a section line (line end removed) begins a later version of the tariff: "$ from ...".
bool isVersionLine(const std::string& line);

// The arguments of a section line: its visible text from the second character on.
std::string_view lineArguments(const std::string& line);

// Appends the warning of a rejected section line of the given kind, the line as its subject.
void warnInvalidLine(DiagnosticList& diagnostics, DiagnosticKind kind, const std::string& line);

}  // namespace telmony
