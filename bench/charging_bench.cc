// The minute-by-minute charging, in nanoseconds per charged minute, for a short connection and for
// the longest connection that one month can hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "accounting/charging.h"
#include "accounting/record.h"
#include "inputs.h"
#include "tariff/plan.h"

namespace {

using telmony::ConnectionRecord;
using telmony::HostUsage;
using telmony::TariffPlan;

constexpr std::int64_t kDay = 86400;

// The benchmark hosts' tariff, built directly rather than read from its section so that the
// charging is measured on its own: level a (90 s per unit) from 08:00 to 18:00 on working days,
// level b (240 s per unit) at all other times, on holidays and on special days of type a.
TariffPlan benchmarkPlan() {
  TariffPlan plan;
  plan.unitPrice = 0.12;
  plan.currency = "DM";
  plan.precision = 2;
  plan.levels[0] = {90.0, "Day rate"};
  plan.levels[1] = {240.0, "Night rate"};
  std::fill(plan.dayMaps.begin(), plan.dayMaps.end(), std::uint8_t{1});
  for (int weekday = 1; weekday <= 5; ++weekday) {
    const auto dayStart = plan.dayMaps.begin() + weekday * telmony::kMinutesPerDay;
    std::fill(dayStart + 8 * 60, dayStart + 18 * 60, std::uint8_t{0});
  }
  // 1 January, Good Friday and Easter Monday of 2026, 25 and 26 December; 24 December special.
  for (int day : {0, 92, 95, 358, 359}) plan.holidays[static_cast<std::size_t>(day)] = 1;
  plan.specialDays[357] = 1;
  return plan;
}

void chargeMinutes(benchmark::State& state, const ConnectionRecord& record) {
  const TariffPlan plan = benchmarkPlan();
  HostUsage usage;
  // Kept over the connections of the plan, as the log loop keeps it.
  telmony::Charger charger(plan);
  for (auto _ : state) {
    charger.charge(record, usage);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(usage);
  const auto minutes = static_cast<double>((record.endSecond - record.startSecond) / 60);
  state.counters["minutes"] = minutes;
  state.counters["per_minute"] =
      benchmark::Counter(minutes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(minutes));
}

// Tuesday 13 January 2026, 17:55:30 to 18:05:30: ten minutes across the change of level.
void BM_ChargeConnection_TenMinutes(benchmark::State& state) {
  const std::int64_t start = 2 * kDay + 17 * 3600 + 55 * 60 + 30;
  chargeMinutes(state, ConnectionRecord{start, start + 600, 12, 12});
}
BENCHMARK(BM_ChargeConnection_TenMinutes);

// Thursday 1 January 2026 00:00 to Saturday 31 January 00:00: 43,200 minutes, four weeks and more,
// through a holiday and both levels.
void BM_ChargeConnection_MonthLong(benchmark::State& state) {
  const std::int64_t start = 4 * kDay;
  chargeMinutes(state, ConnectionRecord{start, start + 30 * kDay, 0, 30});
}
BENCHMARK(BM_ChargeConnection_MonthLong);

// The connections of 4,096 generated log lines of the report month (as in the whole-program
// benchmark: 10 seconds to 30 minutes each), charged in turn: ns per connection.
void BM_ChargeConnection_GeneratedMonth(benchmark::State& state) {
  const TariffPlan plan = benchmarkPlan();
  const telmony::ReportDays reportDays =
      telmony::reportDaysOf({.month = telmony::bench::kReportMonth, .year = telmony::bench::kReportYear, .billingDay = 1});
  telmony::bench::Random random(1);
  std::vector<ConnectionRecord> records;
  while (records.size() < 4096) {
    ConnectionRecord record;
    if (telmony::parseConnectionLine(telmony::bench::connectionLine(random), record, reportDays)) {
      records.push_back(record);
    }
  }
  HostUsage usage;
  telmony::Charger charger(plan);
  std::size_t next = 0;
  for (auto _ : state) {
    charger.charge(records[next], usage);
    next = (next + 1) & (records.size() - 1);
  }
  benchmark::DoNotOptimize(usage);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChargeConnection_GeneratedMonth);

}  // namespace
