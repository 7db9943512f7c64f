// The delay estimate of two 2000-sample captures (lags -40 to 40, four-fold oversampling),
// a transmit burst pair synthesised into its record, and what the transmit waveform page
// does on every keystroke: the burst synthesised again and its autocorrelation for the
// chart (40 us, the longest burst the page creates, and the longest import, 2000 samples).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "toolkit/a2d_correlation.h"
#include "toolkit/correlation_estimator.h"
#include "tools/tx_waveform.h"
#include "tools/tx_waveform_editor.h"

namespace {

std::vector<std::int16_t> Capture(int delay) {
  std::vector<std::int16_t> out(2000);
  for (int i = 0; i < 2000; ++i) {
    const double t = i - 1000.0 - delay;
    out[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(20000 * std::exp(-t * t / 5000.0) * std::cos(t * 0.4));
  }
  return out;
}

void BM_CorrelationDelayEstimate(benchmark::State& state) {
  const std::vector<std::int16_t> up = Capture(0);
  const std::vector<std::int16_t> down = Capture(3);
  CorrelationEstimator estimator(4, -40, 40);
  for (auto _ : state) {
    estimator.Correlate(up, down);
    int reference = 0;
    benchmark::DoNotOptimize(estimator.EstimateDelay(reference, DelayMethod::kBalance));
    benchmark::DoNotOptimize(estimator.EstimateDelay(reference, DelayMethod::kCentroid));
  }
}
BENCHMARK(BM_CorrelationDelayEstimate)->Unit(benchmark::kMicrosecond);

void BM_TxWaveformSynthesisAndRecord(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CreateDefaultTxWaveformRecord(1000));
}
BENCHMARK(BM_TxWaveformSynthesisAndRecord)->Unit(benchmark::kMicrosecond);

void BM_TxWaveformPageRefresh(benchmark::State& state) {
  TxBurst burst;
  burst.params = DefaultCoarseParams(1000);
  burst.params.durationUs = 40;
  burst.params.source = state.range(0) == 0 ? 0 : 1;
  burst.imported.assign(static_cast<std::size_t>(state.range(0)), 127);
  for (std::size_t i = 0; i < burst.imported.size(); i += 7) burst.imported[i] = 254;
  A2dCorrelation correlation(128);
  for (auto _ : state) {
    burst.Synthesize();
    benchmark::DoNotOptimize(correlation.Compute(burst.Current(), burst.Current()));
  }
  state.SetLabel(std::to_string(burst.Current().size()) + " samples");
}
BENCHMARK(BM_TxWaveformPageRefresh)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
