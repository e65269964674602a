// The section reader and every line parser on arbitrary bytes. The first byte picks the report
// year 1990 to 2089; the rest is a configuration section as the line reader delivers it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "base/diagnostic.h"
#include "base/text.h"
#include "tariff/holidays.h"
#include "tariff/hours.h"
#include "tariff/plan.h"
#include "tariff/section.h"
#include "tariff/terms.h"

namespace telmony::fuzz {
namespace {

// Lines beyond this count are only read by the section reader: the per-line checks copy whole
// plans, and a few dozen lines already mix every line kind.
constexpr std::size_t kCheckedLines = 64;

// Amounts that a money term line may set: finite fees of 0 or more, whole units of 0 or more.
void requireMoneyTerms(const MoneyTerms& terms) {
  for (const std::optional<double>& fee : {terms.connectionFee, terms.periodFee}) {
    if (fee) FUZZ_REQUIRE(std::isfinite(*fee) && *fee >= 0.0);
  }
  for (const std::optional<std::int64_t>& units : {terms.includedUnits, terms.minimumUnits}) {
    if (units) FUZZ_REQUIRE(*units >= 0);
  }
}

void requirePlanInvariants(const TariffPlan& plan) {
  requireMoneyTerms(plan.terms);
  FUZZ_REQUIRE(std::all_of(plan.dayMaps.begin(), plan.dayMaps.end(), [](std::uint8_t b) { return b <= 25; }));
  FUZZ_REQUIRE(std::all_of(plan.specialDays.begin(), plan.specialDays.end(), [](std::uint8_t b) { return b <= 26; }));
  FUZZ_REQUIRE(std::all_of(plan.holidays.begin(), plan.holidays.end(), [](std::uint8_t b) { return b <= 1; }));
  FUZZ_REQUIRE(plan.currency.size() <= kMaxCurrencyLength);
  FUZZ_REQUIRE(plan.precision >= 0 && plan.precision < 1023);
  FUZZ_REQUIRE(plan.unitPrice == -1.0 || std::isfinite(plan.unitPrice));
  for (const TariffLevel& level : plan.levels) {
    FUZZ_REQUIRE(std::isfinite(level.secondsPerUnit));
    if (!level.name) continue;
    FUZZ_REQUIRE(!level.name->empty() && level.name->size() <= kMaxPiece);
    FUZZ_REQUIRE(level.name->back() != ' ' && level.name->back() != '\n');
    FUZZ_REQUIRE(level.name->find('\0') == std::string::npos);
  }
}

// What the validation promises of a plan that it passes.
void requireValidatedPlanUsable(const TariffPlan& plan) {
  FUZZ_REQUIRE(plan.unitPrice >= 0.0);
  for (int minute = 0; minute < 8 * kMinutesPerDay; ++minute) {
    FUZZ_REQUIRE(plan.levels[plan.dayMaps[static_cast<std::size_t>(minute)]].secondsPerUnit >= 0.001);
  }
  for (std::uint8_t special : plan.specialDays) {
    if (special == 0) continue;
    const auto type = static_cast<std::size_t>(kHolidayDayType + special);
    for (std::size_t minute = 0; minute < kMinutesPerDay; ++minute) {
      FUZZ_REQUIRE(plan.levels[plan.dayMaps[type * kMinutesPerDay + minute]].secondsPerUnit >= 0.001);
    }
  }
}

void requireDayTypes(const TariffPlan& plan) {
  // Days past the report year's last one take the following year's tables, up to their end.
  const std::int64_t followingEnd = std::int64_t{plan.daysInYear} + kDayTableSize;
  for (std::int64_t day : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{59}, std::int64_t{358}, std::int64_t{365},
                           std::int64_t{366}, std::int64_t{400}, followingEnd - 1, followingEnd}) {
    for (int weekday = 0; weekday < 7; ++weekday) {
      const DayType type = dayTypeOf(plan, day, weekday);
      FUZZ_REQUIRE(type >= 0 && type < kDayTypeCount);
      if (day < 0 || day >= followingEnd) FUZZ_REQUIRE(type == weekday);
      if (day >= plan.daysInYear && day < followingEnd) {
        const auto index = static_cast<std::size_t>(day - plan.daysInYear);
        if (plan.followingHolidays[index] == 1 && plan.followingSpecialDays[index] == 0) {
          FUZZ_REQUIRE(type == kHolidayDayType);
        }
      }
    }
  }
}

// A money term line: a rejected one changes nothing and says so with one warning that quotes it; an
// accepted one sets one term at most, to an amount it may hold.
void checkMoneyTermParser(const std::string& line, const MoneyTerms& before) {
  MoneyTerms terms = before;
  DiagnosticList diagnostics;
  const bool accepted = parseMoneyTermLine(line, terms, diagnostics);
  const int changed = (terms.connectionFee != before.connectionFee) + (terms.periodFee != before.periodFee) +
                      (terms.includedUnits != before.includedUnits) + (terms.minimumUnits != before.minimumUnits);
  FUZZ_REQUIRE(accepted ? changed <= 1 : changed == 0);
  requireMoneyTerms(terms);
  FUZZ_REQUIRE(diagnostics.size() == (accepted ? 0u : 1u));
  if (!accepted) FUZZ_REQUIRE(classicText(diagnostics[0]).find(visibleText(line)) != std::string::npos);
}

// The parser of the line's key (each reads from the second character on, so the key only picks
// the parser): a rejected line changes nothing, an accepted one keeps the invariants of the plan.
void checkParser(const std::string& line, int reportYear, const TariffPlan& before) {
  const char key = lowerAscii(line[0]);
  DiagnosticList diagnostics;
  // A rejected line says so with exactly one warning that quotes it; an accepted one says nothing.
  const auto requireWarnedIf = [&](bool rejected) {
    FUZZ_REQUIRE(diagnostics.size() == (rejected ? 1u : 0u));
    if (rejected) FUZZ_REQUIRE(classicText(diagnostics[0]).find(visibleText(line)) != std::string::npos);
  };
  if (key == 'u') {
    std::string currency = before.currency;
    int precision = 5;
    double price = -1.0;
    const bool accepted = parseUnitLine(line, price, currency, precision, diagnostics);
    FUZZ_REQUIRE(accepted == !currency.empty());
    FUZZ_REQUIRE(std::isfinite(price));
    FUZZ_REQUIRE(currency.size() <= kMaxCurrencyLength);
    FUZZ_REQUIRE(precision >= 0 && precision < static_cast<int>(line.size()) + 1);
    if (currency.empty()) FUZZ_REQUIRE(price == 0.0 && precision == 0);
    requireWarnedIf(currency.empty());
  } else if (key == 't') {
    auto levels = before.levels;
    const bool accepted = parseTariffLevelLine(line, levels, diagnostics) != '\0';
    int changed = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      if (levels[i].secondsPerUnit != before.levels[i].secondsPerUnit || levels[i].name != before.levels[i].name) {
        ++changed;
        FUZZ_REQUIRE(levels[i].name.has_value());
      }
    }
    FUZZ_REQUIRE(accepted ? changed <= 1 : changed == 0);
    requireWarnedIf(!accepted);
  } else if (key == 'd') {
    auto maps = before.dayMaps;
    const bool accepted = parseTariffHoursLine(line, maps, diagnostics) != 0;
    if (!accepted) FUZZ_REQUIRE(maps == before.dayMaps);
    requireWarnedIf(!accepted);
    FUZZ_REQUIRE(std::all_of(maps.begin(), maps.end(), [](std::uint8_t b) { return b <= 25; }));
    // Every day type that the line rewrote got the one map that the line describes.
    const std::uint8_t* written = nullptr;
    for (std::size_t type = 0; type < kDayTypeCount; ++type) {
      const auto begin = type * kMinutesPerDay;
      if (std::equal(maps.begin() + static_cast<std::ptrdiff_t>(begin),
                     maps.begin() + static_cast<std::ptrdiff_t>(begin + kMinutesPerDay),
                     before.dayMaps.begin() + static_cast<std::ptrdiff_t>(begin))) {
        continue;
      }
      if (written == nullptr) {
        written = maps.data() + begin;
      } else {
        FUZZ_REQUIRE(std::equal(written, written + kMinutesPerDay, maps.data() + begin));
      }
    }
  } else if (key == 'h') {
    auto holidays = before.holidays;
    const bool accepted = parseHolidayLine(line, reportYear, holidays, diagnostics);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < holidays.size(); ++i) changed += holidays[i] != before.holidays[i];
    FUZZ_REQUIRE(accepted ? changed <= 1 : changed == 0);
    FUZZ_REQUIRE(std::all_of(holidays.begin(), holidays.end(), [](std::uint8_t b) { return b <= 1; }));
    requireWarnedIf(!accepted);
  } else if (key == 's') {
    auto specialDays = before.specialDays;
    const bool accepted = parseSpecialDateLine(line, reportYear, specialDays, diagnostics);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < specialDays.size(); ++i) changed += specialDays[i] != before.specialDays[i];
    FUZZ_REQUIRE(accepted ? changed <= 1 : changed == 0);
    FUZZ_REQUIRE(std::all_of(specialDays.begin(), specialDays.end(), [](std::uint8_t b) { return b <= 26; }));
    requireWarnedIf(!accepted);
  } else if (key == '$') {
    checkMoneyTermParser(line, before.terms);
  }
}

// The later versions ("$ from"): their dates rise, each is a whole plan with no versions of its own
// and is the plan in force from its date; there are no more than "$ from" lines; and the first
// version is what the lines before the first "$ from" line make.
void checkVersions(const std::vector<std::string>& lines, int reportYear, const TariffPlan& plan) {
  std::size_t versionLines = 0;
  std::size_t firstVersionLine = lines.size();
  for (std::size_t i = 0; i < lines.size() && lines[i][0] != '['; ++i) {
    if (!isVersionLine(withoutLineEnd(lines[i]))) continue;
    ++versionLines;
    firstVersionLine = std::min(firstVersionLine, i);
  }
  FUZZ_REQUIRE(plan.later.size() <= versionLines);
  const DatedPlan* previous = nullptr;
  for (const DatedPlan& version : plan.later) {
    FUZZ_REQUIRE(version.plan != nullptr && version.plan->later.empty());
    FUZZ_REQUIRE(previous == nullptr || version.from > previous->from);
    requirePlanInvariants(*version.plan);
    requireDayTypes(*version.plan);
    FUZZ_REQUIRE(&planInForce(plan, version.from) == version.plan.get());
    FUZZ_REQUIRE(&planInForce(plan, version.from - 1) == (previous != nullptr ? previous->plan.get() : &plan));
    previous = &version;
  }
  if (firstVersionLine == lines.size()) return;
  TariffPlan first;
  DiagnosticList ignored;
  readTariffSection(std::span<const std::string>(lines).first(firstVersionLine), first, reportYear, ignored);
  FUZZ_REQUIRE(std::memcmp(&first.unitPrice, &plan.unitPrice, sizeof plan.unitPrice) == 0);
  FUZZ_REQUIRE(first.currency == plan.currency && first.precision == plan.precision);
  FUZZ_REQUIRE(first.dayMaps == plan.dayMaps && first.holidays == plan.holidays &&
               first.specialDays == plan.specialDays);
  FUZZ_REQUIRE(first.terms.connectionFee == plan.terms.connectionFee && first.terms.periodFee == plan.terms.periodFee &&
               first.terms.includedUnits == plan.terms.includedUnits);
}

}  // namespace
}  // namespace telmony::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony;
  using namespace telmony::fuzz;
  if (size < 1) return 0;
  const int reportYear = 1990 + data[0] % 100;
  const std::vector<std::string> lines = deliveredLines(textView(data + 1, size - 1));

  TariffPlan plan;
  DiagnosticList diagnostics;
  const std::size_t consumed = readTariffSection(lines, plan, reportYear, diagnostics);
  for (const Diagnostic& warning : diagnostics) FUZZ_REQUIRE(warning.severity == Severity::warning);
  const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == '['; });
  const auto expected = header == lines.end() ? lines.size() : static_cast<std::size_t>(header - lines.begin()) + 1;
  FUZZ_REQUIRE(consumed == expected);
  requirePlanInvariants(plan);
  requireDayTypes(plan);
  DiagnosticList errors;
  const bool valid = validateTariffPlan(plan, errors);
  FUZZ_REQUIRE(errors.size() == (valid ? 0u : 1u));
  if (valid) requireValidatedPlanUsable(plan);

  for (std::size_t i = 0; i < lines.size() && i < kCheckedLines; ++i) {
    checkParser(withoutLineEnd(lines[i]), reportYear, plan);
  }
  checkVersions(lines, reportYear, plan);
  return 0;
}
