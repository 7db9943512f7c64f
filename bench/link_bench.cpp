// The instrument link against the simulator on a pseudo-terminal, through the real serial
// port and the communication worker.
//
// BM_LinkPolling: 1000 exchanges of the program's cyclic polling plan.
// BM_LinkUpload: every file the instrument holds uploaded through the instrument data
//   object and FlashFileTransfer, one UploadFiles (identification, then the file) per file,
//   as the operator's upload does it; the cyclic plan rests meanwhile. With the second
//   argument 1 the two waveform files are as large as a read reply can be (8172 bytes).
//
// efficiency: the time the exchanges took on the simulator's line, compared with what the
//   line itself needs: the wire time of every request and reply byte (10 bits a byte), the
//   10 ms gap between frames and the instrument's turn-around delay. 1.0 is a perfect link.
// worker_cpu_pct: processor time of the worker thread as a share of one core while polling.
//
// Reproduce (release build, an otherwise idle machine):
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target link_bench
//   build-rel/bench/link_bench                      # all, about 2 minutes
//   build-rel/bench/link_bench --benchmark_filter=Upload
// LINK_BENCH_EXCHANGES=n shortens the polling runs (for profiling).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/link_bench_support.h"
#include "comm/async.h"
#include "comm/flash_file_transfer.h"
#include "comm/modbus_thread.h"
#include "comm/quorin_protocol.h"
#include "comm/target_data_mgr.h"
#include "comm/target_data_sink.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"
#include "toolkit/sys_settings.h"

using namespace quorin;
using link_bench::AddPollingPlan;
using link_bench::LineEfficiency;
using link_bench::NullSink;
using link_bench::SimulatorOnlyPortMap;

namespace {

constexpr int kPort = 42;
// LINK_BENCH_EXCHANGES shortens a run (for profiling).
std::size_t Exchanges() {
  const char* text = std::getenv("LINK_BENCH_EXCHANGES");
  return text ? std::stoul(text) : 1000;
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

  NullSink sink;
  SetTargetDataSink(&sink);
  auto transport = std::make_shared<CAsyncModbus>(SimulatorOnlyPortMap());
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
      if (name == "Modbus")
        workerTid = static_cast<std::uint32_t>(std::stoul(entry.path().filename()));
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
    const std::size_t n = std::min(exchanges, traffic.size());
    run.efficiency = LineEfficiency(traffic, n, baud, simulator.instrument().TurnAroundMicros());
    run.cpuPercent = 100.0 * static_cast<double>(cpu) / (1000.0 * static_cast<double>(wall));
    const auto lineMicros = static_cast<double>(traffic[n - 1].replyEnd - traffic[0].requestStart);
    run.exchangesPerSecond = 1e6 * static_cast<double>(n) / lineMicros;
  }
  SetTargetDataSink(nullptr);
  simulator.Stop();
  sim::UnregisterComPort(kPort);
  return run;
}

void BM_LinkPolling(benchmark::State& state) {
  const auto baud = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    const LinkRun run = RunPolling(baud, Exchanges());
    state.counters["efficiency"] = run.efficiency;
    state.counters["worker_cpu_pct"] = run.cpuPercent;
    state.counters["exchanges_per_s"] = run.exchangesPerSecond;
  }
}
BENCHMARK(BM_LinkPolling)
    ->Arg(19200)
    ->Arg(115200)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

struct UploadRun {
  double efficiency = 0;
  std::size_t files = 0;
  std::size_t failed = 0;  // uploads that reported failure or brought other contents
  std::size_t exchanges = 0;
  std::size_t bytes = 0;  // request and reply bytes on the line
};

template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The largest record whose read reply still fits the program's 8192-byte frame buffer.
constexpr std::size_t kLargestReadablePayload =
    kFrameBufferBytes - kOffLongData - 2 - kFileRecordOverheadBytes - kCrcBytes;

UploadRun RunUpload(std::uint32_t baud, bool largeWaveforms) {
  sim::SimulatorOptions options;
  options.baudRate = baud;
  sim::PtySimulator simulator({}, options);
  if (largeWaveforms) {
    // Both waveform files as large as a read can carry: the line, not the turns, dominates.
    for (int id : {12, 13}) {
      std::vector<std::uint8_t> payload(kLargestReadablePayload);
      for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 7);
      simulator.instrument().InstallFile(id, sim::BuildFileRecord(id, 1, payload));
    }
  }
  sim::RegisterComPort(kPort, simulator.DevicePath());
  GetSysSettings().comPort = kPort;
  GetSysSettings().comPortBaudRate = static_cast<std::int32_t>(baud);
  UploadRun run;
  {
    CTargetDataMgr data;
    data.StartCommunication(std::make_shared<CAsyncModbus>(SimulatorOnlyPortMap()));
    // Connected once the instrument's own file manager replaced the blank one; then the
    // cyclic plan rests and the first reads of the connection run out.
    if (!WaitFor([&] { return data.IsUnitValid() && data.GetFileMgr()->FirmwareYear() == 2010; },
                 std::chrono::seconds(30))) {
      throw std::runtime_error("no identification from the simulator");
    }
    data.SetPolling(false);
    WaitFor([&] { return data.Worker()->Queue().PendingCount() == 0 && !data.Worker()->IsBusy(); },
            std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    simulator.ClearTraffic();

    std::vector<sim::TrafficRecord> traffic;
    {
      FlashFileTransfer upload(data, PendingDownload::kNone, FlashErase::kKeep,
                               HardwareConfig::kProtected);
      for (int id = 0; id < kFileIdCount; ++id) {
        const std::optional<sim::RecordBytes> held = simulator.instrument().File(id);
        if (!held) continue;
        ++run.files;
        const bool ok = upload.UploadFiles(id);
        const FlashFileRecordPtr got = data.GetFileMgr()->GetRecord(id);
        // File 0 is the live run data: it changes between the read and this look.
        const bool same = got && (id == 0 || std::ranges::equal(FileRecordBlock(got.get()), *held));
        if (!ok || !same) ++run.failed;
      }
      // Before the transfer ends: its closing identification is not part of the upload.
      traffic = simulator.Traffic();
    }
    run.exchanges = traffic.size();
    for (const sim::TrafficRecord& record : traffic)
      run.bytes += record.request.size() + record.reply.size();
    run.efficiency =
        LineEfficiency(traffic, traffic.size(), baud, simulator.instrument().TurnAroundMicros());
  }
  simulator.Stop();
  sim::UnregisterComPort(kPort);
  return run;
}

void BM_LinkUpload(benchmark::State& state) {
  const auto baud = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    const UploadRun run = RunUpload(baud, state.range(1) != 0);
    state.counters["efficiency"] = run.efficiency;
    state.counters["files"] = static_cast<double>(run.files);
    state.counters["failed"] = static_cast<double>(run.failed);
    state.counters["exchanges"] = static_cast<double>(run.exchanges);
    state.counters["line_bytes"] = static_cast<double>(run.bytes);
  }
}
// Second argument 1: files 12 and 13 as large as a read reply can be.
BENCHMARK(BM_LinkUpload)
    ->ArgsProduct({{19200, 115200}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return link_bench::RunBenchmarks(argc, argv); }
