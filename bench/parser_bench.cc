// The log-line parser, in nanoseconds per line: the kinds of line that a host log holds, and a
// mix of generated lines of the report month, the same as the whole-program log. The report
// month's days are worked out once, as the log loop does for every host.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "accounting/record.h"
#include "inputs.h"

namespace {

using telmony::ConnectionRecord;
using telmony::parseConnectionLine;

const telmony::ReportDays kReportDays = telmony::reportDaysOf({.month = telmony::bench::kReportMonth, .year = telmony::bench::kReportYear, .billingDay = 1});

void BM_ParseConnectionLine(benchmark::State& state, std::string_view line) {
  ConnectionRecord record;
  for (auto _ : state) {
    benchmark::DoNotOptimize(line);
    const bool accepted = parseConnectionLine(line, record, kReportDays);
    benchmark::DoNotOptimize(accepted);
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations());
}

// The usual line of a short connection.
BENCHMARK_CAPTURE(BM_ParseConnectionLine, typical,
                  std::string_view("DATE 14.01.2026 START 17:55:30 END 18:05:30 DURATION 10 min, 0 sec\n"));
// Rolls over midnight.
BENCHMARK_CAPTURE(BM_ParseConnectionLine, across_midnight,
                  std::string_view("DATE 30.01.2026 START 23:59:30 END 00:01:00 DURATION 1 min, 30 sec\n"));
// Gets 29 days from the duration rule.
BENCHMARK_CAPTURE(BM_ParseConnectionLine, month_long,
                  std::string_view("DATE 01.01.2026 START 00:00:00 END 00:00:00 DURATION 43200 min, 0 sec\n"));
// The fields in reverse order with other text between and around them: the keyword search has
// to look at the whole line for every field.
BENCHMARK_CAPTURE(BM_ParseConnectionLine, reordered_with_text,
                  std::string_view("ppp0 to bench (28800 bps): DURATION 10 min, 0 sec; END 18:05:30; START 17:55:30; "
                                   "DATE 14.01.2026; 1732 bytes in, 20815 bytes out\n"));
// One-digit fields, as some dial-up programs write them.
BENCHMARK_CAPTURE(BM_ParseConnectionLine, one_digit_fields,
                  std::string_view("DATE 4.1.2026 START 7:5:3 END 7:15:3 DURATION 10 min, 0 sec\n"));
// A connection of the month after the report month: fully parsed, then refused by its day.
BENCHMARK_CAPTURE(BM_ParseConnectionLine, other_month,
                  std::string_view("DATE 14.02.2026 START 17:55:30 END 18:05:30 DURATION 10 min, 0 sec\n"));
// A line of another kind: no keyword at all.
BENCHMARK_CAPTURE(BM_ParseConnectionLine, no_keyword,
                  std::string_view("--- log restarted, modem reset (ATZ) ---\n"));

// Generated lines of the report month, taken in turn, so that no branch sees the same line twice
// in a row.
void BM_ParseConnectionLine_GeneratedMonth(benchmark::State& state) {
  telmony::bench::Random random(1);
  std::vector<std::string> lines;
  for (int i = 0; i < 4096; ++i) lines.push_back(telmony::bench::connectionLine(random));
  ConnectionRecord record;
  std::size_t next = 0;
  for (auto _ : state) {
    const bool accepted = parseConnectionLine(lines[next], record, kReportDays);
    benchmark::DoNotOptimize(accepted);
    benchmark::DoNotOptimize(record);
    next = (next + 1) & (lines.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseConnectionLine_GeneratedMonth);

}  // namespace
