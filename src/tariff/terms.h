// The money terms of a section: the lines whose key is "$", such as "$ connection 0.06".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostic.h"
#include "tariff/plan.h"

namespace telmony {

// The words of a money term line, as written after the "$" (compared after lowering).
inline constexpr std::string_view kConnectionTerm = "connection";  // a fee per connection
inline constexpr std::string_view kPeriodTerm = "period";          // a fee per month or period
inline constexpr std::string_view kIncludedTerm = "included";      // units that cost nothing
inline constexpr std::string_view kMinimumTerm = "minimum";        // units a connection costs at least
inline constexpr std::string_view kBudgetTerm = "budget";          // the most a month should cost
inline constexpr std::string_view kNumberTerm = "number";          // a telephone number of the host

// Parses a money term line (line end removed) into the terms: a known word and an amount that is a
// finite number of at least 0, followed by nothing or by white space; units (included, minimum) must
// be whole. A later line of the same word replaces an earlier one. A rejected line appends its
// warning and changes nothing; returns whether the line was accepted.
bool parseMoneyTermLine(const std::string& line, MoneyTerms& terms, DiagnosticList& diagnostics);

// An accepted money term line as read: its word (lowered), its amount as written, whether the
// amount counts units, and the text after the amount that the reading passes over (from its first
// character that is no blank, line end included). Nothing for a line that is not accepted.
struct MoneyTermText {
  std::string term;
  std::string amount;
  bool units = false;
  std::string after;
};
std::optional<MoneyTermText> moneyTermTextOf(const std::string& line);

// The telephone number of a "$ number NUMBER" line (line end removed), which names the host's number
// on an itemised bill: the text after the word, with a digit in it. Nothing for any other line.
std::optional<std::string> phoneNumberOf(const std::string& line);

}  // namespace telmony
