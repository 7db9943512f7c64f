// What one standard register read (function 3, 10 holding registers) costs, side by side
// with a bare libmodbus client on the same simulator. Not a Google Benchmark program: it is
// run whole under callgrind (or perf stat), once for 100 and once for 1100 exchanges, and
// the difference of the two totals over 1000 is the cost of one exchange without the
// start-up and teardown.
//
//   fc03_exchange_bench <link|worker|libmodbus> <exchanges> [--gap]
//
//   link:      the transaction layer and the serial transport (CModbusBinary over
//              CAsyncModbus), one prepared request sent again and again;
//   worker:    the communication worker with one cyclic item for the read (scan queue, item,
//              register block, the exchange notification through a user-interface queue
//              that this program's main thread drains);
//   libmodbus: modbus_read_registers in a loop.
//   --gap:     the real 10 ms frame gap (libmodbus sleeps as long after each reply);
//              without it the link's gap runs on a manual clock and costs nothing.
//
// (The three runs are kept out of line so that callgrind can name them.)
// The simulator runs in its own process, so that its work is not counted:
//   build-release/bin/quorin-sim --baud 0 &            # prints the device, e.g. /dev/pts/7
//   EXCHANGE_BENCH_DEVICE=/dev/pts/7 valgrind --tool=callgrind --callgrind-out-file=cg.100
//       --toggle-collect='*RunLink*' build-release/bench/fc03_exchange_bench link 100
//   (the same with 1100; instructions per exchange = (Ir 1100 - Ir 100) / 1000). Each path
//   is counted on its own thread: --toggle-collect='*RunLink*' for the link,
//   '*CModbusThread::RunLoop*' for the worker (its notifications are counted up to their
//   post; what the user-interface thread then does is the process benchmark's) and
//   '*RunLibmodbus*' for libmodbus.
// EXCHANGE_BENCH_BAUD sets the port's rate (default 115200). The program prints the
// processor time (user and kernel, all threads) of its measured exchanges.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/support/libmodbus_loop.h"
#include "bench/support/link_bench_support.h"
#include "comm/async.h"
#include "comm/modbus_binary.h"
#include "comm/modbus_thread.h"
#include "comm/register_block.h"
#include "comm/scan_item_modbus.h"
#include "platform/clock.h"
#include "sim/com_port_registration.h"
#include "toolkit/ui_queue.h"

namespace {

constexpr int kPort = 44;
constexpr std::uint16_t kRegisters = 10;

std::int64_t ProcessCpuMicros() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto micros = [](const timeval& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_usec;
  };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

struct Run {
  std::int64_t exchanges = 0;
  std::int64_t failures = 0;
  std::int64_t cpuMicros = 0;
  std::int64_t wallMicros = 0;
};

int BaudRate() {
  const char* text = std::getenv("EXCHANGE_BENCH_BAUD");
  return text ? std::atoi(text) : 115200;
}

std::vector<std::uint8_t> ReadRequest() {
  ScanItemModbus item(quorin::kConfiguredAddress, quorin::kFnReadHoldingRegisters, 0, kRegisters,
                      std::make_shared<RegisterBlock>(kRegisters), 1);
  std::vector<std::uint8_t> request(quorin::kFrameBufferBytes);
  const int length = item.BuildRequest(request);
  if (length <= 0) throw std::runtime_error("no request built");
  request.resize(static_cast<std::size_t>(length));
  return request;
}

[[gnu::noinline]] Run RunLink(std::int64_t exchanges, bool gap) {
  auto line = std::make_shared<CAsyncModbus>(link_bench::SimulatorOnlyPortMap());
  if (FAILED(line->Open(kPort, BaudRate()))) throw std::runtime_error("cannot open the port");
  platform::ManualClock manual;
  CModbusBinary link(line, gap ? MicrosecondClock::Instance() : MicrosecondClock(manual));
  const std::vector<std::uint8_t> request = ReadRequest();
  std::vector<std::uint8_t> frame(quorin::kFrameBufferBytes);
  Run run;
  const std::int64_t cpu0 = ProcessCpuMicros();
  const std::int64_t wall0 = platform::Now();
  for (std::int64_t i = 0; i < exchanges; ++i) {
    std::copy(request.begin(), request.end(), frame.begin());
    if (link.Transact(frame.data(), request.size(), frame.size()) != 3 + 2 * kRegisters)
      ++run.failures;
    ++run.exchanges;
  }
  run.cpuMicros = ProcessCpuMicros() - cpu0;
  run.wallMicros = platform::Now() - wall0;
  return run;
}

std::int64_t FramesSent(const CModbusThread& worker) {
  CommStatistics statistics;
  return worker.GetStatistics(&statistics) ? statistics.framesSent : 0;
}

[[gnu::noinline]] Run RunWorker(std::int64_t exchanges, bool gap) {
  link_bench::NullSink sink;
  ITargetDataSink* previousSink = SetTargetDataSink(&sink);
  auto ui = std::make_shared<UiQueue>();
  UiDispatcherScope dispatch(ui);
  platform::ManualClock manual;
  Run run;
  {
    CModbusThread worker(std::make_shared<CAsyncModbus>(link_bench::SimulatorOnlyPortMap()),
                         gap ? MicrosecondClock::Instance() : MicrosecondClock(manual));
    worker.SetPolling(kPollingPaused);
    worker.Open(kPort, BaudRate());
    worker.AddCyclic(MakeScanItem<ScanItemModbus>(quorin::kConfiguredAddress,
                                                  quorin::kFnReadHoldingRegisters, 0, kRegisters,
                                                  std::make_shared<RegisterBlock>(kRegisters), 1));
    const std::int64_t cpu0 = ProcessCpuMicros();
    const std::int64_t wall0 = platform::Now();
    worker.SetPolling(kPollingRun);
    ui->DrainUntil([&] { return FramesSent(worker) >= exchanges; }, std::chrono::minutes(10));
    worker.SetPolling(kPollingPaused);
    run.cpuMicros = ProcessCpuMicros() - cpu0;
    run.wallMicros = platform::Now() - wall0;
    CommStatistics statistics;
    worker.GetStatistics(&statistics);
    run.exchanges = statistics.framesSent;
    run.failures = statistics.timeouts + statistics.crcErrors + statistics.overflows;
    ui->Drain();
  }
  SetTargetDataSink(previousSink);
  return run;
}

[[gnu::noinline]] Run RunLibmodbus(const std::string& device, std::int64_t exchanges, bool gap) {
  link_bench::LibmodbusLoopOptions options;
  options.device = device;
  options.baud = BaudRate();
  options.registers = kRegisters;
  options.gapMicros = gap ? CModbusBinary::kFrameGapMicros : 0;
  link_bench::LibmodbusClient client(options);
  Run run;
  const std::int64_t cpu0 = ProcessCpuMicros();
  const std::int64_t wall0 = platform::Now();
  for (std::int64_t i = 0; i < exchanges; ++i) {
    if (!client.Exchange()) ++run.failures;
    ++run.exchanges;
  }
  run.cpuMicros = ProcessCpuMicros() - cpu0;
  run.wallMicros = platform::Now() - wall0;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <link|worker|libmodbus> <exchanges> [--gap]\n", argv[0]);
    return 2;
  }
  const char* device = std::getenv("EXCHANGE_BENCH_DEVICE");
  if (!device) {
    std::fprintf(stderr, "EXCHANGE_BENCH_DEVICE must name the simulator's device\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::int64_t exchanges = std::atoll(argv[2]);
  const bool gap = argc > 3 && std::strcmp(argv[3], "--gap") == 0;

  link_bench::RegistryScope registry;
  sim::RegisterComPort(kPort, device);
  Run run;
  try {
    if (mode == "link")
      run = RunLink(exchanges, gap);
    else if (mode == "worker")
      run = RunWorker(exchanges, gap);
    else if (mode == "libmodbus")
      run = RunLibmodbus(device, exchanges, gap);
    else
      throw std::runtime_error("unknown mode " + mode);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  sim::UnregisterComPort(kPort);
  std::printf("%s exchanges=%lld failures=%lld cpu_us=%lld wall_us=%lld cpu_us_per_exchange=%.2f\n",
              mode.c_str(), static_cast<long long>(run.exchanges),
              static_cast<long long>(run.failures), static_cast<long long>(run.cpuMicros),
              static_cast<long long>(run.wallMicros),
              static_cast<double>(run.cpuMicros) /
                  static_cast<double>(std::max<std::int64_t>(run.exchanges, 1)));
  return run.failures == 0 ? 0 : 1;
}
