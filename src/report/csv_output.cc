/*
 * Writes the report as one CSV table, chosen at construction: levels, connections, days or the
 * rows of a bill. A run goes month by month and host by host: the header comes with the first
 * month, beginHost() prepares the fields that a host's connection rows share, connection() gathers
 * rows in a buffer, and endHost() empties it before writing the rest. The units and cost already
 * shown are summed on the way, so that a closing row can carry what rounding leaves of the Total.
 * Header and rows are put together in different methods, so a column added in one must be added in
 * the others.
 */
#include "report/csv_output.h"

#include "report/bill_csv.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "io/writer.h"
#include "report/json_output.h"
#include "report/rated_as.h"
#include "report/term_rows.h"

namespace telmony {

namespace {

// CSV as RFC 4180 describes it ends its records with CR LF, on whatever platform the report runs.
constexpr const char* kLineEnd = "\r\n";

// A plain number in its shortest form that reads back as the same double.
std::string shortestNumber(double value) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room and its error code needs no test. to_chars adds no terminating null, hence the string
  // built from two pointers.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The columns every row begins with.
std::string rowStartOf(const ReportMonth& month, std::string_view host) {
  // Gives "4,1998,home" for a calendar month and puts two dates before the host for a billing
  // period, matching the header's optional columns. There is no comma at the end: what follows
  // brings its own.
  std::string start = std::to_string(month.month) + "," + std::to_string(month.year) + ",";
  if (isBillingPeriod(month)) start += concat({isoDate(firstDateOf(month)), ",", isoDate(lastDateOf(month)), ","});
  return start + csvNameField(host);
}

}  // namespace

// Quotes a field only where a comma, a quote or a line break makes it necessary, and doubles the
// quotes inside: a"b becomes "a""b". Meant for text whose beginning the program sets itself; names
// go through csvNameField().
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

namespace {

// Valid UTF-8 text with every control character but the tab and the line feed (C0, DEL and C1)
// replaced by U+FFFD: a carriage return or an escape sequence in a name would reach the
// spreadsheet or the terminal that shows the document.
std::string withoutControls(std::string text) {
  // Returns how many bytes the control character at the start of `rest` takes, or 0 if there is
  // none. C1 characters are two bytes in UTF-8, 0xC2 and then 0x80 to 0x9F; as the text is valid,
  // only the upper bound needs a test. The no-break space, 0xC2 0xA0, is therefore kept.
  const auto isControl = [](std::string_view rest) -> std::size_t {
    const auto byte = static_cast<unsigned char>(rest[0]);
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7f) return 1;
    const bool c1 = byte == 0xc2 && rest.size() > 1 && static_cast<unsigned char>(rest[1]) <= 0x9f;
    return c1 ? 2 : 0;
  };
  std::string result;
  result.reserve(text.size());
  // Going byte by byte does not break longer characters: their later bytes lie between 0x80 and
  // 0xBF, which isControl never matches.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = isControl(std::string_view(text).substr(i));
    if (length == 0) {
      result += text[i++];
      continue;
    }
    result += "\xef\xbf\xbd";
    i += length;
  }
  return result;
}

}  // namespace

// The order matters: the text is made valid UTF-8 first, as withoutControls() requires, then
// tested for a formula, and quoted last so that the apostrophe lands inside the quotes. =SUM(1,2)
// comes out as "'=SUM(1,2)", quotes included.
std::string csvNameField(std::string_view name) {
  const std::string text = withoutControls(validUtf8(name));
  if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) return csvField(text);
  // A spreadsheet reads a cell that begins so as a formula; the apostrophe makes it text.
  std::string guarded;
  guarded.reserve(text.size() + 1);
  guarded += '\'';
  guarded += text;
  return csvField(guarded);
}

// One table is picked, with the bill before connections and connections before days; refusal()
// words the message for options that ask for several. ratedAs_ reads table_, so table_ has to be
// declared before it in the class, since members are initialised in that order.
CsvOutput::CsvOutput(const OutputOptions& options, Writer& out)
    : out_(out),
      table_(options.bill          ? CsvTable::bill
             : options.connections ? CsvTable::connections
             : options.daily       ? CsvTable::days
                                   : CsvTable::levels),
      ratedAs_(table_ == CsvTable::levels && options.ratedAs),
      rotated_(options.rotated),
      billingPeriods_(options.billingPeriods),
      euro_(options.euro) {}

// Gives one field normally and three with the euro option, as many as the header names. An amount
// that was not converted leaves the last two empty, "DEM,,", so the columns after it stay in
// place; a converted one reads "EUR,DEM,1.95583".
std::string CsvOutput::currencyFields(const std::string& currency,
                                      const std::optional<CurrencyConversion>& conversion) const {
  if (!euro_) return csvNameField(currency);
  if (!conversion) return csvNameField(currency) + ",,";
  return concat({csvNameField(currency), ",", csvNameField(conversion->from), ",", conversion->rate.rateText});
}

// Returns an empty string when at most one of the views is asked for, which is how the caller
// knows that the options go together.
std::string CsvOutput::refusal(const OutputOptions& options) {
  std::vector<const char*> views;
  if (options.connections) views.push_back("'--connections'");
  if (options.daily) views.push_back("'--daily'");
  if (options.ratedAs) views.push_back("'--rate-as'");
  if (options.bill) views.push_back("'--bill'");
  if (views.size() < 2) return {};
  std::string list;
  for (std::size_t i = 0; i < views.size(); ++i) {
    // With three views the second is preceded by a comma and the last by " and ": '--connections',
    // '--daily' and '--bill'.
    if (i > 0) list += i + 1 == views.size() ? " and " : ", ";
    list += views[i];
  }
  return concat({list, " cannot be combined with '--format=csv': a CSV document holds one table"});
}

// The header row, with the run's first month: billing periods give every row first_day and
// last_day after month and year.
void CsvOutput::beginMonth(const ReportMonth& month) {
  // Kept for lines(), which is given no month of its own.
  month_ = month;
  if (!headed_) writeHeader(isBillingPeriod(month));
}

// A run without any month still yields a document with its header row. With no month to ask, the
// option decides whether the period columns are there. The currency totals have no place in the
// table and are ignored.
void CsvOutput::end(const CurrencyTotalList&) {
  if (!headed_) writeHeader(billingPeriods_);
}

void CsvOutput::writeHeader(bool billingPeriods) {
  headed_ = true;
  const char* conversion = euro_ ? ",converted_from,euro_rate" : "";
  out_.print("month,year,%shost,", billingPeriods ? "first_day,last_day," : "");
  // The optional columns come after the currency in a fixed order: conversion first, then the
  // tariff comparison or the version.
  switch (table_) {
    case CsvTable::levels:
      out_.print("level,name,seconds,seconds_per_unit,units,cost,currency%s%s%s", conversion,
                 ratedAs_ ? ",rated_as,cheapest" : "", kLineEnd);
      break;
    case CsvTable::connections:
      out_.print("%sline,date,start,end,logged_seconds,charged_seconds,units,cost,currency%s%s%s", rotated_ ? "file," : "",
                 conversion, versions_ ? ",version" : "", kLineEnd);
      break;
    case CsvTable::days:
      out_.print("date,seconds,connections,units,cost,currency%s%s", conversion, kLineEnd);
      break;
    case CsvTable::bill:
      out_.print("%s,currency%s%s", kBillCsvColumns, conversion, kLineEnd);
      break;
  }
}

// Has to run before the host's first connection: it builds the parts that are the same in each of
// its rows and sets the sums back to zero, or the previous host's rows would count in this one's
// remainder.
void CsvOutput::beginHost(const HostResult& host) {
  rowStart_ = rowStartOf(host.month, host.host);
  // With versions the row does not end here: connection() adds the version and the line end
  // itself.
  rowEnd_ = concat({",", currencyFields(host.currency, host.conversion), versions_ ? "," : kLineEnd});
  costs_.reset(host);
  shownUnits_ = 0;
  shownSteps_ = 0;
}

void CsvOutput::connection(const HostResult& host, const ChargedConnection& connection) {
  costs_.follow(host);
  // One row per connection of a log of any length: built field by field, and written with the rows
  // before it once they fill a buffer or the host ends.
  row_.put(rowStart_);
  row_.put(',');
  if (rotated_) {
    row_.put(std::string_view(csvNameField(connection.file)));
    row_.put(',');
  }
  row_.putInt(static_cast<std::int64_t>(connection.line));
  // The pattern is built at compile time, commas included, so that a row only has its digits
  // filled in.
  static constexpr DateAndClocksPattern kDateAndClocks = dateAndClocksPattern(",0000-00-00,00:00:00,00:00:00,");
  putDateAndClocks(row_, kDateAndClocks, connection.fields);
  row_.putInt(loggedSeconds(connection.fields));
  row_.put(',');
  row_.putInt(connection.usage.totalSeconds);
  row_.put(',');
  row_.putInt(costs_.unitsOf(connection));
  row_.put(',');
  // Marks where the cost begins in the buffer, because the steps are counted from the text just
  // written. The remainder then fits the amounts that a reader can add up, not the unrounded ones.
  const std::size_t costAt = row_.size();
  costs_.putCost(row_, connection);
  shownUnits_ += costs_.unitsOf(connection);
  shownSteps_ += stepsOf(row_.view().substr(costAt));
  row_.put(rowEnd_);
  if (versions_) {
    row_.put(std::string_view(host.chargedBy));
    row_.put(kLineEnd);
  }
  // Keeps the buffer near a fixed size however long the log is; endHost() writes what is left in
  // it.
  if (row_.size() >= kRowsWritten) flushRows(out_, row_);
}

void CsvOutput::endHost(const HostResult& result) {
  // The rows below go straight to the writer, so the buffered connections must leave first or they
  // would come after their host's closing rows.
  flushRows(out_, row_);
  const std::string rowStart = rowStartOf(result.month, result.host);
  const std::string currency = currencyFields(result.currency, result.conversion);
  if (table_ == CsvTable::levels) {
    writeLevelRows(result, rowStart, currency);
  } else if (table_ == CsvTable::bill) {
    // The bill's rows are in its currency, as billed.
    const BillResult* bill = result.bill ? &*result.bill : nullptr;
    // A bill in the host's currency shares its currency fields; one in another currency brings its
    // own, with its own conversion.
    const std::string billCurrency =
        bill && bill->currency != result.currency ? currencyFields(bill->currency, bill->conversion) : currency;
    writeBillRows(out_, rowStart, concat({",", billCurrency, kLineEnd}), result);
  } else if (table_ == CsvTable::days && result.days) {
    const DaysResult& days = *result.days;
    for (const DayResult& row : days.rows) {
      // Summed as the rows are written, for the remainder rows that follow the last day.
      shownUnits_ += row.units;
      shownSteps_ += stepsOf(row.cost, result.precision);
      out_.write(rowStart);
      out_.print(",%s,%" PRId64 ",%" PRId64 ",%" PRId64 ",%s,%s%s", isoDate(row).c_str(), row.seconds,
               row.connections, row.units, formatAmount(row.cost, result.precision).c_str(),
               currency.c_str(), kLineEnd);
    }
    // The key stands in the date column, and seconds and connections stay empty.
    writeRemainderRows(result, ",", ",,,");
  } else if (table_ == CsvTable::connections) {
    // The connections themselves are already out. The key takes the line column, after an empty
    // file field where there is one, and the five columns from date to charged seconds stay empty.
    writeRemainderRows(result, rotated_ ? ",," : ",", ",,,,,,");
  }
}

// Writes the host's table from top to bottom: levels, money terms, rounding, Total, budget, and
// then the Totals under the other tariffs. Rows without a value for a column leave it empty, so
// the number of fields stays the same throughout.
void CsvOutput::writeLevelRows(const HostResult& result, const std::string& rowStart, const std::string& currency) {
  // The own Total and the other tariffs' are one comparison: one number of decimals, the cheapest marked.
  const Comparison comparison = comparisonOf(result.currency, result.precision, result.total, result.rated);
  const int totalDecimals = ratedAs_ ? comparison.decimals : result.precision;
  // Row 0 of the comparison is the host's own Total and row i + 1 is the tariff at index i. The
  // text brings its own comma, so a row that is not the cheapest still gets its empty field.
  const auto cheapest = [&](std::size_t row) { return comparison.cheapest == row ? ",yes" : ","; };
  // Fills the two comparison columns, rated_as and cheapest, in rows that take no part in the
  // comparison.
  const char* ownRated = ratedAs_ ? ",," : "";
  // Where several versions of the tariff hold in the month, a row's name says which is its own.
  const auto versionOf = [&result](std::size_t version) {
    return result.versions.empty() ? std::string() : concat({" (", versionLabel(result, version), ")"});
  };
  const auto termRows = [&](const TermsResult& terms, std::size_t version) {
    for (const TermRow& row : termRowsOf(terms, result.precision, isBillingPeriod(result.month))) {
      const std::string name =
          (row.detail.empty() ? row.label : concat({row.label, " (", row.detail, ")"})) + versionOf(version);
      const std::string units = row.units ? std::to_string(*row.units) : std::string();
      out_.write(rowStart);
      out_.print(",%s,%s,,,%s,%s,%s%s%s", row.key.c_str(), csvNameField(name).c_str(), units.c_str(),
               formatAmount(row.cost, result.precision).c_str(), currency.c_str(), ownRated, kLineEnd);
    }
  };
  for (const LevelResult& level : result.levels) {
    out_.write(rowStart);
    out_.print(",%c,%s,%" PRId64 ",%s,%" PRId64 ",%s,%s%s%s", level.letter,
             csvNameField(level.name + versionOf(level.version)).c_str(), level.seconds,
             shortestNumber(level.secondsPerUnit).c_str(), level.units, formatAmount(level.cost, result.precision).c_str(),
             currency.c_str(), ownRated, kLineEnd);
  }
  // The index 0 is harmless here: without versions no label is added to the names.
  if (result.terms) termRows(*result.terms, 0);
  for (std::size_t i = 0; i < result.versions.size(); ++i) {
    if (result.versions[i].terms) termRows(*result.versions[i].terms, i);
  }
  // What the rows leave of the Total: the units rounded per connection, and a bill in euro rounded once.
  const auto [units, steps] = tableRemainderOf(result);
  // Nothing is written when the rows add up to the Total. When only the cost is off, the units
  // stay empty instead of showing 0.
  if (units != 0 || steps != 0) {
    out_.write(rowStart);
    out_.print(",rounding,Rounding,,,%s,%s,%s%s%s", units != 0 ? std::to_string(units).c_str() : "",
               amountOfSteps(steps, result.precision).c_str(), currency.c_str(), ownRated, kLineEnd);
  }
  out_.write(rowStart);
  out_.print(",total,Total,%" PRId64 ",,%" PRId64 ",%s,%s%s%s", result.total.seconds, result.total.units,
           formatAmount(result.total.cost, totalDecimals).c_str(), currency.c_str(),
           ratedAs_ ? concat({",", cheapest(0)}).c_str() : "", kLineEnd);
  if (result.budget) {
    // The budget, and how far the Total passed it (0 where it did not).
    const std::optional<double> over = overBudget(result);
    out_.write(rowStart);
    out_.print(",budget,Budget,,,,%s,%s%s%s", formatAmount(*result.budget, result.precision).c_str(),
               currency.c_str(), ownRated, kLineEnd);
    out_.write(rowStart);
    out_.print(",over_budget,Over budget,,,,%s,%s%s%s", formatAmount(over.value_or(0.0), result.precision).c_str(),
               currency.c_str(), ownRated, kLineEnd);
  }
  for (std::size_t i = 0; i < result.rated.size(); ++i) {
    const RatedResult& entry = result.rated[i];
    // The versions of a tariff come before the Total that they make up, with the same number of
    // decimals.
    writeVersionRows(rowStart, "version", "Total", entry, comparison.decimals);
    out_.write(rowStart);
    out_.print(",total,Total,%" PRId64 ",,%" PRId64 ",%s,%s,%s%s%s", entry.total.seconds, entry.total.units,
             formatAmount(entry.total.cost, comparison.decimals).c_str(), currencyFields(entry.currency, entry.conversion).c_str(),
             csvNameField(entry.section).c_str(), cheapest(i + 1), kLineEnd);
  }
}

// Writes the rows that close a table of days or connections, so that its units and cost add up to
// the Total. `before` and `after` hold the commas around the key, which put it and the units into
// the right columns for either table.
void CsvOutput::writeRemainderRows(const HostResult& result, const char* before, const char* after) {
  const std::string rowStart = rowStartOf(result.month, result.host);
  // Connection rows end in a version column when there are versions; these rows belong to none and
  // leave it empty.
  const std::string rowEnd = concat({",", currencyFields(result.currency, result.conversion),
                                     table_ == CsvTable::connections && versions_ ? "," : "", kLineEnd});
  const auto write = [&](const char* key, const std::string& units, const std::string& cost) {
    out_.write(rowStart);
    out_.print("%s%s%s%s,%s%s", before, key, after, units.c_str(), cost.c_str(), rowEnd.c_str());
  };
  // Counting in whole steps avoids a stray row from floating-point residue. With two decimals, a
  // Total of 10.00, rows showing 7.49 and a period fee of 2.50 leave 1000 - 749 - 250 = 1 step,
  // written as a rounding of 0.01.
  std::int64_t steps = stepsOf(result.total.cost, result.precision) - shownSteps_;
  // The period fee belongs to no single day or connection. It gets a row of its own and is taken
  // off, so that it does not pass for rounding.
  if (const TermsResult* terms = periodFeeTerms(result); terms != nullptr) {
    write("period_fee", "", formatAmount(terms->periodFee, result.precision));
    steps -= stepsOf(terms->periodFee, result.precision);
  }
  const std::int64_t units = result.total.units - shownUnits_;
  if (units != 0 || steps != 0) {
    write("rounding", units != 0 ? std::to_string(units) : "", amountOfSteps(steps, result.precision));
  }
}

// Writes a row for each version of a tariff, and nothing when it has none. A version has its own
// currency and conversion, which need not be those of the whole. The last field is left empty:
// only the tariff's total can be marked as the cheapest.
void CsvOutput::writeVersionRows(const std::string& rowStart, const char* key, const char* name,
                                 const RatedResult& rated, int decimals) {
  for (std::size_t i = 0; i < rated.versions.size(); ++i) {
    const VersionResult& version = rated.versions[i];
    out_.write(rowStart);
    out_.print(",%s,%s,%" PRId64 ",,%" PRId64 ",%s,%s,%s,%s", key,
               csvField(concat({name, " (", versionLabel(rated.versions, i), ")"})).c_str(), version.total.seconds,
               version.total.units, formatAmount(version.total.cost, decimals).c_str(),
               currencyFields(version.currency, version.conversion).c_str(), csvNameField(rated.section).c_str(),
               kLineEnd);
  }
}

// Adds the rows for hosts that share a line, which exist only in the levels table with tariffs to
// compare. They carry the month given last to beginMonth(), so without a month nothing is written.
void CsvOutput::lines(const TogetherResult& together) {
  if (!ratedAs_ || month_ == std::nullopt) return;
  for (const LineResult& line : together.lines) {
    // The line's rows are named by its hosts: "home + office".
    std::string hosts;
    for (const std::string& host : line.hosts) hosts += (hosts.empty() ? "" : " + ") + host;
    const std::string rowStart = rowStartOf(*month_, hosts);
    // Each line is compared by itself, with its own number of decimals and its own cheapest row.
    const Comparison comparison = comparisonOf(line.currency, line.precision, line.own, line.rated);
    const auto cheapest = [&](std::size_t row) { return comparison.cheapest == row ? ",yes" : ","; };
    // A line without hosts has no totals to show, but the hosts left out of it are still named
    // below.
    if (!line.hosts.empty()) {
      out_.write(rowStart);
      // No conversion is given for the line's own sum, so with the euro option its two conversion
      // fields are empty.
      out_.print(",line,Own tariffs,%" PRId64 ",,%" PRId64 ",%s,%s,%s%s", line.own.seconds, line.own.units,
                 formatAmount(line.own.cost, comparison.decimals).c_str(), currencyFields(line.currency, std::nullopt).c_str(),
                 cheapest(0), kLineEnd);
      for (std::size_t i = 0; i < line.rated.size(); ++i) {
        const RatedResult& entry = line.rated[i];
        writeVersionRows(rowStart, "line_version", "Line", entry, comparison.decimals);
        out_.write(rowStart);
        out_.print(",line,Line,%" PRId64 ",,%" PRId64 ",%s,%s,%s%s%s", entry.total.seconds, entry.total.units,
                   formatAmount(entry.total.cost, comparison.decimals).c_str(),
                   currencyFields(entry.currency, entry.conversion).c_str(), csvNameField(entry.section).c_str(),
                   cheapest(i + 1), kLineEnd);
      }
    }
    // A host billed in another currency is not in the line: a row says so.
    for (const LineHost& host : hostsNotIn(together, line)) {
      // This row begins with the name of the host left out, not with the joined names of the line.
      // Seconds, units and cost stay empty, and the currency shown is the host's own, which is the
      // reason that it is missing from the sum.
      out_.write(rowStartOf(*month_, host.host));
      out_.print(",not_in_line,%s,,,,,%s,,%s", csvNameField("Not in the line of " + line.currency).c_str(),
                 currencyFields(host.currency, std::nullopt).c_str(), kLineEnd);
    }
  }
}

}  // namespace telmony
