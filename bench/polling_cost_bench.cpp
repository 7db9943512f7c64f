// What polling costs the whole program: QuorinLink started as it is run (offscreen, main
// window shown, the full polling plan) against the simulator on a pseudo-terminal, measured
// from outside over a window of steady polling; and, side by side on the same simulator, a
// bare libmodbus loop in a process of its own reading 10 holding registers with the same
// 10 ms gap.
//
// BM_ProgramPolling/<baud>, BM_LibmodbusPolling/<baud>; counters:
//   cpu_pct           processor time of the process (user and kernel, every thread) as a
//                     share of one core;
//   ui_pct, worker_pct, other_pct   the same for the user-interface thread, the
//                     communication worker "Modbus" and every other thread (program only);
//   cpu_us_per_exchange   the process's processor time per exchange on the line;
//   efficiency        the line time the exchanges needed at least over the time they took
//                     (see link_bench_support.h); shortest_gap_ms  the shortest silence
//                     between a reply and the next request; exchanges_per_s.
//
// Reproduce (release build):
//   cmake --preset release && cmake --build build-release -j3 --target polling_cost_bench
//       QuorinLink
//   build-release/bench/polling_cost_bench             # 4 runs of 20 s, about 2 minutes
// POLLING_BENCH_SECONDS sets the measured window (default 20).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/libmodbus_loop.h"
#include "bench/support/link_bench_support.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"

extern char** environ;

namespace {

constexpr int kPort = 45;
constexpr const char* kLibmodbusLoopFlag = "--libmodbus-loop";

std::int64_t WindowMicros() {
  const char* text = std::getenv("POLLING_BENCH_SECONDS");
  return (text ? std::atoll(text) : 20) * 1'000'000;
}

// Processor time of a process: all of it from /proc/<pid>/stat (threads that ended
// included, clock ticks), and per thread name from each task's schedstat (nanoseconds).
struct CpuSample {
  double totalSeconds = 0;
  std::map<std::string, double> byThread;  // "ui" (the main thread), "Modbus", "other"
};

CpuSample SampleCpu(pid_t pid) {
  CpuSample sample;
  {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
      if (i == 14 || i == 15) ticks += std::stod(field);
    sample.totalSeconds = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    std::ifstream schedstat(entry.path() / "schedstat");
    double nanos = 0;
    schedstat >> nanos;
    const std::string key = entry.path().filename() == std::to_string(pid) ? "ui"
                            : name == "Modbus"                             ? "Modbus"
                                                                           : "other";
    sample.byThread[key] += nanos * 1e-9;
  }
  return sample;
}

class ChildProcess {
 public:
  ChildProcess(const std::string& program, std::vector<std::string> args,
               const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    args.insert(args.begin(), program);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
      throw std::runtime_error("cannot start " + program);
  }
  ~ChildProcess() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

struct PollingRun {
  CpuSample cpu;
  double wallSeconds = 0;
  std::size_t exchanges = 0;
  double efficiency = 0;
  double shortestGapMs = 0;
};

// Starts the simulator and the client, lets the client settle, then measures one window.
template <class StartClient>
PollingRun MeasurePolling(std::uint32_t baud, StartClient startClient) {
  sim::SimulatorOptions options;
  options.baudRate = baud;
  options.trafficLimit = 100'000;
  sim::PtySimulator simulator({}, options);
  if (sim::RegisterComPort(kPort, simulator.DevicePath()) != ERROR_SUCCESS)
    throw std::runtime_error("cannot map the simulator's port");
  PollingRun run;
  {
    ChildProcess child = startClient(simulator.DevicePath());
    // Settled: connected, the first reads of the connection done, the plan running.
    if (!simulator.WaitForRequests(200, std::chrono::seconds(60)))
      throw std::runtime_error("the client does not poll");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    simulator.ClearTraffic();
    const CpuSample cpu0 = SampleCpu(child.Pid());
    const std::int64_t wall0 = platform::Now();
    std::this_thread::sleep_for(std::chrono::microseconds(WindowMicros()));
    const CpuSample cpu1 = SampleCpu(child.Pid());
    run.wallSeconds = static_cast<double>(platform::Now() - wall0) * 1e-6;
    const std::vector<sim::TrafficRecord> traffic = simulator.Traffic();
    run.cpu.totalSeconds = cpu1.totalSeconds - cpu0.totalSeconds;
    for (const auto& [name, seconds] : cpu1.byThread)
      run.cpu.byThread[name] = seconds - (cpu0.byThread.count(name) ? cpu0.byThread.at(name) : 0);
    run.exchanges = traffic.size();
    run.efficiency = link_bench::LineEfficiency(traffic, traffic.size(), baud,
                                                simulator.instrument().TurnAroundMicros());
    run.shortestGapMs = static_cast<double>(link_bench::ShortestGapMicros(traffic)) * 1e-3;
  }
  simulator.Stop();
  sim::UnregisterComPort(kPort);
  return run;
}

void Report(benchmark::State& state, const PollingRun& run, bool threads) {
  auto pct = [&](double seconds) { return 100.0 * seconds / run.wallSeconds; };
  state.counters["cpu_pct"] = pct(run.cpu.totalSeconds);
  if (threads) {
    for (const char* name : {"ui", "Modbus", "other"}) {
      const auto it = run.cpu.byThread.find(name);
      const std::string counter =
          std::strcmp(name, "Modbus") == 0 ? "worker_pct" : std::string(name) + "_pct";
      state.counters[counter] = pct(it == run.cpu.byThread.end() ? 0 : it->second);
    }
  }
  state.counters["cpu_us_per_exchange"] =
      run.exchanges ? 1e6 * run.cpu.totalSeconds / static_cast<double>(run.exchanges) : 0;
  state.counters["efficiency"] = run.efficiency;
  state.counters["shortest_gap_ms"] = run.shortestGapMs;
  state.counters["exchanges_per_s"] = static_cast<double>(run.exchanges) / run.wallSeconds;
}

std::string BinDir() { return QUORIN_BIN_DIR; }

void BM_ProgramPolling(benchmark::State& state) {
  const auto baud = static_cast<std::uint32_t>(state.range(0));
  const std::string registry = platform::Registry::FilePath().string();
  const std::string dataDir = (std::filesystem::path(registry).parent_path() / "data").string();
  for (auto _ : state) {
    const PollingRun run = MeasurePolling(baud, [&](const std::string&) {
      return ChildProcess(BinDir() + "/QuorinLink",
                          {"-c" + std::to_string(kPort), "-b" + std::to_string(baud)},
                          {"QT_QPA_PLATFORM=offscreen", "QUORIN_REGISTRY=" + registry,
                           "QUORIN_DATA_DIR=" + dataDir});
    });
    Report(state, run, true);
  }
}
BENCHMARK(BM_ProgramPolling)->Arg(19200)->Arg(115200)->Iterations(1)->Unit(benchmark::kSecond);

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

void BM_LibmodbusPolling(benchmark::State& state) {
  const auto baud = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    const PollingRun run = MeasurePolling(baud, [&](const std::string& device) {
      return ChildProcess(SelfPath(), {kLibmodbusLoopFlag, device, std::to_string(baud)}, {});
    });
    Report(state, run, false);
  }
}
BENCHMARK(BM_LibmodbusPolling)->Arg(19200)->Arg(115200)->Iterations(1)->Unit(benchmark::kSecond);

// The libmodbus client process: reads until it is ended.
int RunLibmodbusLoop(const char* device, const char* baud) {
  link_bench::LibmodbusLoopOptions options;
  options.device = device;
  options.baud = std::atoi(baud);
  options.gapMicros = CModbusBinary::kFrameGapMicros;
  try {
    link_bench::LibmodbusClient client(options);
    for (;;) client.Exchange();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kLibmodbusLoopFlag) == 0)
    return RunLibmodbusLoop(argv[2], argv[3]);
  return link_bench::RunBenchmarks(argc, argv);
}
