// A whole firmware load and a whole flash clone against the simulator on a pseudo-terminal,
// each against the time its bytes need on the wire plus the protocol's own fixed waits.
// Reported as "efficiency" (wire and fixed time / measured time; 1 is the line's limit).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "comm/target_data_mgr.h"
#include "config/flash_clone.h"
#include "loader/flash_driver.h"
#include "loader/quorin_loader.h"
#include "platform/registry.h"
#include "platform/serial_port.h"
#include "sim/boot_code_image.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"
#include "toolkit/code_file.h"
#include "toolkit/sys_settings.h"

namespace {

constexpr double kBitsPerByte = 10;

std::filesystem::path WorkDir() {
  auto dir = std::filesystem::temp_directory_path() /
             ("quorin-firmware-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  platform::Registry::SetFilePath(dir / "registry.reg");
  return dir;
}

// Sectors A, C, D and E full (the configuration sector B is not programmed): 112 KiB.
struct Application {
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<codefile::CodeRegion> regions;
  std::size_t bytes = 0;
};

Application MakeApplication(std::size_t sectionBytes) {
  Application app;
  // Sectors E, D and C (0x3E8000-0x3F3FFF), then A (0x3F6000-0x3F7FFF).
  for (auto [first, words] : {std::pair{0x3E8000u, 0xC000u}, std::pair{0x3F6000u, 0x2000u}})
    for (std::uint32_t at = 0; at < words; at += static_cast<std::uint32_t>(sectionBytes / 2)) {
      app.data.emplace_back(sectionBytes);
      for (std::size_t i = 0; i < sectionBytes; ++i)
        app.data.back()[i] = static_cast<std::uint8_t>(i + at);
      app.bytes += sectionBytes;
    }
  std::size_t k = 0;
  for (auto [first, words] : {std::pair{0x3E8000u, 0xC000u}, std::pair{0x3F6000u, 0x2000u}})
    for (std::uint32_t at = 0; at < words; at += static_cast<std::uint32_t>(sectionBytes / 2))
      app.regions.push_back({first + at, app.data[k++]});
  return app;
}

// Bytes on the wire for a load of `app` (both directions) and the driver's fixed waits.
double WireSeconds(const Application& app, std::size_t bootBytes, std::uint32_t baud) {
  double bytes = 22 + 6 + bootBytes + 2 + 2 * 2 * 2;  // boot stream, autobauds
  bytes += 8 + 28 + 8 + 10 + 8;                       // erase
  for (const auto& region : app.regions) {
    const std::size_t chunks = (region.bytes.size() + 227) / 228;
    bytes += chunks * (8 + 20 + 8 + 10 + 8) + region.bytes.size();  // program
    bytes += 8 + 20 + 8 + 10 + 8;                                   // verify
  }
  bytes += 8 + 20;  // run
  return bytes * kBitsPerByte / baud;
}

void BM_FirmwareLoad(benchmark::State& state) {
  const auto baud = static_cast<std::uint32_t>(state.range(0));
  const auto dir = WorkDir();
  const Application app = MakeApplication(2048);
  const auto path = dir / "app.qcf";
  codefile::WriteCodeFile(path, sim::BootCodeImage(), codefile::BuildCodeBlock(app.regions),
                          "Version = 4.10.2010.0401\n", codefile::ConfiguredKey());
  sim::SimulatorOptions options;
  options.baudRate = 38400;
  for (auto _ : state) {
    sim::PtySimulator simulator({}, options);
    platform::SerialPort port;
    port.Open(simulator.DevicePath());
    platform::SerialLineSettings line;
    line.baudRate = 38400;
    port.Configure(line);
    void* object = nullptr;
    loader::CreateLoaderObject(kLoader2ObjectType, &object, kLoaderBuildCode);
    auto* loader2 = static_cast<IQuorinLoader2*>(object);
    const std::string file = path.string();
    LoaderLoadParams params;
    params.address = 1;
    params.baudRate = static_cast<std::int32_t>(baud);
    params.fileName = file.c_str();
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = loader2->LoadSoftware(&port, &params);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    loader2->Release();
    if (hr != S_OK) state.SkipWithError("load failed");
    const std::size_t bootBytes = sim::BootCodeImage().payload.size() - 12 - 16;
    // Fixed waits: 13 sectors of 2 s erase budget, 50 + 500 + 500 + 300 ms in the connect,
    // 500 + 50 ms after the run command, and the unit query's exchanges.
    const double fixed = 13 * 2.0 + 1.35 + 0.55;
    state.counters["seconds"] = seconds;
    state.counters["efficiency"] = (WireSeconds(app, bootBytes, baud) + fixed) / seconds;
    state.counters["app_bytes"] = static_cast<double>(app.bytes);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FirmwareLoad)->Arg(115200)->Arg(38400)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FlashClone(benchmark::State& state) {
  const auto dir = WorkDir();
  constexpr std::uint32_t kBaud = 115200;
  constexpr int kComPort = 45;
  sim::SimulatorOptions options;
  options.baudRate = kBaud;
  for (auto _ : state) {
    sim::PtySimulator simulator({}, options);
    sim::RegisterComPort(kComPort, simulator.DevicePath());
    GetSysSettings().comPort = kComPort;
    GetSysSettings().comPortBaudRate = kBaud;
    CTargetDataMgr data;
    data.StartCommunication();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // identified, first files read
    CFlashClone clone(data);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = clone.ReadTargetFlash(nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) state.SkipWithError("clone failed");
    // 14 request bytes, 142 reply bytes and the 10 ms frame gap per request.
    const double wire = clone.RequestCount() * ((14.0 + 142.0) * kBitsPerByte / kBaud + 0.010);
    state.counters["seconds"] = seconds;
    state.counters["efficiency"] = wire / seconds;
    // The same with the instrument's own turn-around before each reply counted as its time.
    const double turnAround = simulator.instrument().TurnAroundMicros() / 1e6;
    state.counters["efficiency_with_turnaround"] =
        (wire + clone.RequestCount() * turnAround) / seconds;
    sim::UnregisterComPort(kComPort);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FlashClone)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
