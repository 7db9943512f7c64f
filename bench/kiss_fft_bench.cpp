// The spectrum views transform a 4096-sample waveform and scale it for the graph on every
// refresh; the filtered view adds the inverse and the scaling back to samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "toolkit/zm_kiss_fft.h"

namespace {

constexpr int kN = 4096;

std::vector<short> Waveform() {
  std::vector<short> wave(kN);
  for (int i = 0; i < kN; ++i)
    wave[i] = static_cast<short>(12000 * std::sin(i * 0.05) + 3000 * std::sin(i * 0.71));
  return wave;
}

void BM_SpectrumOfWaveform(benchmark::State& state) {
  CZmKissFft fft(kN);
  std::vector<short> wave = Waveform();
  std::vector<std::int32_t> magnitudes(kN / 2 + 1);
  for (auto _ : state) {
    fft.SetTimeData(wave.data(), kN);
    fft.Transform(FftDirection::kForward);
    fft.GetMagnitudes(magnitudes, 20000);
    benchmark::DoNotOptimize(magnitudes.data());
  }
}
BENCHMARK(BM_SpectrumOfWaveform);

void BM_FilterRoundTrip(benchmark::State& state) {
  CZmKissFft fft(kN);
  std::vector<short> wave = Waveform();
  std::vector<std::int16_t> samples(kN);
  for (auto _ : state) {
    fft.SetTimeData(wave.data(), kN);
    fft.Transform(FftDirection::kForward);
    for (int bin = 200; bin < kN / 2 + 1; ++bin) fft.FrequencyData()[bin] = {0, 0};
    fft.Transform(FftDirection::kInverse);
    fft.GetTimeSamples(samples, 20000);
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK(BM_FilterRoundTrip);

}  // namespace

BENCHMARK_MAIN();
