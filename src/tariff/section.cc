#include "tariff/section.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "base/calendar.h"
#include "base/scan.h"
#include "base/text.h"
#include "tariff/holidays.h"
#include "tariff/hours.h"
#include "tariff/terms.h"

namespace telmony {

namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A line's handler reads it into the version of the plan that it applies to; `position` is its place
// among the section's lines, from 1, which the plan notes for the lines that set its figures.
using LineHandler = void (*)(const std::string& line, TariffPlan& plan, int reportYear, DiagnosticList& diagnostics,
                             SectionLineFacts* facts, std::uint32_t position);

struct SectionKey {
  char key;
  LineHandler handler;
};

// The line kinds of a section, by their lowered first character.
constexpr SectionKey kSectionKeys[] = {
    {'u', [](const std::string& line, TariffPlan& plan, int, DiagnosticList& diagnostics, SectionLineFacts* facts,
             std::uint32_t position) {
       if (parseUnitLine(line, plan.unitPrice, plan.currency, plan.precision, diagnostics,
                         facts ? &facts->unit : nullptr)) {
         plan.lines.unit = position;
       }
       plan.lines.unitDecimals = plan.precision;
     }},
    {'t', [](const std::string& line, TariffPlan& plan, int, DiagnosticList& diagnostics, SectionLineFacts* facts,
             std::uint32_t position) {
       const char letter = parseTariffLevelLine(line, plan.levels, diagnostics, facts ? &facts->level : nullptr);
       if (letter != '\0') plan.lines.levels[static_cast<std::size_t>(letter - 'a')] = position;
     }},
    {'d', [](const std::string& line, TariffPlan& plan, int, DiagnosticList& diagnostics, SectionLineFacts* facts,
             std::uint32_t position) {
       const std::uint64_t dayTypes =
           parseTariffHoursLine(line, plan.dayMaps, diagnostics, facts ? &facts->hours : nullptr);
       for (std::uint64_t types = dayTypes; types != 0; types &= types - 1) {
         plan.lines.hours[static_cast<std::size_t>(std::countr_zero(types))] = position;
       }
     }},
    // Holidays and special dates also fill the following year's tables, from the one reading of
    // the line. A line rejected for the report year is rejected for both; one that the following
    // year cannot place adds nothing there and says nothing more.
    {'h', [](const std::string& line, TariffPlan& plan, int reportYear, DiagnosticList& diagnostics,
             SectionLineFacts* facts, std::uint32_t) {
       parseHolidayLine(line, reportYear, plan.holidays, diagnostics, facts ? &facts->date : nullptr,
                        &plan.followingHolidays, &plan.dateNames);
     }},
    {'s', [](const std::string& line, TariffPlan& plan, int reportYear, DiagnosticList& diagnostics,
             SectionLineFacts* facts, std::uint32_t) {
       parseSpecialDateLine(line, reportYear, plan.specialDays, diagnostics, facts ? &facts->date : nullptr,
                            &plan.followingSpecialDays, &plan.dateNames);
     }},
    {'$', [](const std::string& line, TariffPlan& plan, int, DiagnosticList& diagnostics, SectionLineFacts*,
             std::uint32_t) { parseMoneyTermLine(line, plan.terms, diagnostics); }},
};

// The facts of the line just taken from the section, or nothing when no facts are asked for.
SectionLineFacts* newLineFacts(SectionFacts* facts, std::size_t index, char key,
                               std::span<const std::size_t> lineNumbers) {
  if (facts == nullptr) return nullptr;
  SectionLineFacts& line = facts->lines.emplace_back();
  line.index = index;
  line.line = index < lineNumbers.size() ? lineNumbers[index] : 0;
  line.key = key;
  return &line;
}

constexpr std::string_view kVersionWord = "from";  // "$ from DATE": a later version of the tariff

// The day that a "$ from DD.MM.YYYY" line names, in days since 1 January 1970: a date that exists,
// with a year of four digits, followed by nothing or by a remark (";" or "#"). Nothing otherwise.
std::optional<std::int64_t> versionDateOf(const std::string& line) {
  std::string_view text = visibleText(lineArguments(line));
  text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
  text.remove_prefix(kVersionWord.size());
  const std::size_t dateAt = text.find_first_not_of(" \t");
  if (dateAt == 0 || dateAt == std::string_view::npos) return std::nullopt;
  text.remove_prefix(dateAt);
  int values[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    const std::size_t begin = at;
    while (at < text.size() && isDigit(text[at]) && at - begin < 4) values[field] = values[field] * 10 + (text[at++] - '0');
    const std::size_t digits = at - begin;
    if (digits == 0 || (field < 2 && digits > 2) || (field == 2 && digits != 4)) return std::nullopt;
    if (field < 2 && (at >= text.size() || text[at++] != '.')) return std::nullopt;
  }
  const std::string_view rest = text.substr(at);
  const std::size_t remark = rest.find_first_not_of(" \t");
  if (remark != std::string_view::npos && (remark == 0 || (rest[remark] != ';' && rest[remark] != '#'))) {
    return std::nullopt;
  }
  const int day = values[0];
  const int month = values[1];
  const int year = values[2];
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const std::int64_t date = civilDays(day, month, year);
  if (civilDays(1, month, year) + day - 1 != date || date >= civilDays(1, month % 12 + 1, year + (month == 12 ? 1 : 0))) {
    return std::nullopt;
  }
  return date;
}

}  // namespace

bool isVersionLine(const std::string& line) {
  if (line.empty() || line[0] != '$') return false;
  std::string word;
  return scanText(lineArguments(line), "%s", {&word}).values == 1 && lowered(word) == kVersionWord;
}

std::string_view lineArguments(const std::string& line) {
  const std::string_view text = visibleText(line);
  return text.empty() ? text : text.substr(1);
}

void warnInvalidLine(DiagnosticList& diagnostics, DiagnosticKind kind, const std::string& line) {
  diagnostics.push_back(diagnosticOf(kind, std::string(visibleText(line))));
}

namespace {

// The day a "$ from" line begins its version on, where it may: a date that exists, after the day of
// the version before it (`last`, where there is one).
std::optional<std::int64_t> acceptedVersionDate(const std::string& line, std::optional<std::int64_t> last) {
  const std::optional<std::int64_t> from = versionDateOf(line);
  if (!from || (last && *from <= *last)) return std::nullopt;
  return from;
}

// Begins the version of a "$ from" line as a copy of the last version read; nothing after the
// warning of a line whose date is no date or not after the version before.
TariffPlan* beginVersion(TariffPlan& plan, const std::string& line, std::size_t lineNumber,
                         DiagnosticList& diagnostics) {
  const std::optional<std::int64_t> from =
      acceptedVersionDate(line, plan.later.empty() ? std::nullopt : std::optional(plan.later.back().from));
  if (!from) {
    warnInvalidLine(diagnostics, DiagnosticKind::moneyTermLine, line);
    return nullptr;
  }
  auto next = std::make_shared<TariffPlan>(plan.later.empty() ? plan : *plan.later.back().plan);
  next->later.clear();
  TariffPlan* version = next.get();
  plan.later.push_back({*from, lineNumber, std::move(next)});
  return version;
}

}  // namespace

std::size_t readTariffSection(std::span<const std::string> lines, TariffPlan& plan, int reportYear,
                              DiagnosticList& diagnostics, std::span<const std::size_t> lineNumbers,
                              SectionFacts* facts) {
  plan.daysInYear = static_cast<int>(civilDays(1, 1, std::int64_t{reportYear} + 1) - civilDays(1, 1, reportYear));
  plan.later.clear();
  TariffPlan* version = &plan;  // the version that the lines apply to
  bool leftOut = false;         // the lines of a version whose "$ from" line was rejected
  std::size_t consumed = 0;
  if (facts != nullptr) facts->lines.reserve(32);
  for (const std::string& delivered : lines) {
    ++consumed;
    const std::string line = delivered.substr(0, delivered.find('\n'));
    if (line.empty()) continue;
    const char key = lowerAscii(line[0]);
    if (key == '[') break;
    const std::size_t before = diagnostics.size();
    SectionLineFacts* const lineFacts = newLineFacts(facts, consumed - 1, key, lineNumbers);
    if (isVersionLine(line)) {
      version = beginVersion(plan, line, consumed <= lineNumbers.size() ? lineNumbers[consumed - 1] : 0,
                             diagnostics);
      leftOut = version == nullptr;
      if (lineFacts != nullptr) lineFacts->version = !leftOut;
    } else if (!leftOut) {
      for (const SectionKey& entry : kSectionKeys) {
        if (entry.key == key) {
          entry.handler(line, *version, reportYear, diagnostics, lineFacts, static_cast<std::uint32_t>(consumed));
        }
      }
    } else if (lineFacts != nullptr) {
      lineFacts->leftOut = true;
    }
    if (consumed <= lineNumbers.size()) {
      for (std::size_t i = before; i < diagnostics.size(); ++i) diagnostics[i].line = lineNumbers[consumed - 1];
    }
  }
  return consumed;
}

std::vector<std::int64_t> versionDatesOf(std::span<const std::string> lines) {
  std::vector<std::int64_t> dates;
  for (const std::string& delivered : lines) {
    if (delivered.empty()) continue;
    if (delivered[0] == '[') break;
    if (delivered[0] != '$') continue;
    const std::string line = delivered.substr(0, delivered.find('\n'));
    if (!isVersionLine(line)) continue;
    const std::optional<std::int64_t> from =
        acceptedVersionDate(line, dates.empty() ? std::nullopt : std::optional(dates.back()));
    if (from) dates.push_back(*from);
  }
  return dates;
}

bool parseUnitLine(const std::string& line, double& price, std::string& currency, int& precision,
                   DiagnosticList& diagnostics, UnitLineFacts* facts) {
  precision = 0;
  price = 0.0;
  std::string word;
  const ScanResult scan = scanText(lineArguments(line), "%lf %s", {&price, &word});
  if (scan.values < 2 || !std::isfinite(price)) {
    if (facts != nullptr) {
      facts->reason = scan.values == 0   ? "the price is no number (a unit line is: u price currency)"
                      : scan.values == 1 ? "no currency behind the price"
                                         : "the price is too large";
    }
    price = 0.0;
    currency.clear();
    warnInvalidLine(diagnostics, DiagnosticKind::unitLine, line);
    return false;
  }
  currency = word.substr(0, kMaxCurrencyLength);
  if (facts != nullptr) {
    facts->accepted = true;
    facts->price = price;
    facts->currency = currency;
  }

  // The decimals to print are the characters written after the first point of the line, up to the
  // next white space, provided that point comes before the currency.
  const std::string_view text = visibleText(line);
  const std::size_t point = text.find('.');
  if (point != std::string_view::npos) {
    const std::size_t space = text.find_first_of(" \t\v\f\r", point);
    const std::size_t currencyAt = text.find(currency);
    if (space != std::string_view::npos && point < currencyAt) {
      precision = static_cast<int>(space - point - 1);
    }
    if (facts != nullptr) {
      facts->pointAt = point;
      if (space != std::string_view::npos && point < currencyAt) facts->precisionEnd = space;
      facts->currencyAt = currencyAt;
      std::size_t digit = point + 1;
      while (digit < text.size() && isDigit(text[digit])) ++digit;
      facts->writtenDecimals = static_cast<int>(digit - point - 1);
    }
  } else if (facts != nullptr) {
    facts->currencyAt = text.find(currency);
  }
  return true;
}

char parseTariffLevelLine(const std::string& line, std::array<TariffLevel, kLevelCount>& levels,
                          DiagnosticList& diagnostics, LevelLineFacts* facts) {
  const std::string_view arguments = lineArguments(line);
  std::string letterWord;
  std::string secondsWord;
  std::string nameWord;
  std::size_t nameStart = 0;
  const ScanResult scan = scanText(arguments, "%s %s %n%s", {&letterWord, &secondsWord, &nameStart, &nameWord});
  double seconds = 0.0;
  const char letter = scan.values == 3 ? lowerAscii(letterWord[0]) : '\0';
  const bool valid = scan.values == 3 && letter >= 'a' && letter <= 'z' &&
                     scanText(secondsWord, "%lf", {&seconds}).values == 1 && std::isfinite(seconds);
  if (!valid) {
    if (facts != nullptr) {
      facts->reason = scan.values < 3                  ? "a level line is: t letter seconds name (the name is needed)"
                      : !(letter >= 'a' && letter <= 'z') ? "the level is not a letter a to z"
                                                          : "the seconds per unit are no number";
    }
    warnInvalidLine(diagnostics, DiagnosticKind::levelLine, line);
    return '\0';
  }
  if (facts != nullptr) {
    facts->accepted = true;
    facts->letter = letter;
    facts->seconds = seconds;
    facts->secondsWord = secondsWord;
  }
  std::string name(arguments.substr(nameStart));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\n')) name.pop_back();
  TariffLevel& level = levels[static_cast<std::size_t>(letter - 'a')];
  level.secondsPerUnit = seconds;
  level.name = std::move(name);
  return letter;
}

}  // namespace telmony
