// What one history block costs the communication worker while a Kavix run collects (the
// handler runs under the data object's lock and must return at once), and what building
// and checking a ".kavixini" file costs.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "tools/kavix_init_record.h"
#include "tools/kavix_run.h"

namespace {

class NullSink : public KavixRunSink {
 public:
  void SetOutput(std::uint16_t) override {}
  void SetOutputOverride(bool) override {}
  void SetControlBlock(bool) override {}
  void ShowStatus(const std::string&, KavixStatusColour) override {}
  void ShowOutputCode(std::uint16_t) override {}
  void ShowProgress(int) override {}
  void Finished(bool) override {}
};

// Blocks of state.range(0) samples at a flow that never reaches the ceiling: every block
// past the first eleven samples of a step computes a mean, the costly case.
void BM_KavixHistoryBlock(benchmark::State& state) {
  NullSink sink;
  KavixRun run(sink);
  const std::vector<float> block(static_cast<std::size_t>(state.range(0)), 5.0f);
  run.Start(1e9, 0.0f);
  for (auto _ : state) {
    if (run.Phase() == KavixPhase::kDone) run.Start(1e9, 0.0f);
    benchmark::DoNotOptimize(run.OnHistoryBlock(block.data(), static_cast<int>(block.size())));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KavixHistoryBlock)->Arg(8)->Arg(128);

void BM_KavixFileRoundTrip(benchmark::State& state) {
  std::vector<KavixRunPoint> points;
  for (int i = 0; i < 128; ++i) points.push_back({static_cast<std::uint16_t>(32 * i), 1.0 + i});
  const KavixInitRecord record = KavixInitRecord::FromPoints(points, 46000.0);
  for (auto _ : state) {
    const auto file = EncodeKavixFile(record);
    benchmark::DoNotOptimize(DecodeKavixFile(file));
  }
}
BENCHMARK(BM_KavixFileRoundTrip);

}  // namespace

BENCHMARK_MAIN();
