// The section reader on the benchmark hosts' section: the per-host cost of reading a tariff.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "inputs.h"
#include "tariff/plan.h"
#include "tariff/section.h"

namespace {

// What every host pays before its section is read, for comparison: a fresh plan.
void BM_FreshTariffPlan(benchmark::State& state) {
  for (auto _ : state) {
    telmony::TariffPlan plan;
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_FreshTariffPlan);

// A fresh plan and its section, up to and including the next section's header, as the run
// sequence does for every host.
void BM_ReadTariffSection(benchmark::State& state) {
  std::vector<std::string> lines = telmony::bench::sectionBodyLines();
  lines.push_back("[next host]\n");
  const std::span<const std::string> section(lines);
  for (auto _ : state) {
    telmony::TariffPlan plan;
    telmony::DiagnosticList diagnostics;
    const std::size_t consumed = telmony::readTariffSection(section, plan, telmony::bench::kReportYear, diagnostics);
    benchmark::DoNotOptimize(consumed);
    benchmark::DoNotOptimize(plan);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_ReadTariffSection);

}  // namespace
