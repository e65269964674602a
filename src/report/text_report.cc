#include "report/text_report.h"

#include "report/bill_text.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <span>

#include "base/euro.h"
#include "base/calendar.h"
#include "base/format.h"
#include "base/text.h"
#include "base/version.h"
#include "io/writer.h"
#include "report/rated_as.h"
#include "report/term_rows.h"

namespace telmony {

namespace {

// Column widths; with the blank after the first column they add up to the 64 of a rule line.
constexpr int kTariffWidth = 16;
constexpr int kTimeWidth = 15;
constexpr int kSecondsPerUnitWidth = 11;
constexpr int kUnitsWidth = 8;
constexpr int kCostWidth = 13;
// A currency of up to this many characters keeps the Cost header as wide as its column.
constexpr int kCurrencyWidth = 3;

// "Amounts converted to EUR from DM at 1 EUR = 1.95583 DEM": what `what` was converted from.
void printConversion(Writer& out, const std::string& what, const CurrencyConversion& conversion) {
  out.print("%s\n", printableText(conversionSentence(what, conversion)).c_str());
}

// "%2" PRId64 " of 0 to 59 at `at`.
void putClockField(char* at, std::int64_t value) {
  // Fills exactly two characters and adds no end mark; 7 gives " 7" and 35 gives "35".
  if (value < 10) {
    at[0] = ' ';
    at[1] = static_cast<char>('0' + value);
  } else {
    RowText::twoDigits(at, static_cast<int>(value));
  }
}

// A duration below 10,000 hours, in the 13 characters that formatDuration gives it.
constexpr std::size_t kDurationLength = 13;
// From 36,000,000 seconds on the hours need a fifth digit and the text no longer fits in 13
// characters. The 64-bit factor keeps the product out of int arithmetic.
constexpr std::int64_t kQuickDurationEnd = std::int64_t{10000} * 3600;

void putDuration(RowText& row, std::int64_t seconds) {
  // "%4" PRId64 "h %2" PRId64 "m %2" PRId64 "s".
  if (seconds >= 0 && seconds < kQuickDurationEnd) {
    // The 13 places are hours 0 to 3, "h " 4 and 5, minutes 6 and 7, "m " 8 and 9, seconds 10 and
    // 11, and "s" 12. All of them have to be filled below.
    char* const at = row.extend(kDurationLength);
    std::int64_t hours = seconds / 3600;
    // Works from the last digit to the first. The last place gets a digit even for 0 hours, and
    // places left of the number become blanks, so 9300 s give "   2h 35m  0s".
    for (int i = 3; i >= 0; --i) {
      at[i] = i == 3 || hours > 0 ? static_cast<char>('0' + hours % 10) : ' ';
      hours /= 10;
    }
    std::memcpy(at + 4, "h ", 2);
    putClockField(at + 6, seconds % 3600 / 60);
    std::memcpy(at + 8, "m ", 2);
    putClockField(at + 10, seconds % 60);
    at[12] = 's';
    return;
  }
  // Negative durations and those of 10,000 hours or more: the widths are minimums here, so
  // 36,000,000 s take 14 characters.
  row.putIntRight(seconds / 3600, 4);
  row.put("h ");
  row.putIntRight((seconds % 3600) / 60, 2);
  row.put("m ");
  row.putIntRight((seconds % 3600) % 60, 2);
  row.put('s');
}

}  // namespace

// Goes through putDuration, so that the tables printed with format strings and those built in a
// row text show a duration alike. The text is copied out because the row ends with this function.
std::string formatDuration(std::int64_t seconds) {
  RowText row;
  putDuration(row, seconds);
  return std::string(row.view());
}

namespace {

// The host's table is put together in a row text and written at once.
void putRule(RowText& row, int count, char character) {
  // A count of 0 or less leaves an empty line; converted unchecked, a negative one would become a
  // huge length.
  const std::size_t length = count > 0 ? static_cast<std::size_t>(count) : 0;
  std::memset(row.extend(length), character, length);
  row.put('\n');
}

void putConversion(RowText& row, const std::string& what, const CurrencyConversion& conversion) {
  row.put(printableText(conversionSentence(what, conversion)));
  row.put('\n');
}

// The parts of a host's table, for the tables of the same columns: the head with the titles of
// the first and the Sec/Unit columns and the currency, and a row like the Total row (no Sec/Unit).
void putTableHead(RowText& row, const char* firstTitle, const char* secondsPerUnitTitle, const std::string& currency) {
  // "%-*.*s %*s%*s%*s%*s%*s%*s\n": the Cost header ends with the currency in parentheses.
  row.putLeft(firstTitle, kTariffWidth);
  row.put(' ');
  row.putRight("Time (sec)", kTimeWidth);
  row.putRight(secondsPerUnitTitle, kSecondsPerUnitWidth);
  row.putRight("Units", kUnitsWidth);
  // Nine characters for "Cost (", three for the currency and one for the closing parenthesis make
  // the 13 of the cost column.
  row.putRight("Cost (", kCostWidth - kCurrencyWidth - 1);
  row.putRight(currency, kCurrencyWidth);
  row.put(")\n");
  putRule(row, kRuleWidth, '-');
}

// The first two columns of a row of the host's table: its name, cut to the column, and its time.
void putNameAndTime(RowText& row, std::string_view name, std::int64_t seconds) {
  row.putLeft(name, kTariffWidth);
  row.put(' ');
  // The same test as in putDuration. Within it the length is known to be 13, so two blanks in
  // front fill the 15 of the column.
  if (seconds >= 0 && seconds < kQuickDurationEnd) {
    row.putBlanks(kTimeWidth - kDurationLength);
    putDuration(row, seconds);
    return;
  }
  // The length of such a duration isn't known before it is written, so it is moved to the right
  // edge afterwards.
  const std::size_t from = row.size();
  putDuration(row, seconds);
  row.alignRight(from, kTimeWidth);
}

void putTotalRow(RowText& row, std::string_view label, const TotalResult& total, int precision) {
  putNameAndTime(row, label, total.seconds);
  row.putBlanks(kSecondsPerUnitWidth);
  row.putIntRight(total.units, kUnitsWidth);
  row.putFixedRight(total.cost, kCostWidth, precision);
  row.put('\n');
}

// The rows of a plan's money terms, between the levels and the Total of its table.
void putTermRows(RowText& text, const TermsResult& terms, int precision, bool period) {
  // "%-*.*s %*s%*s%*s%*.*lf\n".
  for (const TermRow& row : termRowsOf(terms, precision, period)) {
    text.putLeft(row.label, kTariffWidth);
    text.put(' ');
    text.putRight(row.detail, kTimeWidth);
    text.putBlanks(kSecondsPerUnitWidth);
    // A fee has no units; the empty text still takes the column's width, so that the cost stays
    // under its heading.
    text.putRight(row.units ? std::to_string(*row.units) : std::string(), kUnitsWidth);
    text.putFixedRight(row.cost, kCostWidth, precision);
    text.put('\n');
  }
}

// The level rows of one version of the host's tariff (the only one, where it has one).
void putLevelRows(RowText& row, const HostResult& result, std::size_t version) {
  for (const LevelResult& level : result.levels) {
    // The levels of all versions lie in one list and carry the index of their version. For a host
    // without versions the caller passes 0.
    if (level.version != version) continue;
    putNameAndTime(row, level.name, level.seconds);
    // The length of a unit has two decimals whatever the currency's precision, which applies to
    // the cost alone.
    row.putFixedRight(level.secondsPerUnit, kSecondsPerUnitWidth, 2);
    row.putIntRight(level.units, kUnitsWidth);
    row.putFixedRight(level.cost, kCostWidth, result.precision);
    row.put('\n');
  }
}

}  // namespace

std::string versionTitle(const HostResult& result, std::size_t index) {
  const VersionResult& version = result.versions[index];
  return versionTitleOf(versionLabel(result, index), version.unitPrice, version.precision, version.currency);
}

// For a caller with no row text of its own. TextOutput passes one that it keeps, so the same
// buffer serves host after host.
void printHostReport(Writer& out, const HostResult& result) {
  RowText row;
  printHostReport(out, row, result);
}

void printHostReport(Writer& out, RowText& row, const HostResult& result) {
  row.clear();
  if (isBillingPeriod(result.month)) {
    row.put("\nPeriod: ");
    row.put(periodText(result.month));
  } else {
    row.put("\nMonth: ");
    row.put(monthAndYear(result.month));
  }
  // A name read from the configuration reaches a terminal: its control characters are shown, not sent.
  row.put("\nHost definition: ");
  row.put(printableText(result.host));
  row.put('\n');
  if (result.conversion) putConversion(row, "Amounts", *result.conversion);
  row.put('\n');
  putTableHead(row, "Tariff", "Sec/Unit", result.currency);
  const bool period = isBillingPeriod(result.month);
  if (result.versions.empty()) {
    putLevelRows(row, result, 0);
    if (result.terms) putTermRows(row, *result.terms, result.precision, period);
  }
  for (std::size_t i = 0; i < result.versions.size(); ++i) {
    row.put(versionTitle(result, i));
    row.put('\n');
    putLevelRows(row, result, i);
    if (result.versions[i].terms) putTermRows(row, *result.versions[i].terms, result.precision, period);
  }
  putRule(row, kRuleWidth, '-');
  // A bill in euro is rounded once, its rows each: a row takes up what they leave of the Total, with
  // the units rounded per connection.
  if (const TableRemainder remainder = tableRemainderOf(result);
      anyConversion(result) && (remainder.units != 0 || remainder.steps != 0)) {
    row.putLeft("Rounding", kTariffWidth);
    row.put(' ');
    row.putBlanks(static_cast<std::size_t>(kTimeWidth + kSecondsPerUnitWidth));
    row.putRight(remainder.units != 0 ? std::to_string(remainder.units) : std::string(), kUnitsWidth);
    row.putRight(amountOfSteps(remainder.steps, result.precision), kCostWidth);
    row.put('\n');
  }
  putTotalRow(row, "Total", result.total, result.precision);
  putRule(row, kRuleWidth, '*');
  out.write(row.view());
}

void printBanner(Writer& out) {
  out.rule(kRuleWidth, '*');
  // The version is passed with its length, so it needs no end mark; the cast is there because a
  // printf precision is an int.
  out.print("%s%.*s%s", "**  Telmony - Monthly online telephone cost calculator v", static_cast<int>(kVersion.size()),
            kVersion.data(), "  **\n");
  out.print("%s\n", "**  Costs of dial-up connections, per host and tariff level   **");
  out.rule(kRuleWidth, '*');
}

void printCurrencyTotals(Writer& out, const CurrencyTotalList& list) { printCurrencyTable(out, "Total amount all hosts", list); }

void printCurrencyTable(Writer& out, const char* title, const CurrencyTotalList& list) {
  out.print("\n%s\n", title);
  out.rule(kRuleWidth, '-');
  // Amounts of different currencies are listed one under the other and not added up; each has the
  // precision of its own entry.
  for (const CurrencyTotal& entry : list.entries) {
    out.print("%12.*lf  %s\n", entry.precision, entry.amount, entry.currency.c_str());
  }
  out.rule(kRuleWidth, '*');
}

namespace {

// The views' columns: with the blanks between them they add up to the 64 of a rule line.
constexpr int kLineWidth = 6;
constexpr int kDateWidth = 10;
constexpr int kClockWidth = 8;
constexpr int kViewTimeWidth = 13;
constexpr int kViewUnitsWidth = 7;
constexpr int kViewCostWidth = 8;
constexpr int kDayWidth = 14;
constexpr int kDayConnectionsWidth = 6;
constexpr int kDayCostWidth = 10;
constexpr int kBarWidth = 12;

}  // namespace

void printConnectionsHeader(Writer& out, std::string_view host) {
  // A string_view needn't end in a null character, so its length goes along as the precision.
  out.print("\nConnections: %.*s\n\n", static_cast<int>(host.size()), host.data());
  out.print("%*s %-*s %-*s %-*s %*s%*s%*s  %s\n", kLineWidth, "Line", kDateWidth, "Date", kClockWidth, "Start",
           kClockWidth, "End", kViewTimeWidth, "Time (sec)", kViewUnitsWidth, "Units", kViewCostWidth, "Cost", "Tariff");
  out.rule(kRuleWidth, '-');
}

std::string connectionLine(const ChargedConnection& connection, std::int64_t units, std::string_view cost,
                           std::string_view tariff) {
  const int tariffLength = static_cast<int>(std::min<std::size_t>(tariff.size(), kTariffWidth));
  // The cost arrives as finished text and is only set to the right edge of its column. Without a
  // tariff name the two blanks before it are left out too, so the line doesn't end in blanks. The
  // empty literal stands in because the data of an empty view may be a null pointer.
  return formatText("%*zu %-*s %-*s %-*s %*s%*" PRId64 "%*.*s%s%.*s\n", kLineWidth, connection.line, kDateWidth,
                    loggedDate(connection.fields).c_str(), kClockWidth, loggedStart(connection.fields).c_str(),
                    kClockWidth, loggedEnd(connection.fields).c_str(), kViewTimeWidth,
                    formatDuration(connection.usage.totalSeconds).c_str(), kViewUnitsWidth, units, kViewCostWidth,
                    static_cast<int>(cost.size()), cost.data(), tariff.empty() ? "" : "  ", tariffLength,
                    tariff.empty() ? "" : tariff.data());
}

std::string connectionPartLine(const ConnectionPart& part, std::string_view cost) {
  // Indented under the date, a level's or term's name as the host's table cuts it.
  const std::string time = part.seconds ? formatDuration(*part.seconds) : std::string();
  // A part without units, such as a fee, leaves the column blank; a part without seconds does the
  // same with its time.
  const std::string units = part.units ? std::to_string(*part.units) : std::string();
  // 7 blanks, a label column of 28 and one more blank make 36, the place where the time column
  // begins in connectionLine. The figures of the parts therefore stand under those of their
  // connection.
  return formatText("%*s%-*.*s %*s%*s%*.*s\n", kLineWidth + 1, "", kDateWidth + 2 * kClockWidth + 2, kTariffWidth,
                    part.label.c_str(), kViewTimeWidth, time.c_str(), kViewUnitsWidth, units.c_str(), kViewCostWidth,
                    static_cast<int>(cost.size()), cost.data());
}

std::string connectionBillLine(const BillEntry& entry, int precision, std::string_view currency) {
  // Indented under the date as a part's line: the call's line in the bill, its status, and what it bills.
  if (!entry.call) {
    return formatText("%*s%s\n", kLineWidth + 1, "", std::string(billStatusName(entry.status)).c_str());
  }
  const BillCall& call = *entry.call;
  const std::string label = formatText("bill line %zu: %s", call.line, std::string(billStatusName(entry.status)).c_str());
  const std::string units = call.units ? std::to_string(*call.units) : std::string();
  const std::string cost = call.amount ? formatAmount(*call.amount, precision) : std::string();
  std::string line = formatText("%*s%-*s %*s%*s%*s", kLineWidth + 1, "", kDateWidth + 2 * kClockWidth + 2, label.c_str(),
                                kViewTimeWidth, formatDuration(call.seconds).c_str(), kViewUnitsWidth, units.c_str(),
                                kViewCostWidth, cost.c_str());
  // Behind the column, the currency of a bill in another one than the report's.
  if (call.amount && !currency.empty()) line += concat({" ", currency});
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

void printConnectionsSums(Writer& out, const HostResult& result, std::int64_t shownSteps) {
  const std::int64_t connections = result.connections;
  out.rule(kRuleWidth, '-');
  if (const TermsResult* terms = periodFeeTerms(result)) {
    out.print("%-*s %*s%*s%*.*f\n", kLineWidth + kDateWidth + 2 * kClockWidth + 3, periodFeeLabel(isBillingPeriod(result.month)),
             kViewTimeWidth, "", kViewUnitsWidth, "", kViewCostWidth, result.precision, terms->periodFee);
  }
  if (const std::int64_t steps = connectionsRemainderSteps(result, shownSteps); steps != 0) {
    out.print("%-*s %*s%*s%*s\n", kLineWidth + kDateWidth + 2 * kClockWidth + 3, "Rounding", kViewTimeWidth, "",
              kViewUnitsWidth, "", kViewCostWidth, amountOfSteps(steps, result.precision).c_str());
  }
  char label[64];
  std::snprintf(label, sizeof label, "Total of %" PRId64 " connection%s", connections, connections == 1 ? "" : "s");
  out.print("%-*s %*s%*" PRId64 "%*.*f\n", kLineWidth + kDateWidth + 2 * kClockWidth + 3, label, kViewTimeWidth,
           formatDuration(result.total.seconds).c_str(), kViewUnitsWidth, result.total.units, kViewCostWidth,
           result.precision, result.total.cost);
  out.rule(kRuleWidth, '*');
}

void printDays(Writer& out, const HostResult& result, const DaysResult& days) {
  out.print("\nDays: %s\n\n", result.host.c_str());
  out.print("%-*s %*s%*s%*s%*s  %s\n", kDayWidth, "Day", kViewTimeWidth, "Time (sec)", kDayConnectionsWidth, "Conn.",
           kViewUnitsWidth, "Units", kDayCostWidth, "Cost", "Chart");
  out.rule(kRuleWidth, '-');
  for (const DayResult& row : days.rows) {
    // Cost is units times one price, so the day of most units is the day of the highest cost.
    std::size_t bar = 0;
    if (row.units > 0 && days.mostUnits > 0) {
      const double share = static_cast<double>(row.units) / static_cast<double>(days.mostUnits);
      bar = static_cast<std::size_t>(std::lround(share * kBarWidth));
      if (bar == 0) bar = 1;
    }
    out.print("%-*s %*s%*" PRId64 "%*" PRId64 "%*.*f%s%s\n", kDayWidth, dayLabel(days, row).c_str(), kViewTimeWidth,
             formatDuration(row.seconds).c_str(), kDayConnectionsWidth, row.connections, kViewUnitsWidth, row.units,
             kDayCostWidth, result.precision, row.cost, bar > 0 ? "  " : "", std::string(bar, '#').c_str());
  }
  out.rule(kRuleWidth, '-');
  if (days.terms && days.terms->offer.periodFee) {
    out.print("%-*s %*s%*s%*s%*.*f\n", kDayWidth, periodFeeLabel(isBillingPeriod(result.month)), kViewTimeWidth, "",
             kDayConnectionsWidth, "", kViewUnitsWidth, "", kDayCostWidth, result.precision, days.terms->periodFee);
  }
  if (const std::int64_t steps = daysRemainderSteps(result, days); steps != 0) {
    out.print("%-*s %*s%*s%*s%*s\n", kDayWidth, "Rounding", kViewTimeWidth, "", kDayConnectionsWidth, "",
              kViewUnitsWidth, "", kDayCostWidth, amountOfSteps(steps, result.precision).c_str());
  }
  out.print("%-*s %*s%*" PRId64 "%*" PRId64 "%*.*f\n", kDayWidth, "Total", kViewTimeWidth,
           formatDuration(days.seconds).c_str(), kDayConnectionsWidth, days.connections, kViewUnitsWidth, days.units,
           kDayCostWidth, result.precision, days.cost);
  out.rule(kRuleWidth, '*');
}

namespace {

// The comparison table's columns; with the blank after the first column they add up to the 64 of a
// rule line.
constexpr int kRatedNameWidth = 15;
constexpr int kRatedCurrencyWidth = 4;
constexpr int kRatedTimeWidth = 15;
constexpr int kRatedUnitsWidth = 8;
constexpr int kRatedCostWidth = 10;
constexpr int kDifferenceWidth = 11;

}  // namespace

std::string ratedLine(const RatedResult& rated, int decimals) {
  // Less than 0 decimals means that the row isn't part of a table with common decimals: the cost
  // then takes the row's own precision and the difference its differencePrecision.
  const int shown = decimals < 0 ? rated.precision : decimals;
  // Empty where the costs can't be compared. The column is then given width 0, so the line ends
  // right after the cost.
  const std::string difference = differenceText(rated, decimals < 0 ? rated.differencePrecision : decimals);
  return formatText("%-*.*s %-*.*s%*s%*" PRId64 "%*.*f%*s\n", kRatedNameWidth, kRatedNameWidth, rated.section.c_str(),
                    kRatedCurrencyWidth, kRatedCurrencyWidth, rated.currency.c_str(), kRatedTimeWidth,
                    formatDuration(rated.total.seconds).c_str(), kRatedUnitsWidth, rated.total.units, kRatedCostWidth,
                    shown, rated.total.cost, difference.empty() ? 0 : kDifferenceWidth, difference.c_str());
}

std::string ratedVersionLines(const RatedResult& rated, int decimals) {
  const int shown = decimals < 0 ? rated.precision : decimals;
  // Stays empty for a tariff without versions, so callers can print the result without a test.
  std::string lines;
  for (std::size_t i = 0; i < rated.versions.size(); ++i) {
    const TotalResult& total = rated.versions[i].total;
    // The indent of 2 and a label column of 18 cover the 15 of the name, its blank and the 4 of
    // the currency, so time, units and cost stand under those of the tariff's row.
    lines += formatText("  %-*.*s%*s%*" PRId64 "%*.*f\n", kRatedNameWidth + kRatedCurrencyWidth - 1,
                        kRatedNameWidth + kRatedCurrencyWidth - 1, versionLabel(rated.versions, i).c_str(),
                        kRatedTimeWidth, formatDuration(total.seconds).c_str(), kRatedUnitsWidth, total.units,
                        kRatedCostWidth, shown, total.cost);
  }
  return lines;
}

namespace {

// The comparison table of a host's own figures and those of its other tariffs.
void printComparison(Writer& out, const std::string& host, const std::string& currency, int precision, const TotalResult& total,
                     std::span<const RatedResult> rated, bool range) {
  out.print("\nRated as other tariffs: %s\n\n", host.c_str());
  out.print("%-*s %-*s%*s%*s%*s%*s\n", kRatedNameWidth, "Tariff of", kRatedCurrencyWidth, "Cur.", kRatedTimeWidth,
           "Time (sec)", kRatedUnitsWidth, "Units", kRatedCostWidth, "Cost", kDifferenceWidth, "Difference");
  out.rule(kRuleWidth, '-');
  // The host's own figures are printed as one more rated row. It isn't compared with itself, so
  // its difference stays blank.
  RatedResult ownRow;
  ownRow.section = host;
  ownRow.currency = currency;
  ownRow.precision = precision;
  ownRow.total = total;
  // Settled before the first row is printed, because a later tariff can raise the decimals of the
  // whole table.
  const Comparison comparison = comparisonOf(currency, precision, total, rated);
  out.print("%s", ratedLine(ownRow, comparison.decimals).c_str());
  for (const RatedResult& entry : rated) {
    out.print("%s%s", ratedLine(entry, comparison.decimals).c_str(), ratedVersionLines(entry, comparison.decimals).c_str());
  }
  out.rule(kRuleWidth, '-');
  out.print("%s: %s\n", range ? "Cheapest over the range" : "Cheapest", cheapestName(comparison, host, rated).c_str());
  // A second pass, so that the sentences on converted amounts stand together under the table
  // instead of between its rows.
  for (const RatedResult& entry : rated) {
    if (entry.conversion) printConversion(out, "Amounts of " + entry.section, *entry.conversion);
  }
  out.rule(kRuleWidth, '*');
}

}  // namespace

namespace {

// "swiss (CHF), other (USD)".
std::string hostsWithCurrencies(const std::vector<LineHost>& hosts) {
  std::string text;
  for (const LineHost& host : hosts) {
    if (!text.empty()) text += ", ";
    text += leftOutText(host);
  }
  return text;
}

// A line's comparison: the sum of its hosts' own costs, then each section's price of the line.
void printLine(Writer& out, const TogetherResult& together, const LineResult& line, bool range) {
  std::string hosts;
  for (const std::string& host : line.hosts) hosts += (hosts.empty() ? "" : ", ") + host;
  // Without hosts there is nothing to compare, so one sentence takes the place of the table. The
  // hosts left out are still listed below it.
  if (line.hosts.empty()) {
    out.print("\nRated as one line: no host is billed in %s\n", printableText(line.currency).c_str());
  } else {
    out.print("\nRated as one line: %s\n\n", printableText(hosts).c_str());
    out.print("%-*s %-*s%*s%*s%*s%*s\n", kRatedNameWidth, "Tariff of", kRatedCurrencyWidth, "Cur.", kRatedTimeWidth,
              "Time (sec)", kRatedUnitsWidth, "Units", kRatedCostWidth, "Cost", kDifferenceWidth, "Difference");
    out.rule(kRuleWidth, '-');
    RatedResult ownRow;
    ownRow.section = "own tariffs";
    ownRow.currency = line.currency;
    ownRow.precision = line.precision;
    // The sum of the hosts' own costs takes the part that a single host's cost has in
    // printComparison, and is row 0 of the comparison.
    ownRow.total = line.own;
    const Comparison comparison = comparisonOf(line.currency, line.precision, line.own, line.rated);
    out.print("%s", ratedLine(ownRow, comparison.decimals).c_str());
    for (const RatedResult& entry : line.rated) {
      out.print("%s%s", ratedLine(entry, comparison.decimals).c_str(),
                ratedVersionLines(entry, comparison.decimals).c_str());
    }
    out.rule(kRuleWidth, '-');
    const std::string cheapest = cheapestSection(line);
    // With one section there are two rows to choose from, hence "Cheaper". An empty name stands
    // for the hosts' own tariffs.
    out.print("%s%s: %s\n", line.rated.size() == 1 ? "Cheaper" : "Cheapest", range ? " over the range" : "",
              cheapest.empty() ? "own tariffs" : printableText(cheapest).c_str());
    for (const RatedResult& entry : line.rated) {
      if (entry.conversion) printConversion(out, "Amounts of " + entry.section, *entry.conversion);
    }
  }
  // The hosts of the whole result that this line doesn't cover; they are named with their
  // currencies, so that no cost seems to have been lost.
  const std::vector<LineHost> left = hostsNotIn(together, line);
  if (!left.empty()) {
    out.print("Not in the line, billed in another currency: %s\n", printableText(hostsWithCurrencies(left)).c_str());
  }
  out.rule(kRuleWidth, '*');
}

}  // namespace

void printLines(Writer& out, const TogetherResult& together, bool range) {
  for (const LineResult& line : together.lines) printLine(out, together, line, range);
}

void printRatedAs(Writer& out, const HostResult& own) {
  // Prints the differences as they are stored: compareWithOwn must have run on the rated results
  // before.
  printComparison(out, own.host, own.currency, own.precision, own.total, own.rated, false);
}

void printRangeSummary(Writer& out, const RangeSummary& summary, bool compare) {
  // A billing period is named by its dates; each row by the day its period begins.
  const bool periods = isBillingPeriod(summary.first);
  out.print("\nSummary: %s to %s\n", rangeStartText(summary.first).c_str(), rangeEndText(summary.last).c_str());
  RowText text;
  for (const RangeHost& host : summary.hosts) {
    text.clear();
    text.put("\nHost definition: ");
    text.put(printableText(host.host));
    text.put('\n');
    for (const CurrencyConversion& conversion : host.conversions) putConversion(text, "Amounts", conversion);
    text.put('\n');
    // The empty title keeps the Sec/Unit column as blanks, so the amounts stand where they do in a
    // host's monthly table.
    putTableHead(text, periods ? "Period from" : "Month", "", host.currency);
    // The months have the columns of a Total row, since a month's sum over several levels has no
    // single length of a unit.
    for (const RangeRow& row : host.rows) putTotalRow(text, rangeStartText(row.month), row.total, host.precision);
    putRule(text, kRuleWidth, '-');
    putTotalRow(text, "Total", host.total, host.precision);
    putRule(text, kRuleWidth, '*');
    // Written before the comparison, which goes straight to the writer and would otherwise come
    // out above the host's table.
    out.write(text.view());
    if (compare) printComparison(out, host.host, host.currency, host.precision, host.total, host.rated, true);
  }
  if (summary.together) printLines(out, *summary.together, true);
  // Printed even for one host, unlike the totals of a month in endMonth.
  printCurrencyTable(out, rangeTotalsTitle(summary.first), summary.totals);
}

void TextOutput::beginHost(const HostResult& host) {
  if (options_.connections) {
    spool_.restart();
    costs_.reset(host);
    file_.clear();
    version_.clear();
    held_.clear();
  }
}

void TextOutput::connection(const HostResult& host, const ChargedConnection& connection) {
  costs_.follow(host);
  if (options_.bill) held_.push_back({connection.line, options_.rotated ? std::string(connection.file) : "", {}});
  if (options_.rotated && connection.file != file_) {
    // A log and its rotations: the connections of each file follow its name, numbered by its lines.
    file_ = connection.file;
    add(concat({"File ", file_, ":\n"}));
  }
  if (host.chargedBy != version_) {
    // Where a later version of the tariff holds in the month: the connections of each version under
    // the title of its rows in the host's table.
    version_ = host.chargedBy;
    add(versionTitleOf(version_, host.unitPrice, host.pricePrecision, host.currency) + "\n");
  }
  costText_.clear();
  costs_.putCost(costText_, connection);
  connectionParts(host, connection, parts_);
  const bool oneLevel = parts_.size() == 1 && parts_[0].kind == ConnectionPart::Kind::level;
  add(connectionLine(connection, costs_.unitsOf(connection), costText_.view(),
                            oneLevel ? std::string_view(parts_[0].label) : std::string_view()));
  if (parts_.size() < 2) return;
  // In euro each part is rounded on its own and the connection once: the rounding part takes up the
  // cent they leave, or a part of its own where the units agree.
  std::int64_t steps = stepsOf(costText_.view());
  partTexts_.resize(parts_.size());
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    costText_.clear();
    if (parts_[i].units) {
      costs_.put(costText_, *parts_[i].units);
    } else {
      costs_.putAmount(costText_, parts_[i].cost);
    }
    partTexts_[i].assign(costText_.view());
    steps -= stepsOf(costText_.view());
  }
  if (steps != 0) {
    const auto rounding = std::find_if(parts_.begin(), parts_.end(),
                                       [](const ConnectionPart& part) { return part.kind == ConnectionPart::Kind::rounding; });
    if (rounding == parts_.end()) {
      parts_.push_back({ConnectionPart::Kind::rounding, "Rounding", std::nullopt, std::nullopt, 0.0});
      partTexts_.push_back(amountOfSteps(steps, host.precision));
    } else {
      std::string& text = partTexts_[static_cast<std::size_t>(rounding - parts_.begin())];
      text = amountOfSteps(stepsOf(text) + steps, host.precision);
    }
  }
  for (std::size_t i = 0; i < parts_.size(); ++i) add(connectionPartLine(parts_[i], partTexts_[i]));
}

void TextOutput::add(std::string_view text) {
  if (options_.bill) {
    held_.back().text += text;
  } else {
    spool_.add(text);
  }
}

void TextOutput::writeHeld(const HostResult& result) {
  // The bill's calls by the connection they matched: its file (with rotations) and line.
  std::map<std::pair<std::string, std::size_t>, const BillEntry*> billed;
  if (result.bill) {
    for (const BillEntry& entry : result.bill->entries) {
      if (entry.logged) billed[{options_.rotated ? entry.logged->file : "", entry.logged->line}] = &entry;
    }
  }
  for (const HeldConnection& connection : held_) {
    out_.write(connection.text);
    const auto found = billed.find({connection.file, connection.line});
    if (found == billed.end()) continue;
    // A bill in another currency than the report's names it beside its amount.
    const BillResult& bill = *result.bill;
    out_.write(connectionBillLine(*found->second, bill.precision,
                                  bill.currency == result.currency ? std::string_view() : std::string_view(bill.currency)));
  }
  held_.clear();
}

void TextOutput::endHost(const HostResult& result) {
  printHostReport(out_, table_, result);
  if (options_.connections) {
    printConnectionsHeader(out_, result.host);
    if (options_.bill) {
      writeHeld(result);
    } else {
      spool_.copyTo(out_);
    }
    printConnectionsSums(out_, result, costs_.shownSteps());
  }
  if (result.days) printDays(out_, result, *result.days);
  if (options_.ratedAs) printRatedAs(out_, result);
  if (result.bill) printBill(out_, result);
}

void TextOutput::endMonth(const CurrencyTotalList& totals, std::size_t hostCount) {
  // With one host the total would repeat the last row of that host's table.
  if (hostCount > 1 && !totals.entries.empty()) printCurrencyTotals(out_, totals);
}

}  // namespace telmony
