// What one refresh of the live waveform and spectrum windows costs, painted off screen:
// - an A/D capture of 2 x 2000 samples shown in the A/D FFT panel: both spectra, the
//   waveforms with their correlation, and both charts repainted (a capture arrives every
//   100 ms, so 5 ms is 5 % of a core);
// - the history spectrum: 2048 values through the 4096-point transform and a repaint.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/support/offscreen_bench_main.h"
#include "comm/target_data_mgr.h"
#include "toolkit/db_notify.h"
#include "views/graph_a2d_data.h"
#include "views/graph_a2d_fft.h"
#include "views/view_a2d_fft.h"
#include "views/view_hist_fft.h"

namespace {

std::vector<std::int16_t> Burst(std::size_t n, double delay) {
  std::vector<std::int16_t> samples(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) - n / 2.0 - delay;
    samples[i] = static_cast<std::int16_t>(2000 * std::exp(-t * t / 2e5) *
                                           std::sin(2 * std::numbers::pi * t / 50));
  }
  return samples;
}

void A2dRefresh(benchmark::State& state) {
  CTargetDataMgr data;
  data.SetA2dData(0, 0x4000, Burst(2000, 0));
  data.SetA2dData(1, 0x4000, Burst(2000, 7));
  CViewA2dFft panel;
  panel.resize(800, 500);
  panel.show();
  panel.WaveGraph()->OnAppStartup();
  panel.WaveGraph()->OnContextCommand(CGraphA2dData::kCmdShowCorrelation);
  for (auto _ : state) {
    panel.FftGraph()->OnDbNotify(kDbNotifyAdWaveform, 0);
    panel.WaveGraph()->OnDbNotify(kDbNotifyAdWaveform, 0);
    panel.FftGraph()->repaint();
    panel.WaveGraph()->repaint();
  }
}
BENCHMARK(A2dRefresh)->Unit(benchmark::kMillisecond);

void HistFftRefresh(benchmark::State& state) {
  CTargetDataMgr data;
  std::vector<float> history(2048);
  for (std::size_t i = 0; i < history.size(); ++i)
    history[i] = static_cast<float>(100 + 5 * std::sin(2 * std::numbers::pi * i / 37.0));
  data.SetHistData(0, history);
  CViewHistFft panel;
  panel.resize(600, 320);
  panel.show();
  for (auto _ : state) {
    panel.OnDbNotify(kDbNotifyHistory, 0);
    panel.Graph()->repaint();
  }
}
BENCHMARK(HistFftRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return link_bench::RunOffscreenBenchmarks(argc, argv); }
