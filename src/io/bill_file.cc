#include "io/bill_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <span>

#include <sys/stat.h>
#include <unistd.h>

#include "base/calendar.h"
#include "base/euro.h"
#include "base/text.h"
#include "io/line_reader.h"

namespace telmony {

namespace {

// An open descriptor, closed when it goes.
struct ClosedAtEnd {
  explicit ClosedAtEnd(int open) : descriptor(open) {}
  ~ClosedAtEnd() { ::close(descriptor); }
  ClosedAtEnd(const ClosedAtEnd&) = delete;
  ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;
  int descriptor;
};

struct ColumnNames {
  BillColumn column;
  std::string_view title;
  std::vector<std::string_view> names;  // as messages list them; compared after lowering
};

const std::vector<ColumnNames>& columnTable() {
  static const std::vector<ColumnNames> table = {
      {BillColumn::date, "the date", {"date", "Datum"}},
      {BillColumn::start, "the start", {"time", "start", "Uhrzeit", "Beginn"}},
      {BillColumn::length, "the length", {"duration", "Dauer"}},
      {BillColumn::units, "the units", {"units", "Einheiten", "Tarifeinheiten"}},
      {BillColumn::amount, "the amount", {"amount", "cost", "Betrag", "Preis"}},
      {BillColumn::number, "the number", {"number", "Rufnummer", "Zielrufnummer"}},
  };
  return table;
}

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The digits of `text` as a number, all of it digits; none where it is empty or too long.
std::optional<std::int64_t> wholeOf(std::string_view text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// `text` cut at each `separator`: every piece a whole number.
std::optional<std::vector<std::int64_t>> numbersOf(std::string_view text, char separator) {
  std::vector<std::int64_t> numbers;
  while (true) {
    const std::size_t at = text.find(separator);
    const std::optional<std::int64_t> number = wholeOf(text.substr(0, at));
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    if (at == std::string_view::npos) return numbers;
    text.remove_prefix(at + 1);
  }
}

// One record of the file: its fields, the line it begins on and where in the text that line begins.
struct Record {
  std::size_t line = 0;
  std::size_t begin = 0;
  std::vector<std::string> fields;
};

// Cuts the text into records as a spreadsheet writes them: fields between separators, a field in
// double quotes may hold separators, line ends and "" for a quote; a line ends in LF or CR LF.
std::vector<Record> recordsOf(std::string_view text, char separator) {
  std::vector<Record> records;
  std::size_t line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    Record record{line, i, {}};
    std::string field;
    bool quoted = false;
    bool ended = false;
    while (i < text.size() && !ended) {
      const char c = text[i++];
      if (quoted) {
        if (c == '"' && i < text.size() && text[i] == '"') {
          field += '"';
          ++i;
        } else if (c == '"') {
          quoted = false;
        } else {
          if (c == '\n') ++line;
          field += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == separator) {
        record.fields.push_back(std::move(field));
        field.clear();
      } else if (c == '\n') {
        ++line;
        ended = true;
      } else if (c != '\r' || (i < text.size() && text[i] != '\n')) {
        field += c;
      }
    }
    record.fields.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}

// The separator of the file: ";" where its first lines hold at least as many as "," outside
// quotes (a German bill writes decimal commas between them), else ",".
char separatorOf(std::string_view text) {
  constexpr std::size_t kLinesLooked = 20;
  bool quoted = false;
  std::size_t lines = 0;
  std::size_t commas = 0;
  std::size_t semicolons = 0;
  for (char c : text) {
    if (c == '\n' && !quoted && ++lines == kLinesLooked) break;
    if (c == '"') quoted = !quoted;
    if (!quoted && c == ';') ++semicolons;
    if (!quoted && c == ',') ++commas;
  }
  return semicolons > 0 && semicolons >= commas ? ';' : ',';
}

// The column a header name stands for: the name itself, or its first word ("Betrag (EUR)").
std::optional<BillColumn> columnOf(std::string_view header) {
  const std::string name = lowered(trimmed(header));
  std::size_t wordEnd = 0;
  while (wordEnd < name.size() && ((name[wordEnd] >= 'a' && name[wordEnd] <= 'z') || name[wordEnd] == '-')) {
    ++wordEnd;
  }
  const std::string_view word = std::string_view(name).substr(0, wordEnd);
  for (const ColumnNames& entry : columnTable()) {
    for (std::string_view candidate : entry.names) {
      const std::string lower = lowered(candidate);
      if (name == lower || word == lower) return entry.column;
    }
  }
  return std::nullopt;
}

using ColumnIndexes = std::array<std::optional<std::size_t>, kBillColumnCount>;

// The column of each kind: the first one named so. `repeated`, where given, receives the others.
ColumnIndexes indexesOf(const Record& header, std::vector<std::pair<std::string, BillColumn>>* repeated = nullptr) {
  ColumnIndexes indexes;
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::optional<BillColumn> column = columnOf(header.fields[i]);
    if (!column) continue;
    if (!indexes[static_cast<std::size_t>(*column)]) {
      indexes[static_cast<std::size_t>(*column)] = i;
    } else if (repeated != nullptr) {
      repeated->emplace_back(std::string(trimmed(header.fields[i])), *column);
    }
  }
  return indexes;
}

bool blankRecord(const Record& record) {
  for (const std::string& field : record.fields) {
    if (!trimmed(field).empty()) return false;
  }
  return true;
}

std::string_view fieldOf(const Record& record, const std::optional<std::size_t>& index) {
  if (!index || *index >= record.fields.size()) return {};
  return trimmed(record.fields[*index]);
}

// The call of a record, where it is one: a date, a start and a length, and the units or the amount
// that the bill has, each as a spreadsheet writes it.
std::optional<BillCall> callOf(const Record& record, const ColumnIndexes& indexes) {
  const auto field = [&](BillColumn column) { return fieldOf(record, indexes[static_cast<std::size_t>(column)]); };
  const std::optional<std::int64_t> day = bill_text::dateOf(field(BillColumn::date));
  const std::optional<std::int64_t> clock = bill_text::clockOf(field(BillColumn::start));
  const std::optional<std::int64_t> length = bill_text::lengthOf(field(BillColumn::length));
  if (!day || !clock || !length) return std::nullopt;
  BillCall call;
  call.line = record.line;
  call.day = *day;
  call.startSecond = *clock;
  call.seconds = *length;
  if (indexes[static_cast<std::size_t>(BillColumn::units)]) {
    call.units = wholeOf(field(BillColumn::units));
    if (!call.units) return std::nullopt;
  }
  if (indexes[static_cast<std::size_t>(BillColumn::amount)]) {
    call.amount = bill_text::amountOf(field(BillColumn::amount));
    if (!call.amount) return std::nullopt;
  }
  call.number = numberDigits(field(BillColumn::number));
  return call;
}

// The first word of `text` that names the euro or a currency it replaced ("EUR" of "Betrag (EUR)",
// "DM" of "1,20 DM"); empty where none does. Words are cut at spaces, brackets and punctuation.
std::string currencyNamedIn(std::string_view text) {
  constexpr std::string_view kCuts = " \t()[]{}/:;,.=+-'\"0123456789";
  while (!text.empty()) {
    const std::size_t begin = text.find_first_not_of(kCuts);
    if (begin == std::string_view::npos) break;
    text.remove_prefix(begin);
    const std::string_view word = text.substr(0, text.find_first_of(kCuts));
    if (isEuro(word) || euroRateOf(word)) return std::string(word);
    text.remove_prefix(word.size());
  }
  return {};
}

// The currency of the bill's amounts: the one their column's header names, else the first that a
// field of their column below the header names beside its amount.
std::string billCurrencyOf(const Record& header, const ColumnIndexes& indexes, std::span<const Record> records) {
  const std::optional<std::size_t>& column = indexes[static_cast<std::size_t>(BillColumn::amount)];
  if (!column) return {};
  if (std::string named = currencyNamedIn(fieldOf(header, column)); !named.empty()) return named;
  for (const Record& record : records) {
    if (std::string named = currencyNamedIn(fieldOf(record, column)); !named.empty()) return named;
  }
  return {};
}

// The error of a header that lacks a column the comparison needs; empty where it has them all.
std::string missingColumn(const BillFile& bill, const ColumnIndexes& indexes) {
  std::string missing;
  for (BillColumn column : {BillColumn::date, BillColumn::start, BillColumn::length}) {
    if (indexes[static_cast<std::size_t>(column)]) continue;
    missing = concat({"no column of ", billColumnTitle(column), ": looked for ", billColumnNames(column)});
    break;
  }
  if (missing.empty() && !indexes[static_cast<std::size_t>(BillColumn::units)] &&
      !indexes[static_cast<std::size_t>(BillColumn::amount)]) {
    missing = concat({"no column of the units or the amount: looked for ", billColumnNames(BillColumn::units), ", ",
                      billColumnNames(BillColumn::amount)});
  }
  if (missing.empty()) return {};
  return concat({bill.path, ":", std::to_string(bill.headerLine), ": the header \"", printableText(bill.header),
                 "\" has ", missing});
}

// The text of the line that begins at the offset `begin` of the text, as written.
std::string lineText(std::string_view text, std::size_t begin) {
  std::string_view rest = text.substr(begin);
  rest = rest.substr(0, rest.find('\n'));
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  return std::string(rest);
}

}  // namespace

std::string_view billColumnTitle(BillColumn column) {
  return columnTable()[static_cast<std::size_t>(column)].title;
}

std::string billColumnNames(BillColumn column) {
  std::string names;
  for (std::string_view name : columnTable()[static_cast<std::size_t>(column)].names) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

std::string numberDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (isDigit(c)) digits += c;
  }
  return digits;
}

namespace bill_text {

std::optional<std::int64_t> lengthOf(std::string_view text) {
  const std::optional<std::vector<std::int64_t>> parts = numbersOf(text, ':');
  if (!parts || parts->size() > 3) return std::nullopt;
  std::int64_t seconds = 0;
  for (std::size_t i = 0; i < parts->size(); ++i) {
    // Behind the first part, minutes and seconds are below 60.
    if (i > 0 && (*parts)[i] >= 60) return std::nullopt;
    seconds = seconds * 60 + (*parts)[i];
  }
  return seconds;
}

std::optional<std::int64_t> dateOf(std::string_view text) {
  std::int64_t day = 0;
  std::int64_t month = 0;
  std::int64_t year = 0;
  std::optional<std::vector<std::int64_t>> parts;
  if ((parts = numbersOf(text, '.')) && parts->size() == 3) {
    day = (*parts)[0], month = (*parts)[1], year = (*parts)[2];
  } else if ((parts = numbersOf(text, '/')) && parts->size() == 3) {
    day = (*parts)[0], month = (*parts)[1], year = (*parts)[2];
  } else if ((parts = numbersOf(text, '-')) && parts->size() == 3 && text.find('-') == 4) {
    year = (*parts)[0], month = (*parts)[1], day = (*parts)[2];
  } else {
    return std::nullopt;
  }
  const std::size_t yearDigits = text.size() - text.find_last_of("./-") - 1;
  if (text.find('-') != 4 && yearDigits == 2) year += year < 70 ? 2000 : 1900;
  else if (text.find('-') != 4 && yearDigits != 4) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year > 9999) return std::nullopt;
  const std::int64_t days = civilDays(day, month, year);
  // A day past the month's end does not exist: 31.04 is no date.
  if (civilDate(days).month != month) return std::nullopt;
  return days;
}

std::optional<std::int64_t> clockOf(std::string_view text) {
  const std::optional<std::vector<std::int64_t>> parts = numbersOf(text, ':');
  if (!parts || parts->size() < 2 || parts->size() > 3) return std::nullopt;
  const std::int64_t hour = (*parts)[0];
  const std::int64_t minute = (*parts)[1];
  const std::int64_t second = parts->size() == 3 ? (*parts)[2] : 0;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return hour * 3600 + minute * 60 + second;
}

std::optional<double> amountOf(std::string_view text) {
  // A currency before or behind the number ("DM 1,20", "1,20 EUR", "1,20 €") is passed over.
  std::size_t first = 0;
  while (first < text.size() && !isDigit(text[first]) && text[first] != '-') ++first;
  std::size_t last = text.size();
  while (last > first && !isDigit(text[last - 1])) --last;
  const std::string_view number = text.substr(first, last - first);
  if (number.empty()) return std::nullopt;
  // The last point or comma is the decimal one; those before it group the thousands.
  const std::size_t decimal = number.find_last_of(".,");
  std::string plain;
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    if (isDigit(c) || (c == '-' && i == 0)) plain += c;
    else if (i == decimal) plain += '.';
    else if (c != '.' && c != ',' && c != '\'' && c != ' ') return std::nullopt;
  }
  if (plain.empty() || plain == "-" || plain.back() == '.') return std::nullopt;
  double value = 0.0;
  const auto [end, failure] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (failure != std::errc{} || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace bill_text

bool readBill(std::string_view text, BillFile& bill, std::string& error) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  bill.separator = separatorOf(text);
  const std::vector<Record> records = recordsOf(text, bill.separator);
  // The header is the first line that names a date column: a portal may write a title above it.
  std::size_t header = records.size();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (indexesOf(records[i])[static_cast<std::size_t>(BillColumn::date)]) {
      header = i;
      break;
    }
  }
  if (header == records.size()) {
    header = 0;
    while (header < records.size() && blankRecord(records[header])) ++header;
  }
  if (header == records.size()) {
    error = concat({bill.path, ": the bill is empty: its first line names its columns, such as Datum;Uhrzeit;Dauer;Betrag"});
    return false;
  }
  bill.headerLine = records[header].line;
  bill.header = lineText(text, records[header].begin);
  const ColumnIndexes indexes = indexesOf(records[header], &bill.repeatedColumns);
  error = missingColumn(bill, indexes);
  if (!error.empty()) return false;
  for (std::size_t c = 0; c < kBillColumnCount; ++c) {
    if (indexes[c]) bill.columnNames[c] = std::string(trimmed(records[header].fields[*indexes[c]]));
  }
  bill.currency = billCurrencyOf(records[header], indexes, std::span(records).subspan(header + 1));
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i == header || blankRecord(records[i])) continue;
    std::optional<BillCall> call = i > header ? callOf(records[i], indexes) : std::nullopt;
    if (call) {
      bill.calls.push_back(std::move(*call));
    } else {
      bill.passedOver.push_back(records[i].line);
      bill.passedOverTexts.push_back(lineText(text, records[i].begin));
    }
  }
  return true;
}

bool loadBill(const std::string& path, BillFile& bill, std::string& error) {
  bill.path = path;
  const auto failure = [&](std::string_view reason) {
    error = concat({"Bill file <", printableText(path), "> cannot be read: ", reason});
    return false;
  };
  // A file that ends, as every data file: no FIFO that nobody writes, no device, nothing of procfs; a
  // pipe named outright (--bill=<(...)) is read once.
  OpenFailure refused;
  struct stat status {};
  const int descriptor = openFileThatEnds(path, FileSource::named, refused, status);
  if (descriptor < 0) return failure(refused.reason);
  const ClosedAtEnd closing(descriptor);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure(std::strerror(errno));
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > kBillSizeLimit) {
      return failure(concat({"it holds more than ", std::to_string(kBillSizeLimit >> 20), " MiB, more than any bill needs"}));
    }
  }
  return readBill(text, bill, error);
}

}  // namespace telmony
