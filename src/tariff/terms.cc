#include "tariff/terms.h"

#include <cmath>

#include "base/scan.h"
#include "base/text.h"
#include "tariff/section.h"

namespace telmony {

namespace {

// Whole units are kept in 64 bits; far more than any month can use.
constexpr double kMostUnits = 1e15;

constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

}  // namespace

bool parseMoneyTermLine(const std::string& line, MoneyTerms& terms, DiagnosticList& diagnostics) {
  const std::string_view arguments = lineArguments(line);
  std::string word;
  double amount = 0.0;
  std::size_t amountEnd = 0;
  const ScanResult scan = scanText(arguments, "%s %lf%n", {&word, &amount, &amountEnd});
  // The amount must stand alone: "0,06" would otherwise be read as 0.
  const bool amountRead = scan.values == 2 && std::isfinite(amount) && amount >= 0.0 &&
                          (amountEnd >= arguments.size() || isBlank(arguments[amountEnd]));
  const std::string term = lowered(word);
  const bool units = term == kIncludedTerm || term == kMinimumTerm;
  const bool valid = amountRead && (term == kConnectionTerm || term == kPeriodTerm || term == kBudgetTerm ||
                                    (units && amount == std::floor(amount) && amount <= kMostUnits));
  if (!valid) {
    warnInvalidLine(diagnostics, DiagnosticKind::moneyTermLine, line);
    return false;
  }
  amount += 0.0;  // -0 is 0
  if (term == kConnectionTerm) terms.connectionFee = amount;
  if (term == kPeriodTerm) terms.periodFee = amount;
  if (term == kIncludedTerm) terms.includedUnits = static_cast<std::int64_t>(amount);
  if (term == kMinimumTerm) terms.minimumUnits = static_cast<std::int64_t>(amount);
  if (term == kBudgetTerm) terms.budget = amount;
  return true;
}

}  // namespace telmony
