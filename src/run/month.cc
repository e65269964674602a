/*
 * Yields the month of a report from a given text or, without one, from lines typed at a prompt. A
 * given text goes straight to reportMonthOf and is not checked in selectReportMonth, while a typed
 * line has to pass validateMonthText first and a refused one leads to another prompt. The current
 * year comes in as an argument, so the prompt itself never looks at the clock.
 */
#include "run/month.h"

#include <cstdio>
#include <ctime>
#include <cstdint>
#include <optional>
#include <string>

#include "accounting/clock_change.h"
#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"
#include "io/console.h"
#include "io/system_time.h"

namespace telmony {

namespace {

// One line of `input` of any length, without its line feed and a carriage return directly
// before it. Nothing when the input has ended (or fails) before a single character.
std::optional<std::string> readInputLine(std::FILE* input) {
  std::string line;
  bool readAny = false;
  for (;;) {
    // The result stays an int until EOF is ruled out: as a char, the byte 0xFF could be taken for
    // the end of input.
    const int c = std::getc(input);
    if (c == EOF) break;
    // Tells an empty line from the end of input: "\n" gives an empty string, no character at all
    // gives nothing.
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

bool validateMonthText(const std::string& text, DiagnosticKind kind, DiagnosticSink& sink) {
  if (monthTextIsValid(text)) return true;
  sink.report(diagnosticOf(kind, text));
  return false;
}

std::string partlyReadMonthText(const std::string& text, const ReportMonth& month) {
  const std::string unread = unreadMonthText(text);
  // Also true of an empty rest, so blanks after the month cause no remark.
  if (unread.find_first_not_of(" \t\n\v\f\r") == std::string::npos) return {};
  return formatText("month '%s' is read as %02d.%04d: '%s' is not read (a month of another year is written "
                    "month.year, such as 4.98)",
                    text.c_str(), month.month, month.year, unread.c_str());
}

int currentLocalYear() {
  const std::int64_t moment = systemTime().now();
  if (const std::optional<TimeZone> zone = systemTimeZone()) {
    // The offset is added before the division, so that the day changes at local midnight, and
    // floorDiv rounds down for moments before 1970 too.
    return static_cast<int>(civilDate(floorDiv(moment + clockOffsetAt(*zone, moment), kSecondsPerDay)).year);
  }
  const auto now = static_cast<std::time_t>(moment);
  std::tm broken{};
  if (localtime_r(&now, &broken) == nullptr && gmtime_r(&now, &broken) == nullptr) return 1970;
  return broken.tm_year + 1900;
}

std::optional<ReportMonth> selectReportMonth(const std::optional<std::string>& text, std::FILE* input,
                                             int currentYear, int billingDay, std::FILE* promptStream,
                                             DiagnosticSink& sink) {
  if (text) return reportMonthOf(*text, currentYear, billingDay);
  const auto say = [promptStream](const char* words) {
    if (promptStream == stdout) {
      printOut("%s", words);
    } else {
      printError("%s", words);
    }
  };
  for (;;) {
    say("Please enter month or month.year: ");
    // The prompt has no line feed, so buffered output could hold it back while the read waits.
    flushOut();
    std::optional<std::string> line = readInputLine(input);
    if (!line) {
      sink.report(diagnosticOf(DiagnosticKind::noMonthEntered, {}));
      return std::nullopt;
    }
    // The line is a C text: whatever follows a NUL byte is not part of it.
    line->resize(std::char_traits<char>::length(line->c_str()));
    if (validateMonthText(*line, DiagnosticKind::invalidMonthInput, sink)) {
      say("\n");
      return reportMonthOf(*line, currentYear, billingDay);
    }
  }
}

}  // namespace telmony
