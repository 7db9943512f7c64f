// The program's start and its polling, against the simulator on a pseudo-terminal at
// 115200 baud, through the real serial path.
//
// BM_StartToFirstRunData: from the making of the main window (the Qt application exists)
//   until the run-data view shows the first flow rate: the main frame, the instrument data
//   object, opening the port, the identification and the first run-data reply.
// BM_ProcessStartAndExit: the program itself, started offscreen against the simulator
//   and told to close as soon as its event loop runs (QUORIN_QUIT_AFTER_MS=0): the cost of
//   loading the program, Qt's own start-up and the teardown, which the first figure leaves
//   out. Together they bound the time from process start to the first values shown.
// BM_UiBusyWhilePolling: three seconds of polling with the main window shown;
//   ui_busy_ms_per_s is the processor time of the user-interface thread per second.
//
// Reproduce (release build, an otherwise idle machine):
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target shell_startup_bench QuorinLink
//   build-rel/bench/shell_startup_bench
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/main_frame.h"
#include "app/qt_ui_dispatcher.h"
#include "bench/support/link_bench_support.h"
#include "comm/target_data_mgr.h"
#include "platform/registry.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"
#include "toolkit/program_strings.h"
#include "toolkit/prompt.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "toolkit/ui_hooks.h"
#include "views/run_data_display.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPort = 43;
constexpr std::uint32_t kBaud = 115200;

std::unique_ptr<sim::PtySimulator> StartSimulator() {
  sim::SimulatorOptions options;
  options.baudRate = kBaud;
  auto simulator = std::make_unique<sim::PtySimulator>(sim::InstrumentConfig{}, options);
  if (sim::RegisterComPort(kPort, simulator->DevicePath()) != ERROR_SUCCESS)
    throw std::runtime_error("cannot map the simulator's port");
  return simulator;
}

// The main window and the data object as the program makes them.
struct RunningProgram {
  std::unique_ptr<CMainFrame> frame = std::make_unique<CMainFrame>();
  std::unique_ptr<CTargetDataMgr> data;

  RunningProgram() {
    frame->show();
    data = std::make_unique<CTargetDataMgr>();
  }
  ~RunningProgram() {
    frame->close();
    data.reset();
    frame.reset();
  }
};

bool ShowsFlowRate(QWidget* window) {
  return !WindowText(FindControl(window, kIdFlowRate)).trimmed().isEmpty();
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_StartToFirstRunData(benchmark::State& state) {
  for (auto _ : state) {
    auto simulator = StartSimulator();
    const auto start = Clock::now();
    RunningProgram program;
    const auto deadline = start + std::chrono::seconds(20);
    while (!ShowsFlowRate(program.frame.get()) && Clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (!ShowsFlowRate(program.frame.get())) {
      state.SkipWithError("no run data within 20 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_StartToFirstRunData)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_UiBusyWhilePolling(benchmark::State& state) {
  auto simulator = StartSimulator();
  RunningProgram program;
  // Settled: connected and showing data.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!ShowsFlowRate(program.frame.get()) && Clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  double busy = 0;
  double wall = 0;
  for (auto _ : state) {
    const double cpu0 = ThreadCpuSeconds();
    const auto wall0 = Clock::now();
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    busy += ThreadCpuSeconds() - cpu0;
    wall += std::chrono::duration<double>(Clock::now() - wall0).count();
  }
  state.counters["ui_busy_ms_per_s"] = wall > 0 ? busy * 1000 / wall : 0;
  state.counters["requests_per_s"] = static_cast<double>(simulator->RequestCount()) / wall;
}
BENCHMARK(BM_UiBusyWhilePolling)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ProcessStartAndExit(benchmark::State& state) {
  const std::string program = std::string(QUORIN_BIN_DIR) + "/QuorinLink";
  const std::string registry = platform::Registry::FilePath().string();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const char* extra :
       {"QT_QPA_PLATFORM=offscreen", "QUORIN_QUIT_AFTER_MS=0", "ASAN_OPTIONS=detect_leaks=0"})
    env.emplace_back(extra);
  env.push_back("QUORIN_REGISTRY=" + registry);
  env.push_back("QUORIN_DATA_DIR=" +
                (std::filesystem::path(registry).parent_path() / "data").string());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string port = "-c" + std::to_string(kPort);
  std::string baud = "-b" + std::to_string(kBaud);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), port.data(), baud.data(), nullptr};

  for (auto _ : state) {
    auto simulator = StartSimulator();
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
      state.SkipWithError("cannot start the program");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program failed");
      break;
    }
  }
}
BENCHMARK(BM_ProcessStartAndExit)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  link_bench::RegistryScope registry;
  InstallProgramStrings();
  SetSysSettingsCommandLine(kPort, kBaud);
  // Boxes are answered at once; posted calls run on the event loop.
  PromptServiceScope prompt(std::make_shared<ScriptedPrompt>(IDOK));
  auto dispatcher = std::make_shared<QtUiDispatcher>();
  UiDispatcherScope dispatch(dispatcher);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  dispatcher->Close();
  return 0;
}
