// The month of the report: from the command line or from a prompt.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "base/diagnostic.h"
#include "base/month.h"
#include "io/diagnostic_sink.h"

namespace telmony {

// True when the text is a valid month or month.year; otherwise reports a diagnostic of `kind`
// (invalidMonthArgument or invalidMonthInput) and returns false.
bool validateMonthText(const std::string& text, DiagnosticKind kind, DiagnosticSink& sink);

// How a month text of which "%d.%d" leaves something unread (such as "04/2001", read as April of the
// current year) is read: "month '04/2001' is read as 04.2027: '/2001' is not read (...)". Empty where
// the text is read whole.
std::string partlyReadMonthText(const std::string& text, const ReportMonth& month);

// The year of today's date on the machine's local calendar.
int currentLocalYear();

// The month (or the billing period from `billingDay`) of the given text or, without one, prompts on standard output and reads lines of
// `input` until one is valid. Returns nothing, after the diagnostic noMonthEntered, when `input`
// ends first.
// The prompt goes to `promptStream`: standard output, or the error stream where standard output
// holds a document.
std::optional<ReportMonth> selectReportMonth(const std::optional<std::string>& text, std::FILE* input,
                                             int currentYear, int billingDay, std::FILE* promptStream,
                                             DiagnosticSink& sink);

}  // namespace telmony
