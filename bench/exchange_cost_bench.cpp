// What one exchange of the polling plan costs the program in processor instructions: the
// communication worker, the transaction layer, the scan items with their parsers, and the
// transport below them. Made to run under callgrind, which counts only the measured
// exchanges (the warm-up and the set-up run uninstrumented); the native times it prints
// are a sanity check, not the figure.
//
// BM_ExchangeCost/<line>/<sink>
//   line 0: an in-memory line that answers at once, replaying what the simulated instrument
//           answered to the same request during the warm-up: no system calls and no
//           simulator work in the count;
//   line 1: the real serial port code (CAsyncModbus over termios and poll) on a
//           pseudo-terminal to quorin-sim, started beforehand and named by
//           EXCHANGE_BENCH_DEVICE; without it an in-process simulator, whose own thread is
//           then counted too;
//   sink 0: the replies go to a sink that keeps nothing; sink 1: to the instrument data
//           object, which stores and announces them.
// The frame gap runs on a manual clock, so the 10 ms wait is not in the count (it sleeps,
// then spins what its wake-ups lately came late: see wait_until_bench).
//
// Reproduce (release build):
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target exchange_cost_bench quorin-sim
//   valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=cg.mem
//       build-rel/bench/exchange_cost_bench --benchmark_filter='ExchangeCost/0/0'
//   callgrind_annotate --inclusive=yes cg.mem | head -60
//   build-rel/bin/quorin-sim --baud 0 &        # prints the device, e.g. /dev/pts/7
//   EXCHANGE_BENCH_DEVICE=/dev/pts/7 valgrind --tool=callgrind --instr-atstart=no
//       --callgrind-out-file=cg.pty build-rel/bench/exchange_cost_bench
//       --benchmark_filter='ExchangeCost/1/0'
// (each valgrind command on one line; the data-object runs end in /1).
// Instructions per exchange = the total Ir of the dump / the "measured exchanges" the
// program prints on stderr.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/link_bench_support.h"
#include "comm/async.h"
#include "comm/modbus_thread.h"
#include "comm/reply_frame.h"
#include "comm/target_data_mgr.h"
#include "platform/clock.h"
#include "sim/com_port_registration.h"
#include "sim/instrument.h"
#include "sim/pty_simulator.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPort = 43;
constexpr std::int64_t kWarmupExchanges = 300;
constexpr std::int64_t kMeasuredExchanges = 2000;

// An instrument line without a line: each request is answered at once, in one piece, with
// the simulated instrument's reply to it. The first reply to each distinct request is kept
// and replayed, so that after the warm-up the line costs a table look-up and a copy.
class InstantLine : public ITransport {
 public:
  HRESULT Reopen() override { return 1; }
  HRESULT AutoDetect(const std::uint8_t*, std::size_t) override { return 1; }
  int GetPort() const override { return kPort; }
  HRESULT Write(const std::uint8_t* bytes, std::size_t count, std::size_t* written) override {
    const std::span<const std::uint8_t> request(bytes, count);
    pending_ = nullptr;
    for (const auto& [known, reply] : replies_) {
      if (std::ranges::equal(known, request)) {
        pending_ = &reply;
        break;
      }
    }
    if (!pending_) {
      replies_.emplace_back(Bytes(request.begin(), request.end()),
                            instrument_.Handle(request, platform::Now()).frame);
      pending_ = &replies_.back().second;
    }
    *written = count;
    return S_OK;
  }
  HRESULT Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) override {
    *received = 0;
    if (!pending_) return S_OK;
    *received = std::min(capacity, pending_->size());
    std::copy_n(pending_->begin(), *received, buffer);
    pending_ = nullptr;
    return S_OK;
  }
  HRESULT PurgeRx() override { return S_OK; }
  int SetReadTimeout(int ms) override { return std::exchange(readTimeout_, ms); }
  bool NeedMoreData(const std::uint8_t* bytes, std::size_t count) override {
    return !IsReplyFrameComplete(bytes, count);
  }
  bool CompleteFramesAreChecked() const override { return true; }
  HRESULT Open(int, int) override {
    open_ = true;
    return 1;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void AbortRead() override {}

 private:
  sim::Instrument instrument_;
  std::vector<std::pair<Bytes, Bytes>> replies_;  // request, reply
  const Bytes* pending_ = nullptr;                // set by each write, after any addition
  int readTimeout_ = CAsync::kDefaultReadTimeoutMs;
  bool open_ = false;
};

std::int64_t FramesSent(const CModbusThread& worker) {
  CommStatistics statistics;
  return worker.GetStatistics(&statistics) ? statistics.framesSent : 0;
}

void WaitForFrames(const CModbusThread& worker, std::int64_t frames) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (FramesSent(worker) < frames && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

struct CostRun {
  std::int64_t exchanges = 0;
  double nanosPerExchange = 0;
};

CostRun RunExchanges(bool pty, bool dataObject) {
  std::optional<sim::PtySimulator> simulator;
  std::shared_ptr<ITransport> line;
  if (pty) {
    const char* device = std::getenv("EXCHANGE_BENCH_DEVICE");
    if (!device) {
      sim::SimulatorOptions options;
      options.baudRate = 0;  // no pacing: the program's side is what is measured
      simulator.emplace(sim::InstrumentConfig{}, options);
      simulator->instrument().SetHoldingRegister(quorin::kRegTurnAround, 0);
    }
    sim::RegisterComPort(kPort, device ? std::string(device) : simulator->DevicePath());
    line = std::make_shared<CAsyncModbus>(link_bench::SimulatorOnlyPortMap());
  } else {
    line = std::make_shared<InstantLine>();
  }

  // The data object installs itself as the sink; the null sink stands in otherwise.
  link_bench::NullSink nullSink;
  std::optional<CTargetDataMgr> data;
  ITargetDataSink* previousSink = nullptr;
  if (dataObject)
    data.emplace();
  else
    previousSink = SetTargetDataSink(&nullSink);

  platform::ManualClock gapClock;
  CostRun run;
  {
    CModbusThread worker(line, MicrosecondClock(gapClock));
    worker.SetPolling(kPollingPaused);
    worker.Open(kPort, 115200);
    link_bench::AddPollingPlan(worker);
    worker.SetPolling(kPollingRun);
    WaitForFrames(worker, kWarmupExchanges);

    const std::int64_t first = FramesSent(worker);
    const auto start = std::chrono::steady_clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    WaitForFrames(worker, first + kMeasuredExchanges);
    CALLGRIND_STOP_INSTRUMENTATION;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    run.exchanges = FramesSent(worker) - first;
    worker.SetPolling(kPollingPaused);
    run.nanosPerExchange =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
        static_cast<double>(std::max<std::int64_t>(run.exchanges, 1));
  }
  if (!dataObject) SetTargetDataSink(previousSink);
  if (simulator) simulator->Stop();
  if (pty) sim::UnregisterComPort(kPort);
  std::fprintf(stderr, "measured exchanges: %lld\n", static_cast<long long>(run.exchanges));
  return run;
}

void BM_ExchangeCost(benchmark::State& state) {
  for (auto _ : state) {
    const CostRun run = RunExchanges(state.range(0) != 0, state.range(1) != 0);
    state.counters["exchanges"] = static_cast<double>(run.exchanges);
    state.counters["ns_per_exchange"] = run.nanosPerExchange;
  }
}
BENCHMARK(BM_ExchangeCost)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return link_bench::RunBenchmarks(argc, argv); }
