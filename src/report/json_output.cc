#include "report/json_output.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "base/format.h"
#include "base/text.h"
#include "base/version.h"
#include "io/console.h"

namespace telmony {

namespace {

std::string jsonNumber(double value) { return nlohmann::json(value).dump(); }

// The members of a connection from its date to the key of its logged seconds.
constexpr DateAndClocksPattern kDateAndClocks =
    dateAndClocksPattern(",\"date\":\"0000-00-00\",\"start\":\"00:00:00\",\"end\":\"00:00:00\",\"logged_seconds\":");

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

void JsonOutput::begin() { printOut("{\"program\":\"telmony\",\"version\":%s,\"months\":[", jsonString(kVersion).c_str()); }

void JsonOutput::beginMonth(const ReportMonth& month) {
  printOut("%s\n{\"month\":%d,\"year\":%d,", firstMonth_ ? "" : ",", month.month, month.year);
  if (options_.periods) {
    printOut("\"first_day\":\"%s\",\"last_day\":\"%s\",", isoDate(firstDateOf(month)).c_str(),
             isoDate(lastDateOf(month)).c_str());
  }
  printOut("\"hosts\":[");
  firstMonth_ = false;
  firstHost_ = true;
}

void JsonOutput::beginHost(const HostResult& header) {
  printOut("%s\n{\"host\":%s,\"currency\":%s,\"precision\":%d,\"unit_price\":%s", firstHost_ ? "" : ",",
           jsonString(header.host).c_str(), jsonString(header.currency).c_str(), header.precision,
           std::isfinite(header.unitPrice) ? jsonNumber(header.unitPrice).c_str() : "null");
  firstHost_ = false;
  if (options_.connections) printOut(",\"connections\":[");
  costs_.reset(header.unitPrice, header.precision);
  firstConnection_ = true;
}

void JsonOutput::connection(const HostResult&, const ChargedConnection& connection) {
  // One object per connection of a log of any length: built field by field, and written with the
  // objects before it once they fill a buffer or the host ends.
  RowText& row = row_;
  if (!firstConnection_) row.put(',');
  row.put("\n{\"line\":");
  firstConnection_ = false;
  row.putInt(static_cast<std::int64_t>(connection.line));
  putDateAndClocks(row, kDateAndClocks, connection.fields);
  // The logged, the charged and a single level's seconds are mostly one figure: written once, then
  // copied.
  const std::int64_t logged = loggedSeconds(connection.fields);
  const std::int64_t charged = connection.usage.totalSeconds;
  const std::size_t loggedAt = row.size();
  row.putInt(logged);
  const std::size_t loggedLength = row.size() - loggedAt;
  row.put(",\"charged_seconds\":");
  const std::size_t chargedAt = row.size();
  if (charged == logged) {
    row.repeat(loggedAt, loggedLength);
  } else {
    row.putInt(charged);
  }
  const std::size_t chargedLength = row.size() - chargedAt;
  row.put(",\"levels\":{");
  bool first = true;
  for (LevelSet levels = connection.levels; levels != 0; levels &= levels - 1) {
    const auto level = static_cast<std::size_t>(std::countr_zero(levels));
    const std::int64_t seconds = connection.usage.secondsPerLevel[level];
    if (seconds == 0) continue;
    if (!first) row.put(',');
    char* const key = row.extend(4);
    key[0] = '"';
    key[1] = static_cast<char>('a' + level);
    key[2] = '"';
    key[3] = ':';
    if (seconds == charged) {
      row.repeat(chargedAt, chargedLength);
    } else {
      row.putInt(seconds);
    }
    first = false;
  }
  row.put("},\"units\":");
  row.putInt(connection.usage.totalUnits);
  row.put(",\"cost\":");
  if (costs_.finite(connection.usage.totalUnits)) {
    costs_.put(row, connection.usage.totalUnits);
  } else {
    row.put("null");
  }
  row.put('}');
  if (row.size() >= kRowsWritten) flushRows(row);
}

void JsonOutput::endHost(const HostResult& result) {
  flushRows(row_);
  if (options_.connections) printOut("]");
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
  if (result.days) {
    printOut(",\"days\":[");
    first = true;
    for (const DayResult& row : result.days->rows) {
      printOut("%s{\"date\":\"%s\",\"seconds\":%" PRId64 ",\"connections\":%" PRId64 ",\"units\":%" PRId64
               ",\"cost\":%s}",
               first ? "" : ",", isoDate(row).c_str(), row.seconds, row.connections,
               row.units, jsonAmount(row.cost, result.precision).c_str());
      first = false;
    }
    printOut("]");
  }
  if (options_.ratedAs) {
    printOut(",\"rated_as\":[");
    first = true;
    for (const RatedResult& entry : result.rated) {
      printOut("%s{\"host\":%s,\"currency\":%s,\"seconds\":%" PRId64 ",\"units\":%" PRId64 ",\"cost\":%s}",
               first ? "" : ",", jsonString(entry.section).c_str(), jsonString(entry.currency).c_str(),
               entry.total.seconds, entry.total.units, jsonAmount(entry.total.cost, entry.precision).c_str());
      first = false;
    }
    printOut("]");
  }
  printOut(",\"notes\":[");
  for (std::size_t i = 0; i < result.notes.size(); ++i) {
    printOut("%s%s", i == 0 ? "" : ",", jsonString(result.notes[i]).c_str());
  }
  printOut("]}");
}

void JsonOutput::skipHost(std::string_view host, std::string_view problem) {
  problems_.push_back({std::string(host), std::string(problem)});
}

void JsonOutput::endMonth(const CurrencyTotalList& totals, std::size_t) {
  printOut("],");
  printTotals(totals);
  printOut("}");
}

namespace {

// {"month":4,"year":1998}, with the dates of a billing period.
std::string monthObject(const ReportMonth& month) {
  std::string text = formatText("{\"month\":%d,\"year\":%d", month.month, month.year);
  if (isBillingPeriod(month)) {
    text += formatText(",\"first_day\":\"%s\",\"last_day\":\"%s\"", isoDate(firstDateOf(month)).c_str(),
                       isoDate(lastDateOf(month)).c_str());
  }
  return text + "}";
}

std::string figuresMembers(const std::string& host, const std::string& currency, int precision,
                           const TotalResult& total) {
  return formatText("\"host\":%s,\"currency\":%s,\"seconds\":%" PRId64 ",\"units\":%" PRId64 ",\"cost\":%s",
                    jsonString(host).c_str(), jsonString(currency).c_str(), total.seconds, total.units,
                    jsonAmount(total.cost, precision).c_str());
}

}  // namespace

void JsonOutput::endRange(const RangeSummary& summary) {
  summary_ = concat({"\"summary\":{\"first\":", monthObject(summary.first), ",\"last\":", monthObject(summary.last),
                     ",\"hosts\":["});
  bool firstHost = true;
  for (const RangeHost& host : summary.hosts) {
    summary_ += concat({firstHost ? "\n{" : ",\n{", figuresMembers(host.host, host.currency, host.precision, host.total)});
    firstHost = false;
    if (options_.ratedAs) {
      summary_ += ",\"rated_as\":[";
      bool firstRated = true;
      for (const RatedResult& rated : host.rated) {
        summary_ += concat({firstRated ? "{" : ",{", figuresMembers(rated.section, rated.currency, rated.precision, rated.total), "}"});
        firstRated = false;
      }
      summary_ += "]";
    }
    summary_ += "}";
  }
  summary_ += "]},\n";
}

void JsonOutput::end(const CurrencyTotalList& totals) {
  printOut("],\n%s", summary_.c_str());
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
