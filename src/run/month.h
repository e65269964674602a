// The month of the report: from the command line or from a prompt.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "base/month.h"

namespace telmony {

// True when the text is a valid month or month.year; otherwise prints
// "\nError: Invalid <word>: <text>\n" and returns false. `word` is "parameter" or "input".
bool validateMonthText(const std::string& text, const char* word);

// The year of today's date on the machine's local calendar.
int currentLocalYear();

// The month of the given text or, without one, prompts on standard output and reads lines of
// `input` until one is valid. Returns nothing, after "\nError: No month entered.\n", when
// `input` ends first.
// The prompt goes to `promptStream`: standard output, or the error stream where standard output
// holds a document.
std::optional<ReportMonth> selectReportMonth(const std::optional<std::string>& text, std::FILE* input,
                                             int currentYear, std::FILE* promptStream = stdout);

}  // namespace telmony
