// The month of the report: from the command line or from a prompt.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace telmony {

struct ReportMonth {
  int month = 1;  // 1 to 12
  int year = 0;   // four digits
};

// True when the text is a valid month or month.year; otherwise prints
// "\nError: Invalid <word>: <text>\n" and returns false. `word` is "parameter" or "input".
bool validateMonthText(const std::string& text, const char* word);

// The report month of a text that passed validateMonthText, completing a missing or short year.
ReportMonth reportMonthOf(const std::string& text, int currentYear);

// The year of today's date on the machine's local calendar.
int currentLocalYear();

// The month of the given text or, without one, prompts on standard output and reads lines of
// `input` until one is valid. Returns nothing, after "\nError: No month entered.\n", when
// `input` ends first.
std::optional<ReportMonth> selectReportMonth(const std::optional<std::string>& text, std::FILE* input,
                                             int currentYear);

}  // namespace telmony
