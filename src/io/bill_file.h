// The provider's itemised bill: a CSV file with a header row and a line per call, as a provider's
// portal exports it and a spreadsheet writes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telmony {

// One call of the bill, as it bills it.
struct BillCall {
  std::size_t line = 0;          // its line in the file, from 1
  std::int64_t day = 0;          // its date, in days since 1 January 1970
  std::int64_t startSecond = 0;  // its start, in seconds of the day
  std::int64_t seconds = 0;      // its length
  std::optional<std::int64_t> units;
  std::optional<double> amount;
  std::string number;  // the number it was billed to, digits alone, where the bill names numbers

  // Its start in seconds since 1 January 1970 00:00, on the bill's clock.
  std::int64_t start() const { return day * 86400 + startSecond; }
};

// What each column of a bill is, and the names the reader looks for.
enum class BillColumn { date, start, length, units, amount, number };
inline constexpr std::size_t kBillColumnCount = 6;

// "the date", "the start", ... as messages name what a column holds.
std::string_view billColumnTitle(BillColumn column);
// "date, Datum": the header names of a column, as messages list them.
std::string billColumnNames(BillColumn column);

struct BillFile {
  std::string path;
  char separator = ',';
  std::size_t headerLine = 0;  // from 1
  std::string header;          // as written
  // Per column, its header name as written; empty where the bill has no such column.
  std::array<std::string, kBillColumnCount> columnNames{};
  // The currency the bill names for its amounts, as written: in the header of their column ("Betrag
  // (EUR)", "Amount in DM") or beside the amounts ("1,20 DM", "€ 0,61"), the first of the euro or of a
  // currency it replaced; empty where it names none.
  std::string currency;
  std::vector<BillCall> calls;         // in the order of the file
  std::vector<std::size_t> passedOver;  // the lines that are not calls (a sum, a page footer)
  std::vector<std::string> passedOverTexts;  // their texts, as written
  // The header names of columns passed over because a column before them has a name of the same
  // kind ("Preis" after "Betrag"), each with the kind.
  std::vector<std::pair<std::string, BillColumn>> repeatedColumns;

  bool has(BillColumn column) const { return !columnNames[static_cast<std::size_t>(column)].empty(); }
};

// Reads a bill from its text. False with `error` ("bill.csv:1: the header ... has no column of the
// start: looked for time, start, Uhrzeit, Beginn") where a column the comparison needs cannot be found.
bool readBill(std::string_view text, BillFile& bill, std::string& error);

// The largest bill that is read: it is kept in memory whole.
inline constexpr std::size_t kBillSizeLimit = std::size_t{64} << 20;

// Reads the bill of `path`. False with `error` where the file cannot be read (it is no file that ends,
// such as a device or a FIFO that nobody writes, or holds more than kBillSizeLimit bytes) or its
// columns not found.
bool loadBill(const std::string& path, BillFile& bill, std::string& error);

// A number as the comparison compares numbers: its digits alone ("0191 / 011-2" is "01910112").
std::string numberDigits(std::string_view text);

// The parts of a bill's line, read as a spreadsheet writes them: exposed for the tests.
namespace bill_text {
// A length in seconds: "95", "1:35" or "0:01:35".
std::optional<std::int64_t> lengthOf(std::string_view text);
// A date "DD.MM.YYYY", "DD.MM.YY", "YYYY-MM-DD" or "DD/MM/YYYY", in days since 1 January 1970.
std::optional<std::int64_t> dateOf(std::string_view text);
// A clock "HH:MM:SS" or "HH:MM", in seconds of the day.
std::optional<std::int64_t> clockOf(std::string_view text);
// An amount with a decimal point or comma ("1,20", "1.234,56", "0.12 DM").
std::optional<double> amountOf(std::string_view text);
}  // namespace bill_text

}  // namespace telmony
