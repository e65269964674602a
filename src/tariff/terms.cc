#include "tariff/terms.h"

#include <algorithm>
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

namespace {

// A money term line read by its rule: the word, the amount and where the amount ends in the
// arguments; nothing where the line is not accepted.
struct ReadTerm {
  std::string term;
  double amount = 0.0;
  std::string_view arguments;
  std::size_t amountEnd = 0;
};

std::optional<ReadTerm> readMoneyTerm(const std::string& line) {
  // A number is no amount: "030 / 1234" is read whole.
  if (phoneNumberOf(line)) {
    return ReadTerm{.term = std::string(kNumberTerm), .amount = 0.0, .arguments = lineArguments(line),
                    .amountEnd = lineArguments(line).size()};
  }
  ReadTerm read;
  read.arguments = lineArguments(line);
  std::string word;
  const ScanResult scan = scanText(read.arguments, "%s %lf%n", {&word, &read.amount, &read.amountEnd});
  // The amount must stand alone: "0,06" would otherwise be read as 0.
  const bool amountRead = scan.values == 2 && std::isfinite(read.amount) && read.amount >= 0.0 &&
                          (read.amountEnd >= read.arguments.size() || isBlank(read.arguments[read.amountEnd]));
  read.term = lowered(word);
  const bool units = read.term == kIncludedTerm || read.term == kMinimumTerm;
  const bool valid =
      amountRead && (read.term == kConnectionTerm || read.term == kPeriodTerm || read.term == kBudgetTerm ||
                     (units && read.amount == std::floor(read.amount) && read.amount <= kMostUnits));
  if (!valid) return std::nullopt;
  return read;
}

}  // namespace

bool parseMoneyTermLine(const std::string& line, MoneyTerms& terms, DiagnosticList& diagnostics) {
  std::optional<ReadTerm> read = readMoneyTerm(line);
  if (!read) {
    warnInvalidLine(diagnostics, DiagnosticKind::moneyTermLine, line);
    return false;
  }
  const double amount = read->amount + 0.0;  // -0 is 0
  const std::string& term = read->term;
  if (term == kConnectionTerm) terms.connectionFee = amount;
  if (term == kPeriodTerm) terms.periodFee = amount;
  if (term == kIncludedTerm) terms.includedUnits = static_cast<std::int64_t>(amount);
  if (term == kMinimumTerm) terms.minimumUnits = static_cast<std::int64_t>(amount);
  if (term == kBudgetTerm) terms.budget = amount;
  return true;
}

std::optional<std::string> phoneNumberOf(const std::string& line) {
  const std::string_view arguments = lineArguments(line);
  constexpr std::string_view kBlanks = " \t\v\f\r\n";
  const std::size_t wordStart = arguments.find_first_not_of(kBlanks);
  if (wordStart == std::string_view::npos) return std::nullopt;
  const std::size_t wordEnd = std::min(arguments.find_first_of(kBlanks, wordStart), arguments.size());
  if (lowered(arguments.substr(wordStart, wordEnd - wordStart)) != kNumberTerm) return std::nullopt;
  std::string_view number = arguments.substr(wordEnd);
  while (!number.empty() && isBlank(number.front())) number.remove_prefix(1);
  while (!number.empty() && isBlank(number.back())) number.remove_suffix(1);
  if (number.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
  return std::string(number);
}

std::optional<MoneyTermText> moneyTermTextOf(const std::string& line) {
  const std::optional<ReadTerm> read = readMoneyTerm(line);
  if (!read) return std::nullopt;
  MoneyTermText text;
  text.term = read->term;
  text.units = read->term == kIncludedTerm || read->term == kMinimumTerm;
  // The word, blanks, the amount: the amount begins after the blanks that end the word.
  constexpr std::string_view kBlanks = " \t\v\f\r\n";
  const std::string_view arguments = read->arguments;
  const std::size_t wordEnd = arguments.find_first_of(kBlanks, arguments.find_first_not_of(kBlanks));
  const std::size_t amountStart = arguments.find_first_not_of(kBlanks, wordEnd);
  std::size_t after = read->amountEnd;
  while (after < arguments.size() && isBlank(arguments[after])) ++after;
  text.amount = std::string(arguments.substr(amountStart, read->amountEnd - amountStart));
  text.after = std::string(arguments.substr(after));
  return text;
}

}  // namespace telmony
