// What the settings store costs: a read (a stat to notice other instances' saves, then a
// lookup), one change written on its own (lock, re-read, rewrite, fsync, rename), and a
// whole program-settings save, which goes to the file in one write.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "toolkit/sys_settings.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// A store in a fresh folder holding a program key with the usual number of values.
class ScratchStore {
 public:
  ScratchStore() {
    std::string pattern = (fs::temp_directory_path() / "registry-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
    Registry::SetFilePath(dir_ / "registry.reg");
    SetProgramIniPath(dir_ / "QuorinLink.ini");
    RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLink", 0, KEY_ALL_ACCESS, &key_);
    Registry::DeferWrites batch;
    for (DWORD i = 0; i < 40; ++i) {
      RegSetValueEx(key_, "Value" + std::to_string(i), REG_DWORD, &i, sizeof i);
    }
  }
  ~ScratchStore() {
    RegCloseKey(key_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  HKEY Key() const { return key_; }

 private:
  fs::path dir_;
  HKEY key_ = nullptr;
};

void BM_ReadValue(benchmark::State& state) {
  ScratchStore store;
  for (auto _ : state) {
    DWORD v = 0, size = sizeof v;
    benchmark::DoNotOptimize(RegQueryValueEx(store.Key(), "Value20", nullptr, &v, &size));
  }
}
BENCHMARK(BM_ReadValue);

void BM_WriteOneValue(benchmark::State& state) {
  ScratchStore store;
  DWORD n = 0;
  for (auto _ : state) {
    ++n;
    benchmark::DoNotOptimize(RegSetValueEx(store.Key(), "Value20", REG_DWORD, &n, sizeof n));
  }
}
BENCHMARK(BM_WriteOneValue)->Unit(benchmark::kMicrosecond);

void BM_SaveProgramSettings(benchmark::State& state) {
  ScratchStore store;
  CSysSettings settings;
  std::int32_t n = 0;
  for (auto _ : state) {
    ++n;  // every value changed, so every one is written
    settings.comPort = n;
    settings.comPortBaudRate = n;
    settings.comPortAddress = n;
    settings.comQuorinTurnAround = n;
    settings.comQuorinWaitEraseFlash = n;
    settings.comQuorinWaitWriteFile = n;
    settings.comQuorinWait = n;
    settings.histDataBufSize = n;
    settings.logInterval = n;
    settings.logDirectory = "/home/operator/logs/" + std::to_string(n);
    settings.snapshotDir = "/home/operator/snapshots/" + std::to_string(n);
    settings.histGraphScaleCustomValue = n;
    benchmark::DoNotOptimize(settings.SaveToRegistry());
  }
}
BENCHMARK(BM_SaveProgramSettings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
