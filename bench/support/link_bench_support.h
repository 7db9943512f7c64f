// Pieces the link benchmarks share: a sink that takes every reply and keeps nothing, the
// program's cyclic polling plan for a bare worker, a port map that sees only registered
// ports, the line's efficiency and gaps from the simulator's records, and a main that runs
// with a registry file of the benchmark's own.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "comm/modbus_thread.h"
#include "comm/quorin_protocol.h"
#include "comm/register_block.h"
#include "comm/scan_item_modbus.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_sink.h"
#include "platform/com_port_map.h"
#include "platform/registry.h"
#include "sim/pty_simulator.h"

namespace link_bench {

class NullSink : public ITargetDataSink {
 public:
  bool SetUnitInfo(std::span<const std::uint8_t>) override { return true; }
  void StoreDirectory(std::span<const std::uint8_t>, std::size_t) override {}
  bool StoreFile(int, std::span<const std::uint8_t>) override { return true; }
  void StoreBlock(std::uint16_t, std::span<const std::uint8_t>) override {}
  void SetHistData(std::uint16_t, std::span<const float>) override {}
  void SetA2dData(std::uint16_t, std::uint16_t, std::span<const std::int16_t>) override {}
  HistoryRequest HistoryRequestWords() override { return {}; }
  std::shared_ptr<CQuorinFileMgr> CurrentFileMgr() override { return nullptr; }
};

// The cyclic items the instrument data object puts on its worker when it connects.
inline void AddPollingPlan(CModbusThread& worker) {
  using namespace quorin;
  struct Quorin {
    std::uint16_t command, rate;
    std::uint32_t argument;
  } quorinItems[] = {{kCmdIdentify, 37, 0}, {kCmdReadDirectory, 17, 0}, {kCmdReadFile, 1, 0},
                     {kCmdReadFile, 9, 1},  {kCmdReadHistory, 3, 0},    {kCmdReadKeyedBlock, 5, 1}};
  for (const Quorin& q : quorinItems)
    worker.AddCyclic(
        MakeScanItem<ScanItemQuorin>(kConfiguredAddress, q.command, q.rate, q.argument));
  auto input = std::make_shared<RegisterBlock>(16);
  auto holding = std::make_shared<RegisterBlock>(128);
  auto discrete = std::make_shared<RegisterBlock>(8);
  worker.AddCyclic(
      MakeScanItem<ScanItemModbus>(kConfiguredAddress, kFnReadInputRegisters, 8, 8, input, 17));
  worker.AddCyclic(MakeScanItem<ScanItemModbus>(kConfiguredAddress, kFnReadHoldingRegisters, 0, 12,
                                                holding, 13));
  worker.AddCyclic(
      MakeScanItem<ScanItemModbus>(kConfiguredAddress, kFnReadDiscreteInputs, 0, 8, discrete, 11));
}

// Enumeration finds none of the machine's own serial ports: only registered ones open.
inline platform::ComPortMap SimulatorOnlyPortMap() {
  const auto tmp =
      std::filesystem::temp_directory_path() / ("link-bench-" + std::to_string(getpid()));
  platform::ComPortMap::Roots roots;
  roots.dev = tmp / "dev";
  roots.sysClassTty = tmp / "sys";
  return platform::ComPortMap(roots);
}

// The share of the simulator's line time over the first n records that the line itself
// needs: every byte's wire time, the instrument's turn-around before each reply, and the
// 10 ms gap before every request but the first. 1.0 is a perfect link.
inline double LineEfficiency(const std::vector<sim::TrafficRecord>& traffic, std::size_t n,
                             std::uint32_t baud, std::int64_t turnAroundMicros) {
  n = std::min(n, traffic.size());
  if (n == 0) return 0;
  const double byteMicros = 10.0 * 1e6 / baud;
  double ideal = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ideal += byteMicros * static_cast<double>(traffic[i].request.size() + traffic[i].reply.size()) +
             static_cast<double>(turnAroundMicros);
    if (i > 0) ideal += CModbusBinary::kFrameGapMicros;
  }
  const double actual = static_cast<double>(traffic[n - 1].replyEnd - traffic[0].requestStart);
  return ideal / actual;
}

// The shortest silence on the line between the end of a reply and the next request.
inline std::int64_t ShortestGapMicros(const std::vector<sim::TrafficRecord>& traffic) {
  std::int64_t shortest = INT64_MAX;
  for (std::size_t i = 1; i < traffic.size(); ++i)
    shortest = std::min(shortest, traffic[i].requestStart - traffic[i - 1].replyEnd);
  return traffic.size() > 1 ? shortest : 0;
}

// A registry file of the benchmark's own for its lifetime: the user's settings stay as
// they are.
class RegistryScope {
 public:
  RegistryScope()
      : dir_(std::filesystem::temp_directory_path() /
             ("link-bench-reg-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
    platform::Registry::SetFilePath(dir_ / "registry.reg");
  }
  ~RegistryScope() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  RegistryScope(const RegistryScope&) = delete;
  RegistryScope& operator=(const RegistryScope&) = delete;

 private:
  std::filesystem::path dir_;
};

// The benchmark program's main: runs the registered benchmarks with a registry of its own.
inline int RunBenchmarks(int argc, char** argv) {
  RegistryScope registry;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace link_bench
