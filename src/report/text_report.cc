#include "report/text_report.h"

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "base/format.h"
#include "io/console.h"

namespace telmony {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",
                                                     "May",     "June",     "July",      "August",
                                                     "September", "October", "November", "December"};

// Column widths; with the blank after the first column they add up to the 64 of a rule line.
constexpr int kTariffWidth = 16;
constexpr int kTimeWidth = 15;
constexpr int kSecondsPerUnitWidth = 11;
constexpr int kUnitsWidth = 8;
constexpr int kCostWidth = 13;
// A currency of up to this many characters keeps the Cost header as wide as its column.
constexpr int kCurrencyWidth = 3;

}  // namespace

std::string formatDuration(std::int64_t seconds) {
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = (seconds % 3600) / 60;
  const std::int64_t secs = (seconds % 3600) % 60;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%4" PRId64 "h %2" PRId64 "m %2" PRId64 "s", hours,
                                   minutes, secs);
  return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

const char* monthName(int month) { return kMonthNames[static_cast<std::size_t>(month - 1)]; }

void printTableHead(const char* firstTitle, const char* secondsPerUnitTitle, const std::string& currency) {
  printOut("%-*.*s %*s%*s%*s%*s%*s%*s\n", kTariffWidth, kTariffWidth, firstTitle, kTimeWidth, "Time (sec)",
           kSecondsPerUnitWidth, secondsPerUnitTitle, kUnitsWidth, "Units", kCostWidth - kCurrencyWidth - 1, "Cost (",
           kCurrencyWidth, currency.c_str(), 1, ")");
  printRule(kRuleWidth, '-');
}

void printTotalRow(const char* label, const TotalResult& total, int precision) {
  printOut("%-*.*s %*s%*s%*" PRId64 "%*.*lf\n", kTariffWidth, kTariffWidth, label, kTimeWidth,
           formatDuration(total.seconds).c_str(), kSecondsPerUnitWidth, "", kUnitsWidth, total.units, kCostWidth,
           precision, total.cost);
}

void printHostReport(const HostResult& result) {
  printOut("\nMonth: %s %d\n", monthName(result.month.month), result.month.year);
  printOut("Host definition: %s\n", result.host.c_str());
  printOut("\n");
  printTableHead("Tariff", "Sec/Unit", result.currency);
  for (const LevelResult& level : result.levels) {
    printOut("%-*.*s %*s%*.2lf%*" PRId64 "%*.*lf\n", kTariffWidth, kTariffWidth, level.name.c_str(), kTimeWidth,
             formatDuration(level.seconds).c_str(), kSecondsPerUnitWidth, level.secondsPerUnit, kUnitsWidth,
             level.units, kCostWidth, result.precision, level.cost);
  }
  printRule(kRuleWidth, '-');
  printTotalRow("Total", result.total, result.precision);
  printRule(kRuleWidth, '*');
}

void printCurrencyTotals(const CurrencyTotalList& list) { printCurrencyTable("Total amount all hosts", list); }

void printCurrencyTable(const char* title, const CurrencyTotalList& list) {
  printOut("\n%s\n", title);
  printRule(kRuleWidth, '-');
  for (const CurrencyTotal& entry : list.entries) {
    printOut("%12.*lf  %s\n", entry.precision, entry.amount, entry.currency.c_str());
  }
  printRule(kRuleWidth, '*');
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

void printConnectionsHeader(std::string_view host) {
  printOut("\nConnections: %.*s\n\n", static_cast<int>(host.size()), host.data());
  printOut("%*s %-*s %-*s %-*s %*s%*s%*s\n", kLineWidth, "Line", kDateWidth, "Date", kClockWidth, "Start", kClockWidth,
           "End", kViewTimeWidth, "Time (sec)", kViewUnitsWidth, "Units", kViewCostWidth, "Cost");
  printRule(kRuleWidth, '-');
}

std::string connectionLine(const HostHeader& host, const ChargedConnection& connection) {
  return formatText("%*zu %-*s %-*s %-*s %*s%*" PRId64 "%*s\n", kLineWidth, connection.line, kDateWidth,
                    loggedDate(connection.fields).c_str(), kClockWidth, loggedStart(connection.fields).c_str(),
                    kClockWidth, loggedEnd(connection.fields).c_str(), kViewTimeWidth,
                    formatDuration(connection.usage.totalSeconds).c_str(), kViewUnitsWidth,
                    connection.usage.totalUnits, kViewCostWidth,
                    formatAmount(costOf(connection.usage.totalUnits, host.unitPrice), host.precision).c_str());
}

void printConnectionsSums(const HostResult& result, std::int64_t connections) {
  printRule(kRuleWidth, '-');
  char label[64];
  std::snprintf(label, sizeof label, "Total of %" PRId64 " connection%s", connections, connections == 1 ? "" : "s");
  printOut("%-*s %*s%*" PRId64 "%*.*f\n", kLineWidth + kDateWidth + 2 * kClockWidth + 3, label, kViewTimeWidth,
           formatDuration(result.total.seconds).c_str(), kViewUnitsWidth, result.total.units, kViewCostWidth,
           result.precision, result.total.cost);
  printRule(kRuleWidth, '*');
}

void printDays(const HostResult& result, const DayTally& days) {
  printOut("\nDays: %s\n\n", result.host.c_str());
  printOut("%-*s %*s%*s%*s%*s  %s\n", kDayWidth, "Day", kViewTimeWidth, "Time (sec)", kDayConnectionsWidth, "Conn.",
           kViewUnitsWidth, "Units", kDayCostWidth, "Cost", "Chart");
  printRule(kRuleWidth, '-');
  std::int64_t mostUnits = 0;
  for (const DayRow& row : days.rows) mostUnits = row.units > mostUnits ? row.units : mostUnits;
  std::int64_t seconds = 0;
  std::int64_t connections = 0;
  std::int64_t units = 0;
  for (const DayRow& row : days.rows) {
    // Cost is units times one price, so the day of most units is the day of the highest cost.
    std::size_t bar = 0;
    if (row.units > 0 && mostUnits > 0) {
      const double share = static_cast<double>(row.units) / static_cast<double>(mostUnits);
      bar = static_cast<std::size_t>(std::lround(share * kBarWidth));
      if (bar == 0) bar = 1;
    }
    printOut("%-*s %*s%*" PRId64 "%*" PRId64 "%*.*f%s%s\n", kDayWidth, dayLabel(days, row).c_str(), kViewTimeWidth,
             formatDuration(row.seconds).c_str(), kDayConnectionsWidth, row.connections, kViewUnitsWidth, row.units,
             kDayCostWidth, result.precision, costOf(row.units, result.unitPrice), bar > 0 ? "  " : "",
             std::string(bar, '#').c_str());
    seconds += row.seconds;
    connections += row.connections;
    units += row.units;
  }
  printRule(kRuleWidth, '-');
  printOut("%-*s %*s%*" PRId64 "%*" PRId64 "%*.*f\n", kDayWidth, "Total", kViewTimeWidth, formatDuration(seconds).c_str(),
           kDayConnectionsWidth, connections, kViewUnitsWidth, units, kDayCostWidth, result.precision,
           costOf(units, result.unitPrice));
  printRule(kRuleWidth, '*');
}

void TextOutput::beginHost(const HostHeader&) {
  spooled_ = 0;
  if (connections) spool_.restart();
}

void TextOutput::connection(const HostHeader& header, const ChargedConnection& connection) {
  if (!connections) return;
  const std::string line = connectionLine(header, connection);
  spool_.add(line);
  ++spooled_;
}

void TextOutput::endHost(const HostResult& result, const DayTally* days, std::span<const RatedResult> rated) {
  printHostReport(result);
  if (connections) {
    printConnectionsHeader(result.host);
    spool_.copyToOut();
    printConnectionsSums(result, spooled_);
  }
  if (daily && days != nullptr) printDays(result, *days);
  if (ratedAs) printRatedAs(result, rated);
}

void TextOutput::endMonth(const CurrencyTotalList& totals, bool severalHosts) {
  if (severalHosts && !totals.entries.empty()) printCurrencyTotals(totals);
}

}  // namespace telmony
