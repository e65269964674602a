#include "run/month.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include "run/console.h"

namespace telmony {

namespace {

// What "%d.%d" makes of a month text.
struct MonthScan {
  int count = 0;  // numbers read: 0, 1 or 2
  int month = 0;
  int year = 0;
};

// The outcome of one "%d" conversion, walked over without converting.
struct IntField {
  bool converted = false;  // digits were found
  bool fits = true;        // their value fits an int
};

// Walks over the characters that one "%d" conversion consumes at `text` and leaves `text`
// behind them.
IntField walkIntField(const char*& text) {
  IntField field;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  // The magnitude is held against the limit of its sign after every digit, so it never
  // overflows itself.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  while (std::isdigit(static_cast<unsigned char>(*text))) {
    field.converted = true;
    if (field.fits) {
      magnitude = magnitude * 10 + (*text - '0');
      if (magnitude > limit) field.fits = false;
    }
    ++text;
  }
  return field;
}

// True when every number that "%d.%d" converts in `text` fits an int. The scan ends at the first
// conversion without digits and at anything but a point directly behind the month, so numbers
// past that point are never looked at.
bool scannedNumbersFit(const char* text) {
  const IntField month = walkIntField(text);
  if (!month.fits) return false;
  if (!month.converted || *text != '.') return true;
  ++text;
  return walkIntField(text).fits;
}

// The formatted scan "%d.%d" of the text, seen as a C text. A number too large for an int makes
// the whole text unusable (count 0) instead of giving an undefined value.
MonthScan scanMonthText(const std::string& text) {
  MonthScan scan;
  if (!scannedNumbersFit(text.c_str())) return scan;
  const int count = std::sscanf(text.c_str(), "%d.%d", &scan.month, &scan.year);
  scan.count = count > 0 ? count : 0;
  return scan;
}

bool monthTextIsValid(const MonthScan& scan) {
  if (scan.count < 1 || scan.month < 1 || scan.month > 12) return false;
  if (scan.count == 1) return true;
  return (scan.year >= 1 && scan.year <= 189) || (scan.year >= 1991 && scan.year <= 2089);
}

// One line of `input` of any length, without its line feed and a carriage return directly
// before it. Nothing when the input has ended (or fails) before a single character.
std::optional<std::string> readInputLine(std::FILE* input) {
  std::string line;
  bool readAny = false;
  for (;;) {
    const int c = std::getc(input);
    if (c == EOF) break;
    readAny = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!readAny) return std::nullopt;
  return line;
}

}  // namespace

bool validateMonthText(const std::string& text, const char* word) {
  if (monthTextIsValid(scanMonthText(text))) return true;
  printError("\nError: Invalid %s: <%s>\n", word, text.c_str());
  return false;
}

ReportMonth reportMonthOf(const std::string& text, int currentYear) {
  const MonthScan scan = scanMonthText(text);
  ReportMonth result;
  result.month = scan.month;
  result.year = scan.count >= 2 ? scan.year : currentYear;
  if (result.year < 90) result.year += 2000;
  if (result.year < 1990) result.year += 1900;
  return result;
}

int currentLocalYear() {
  const std::time_t now = std::time(nullptr);
  std::tm broken{};
  if (localtime_r(&now, &broken) == nullptr && gmtime_r(&now, &broken) == nullptr) return 1970;
  return broken.tm_year + 1900;
}

std::optional<ReportMonth> selectReportMonth(const std::optional<std::string>& text, std::FILE* input,
                                             int currentYear) {
  if (text) return reportMonthOf(*text, currentYear);
  for (;;) {
    printOut("Please enter month or month.year: ");
    flushOut();
    std::optional<std::string> line = readInputLine(input);
    if (!line) {
      printError("\nError: No month entered.\n");
      return std::nullopt;
    }
    // The line is a C text: whatever follows a NUL byte is not part of it.
    line->resize(std::char_traits<char>::length(line->c_str()));
    if (validateMonthText(*line, "input")) {
      printOut("\n");
      return reportMonthOf(*line, currentYear);
    }
  }
}

}  // namespace telmony
