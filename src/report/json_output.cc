/*
 * Writes the report as one JSON document while the run goes on: begin, then for each month its
 * hosts with their connections and figures, then end. Brackets and commas are set by hand, so each
 * call leaves the text open where the next one continues, and flags remember whether a comma is
 * due. Connections gather in a row buffer, which has to reach the writer before anything else of
 * the host is printed. Problems, files, a range's summary and a month's lines arrive before their
 * place in the document, so they are kept and written by end or endMonth.
 */
#include "report/json_output.h"

#include "report/bill_json.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <span>
#include <nlohmann/json.hpp>

#include "base/format.h"
#include "base/month.h"
#include "base/text.h"
#include "base/version.h"
#include "io/writer.h"
#include "report/json_document.h"
#include "report/rated_as.h"
#include "report/term_rows.h"

namespace telmony {

namespace {

// The dump takes the shortest digits that read back as the same double, so a price of 0.0605 stays
// 0.0605 instead of being cut to a currency's decimals.
std::string jsonNumber(double value) { return nlohmann::json(value).dump(); }

// The members of a connection from its date to the key of its logged seconds.
constexpr DateAndClocksPattern kDateAndClocks =
    dateAndClocksPattern(",\"date\":\"0000-00-00\",\"start\":\"00:00:00\",\"end\":\"00:00:00\",\"logged_seconds\":");

// Writes the member without a comma on either side: endMonth and end have set the one before it.
// An empty list still gives "totals":[].
void printTotals(Writer& out, const CurrencyTotalList& totals) {
  out.print("\"totals\":[");
  bool first = true;
  for (const CurrencyTotal& entry : totals.entries) {
    out.print("%s{\"currency\":%s,\"amount\":%s}", first ? "" : ",", jsonString(entry.currency).c_str(),
             jsonAmount(entry.amount, entry.precision).c_str());
    first = false;
  }
  out.print("]");
}

// Declared ahead because versionsMember, which comes first, puts each version's terms into its
// object.
std::string termsMember(const TermsResult& terms, int precision, bool period);

// "versions":[...]: the versions of a tariff that hold in the month, where a later one does: from
// when (null for the section's first), at which price, their Total and their terms, every amount with
// `precision` decimals; then "rounding_difference" where their Totals as shown do not add up to `total`
// (a bill in euro rounded once).
std::string versionsMember(std::span<const VersionResult> versions, int precision, bool period, double total) {
  std::string text = "\"versions\":[";
  for (std::size_t i = 0; i < versions.size(); ++i) {
    const VersionResult& version = versions[i];
    // The date is held as a count of days from 1970-01-01, so 10000 becomes "1997-05-19".
    const std::string from =
        version.from ? jsonString(isoDate(std::chrono::sys_days{std::chrono::days{*version.from}})) : "null";
    // The object stays open after its total, so that the version's terms can follow before the
    // brace is set.
    text += formatText("%s{\"from\":%s,\"unit_price\":%s,\"currency\":%s,\"total\":{\"seconds\":%" PRId64
                       ",\"units\":%" PRId64 ",\"cost\":%s}",
                       i == 0 ? "" : ",", from.c_str(), jsonNumber(version.unitPrice).c_str(),
                       jsonString(version.currency).c_str(), version.total.seconds, version.total.units,
                       jsonAmount(version.total.cost, precision).c_str());
    if (version.terms) text += concat({",", termsMember(*version.terms, precision, period)});
    text += "}";
  }
  text += "]";
  // A bill in euro rounded once over its versions may differ by a cent from their Totals added.
  if (const double difference = roundingDifferenceOf(versions, total, precision); difference != 0.0) {
    // Written only for a difference other than 0, so a reader who finds no such member can take
    // the Totals to add up as shown.
    text += concat({",\"rounding_difference\":", jsonAmount(difference, precision)});
  }
  return text;
}

// "terms":[...]: a member per term of the plan, as the rows of the text table show them.
std::string termsMember(const TermsResult& terms, int precision, bool period) {
  std::string text = "\"terms\":[";
  bool first = true;
  for (const TermRow& row : termRowsOf(terms, precision, period)) {
    text += concat({first ? "{" : ",{", "\"term\":", jsonString(row.key), ",\"name\":", jsonString(row.label),
                    ",\"detail\":", jsonString(row.detail)});
    // A row without units leaves the member out; it is not written as null or 0.
    if (row.units) text += formatText(",\"units\":%" PRId64, *row.units);
    text += concat({",\"cost\":", jsonAmount(row.cost, precision), "}"});
    first = false;
  }
  return text + "]";
}

// {"currency":"DM","code":"DEM","euro_rate":1.95583}: what amounts in euro were converted from.
std::string conversionObject(const CurrencyConversion& conversion) {
  // The rate's text goes in without quotes, so it has to be a valid JSON number itself. Its digits
  // stay as they are held, with no way through a double.
  return concat({"{\"currency\":", jsonString(conversion.from), ",\"code\":", jsonString(conversion.rate.code),
                 ",\"euro_rate\":", conversion.rate.rateText, "}"});
}

// ,"converted_from":{...} where the amounts were converted, otherwise nothing.
std::string conversionMember(const std::optional<CurrencyConversion>& conversion) {
  return conversion ? concat({",\"converted_from\":", conversionObject(*conversion)}) : std::string();
}

// The name of the cheapest of the host's own tariff and the others in its currency.
std::string cheapestMember(const std::string& host, const std::string& currency, int precision,
                           const TotalResult& total, std::span<const RatedResult> rated) {
  // Only the value is returned; the callers have already written the key "cheapest".
  return jsonString(cheapestName(comparisonOf(currency, precision, total, rated), host, rated));
}

// [...]: the lines of a month or a range (--together), each with the sum of its hosts' own costs and
// each section's price of the line; with the terms of each section as they apply to the month or
// period's line, not over a range.
std::string linesArray(const TogetherResult& together, bool period) {
  std::string text = "[";
  for (const LineResult& line : together.lines) {
    // A size of 1 means that only the opening bracket is there, so the first line gets no comma.
    text += concat({text.size() == 1 ? "\n{" : ",\n{", "\"currency\":", jsonString(line.currency), ",\"hosts\":["});
    for (std::size_t i = 0; i < line.hosts.size(); ++i) text += concat({i == 0 ? "" : ",", jsonString(line.hosts[i])});
    text += formatText("],\"seconds\":%" PRId64 ",\"units\":%" PRId64 ",\"cost\":%s,\"rated_as\":[", line.own.seconds,
                       line.own.units, jsonAmount(line.own.cost, line.precision).c_str());
    for (std::size_t i = 0; i < line.rated.size(); ++i) {
      const RatedResult& rated = line.rated[i];
      text += concat({i == 0 ? "{" : ",{", "\"section\":", jsonString(rated.section), ",\"currency\":",
                      jsonString(rated.currency)});
      // The cost has the section's decimals, the difference a precision of its own, since the
      // section and the line may show different numbers of decimals.
      text += formatText(",\"seconds\":%" PRId64 ",\"units\":%" PRId64 ",\"cost\":%s,\"difference\":%s",
                         rated.total.seconds, rated.total.units, jsonAmount(rated.total.cost, rated.precision).c_str(),
                         jsonAmount(rated.difference, rated.differencePrecision).c_str());
      text += conversionMember(rated.conversion);
      if (rated.terms) text += concat({",", termsMember(*rated.terms, rated.precision, period)});
      if (!rated.versions.empty()) text += concat({",", versionsMember(rated.versions, rated.precision, period, rated.total.cost)});
      text += "}";
    }
    // cheapestSection gives an empty text where the hosts' own costs are the cheapest, and that
    // becomes null here.
    const std::string cheapest = cheapestSection(line);
    text += concat({"],\"cheapest\":", cheapest.empty() ? std::string("null") : jsonString(cheapest), ",\"not_in_line\":["});
    // These are the hosts whose currency is not the line's. Over a range, a host with months in
    // two currencies can stand both here and under "hosts".
    const std::vector<LineHost> left = hostsNotIn(together, line);
    for (std::size_t i = 0; i < left.size(); ++i) {
      text += concat({i == 0 ? "{" : ",{", "\"host\":", jsonString(left[i].host), ",\"currency\":",
                      jsonString(left[i].currency), "}"});
    }
    text += "]}";
  }
  return text + "]";
}

}  // namespace

std::string jsonString(std::string_view text) {
  // The replace handler matters: with the default one, dump throws on bytes that are not UTF-8.
  // The -1 keeps the text on one line, and false leaves other than ASCII characters unescaped. The
  // result includes the quotes.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string validUtf8(std::string_view text) {
  // ASCII needs no repair; the rest is read back from the JSON string.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(text);
  }
  // The dump replaces the bad bytes and the parse takes the quotes and escapes away again, so a
  // text that was valid UTF-8 comes back unchanged.
  return nlohmann::json::parse(jsonString(text)).get<std::string>();
}

std::string jsonAmount(double amount, int precision) {
  // JSON has no form for infinity or NaN, so they have to be caught before the amount is formatted
  // as digits.
  if (!std::isfinite(amount)) return "null";
  return formatAmount(amount, precision);
}

void JsonOutput::begin() {
  std::string head = documentHead("report").dump();
  // Takes off the closing brace of the head, so that the months and all that follows become
  // members of the same object. The last print of end sets the brace again.
  head.pop_back();
  out_.print("%s,\"months\":[", head.c_str());
  begun_ = true;
}

void JsonOutput::beginMonth(const ReportMonth& month) {
  out_.print("%s\n{\"month\":%d,\"year\":%d,", firstMonth_ ? "" : ",", month.month, month.year);
  // A month that is a billing period also names its first and last day, since its dates need not
  // be those of the calendar month.
  if (isBillingPeriod(month)) {
    out_.print("\"first_day\":\"%s\",\"last_day\":\"%s\",", isoDate(firstDateOf(month)).c_str(),
             isoDate(lastDateOf(month)).c_str());
  }
  out_.print("\"hosts\":[");
  firstMonth_ = false;
  month_ = month;
  // Problems met between two months were stored without one. If endMonth left unplaced_ at 3, a
  // fourth problem reported before this call has index 3 and gets this month now. Those that no
  // later month follows keep null.
  for (std::size_t i = unplaced_; i < problems_.size(); ++i) problems_[i].month = month;
  firstHost_ = true;
}

void JsonOutput::beginHost(const HostResult& header) {
  out_.print("%s\n{\"host\":%s,\"currency\":%s,\"precision\":%d,\"unit_price\":%s", firstHost_ ? "" : ",",
           jsonString(header.host).c_str(), jsonString(header.currency).c_str(), header.precision,
           std::isfinite(header.unitPrice) ? jsonNumber(header.unitPrice).c_str() : "null");
  // conversionMember brings its own leading comma, so it can follow the unit price directly.
  if (header.conversion) out_.print("%s", conversionMember(header.conversion).c_str());
  firstHost_ = false;
  // Opened only with the option for connections; writeFigures closes the array under the same
  // condition, and the two have to agree.
  if (options_.connections) out_.print(",\"connections\":[");
  costs_.reset(header);
  firstConnection_ = true;
  // The label is forgotten with each host, since two hosts may have the same label for versions
  // that start on different dates.
  versionLabel_.clear();
}

void JsonOutput::connection(const HostResult& host, const ChargedConnection& connection) {
  costs_.follow(host);
  // One object per connection of a log of any length: built field by field, and written with the
  // objects before it once they fill a buffer or the host ends.
  RowText& row = row_;
  // The flag decides on the comma, not an empty row: the row is empty again after a flush in the
  // middle of a host, where a comma is still due.
  if (!firstConnection_) row.put(',');
  if (options_.rotated) {
    // The log and its rotations: the file goes first, and the line counts within it.
    row.put("\n{\"file\":");
    row.put(std::string_view(jsonString(connection.file)));
    row.put(",\"line\":");
  } else {
    row.put("\n{\"line\":");
  }
  firstConnection_ = false;
  row.putInt(static_cast<std::int64_t>(connection.line));
  // The pattern ends with the key "logged_seconds", so the logged seconds have to be the next
  // thing put into the row.
  putDateAndClocks(row, kDateAndClocks, connection.fields);
  // The logged, the charged and a single level's seconds are mostly one figure: written once, then
  // copied.
  const std::int64_t logged = loggedSeconds(connection.fields);
  const std::int64_t charged = connection.usage.totalSeconds;
  // Remembers where the digits begin, and after them how long they are: 125 seconds take 3
  // characters, and repeat copies those 3 from here. The positions count within the row, so it
  // must not be flushed before the levels are written.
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
  // Each set bit is a level, taken from the lowest up; levels & (levels - 1) clears the bit just
  // handled. With the bits 101 the loop sees level 0, then level 2, and writes the keys "a" and
  // "c".
  for (LevelSet levels = connection.levels; levels != 0; levels &= levels - 1) {
    const auto level = static_cast<std::size_t>(std::countr_zero(levels));
    const std::int64_t seconds = connection.usage.secondsPerLevel[level];
    // A level can be in the set and still have no seconds. It is skipped before first changes, so
    // the next level written gets the right comma.
    if (seconds == 0) continue;
    if (!first) row.put(',');
    // Room for exactly the four characters of a key such as "c": with its quotes and colon.
    char* const key = row.extend(4);
    key[0] = '"';
    key[1] = static_cast<char>('a' + level);
    key[2] = '"';
    key[3] = ':';
    // Where one level took all the charged seconds, its digits are copied from the row as well.
    if (seconds == charged) {
      row.repeat(chargedAt, chargedLength);
    } else {
      row.putInt(seconds);
    }
    first = false;
  }
  row.put("},\"units\":");
  row.putInt(costs_.unitsOf(connection));
  row.put(",\"cost\":");
  // The cost is tested through the units before putCost writes digits, since a cost that is not
  // finite has to become null.
  if (costs_.finite(costs_.unitsOf(connection))) {
    costs_.putCost(row, connection);
  } else {
    row.put("null");
  }
  // An empty chargedBy means there is no version to name, and the object has no "version_from".
  if (!host.chargedBy.empty()) putVersion(row, host);
  row.put('}');
  // Tested only after the object is closed, so what is written ends with a whole connection and
  // the buffer stays bounded for a log of any length.
  if (row.size() >= kRowsWritten) flushRows(out_, row);
}

void JsonOutput::putVersion(RowText& row, const HostResult& host) {
  // Neighbouring connections mostly fall under the same version, so the member is built anew only
  // when the label changes and is otherwise copied. A version without a start date gives null.
  if (host.chargedBy != versionLabel_) {
    versionLabel_ = host.chargedBy;
    versionMember_ = concat(
        {",\"version_from\":",
         host.chargedFrom ? jsonString(isoDate(std::chrono::sys_days{std::chrono::days{*host.chargedFrom}})) : "null"});
  }
  row.put(std::string_view(versionMember_));
}

void JsonOutput::endHost(const HostResult& result) {
  writeFigures(result);
  out_.print("}");
}

// Writes the figures reached so far just as endHost does, so that the open arrays are closed and
// the document stays valid JSON; "abandoned" tells the reader that they are partial.
void JsonOutput::abandonHost(const HostResult& partial) {
  writeFigures(partial);
  out_.print(",\"abandoned\":true}");
}

void JsonOutput::writeDays(const HostResult& result, const DaysResult& days) {
  out_.print(",\"days\":[");
  bool first = true;
  for (const DayResult& row : days.rows) {
    out_.print("%s{\"date\":\"%s\",\"seconds\":%" PRId64 ",\"connections\":%" PRId64 ",\"units\":%" PRId64
             ",\"cost\":%s}",
             first ? "" : ",", isoDate(row).c_str(), row.seconds, row.connections,
             row.units, jsonAmount(row.cost, result.precision).c_str());
    first = false;
  }
  out_.print("]");
  // The remainder is counted in whole steps, so the comparison with 0 is exact, which a difference
  // of doubles would not be.
  if (const std::int64_t steps = daysRemainderSteps(result, days); steps != 0) {
    out_.print(",\"days_rounding_difference\":%s", amountOfSteps(steps, result.precision).c_str());
  }
}

void JsonOutput::writeFigures(const HostResult& result) {
  // Has to come first: connections still in the buffer belong before the bracket that closes their
  // array.
  flushRows(out_, row_);
  if (options_.connections) {
    out_.print("]");
    // What the connections as shown and the fee of the month leave of the Total: a bill in euro is
    // rounded once, its connections each.
    if (const std::int64_t steps = connectionsRemainderSteps(result, costs_.shownSteps()); steps != 0) {
      out_.print(",\"connections_rounding_difference\":%s", amountOfSteps(steps, result.precision).c_str());
    }
  }
  out_.print(",\"levels\":[");
  bool first = true;
  for (const LevelResult& level : result.levels) {
    // Where several versions of the tariff hold in the month, each row names its own.
    const std::string version = result.versions.empty() ? "" : formatText(",\"version\":%zu", level.version);
    out_.print("%s{\"level\":\"%c\",\"name\":%s,\"seconds\":%" PRId64 ",\"seconds_per_unit\":%s,\"units\":%" PRId64
             ",\"cost\":%s%s}",
             first ? "" : ",", level.letter, jsonString(level.name).c_str(), level.seconds,
             std::isfinite(level.secondsPerUnit) ? jsonNumber(level.secondsPerUnit).c_str() : "null", level.units,
             jsonAmount(level.cost, result.precision).c_str(), version.c_str());
    first = false;
  }
  out_.print("],\"total\":{\"seconds\":%" PRId64 ",\"units\":%" PRId64 ",\"cost\":%s}", result.total.seconds,
           result.total.units, jsonAmount(result.total.cost, result.precision).c_str());
  if (result.terms) out_.print(",%s", termsMember(*result.terms, result.precision, isBillingPeriod(result.month)).c_str());
  if (!result.versions.empty()) {
    // With versions, the difference left by rounding is part of what versionsMember writes. The
    // branch below therefore serves only a tariff without versions.
    out_.print(",%s", versionsMember(result.versions, result.precision, isBillingPeriod(result.month), result.total.cost).c_str());
  } else if (const TableRemainder remainder = tableRemainderOf(result); anyConversion(result) && remainder.steps != 0) {
    // The levels and terms of a bill in euro are each rounded, and the Total once.
    out_.print(",\"rounding_difference\":%s", amountOfSteps(remainder.steps, result.precision).c_str());
  }
  if (result.budget) {
    // overBudget gives a value only where the budget is passed. "passed" tells whether there is
    // one, and "over" is 0 with the currency's decimals where there is none.
    const std::optional<double> over = overBudget(result);
    out_.print(",\"budget\":{\"amount\":%s,\"passed\":%s,\"over\":%s}",
               jsonAmount(*result.budget, result.precision).c_str(), over ? "true" : "false",
               jsonAmount(over.value_or(0.0), result.precision).c_str());
  }
  if (result.bill) {
    // Names and lines of the files as the document holds every text: bytes that are no UTF-8 replaced.
    const std::string bill = billJson(*result.bill).dump(-1, ' ', false, json::error_handler_t::replace);
    out_.print(",\"bill\":%s", bill.c_str());
  }
  // The days come after the Total because the remainder they may end with is measured against it.
  if (result.days) writeDays(result, *result.days);
  if (options_.ratedAs) {
    out_.print(",\"rated_as\":[");
    first = true;
    for (const RatedResult& entry : result.rated) {
      // The key "host" holds the name of the tariff's section here, as it does under "rated_as" in
      // the summary.
      out_.print("%s{\"host\":%s,\"currency\":%s,\"seconds\":%" PRId64 ",\"units\":%" PRId64 ",\"cost\":%s",
               first ? "" : ",", jsonString(entry.section).c_str(), jsonString(entry.currency).c_str(),
               entry.total.seconds, entry.total.units, jsonAmount(entry.total.cost, entry.precision).c_str());
      if (entry.conversion) out_.print("%s", conversionMember(entry.conversion).c_str());
      if (entry.terms) out_.print(",%s", termsMember(*entry.terms, entry.precision, isBillingPeriod(result.month)).c_str());
      if (!entry.versions.empty()) {
        out_.print(",%s", versionsMember(entry.versions, entry.precision, isBillingPeriod(result.month), entry.total.cost).c_str());
      }
      out_.print("}");
      first = false;
    }
    out_.print("],\"cheapest\":%s", cheapestMember(result.host, result.currency, result.precision, result.total,
                                                  result.rated).c_str());
  }
  // Without notes the member is left out, not written as an empty array.
  if (!result.notes.empty()) {
    out_.print(",\"notes\":[");
    for (std::size_t i = 0; i < result.notes.size(); ++i) {
      out_.print("%s%s", i == 0 ? "" : ",", jsonString(result.notes[i]).c_str());
    }
    out_.print("]");
  }
}

void JsonOutput::usedFile(const UsedFile& file) {
  for (const UsedFile& listed : files_) {
    // Whether the file was read is not compared, so the entry met first stands. One log used by
    // two hosts is listed twice, as its host differs.
    if (listed.host == file.host && listed.path == file.path && listed.role == file.role) return;
  }
  files_.push_back(file);
}

// The month is copied as it is now, and is empty between months until beginMonth fills it in.
// Warnings come through here too; end tells them apart by their severity.
void JsonOutput::problem(const Diagnostic& problem) { problems_.push_back({problem, month_}); }

void JsonOutput::endMonth(const CurrencyTotalList& totals, std::size_t) {
  month_.reset();
  // From here until the next month begins, new problems have no month; this marks the first of
  // them.
  unplaced_ = problems_.size();
  out_.print("],");
  printTotals(out_, totals);
  if (lines_) out_.print(",\"together\":%s", lines_->c_str());
  // Cleared so that a month without lines of its own does not repeat those of the month before.
  lines_.reset();
  out_.print("}");
}

void JsonOutput::lines(const TogetherResult& together) {
  // Has to be called while the month is open: after endMonth there is no month_, and the terms
  // would be shown as those of no billing period. The lines become text at once, so nothing refers
  // to together later.
  lines_ = linesArray(together, month_ && isBillingPeriod(*month_));
}

namespace {

// {"month":4,"year":1998}, with the dates of a billing period.
std::string monthObject(const ReportMonth& month) {
  // The brace is left open for the dates of a billing period, and set at the return.
  std::string text = formatText("{\"month\":%d,\"year\":%d", month.month, month.year);
  if (isBillingPeriod(month)) {
    text += formatText(",\"first_day\":\"%s\",\"last_day\":\"%s\"", isoDate(firstDateOf(month)).c_str(),
                       isoDate(lastDateOf(month)).c_str());
  }
  return text + "}";
}

std::string figuresMembers(const std::string& host, const std::string& currency, int precision,
                           const TotalResult& total) {
  // Gives the members without braces, so that callers can add a conversion or other tariffs to the
  // same object.
  return formatText("\"host\":%s,\"currency\":%s,\"seconds\":%" PRId64 ",\"units\":%" PRId64 ",\"cost\":%s",
                    jsonString(host).c_str(), jsonString(currency).c_str(), total.seconds, total.units,
                    jsonAmount(total.cost, precision).c_str());
}

}  // namespace

void JsonOutput::endRange(const RangeSummary& summary) {
  // Only gathers text, since the summary comes after the months, whose array is still open. It
  // ends with its own comma and line break, so end can print it as it is, and an empty text leaves
  // no trace.
  summary_ = concat({"\"summary\":{\"first\":", monthObject(summary.first), ",\"last\":", monthObject(summary.last),
                     ",\"hosts\":["});
  bool firstHost = true;
  for (const RangeHost& host : summary.hosts) {
    summary_ += concat({firstHost ? "\n{" : ",\n{", figuresMembers(host.host, host.currency, host.precision, host.total)});
    firstHost = false;
    if (!host.conversions.empty()) {
      // A range may meet more than one currency of a host's months: each of them, once.
      summary_ += ",\"converted_from\":[";
      for (std::size_t i = 0; i < host.conversions.size(); ++i) {
        summary_ += concat({i == 0 ? "" : ",", conversionObject(host.conversions[i])});
      }
      summary_ += "]";
    }
    if (options_.ratedAs) {
      summary_ += ",\"rated_as\":[";
      bool firstRated = true;
      for (const RatedResult& rated : host.rated) {
        // Each section shows its sums over the range alone, without terms or versions.
        summary_ += concat({firstRated ? "{" : ",{", figuresMembers(rated.section, rated.currency, rated.precision, rated.total),
                            conversionMember(rated.conversion), "}"});
        firstRated = false;
      }
      summary_ += concat({"],\"cheapest\":",
                          cheapestMember(host.host, host.currency, host.precision, host.total, host.rated)});
    }
    summary_ += "}";
  }
  summary_ += "]";
  // addLinesToRange carries neither terms nor versions into a range's lines, so the flag for a
  // billing period has nothing to change here.
  if (summary.together) summary_ += ",\"together\":" + linesArray(*summary.together, false);
  summary_ += "},\n";
}

void JsonOutput::end(const CurrencyTotalList& totals) {
  // A run that ended before begin, say on an early problem, still gets its head, so that the
  // document is complete and can list the problem.
  if (!begun_) begin();
  out_.print("],\n%s", summary_.c_str());
  printTotals(out_, totals);
  out_.print(",\"files\":[");
  for (std::size_t i = 0; i < files_.size(); ++i) {
    out_.print("%s%s", i == 0 ? "" : ",", usedFileJson(files_[i]).dump(-1, ' ', false, json::error_handler_t::replace).c_str());
  }
  // Goes through the problems twice, so errors and warnings get an array each and keep the order
  // in which they were reported.
  for (const Severity severity : {Severity::error, Severity::warning}) {
    // Each heading first closes the array before it: that of the files, then that of the problems.
    // Both arrays are written even when empty.
    out_.print(severity == Severity::error ? "],\"problems\":[" : "],\"warnings\":[");
    bool first = true;
    for (const Problem& problem : problems_) {
      if (problem.diagnostic.severity != severity) continue;
      const std::string text =
          problemJson(problem.diagnostic, problem.month).dump(-1, ' ', false, json::error_handler_t::replace);
      out_.print("%s%s", first ? "" : ",", text.c_str());
      first = false;
    }
  }
  // Closes the warnings and the object that begin left open.
  out_.print("]}\n");
}

}  // namespace telmony
