// The month text, given as an argument and typed at the prompt. The first two bytes pick the
// current year of the machine, 1990 or later (an earlier clock would have its year completed
// like a short year); the rest is the text, and also the lines typed at the prompt.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "io/diagnostic_sink.h"
#include "run/month.h"

namespace telmony::fuzz {
namespace {

void requireReportMonth(const ReportMonth& month, int currentYear) {
  FUZZ_REQUIRE(month.month >= 1 && month.month <= 12);
  FUZZ_REQUIRE((month.year >= 1990 && month.year <= 2089) || month.year == currentYear);
}

// Standard input holding exactly these bytes.
std::FILE* inputOf(std::string_view bytes) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

}  // namespace
}  // namespace telmony::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony;
  using namespace telmony::fuzz;
  if (size < 2) return 0;
  const int currentYear = 1990 + (data[0] | data[1] << 8) % 300;
  const std::string_view bytes = textView(data + 2, size - 2);
  // A command-line argument holds no NUL byte.
  const std::string text(bytes.substr(0, bytes.find('\0')));

  // Standard output is captured and held to what the prompt may write: the question once per line
  // asked for, and one line end after the month that was accepted.
  if (monthTextIsValid(text)) {
    const ReportMonth month = reportMonthOf(text, currentYear);
    requireReportMonth(month, currentYear);
    static std::FILE* const nothingTyped = std::fopen("/dev/null", "r");
    std::optional<ReportMonth> selected;
    {
      CapturedOutput captured;
      DiagnosticSink sink;
      selected = selectReportMonth(text, nothingTyped, currentYear, 1, stdout, sink);
    }
    FUZZ_REQUIRE(selected && selected->month == month.month && selected->year == month.year);
    FUZZ_REQUIRE(CapturedOutput::text().empty());
  }

  std::FILE* input = inputOf(bytes);
  if (input == nullptr) return 0;
  std::optional<ReportMonth> typed;
  {
    CapturedOutput captured;
    DiagnosticSink sink;
    typed = selectReportMonth(std::nullopt, input, currentYear, 1, stdout, sink);
  }
  std::fclose(input);
  if (typed) requireReportMonth(*typed, currentYear);
  const std::string written = CapturedOutput::text();
  std::string_view out = written;
  constexpr std::string_view kPrompt = "Please enter month or month.year: ";
  std::size_t prompts = 0;
  while (out.starts_with(kPrompt)) {
    out.remove_prefix(kPrompt.size());
    ++prompts;
  }
  FUZZ_REQUIRE(prompts >= 1);
  FUZZ_REQUIRE(out == (typed ? "\n" : ""));
  return 0;
}
