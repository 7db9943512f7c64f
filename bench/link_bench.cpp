// The instrument link against the simulator on a pseudo-terminal, through the real serial
// port and the communication worker running the program's polling plan.
//
// efficiency: the time the exchanges took on the simulator's line, compared with what the
//   line itself needs: the wire time of every request and reply byte (10 bits a byte), the
//   10 ms gap between frames and the instrument's turn-around delay. 1.0 is a perfect link.
// worker_cpu_pct: processor time of the worker thread as a share of one core while polling.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "comm/async.h"
#include "comm/modbus_thread.h"
#include "comm/quorin_protocol.h"
#include "comm/register_block.h"
#include "comm/scan_item_modbus.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_sink.h"
#include "platform/registry.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"

using namespace quorin;

namespace {

constexpr int kPort = 42;
constexpr std::size_t kExchanges = 1000;

// Takes every reply and keeps nothing.
class NullSink : public ITargetDataSink {
 public:
  bool SetUnitInfo(std::span<const std::uint8_t>) override { return true; }
  void StoreDirectory(std::span<const std::uint8_t>, std::size_t) override {}
  void StoreFile(int, std::span<const std::uint8_t>) override {}
  void StoreBlock(std::uint16_t, std::span<const std::uint8_t>) override {}
  void SetHistData(std::uint16_t, std::span<const float>) override {}
  void SetA2dData(std::uint16_t, std::uint16_t, std::span<const std::int16_t>) override {}
  HistoryRequest HistoryRequestWords() override { return {}; }
  std::shared_ptr<CQuorinFileMgr> CurrentFileMgr() override { return nullptr; }
};

// The program's cyclic polling plan.
void AddPollingPlan(CModbusThread& worker) {
  struct Quorin {
    std::uint16_t command, rate;
    std::uint32_t argument;
  } quorinItems[] = {{kCmdIdentify, 37, 0},  {kCmdReadDirectory, 17, 0}, {kCmdReadFile, 1, 0},
                     {kCmdReadFile, 9, 1},   {kCmdReadHistory, 3, 0},    {kCmdReadKeyedBlock, 5, 1}};
  for (const Quorin& q : quorinItems)
    worker.AddCyclic(MakeScanItem<ScanItemQuorin>(kConfiguredAddress, q.command, q.rate, q.argument));
  auto input = std::make_shared<RegisterBlock>(16);
  auto holding = std::make_shared<RegisterBlock>(128);
  auto discrete = std::make_shared<RegisterBlock>(8);
  worker.AddCyclic(MakeScanItem<ScanItemModbus>(kConfiguredAddress, kFnReadInputRegisters, 8, 8, input, 17));
  worker.AddCyclic(MakeScanItem<ScanItemModbus>(kConfiguredAddress, kFnReadHoldingRegisters, 0, 12, holding, 13));
  worker.AddCyclic(MakeScanItem<ScanItemModbus>(kConfiguredAddress, kFnReadDiscreteInputs, 0, 8, discrete, 11));
}

// CPU time (ns) of one thread of this process.
std::int64_t ThreadCpuNanos(std::uint32_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  std::int64_t ns = 0;
  in >> ns;
  return ns;
}

struct LinkRun {
  double efficiency = 0;
  double cpuPercent = 0;
  double exchangesPerSecond = 0;
};

LinkRun RunPolling(std::uint32_t baud, std::size_t exchanges) {
  sim::SimulatorOptions options;
  options.baudRate = baud;
  options.trafficLimit = exchanges + 100;
  sim::PtySimulator simulator({}, options);
  sim::RegisterComPort(kPort, simulator.DevicePath());
  const auto tmp = std::filesystem::temp_directory_path() / ("link-bench-" + std::to_string(getpid()));
  platform::ComPortMap::Roots roots;
  roots.dev = tmp / "dev";
  roots.sysClassTty = tmp / "sys";

  NullSink sink;
  SetTargetDataSink(&sink);
  auto transport = std::make_shared<CAsyncModbus>(platform::ComPortMap(roots));
  LinkRun run;
  {
    std::uint32_t workerTid = 0;
    CModbusThread worker(transport);
    worker.SetPolling(kPollingPaused);
    worker.Open(kPort, static_cast<int>(baud));
    AddPollingPlan(worker);
    // The worker's kernel thread id: the one named "Modbus".
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(entry.path() / "comm");
      std::string name;
      comm >> name;
      if (name == "Modbus") workerTid = static_cast<std::uint32_t>(std::stoul(entry.path().filename()));
    }
    simulator.ClearTraffic();
    const std::size_t first = simulator.RequestCount();
    const std::int64_t cpu0 = ThreadCpuNanos(workerTid);
    const std::int64_t wall0 = platform::Now();
    worker.SetPolling(kPollingRun);
    simulator.WaitForRequests(first + exchanges + 1, std::chrono::minutes(5));
    const std::int64_t wall = platform::Now() - wall0;
    const std::int64_t cpu = ThreadCpuNanos(workerTid) - cpu0;
    worker.SetPolling(kPollingPaused);

    const auto traffic = simulator.Traffic();
    const double byteMicros = 10.0 * 1e6 / baud;
    const double turnAround = static_cast<double>(simulator.instrument().TurnAroundMicros());
    double ideal = 0;
    std::size_t n = std::min(exchanges, traffic.size());
    for (std::size_t i = 0; i < n; ++i) {
      ideal += byteMicros * static_cast<double>(traffic[i].request.size() + traffic[i].reply.size()) +
               turnAround;
      if (i > 0) ideal += CModbusBinary::kFrameGapMicros;
    }
    const double actual = static_cast<double>(traffic[n - 1].replyEnd - traffic[0].requestStart);
    run.efficiency = ideal / actual;
    run.cpuPercent = 100.0 * static_cast<double>(cpu) / (1000.0 * static_cast<double>(wall));
    run.exchangesPerSecond = 1e6 * static_cast<double>(n) / actual;
  }
  SetTargetDataSink(nullptr);
  simulator.Stop();
  sim::UnregisterComPort(kPort);
  return run;
}

void BM_LinkPolling(benchmark::State& state) {
  const auto baud = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    const LinkRun run = RunPolling(baud, kExchanges);
    state.counters["efficiency"] = run.efficiency;
    state.counters["worker_cpu_pct"] = run.cpuPercent;
    state.counters["exchanges_per_s"] = run.exchangesPerSecond;
  }
}
BENCHMARK(BM_LinkPolling)->Arg(19200)->Arg(115200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto dir = std::filesystem::temp_directory_path() / ("link-bench-reg-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  platform::Registry::SetFilePath(dir / "registry.reg");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
