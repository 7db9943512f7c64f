// What one history reply costs with the default history of 10 000 samples filtered over
// 20: the data object scrolling 5 new samples in and filtering them (the worker's share),
// and with the control-flow view open, the history chart taking the new history on its
// notification as well (the user interface's share; its repaint follows at the display's
// pace and is not counted). The instrument sends such a reply many times a second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/offscreen_bench_main.h"
#include "comm/target_data_mgr.h"
#include "toolkit/db_notify.h"
#include "views/view_ctrl_flow.h"

namespace {

constexpr int kFilterLength = 20;
constexpr std::size_t kReplySamples = 5;

// Fills the history once, then sends replies of kReplySamples new samples.
class HistoryReplies {
 public:
  explicit HistoryReplies(CTargetDataMgr& data) : data_(data) {
    data_.SetHistFilter(kFilterLength);
    Send(static_cast<std::size_t>(data_.HistCapacity()));
  }
  void Send(std::size_t count) {
    std::vector<float> values(count);
    for (float& value : values) value = static_cast<float>(100 + 5 * std::sin(sample_++ / 37.0));
    data_.SetHistData(sequence_, values);
    sequence_ = static_cast<std::uint16_t>(sequence_ + count);
  }

 private:
  CTargetDataMgr& data_;
  std::uint16_t sequence_ = 0;
  double sample_ = 0;
};

void HistoryReplyToTheDataObject(benchmark::State& state) {
  CTargetDataMgr data;
  HistoryReplies replies(data);
  for (auto _ : state) replies.Send(kReplySamples);
}
BENCHMARK(HistoryReplyToTheDataObject)->Unit(benchmark::kMicrosecond);

void HistoryReplyWithTheChartOpen(benchmark::State& state) {
  CTargetDataMgr data;
  CViewCtrlFlow view;
  view.resize(941, 600);
  view.show();
  HistoryReplies replies(data);
  for (auto _ : state) replies.Send(kReplySamples);
}
BENCHMARK(HistoryReplyWithTheChartOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return link_bench::RunOffscreenBenchmarks(argc, argv); }
