// A full configuration as a snapshot file (.qfd): saving a file set (every configuration
// file of an instrument, a 6 KB receive waveform among them) through the temporary file and
// rename, and loading it back into a new file set.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/snapshot_file.h"

namespace {

namespace fs = std::filesystem;

// Payload bytes and versions of the files an instrument holds.
struct FileShape {
  int id;
  std::size_t bytes;
  int version;
};
constexpr FileShape kFiles[] = {{0, 48, 1},  {1, 60, 1},   {3, 64, 1},    {4, 40, 2},
                                {5, 22, 1},  {6, 160, 1},  {7, 52, 1},    {9, 256, 1},
                                {10, 56, 1}, {11, 84, 1},  {12, 2048, 1}, {13, 6000, 1},
                                {15, 2, 2},  {18, 128, 1}, {19, 46, 2}};

QuorinFileMgrPtr FullConfiguration() {
  std::array<std::uint8_t, kUnitInfoBytes> unit{};
  std::memcpy(unit.data(), "QRNE", 4);
  unit[4] = 11, unit[8] = 2;
  unit[12] = 2010 & 0xFF, unit[13] = 2010 >> 8, unit[14] = 401 & 0xFF, unit[15] = 401 >> 8;
  QuorinFileMgrPtr set = CQuorinFileMgr::CreateFileMgr(unit);
  for (const FileShape& f : kFiles) {
    FlashFileRecordPtr record = CreateFileRecord(f.id, f.bytes, f.version);
    std::uint8_t* payload = FileRecordPayload(record.get());
    for (std::size_t i = 0; i < f.bytes; ++i) payload[i] = static_cast<std::uint8_t>(i * 13 + f.id);
    SealFileRecord(record.get());
    set->SetRecord(f.id, record);
  }
  return set;
}

fs::path BenchFolder() {
  std::string pattern = (fs::temp_directory_path() / "quorin-snapshot-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path();
}

void BM_SaveConfigurationSnapshot(benchmark::State& state) {
  const fs::path dir = BenchFolder();
  const QuorinFileMgrPtr set = FullConfiguration();
  for (auto _ : state) SaveFileSetSnapshot(dir / "config.qfd", *set);
  state.counters["bytes"] = static_cast<double>(fs::file_size(dir / "config.qfd"));
  fs::remove_all(dir);
}
BENCHMARK(BM_SaveConfigurationSnapshot)->Unit(benchmark::kMicrosecond);

void BM_LoadConfigurationSnapshot(benchmark::State& state) {
  const fs::path dir = BenchFolder();
  SaveFileSetSnapshot(dir / "config.qfd", *FullConfiguration());
  for (auto _ : state) benchmark::DoNotOptimize(LoadFileSetSnapshot(dir / "config.qfd"));
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadConfigurationSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
