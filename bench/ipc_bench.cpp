// The remote-control server through its real queues, with a client on a thread of this
// process (the queues are the same shared-memory objects another process would open).
//
// BM_IpcEcho: command 0 with 8 data bytes, request to answer; median_us is the median
//   round trip (target: under 200 us).
// BM_IpcPassThrough: command 1 (a register read) to the simulated instrument at 115200
//   baud with background polling paused. overhead_ms: the median round trip less the
//   exchange's own time on the simulator's line (target: under 1 ms); ipc_overhead_ms: the
//   median round trip less the median of the same exchange submitted directly to the data
//   object (what the queues and the server add to the link's own cost).
// BM_WorkerWithMonitor: the worker's processor time at full polling at 115200 baud with
//   the serial monitor open (monitor 1) and without (monitor 0), as a share of one core.
//
// Reproduce (release build, an otherwise idle machine):
//   cmake --preset release && cmake --build build-release -j3 --target ipc_bench
//   build-release/bench/ipc_bench
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/link_bench_support.h"
#include "comm/ipc_server.h"
#include "comm/modbus_thread.h"
#include "comm/scan_item_simple_buf.h"
#include "comm/serial_monitor.h"
#include "comm/target_data_mgr.h"
#include "platform/clock.h"
#include "platform/com.h"
#include "platform/message_queue.h"
#include "platform/paths.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"
#include "toolkit/sys_settings.h"

namespace {

using namespace std::chrono_literals;
constexpr int kPort = 43;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// A client of the server's queues.
class Client {
 public:
  explicit Client(const IpcServerNames& names)
      : requests_(names.requests), answers_(names.answers) {
    requests_.Open();
    answers_.Open();
  }
  std::size_t RoundTrip(std::uint32_t command, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> message(8 + data.size());
    for (int i = 0; i < 4; ++i) message[i] = static_cast<std::uint8_t>(command >> (8 * i));
    for (int i = 0; i < 4; ++i) message[4 + i] = static_cast<std::uint8_t>(data.size() >> (8 * i));
    std::copy(data.begin(), data.end(), message.begin() + 8);
    requests_.Send(message.data(), message.size(), 2000);
    return answers_.Receive(answer_.data(), answer_.size(), 3000);
  }

 private:
  platform::MessageQueue requests_;
  platform::MessageQueue answers_;
  std::vector<std::uint8_t> answer_ = std::vector<std::uint8_t>(4008);
};

// The server over a data object; connected to the simulator when one is given.
struct ServerRig {
  explicit ServerRig(sim::PtySimulator* simulator) {
    GetSysSettings().enableIpcServer = 1;
    if (simulator) {
      sim::RegisterComPort(kPort, simulator->DevicePath());
      GetSysSettings().comPort = kPort;
      GetSysSettings().comPortBaudRate = 115200;
      data.StartCommunication();
    }
    server.Start();
  }
  ~ServerRig() {
    server.End();
    sim::UnregisterComPort(kPort);
  }
  CTargetDataMgr data;
  IpcServerNames names = IpcServerNames::WithSuffix("_bench" + std::to_string(::getpid()));
  CQuorinLinkIpcServer server{names};
};

void BM_IpcEcho(benchmark::State& state) {
  ServerRig rig(nullptr);
  Client client(rig.names);
  const std::vector<std::uint8_t> data(8, 0x5A);
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (client.RoundTrip(0, data) != 16) state.SkipWithError("no echo");
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  state.counters["median_us"] = Median(micros);
}
BENCHMARK(BM_IpcEcho)->Iterations(5000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_IpcPassThrough(benchmark::State& state) {
  sim::SimulatorOptions options;
  options.baudRate = 115200;
  sim::PtySimulator simulator({}, options);
  ServerRig rig(&simulator);
  Client client(rig.names);
  for (int i = 0; i < 100 && !rig.data.IsUnitValid(); ++i) std::this_thread::sleep_for(50ms);
  rig.data.SetPolling(false);
  std::this_thread::sleep_for(300ms);
  const std::vector<std::uint8_t> read = {127, 0x03, 0x00, 0x00, 0x00, 0x02};
  std::vector<double> direct;
  for (int i = 0; i < 100; ++i) {
    const std::int64_t start = platform::Now();
    rig.data.SubmitAndWait(std::make_shared<ScanItemSimpleBuf>(read, 4000), 1000);
    direct.push_back(static_cast<double>(platform::Now() - start) / 1000.0);
  }
  std::vector<double> overheads;
  std::vector<double> totals;
  for (auto _ : state) {
    simulator.ClearTraffic();
    const std::int64_t start = platform::Now();
    if (client.RoundTrip(1, read) < 8) state.SkipWithError("no reply");
    const std::int64_t total = platform::Now() - start;
    totals.push_back(static_cast<double>(total) / 1000.0);
    const auto traffic = simulator.Traffic();
    if (traffic.empty()) continue;
    const std::int64_t line = traffic.back().replyEnd - traffic.back().requestStart;
    overheads.push_back(static_cast<double>(total - line) / 1000.0);
  }
  state.counters["overhead_ms"] = Median(overheads);
  state.counters["ipc_overhead_ms"] = Median(totals) - Median(direct);
}
BENCHMARK(BM_IpcPassThrough)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

std::int64_t ThreadCpuNanos(const char* threadName) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    comm >> name;
    if (name == threadName) {
      std::ifstream in(entry.path() / "schedstat");
      std::int64_t ns = 0;
      in >> ns;
      return ns;
    }
  }
  return 0;
}

void BM_WorkerWithMonitor(benchmark::State& state) {
  const bool monitorOpen = state.range(0) != 0;
  sim::SimulatorOptions options;
  options.baudRate = 115200;
  sim::PtySimulator simulator({}, options);
  sim::RegisterComPort(kPort, simulator.DevicePath());
  GetSysSettings().comPort = kPort;
  GetSysSettings().comPortBaudRate = 115200;
  platform::ClassMap::Instance().Register(kSerialMonitorClsid,
                                          platform::ProgramDir() / "monitor" / "Dovrel.so");
  {
    CTargetDataMgr data;
    data.StartCommunication();
    for (int i = 0; i < 100 && !data.IsUnitValid(); ++i) std::this_thread::sleep_for(50ms);
    if (monitorOpen) ShowSerialMonitor(true);
    if (monitorOpen && !IsSerialMonitorShown()) state.SkipWithError("no monitor");
    for (auto _ : state) {
      const std::int64_t cpu0 = ThreadCpuNanos("Modbus");
      const auto wall0 = std::chrono::steady_clock::now();
      // The user-interface thread takes the monitor's lines meanwhile.
      while (std::chrono::steady_clock::now() - wall0 < 10s) QCoreApplication::processEvents();
      const double wall =
          std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wall0)
              .count();
      state.counters["worker_cpu_pct"] =
          100.0 * static_cast<double>(ThreadCpuNanos("Modbus") - cpu0) / wall;
    }
    if (monitorOpen) ShowSerialMonitor(false);
  }
  ReleaseSerialMonitor();
  platform::ClassMap::Instance().Unregister(kSerialMonitorClsid);
  sim::UnregisterComPort(kPort);
}
BENCHMARK(BM_WorkerWithMonitor)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  return link_bench::RunBenchmarks(argc, argv);
}
