#include "report/json_output.h"

#include <cinttypes>
#include <cmath>
#include <nlohmann/json.hpp>

#include "base/format.h"
#include "base/version.h"
#include "io/console.h"

namespace telmony {

namespace {

std::string jsonNumber(double value) { return nlohmann::json(value).dump(); }

void printTotals(const CurrencyTotalList& totals) {
  printOut("\"totals\":[");
  bool first = true;
  for (const CurrencyTotal& entry : totals.entries) {
    printOut("%s{\"currency\":%s,\"amount\":%s}", first ? "" : ",", jsonString(entry.currency).c_str(),
             jsonAmount(entry.amount, entry.precision).c_str());
    first = false;
  }
  printOut("]");
}

}  // namespace

std::string jsonString(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string jsonAmount(double amount, int precision) {
  if (!std::isfinite(amount)) return "null";
  return formatAmount(amount, precision);
}

void JsonOutput::begin() { printOut("{\"program\":\"telmony\",\"version\":%s,\"months\":[", jsonString(kVersionText).c_str()); }

void JsonOutput::beginMonth(const ReportMonth& month) {
  printOut("%s\n{\"month\":%d,\"year\":%d,\"hosts\":[", firstMonth_ ? "" : ",", month.month, month.year);
  firstMonth_ = false;
  firstHost_ = true;
}

void JsonOutput::beginHost(const HostHeader& header) {
  printOut("%s\n{\"host\":%s,\"currency\":%s,\"precision\":%d,\"unit_price\":%s", firstHost_ ? "" : ",",
           jsonString(header.host).c_str(), jsonString(header.currency).c_str(), header.precision,
           std::isfinite(header.unitPrice) ? jsonNumber(header.unitPrice).c_str() : "null");
  firstHost_ = false;
  if (connections) printOut(",\"connections\":[");
  firstConnection_ = true;
}

void JsonOutput::connection(const HostHeader& header, const ChargedConnection& connection) {
  if (!connections) return;
  // One object per connection of a log of any length: built field by field and written at once.
  std::string& row = row_;
  row.assign(firstConnection_ ? "\n{\"line\":" : ",\n{\"line\":");
  firstConnection_ = false;
  appendInt(row, static_cast<std::int64_t>(connection.line));
  row += ",\"date\":\"";
  row += loggedIsoDate(connection.fields);
  row += "\",\"start\":\"";
  row += loggedStart(connection.fields);
  row += "\",\"end\":\"";
  row += loggedEnd(connection.fields);
  row += "\",\"logged_seconds\":";
  appendInt(row, loggedSeconds(connection.fields));
  row += ",\"charged_seconds\":";
  appendInt(row, connection.usage.totalSeconds);
  row += ",\"levels\":{";
  bool first = true;
  for (std::size_t level = 0; level < connection.usage.secondsPerLevel.size(); ++level) {
    if (connection.usage.secondsPerLevel[level] == 0) continue;
    row += first ? "\"" : ",\"";
    row += static_cast<char>('a' + level);
    row += "\":";
    appendInt(row, connection.usage.secondsPerLevel[level]);
    first = false;
  }
  row += "},\"units\":";
  appendInt(row, connection.usage.totalUnits);
  row += ",\"cost\":";
  const double cost = costOf(connection.usage.totalUnits, header.unitPrice);
  if (std::isfinite(cost)) {
    appendFixed(row, cost, header.precision);
  } else {
    row += "null";
  }
  row += '}';
  writeOut(row);
}

void JsonOutput::endHost(const HostResult& result, const DayTally* days, std::span<const RatedResult> rated) {
  if (connections) printOut("]");
  printOut(",\"levels\":[");
  bool first = true;
  for (const LevelResult& level : result.levels) {
    printOut("%s{\"level\":\"%c\",\"name\":%s,\"seconds\":%" PRId64 ",\"seconds_per_unit\":%s,\"units\":%" PRId64
             ",\"cost\":%s}",
             first ? "" : ",", level.letter, jsonString(level.name).c_str(), level.seconds,
             std::isfinite(level.secondsPerUnit) ? jsonNumber(level.secondsPerUnit).c_str() : "null", level.units,
             jsonAmount(level.cost, result.precision).c_str());
    first = false;
  }
  printOut("],\"total\":{\"seconds\":%" PRId64 ",\"units\":%" PRId64 ",\"cost\":%s}", result.total.seconds,
           result.total.units, jsonAmount(result.total.cost, result.precision).c_str());
  if (daily && days != nullptr) {
    printOut(",\"days\":[");
    first = true;
    for (const DayRow& row : days->rows) {
      printOut("%s{\"date\":\"%s\",\"seconds\":%" PRId64 ",\"connections\":%" PRId64 ",\"units\":%" PRId64
               ",\"cost\":%s}",
               first ? "" : ",", isoDate(days->month, row.day).c_str(), row.seconds, row.connections, row.units,
               jsonAmount(costOf(row.units, result.unitPrice), result.precision).c_str());
      first = false;
    }
    printOut("]");
  }
  if (ratedAs) {
    printOut(",\"rated_as\":[");
    first = true;
    for (const RatedResult& entry : rated) {
      printOut("%s{\"host\":%s,\"currency\":%s,\"seconds\":%" PRId64 ",\"units\":%" PRId64 ",\"cost\":%s}",
               first ? "" : ",", jsonString(entry.section).c_str(), jsonString(entry.currency).c_str(),
               entry.total.seconds, entry.total.units, jsonAmount(entry.total.cost, entry.precision).c_str());
      first = false;
    }
    printOut("]");
  }
  printOut("}");
}

void JsonOutput::skipHost(std::string_view host, std::string_view message) {
  problems_.push_back({std::string(host), std::string(message)});
}

void JsonOutput::endMonth(const CurrencyTotalList& totals, bool) {
  printOut("],");
  printTotals(totals);
  printOut("}");
}

void JsonOutput::end(const CurrencyTotalList& totals) {
  printOut("],\n");
  printTotals(totals);
  printOut(",\"problems\":[");
  bool first = true;
  for (const Problem& problem : problems_) {
    printOut("%s{\"host\":%s,\"message\":%s}", first ? "" : ",", jsonString(problem.host).c_str(),
             jsonString(problem.message).c_str());
    first = false;
  }
  printOut("]}\n");
}

}  // namespace telmony
