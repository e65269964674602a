// The tariff of one host, as its section of the configuration file describes it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "base/euro.h"

namespace telmony {

inline constexpr int kLevelCount = 26;        // tariff levels a to z
inline constexpr int kDayTypeCount = 34;      // 0-6 weekdays, 7 holiday, 8-33 special types a-z
inline constexpr int kMinutesPerDay = 1440;
inline constexpr int kMinutesPerWeek = 7 * kMinutesPerDay;
inline constexpr int kDayTableSize = 366;     // days of the year, 0 = 1 January
inline constexpr int kHolidayDayType = 7;
inline constexpr int kFirstSpecialDayType = 8;
inline constexpr std::size_t kMaxCurrencyLength = 31;

// 0 = Sunday to 6 = Saturday, 7 = public holiday, 8 + i = special day type of letter i.
using DayType = int;

// Level index (0 = a) for each minute of one day type.
using DayTariffMap = std::array<std::uint8_t, kMinutesPerDay>;

// The maps of all day types as one block: minute m of day type t is byte t * 1440 + m, so the
// first 10080 bytes are the minutes of a week from Sunday 00:00.
using DayMapBlock = std::array<std::uint8_t, kDayTypeCount * kMinutesPerDay>;

// 1 marks a public holiday of the report year; only the value 1 counts.
using HolidayFlags = std::array<std::uint8_t, kDayTableSize>;

// 0 for an ordinary day, 1 to 26 for special day type a to z.
using SpecialDayTypes = std::array<std::uint8_t, kDayTableSize>;

struct TariffLevel {
  double secondsPerUnit = 0.0;      // 0.0 while the level is undefined
  std::optional<std::string> name;  // absent while the level is undefined
};

// The money terms of an offer beyond its unit price, from the section's "$" lines; each is absent
// while no line gives it. Amounts are in the plan's currency.
struct MoneyTerms {
  std::optional<double> connectionFee;       // per connection of more than 0 seconds
  std::optional<double> periodFee;           // per month or billing period, due without connections too
  std::optional<std::int64_t> includedUnits;  // units of each month or period that cost nothing
  std::optional<std::int64_t> minimumUnits;   // units that each connection costs at least
  // The most that a month or period should cost: a limit that the report watches, no term of the
  // charging (any() leaves it out).
  std::optional<double> budget;

  bool any() const { return connectionFee || periodFee || includedUnits || minimumUnits; }
};

// Where the lines that made a plan stand among the lines of its section, as the reading takes them
// (from 1, 0 where no line set it): the unit line, the line of each level and the hours line that
// set each day type last. Messages that name the line a figure of the plan comes from take them.
struct PlanLines {
  std::uint32_t unit = 0;
  std::array<std::uint32_t, kLevelCount> levels{};
  std::array<std::uint32_t, kDayTypeCount> hours{};
  int unitDecimals = 0;  // of the unit line's price as written, which a conversion into euro keeps
};

struct TariffPlan;

// A later version of a section's tariff: the plan from its date on, made of the version before it
// with the lines that follow its "$ from" line applied. Read once and never changed.
struct DatedPlan {
  std::int64_t from = 0;  // the day from whose 00:00 it holds, in days since 1 January 1970
  std::size_t line = 0;   // the line of its "$ from" in the file, 0 where not known
  std::shared_ptr<const TariffPlan> plan;
};

// A name that a holiday or special date line gives behind its date, such as "Christmas Day", on the
// date that the line marks in one year.
struct DateName {
  std::int64_t date = 0;  // days since 1 January 1970
  char special = '\0';    // the special day type, '\0' for a public holiday
  std::string name;
};

struct TariffPlan {
  double unitPrice = -1.0;  // -1.0 until a unit line is seen
  std::string currency;     // at most 31 characters
  int precision = 0;        // decimals printed for amounts of this host
  // Where the plan's amounts were converted into euro (convertPlanToEuro): from what, at which rate.
  std::optional<CurrencyConversion> conversion;
  // The later versions of the tariff, by rising date; this plan holds before the first of them.
  std::vector<DatedPlan> later;
  std::array<TariffLevel, kLevelCount> levels{};
  DayMapBlock dayMaps{};
  HolidayFlags holidays{};         // of the report year
  SpecialDayTypes specialDays{};   // of the report year
  // The days of the report year (365 or 366; readTariffSection sets it). Day numbers from here on
  // lie in the following year and take its tables: day number daysInYear + i is entry i of these.
  int daysInYear = kDayTableSize;
  HolidayFlags followingHolidays{};
  SpecialDayTypes followingSpecialDays{};
  MoneyTerms terms;
  // The names that the holiday and special date lines of the plan give behind their dates, each on
  // the day its line marks in the report year and in the following year, in the order of the lines.
  std::vector<DateName> dateNames;
  PlanLines lines;
};

// The day type of day `day` of one year's tables: a special day wins over a holiday, a holiday over
// the weekday; a day outside the tables takes its weekday.
inline DayType dayTypeIn(const HolidayFlags& holidays, const SpecialDayTypes& specialDays, std::int64_t day,
                         int weekday) {
  if (day < 0 || day >= kDayTableSize) return weekday;
  const auto index = static_cast<std::size_t>(day);
  const int special = specialDays[index];
  if (special >= 1 && special <= kLevelCount) return kHolidayDayType + special;
  if (holidays[index] == 1) return kHolidayDayType;
  return weekday;
}

// The day type of a day number past the report year's last day, from the following year's tables.
DayType followingYearDayTypeOf(const TariffPlan& plan, std::int64_t dayNumber, int weekday);

// The day type of a day number (days since 1 January of the report year) of the report year or of
// the following year, 0 to daysInYear + 365: a special day wins over a holiday, a holiday over the
// weekday. Days past the report year's last day take the following year's holidays and special
// dates; days outside both years take their weekday.
// Inline: the charging asks for it at every connection; the following year's days are rare.
inline DayType dayTypeOf(const TariffPlan& plan, std::int64_t dayNumber, int weekday) {
  if (dayNumber >= plan.daysInYear) [[unlikely]] return followingYearDayTypeOf(plan, dayNumber, weekday);
  return dayTypeIn(plan.holidays, plan.specialDays, dayNumber, weekday);
}

// The version of the tariff that holds on a day (days since 1 January 1970): the plan itself before
// the date of its first later version.
inline const TariffPlan& planInForce(const TariffPlan& plan, std::int64_t day) {
  const TariffPlan* inForce = &plan;
  for (const DatedPlan& version : plan.later) {
    if (version.from > day) break;
    inForce = version.plan.get();
  }
  return *inForce;
}

// The years whose days a plan is charged on, for its validation.
enum class ChargedYears {
  reportYear,           // the report year alone (a month of January to November)
  withFollowingYear,    // also days past its last day (a December, or a period across the year's end)
};

// True when the plan may be used for charging; otherwise appends exactly one error. The special day
// types that need chargeable levels are those of the tables that the charged years use.
bool validateTariffPlan(const TariffPlan& plan, DiagnosticList& diagnostics,
                        ChargedYears years = ChargedYears::reportYear);

// What validateTariffPlan finds for ChargedYears::withFollowingYear, of a plan that it found valid
// for ChargedYears::reportYear: only the special day types that the following year adds are left.
bool validateFollowingYear(const TariffPlan& plan, DiagnosticList& diagnostics);

}  // namespace telmony
