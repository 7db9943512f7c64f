// How closely WaitUntil keeps a 10 ms frame gap, and what the processor pays for it.
#include <time.h>

#include <algorithm>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "platform/clock.h"

namespace {

std::int64_t ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

// One iteration is 1000 gaps of 10 ms, each measured from the end of the previous one as
// the transaction layer does. Counters: mean and worst lateness past the deadline (us),
// earliest (negative would be a short gap), and CPU time as a share of the wall time.
void BM_WaitUntilTenMsGaps(benchmark::State& state) {
  constexpr int kGaps = 1000;
  constexpr std::int64_t kGap = 10'000;
  for (auto _ : state) {
    std::int64_t total = 0, worst = 0, earliest = INT64_MAX;
    const std::int64_t cpu0 = ThreadCpuMicros();
    const std::int64_t wall0 = platform::Now();
    for (int i = 0; i < kGaps; ++i) {
      const std::int64_t deadline = platform::Now() + kGap;
      platform::WaitUntil(deadline);
      const std::int64_t late = platform::Now() - deadline;
      total += late;
      worst = std::max(worst, late);
      earliest = std::min(earliest, late);
    }
    const double wall = static_cast<double>(platform::Now() - wall0);
    state.counters["mean_late_us"] = static_cast<double>(total) / kGaps;
    state.counters["max_late_us"] = static_cast<double>(worst);
    state.counters["min_late_us"] = static_cast<double>(earliest);
    state.counters["cpu_share_pct"] = 100.0 * static_cast<double>(ThreadCpuMicros() - cpu0) / wall;
  }
}
BENCHMARK(BM_WaitUntilTenMsGaps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// For comparison: a plain busy wait over 100 of the same gaps.
void BM_BusyWaitTenMsGaps(benchmark::State& state) {
  constexpr int kGaps = 100;
  for (auto _ : state) {
    const std::int64_t cpu0 = ThreadCpuMicros();
    const std::int64_t wall0 = platform::Now();
    for (int i = 0; i < kGaps; ++i) {
      const std::int64_t deadline = platform::Now() + 10'000;
      while (platform::Now() < deadline) {
      }
    }
    state.counters["cpu_share_pct"] = 100.0 * static_cast<double>(ThreadCpuMicros() - cpu0) /
                                      static_cast<double>(platform::Now() - wall0);
  }
}
BENCHMARK(BM_BusyWaitTenMsGaps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
