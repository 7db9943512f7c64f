// What run-data logging costs the communication worker: a reply that makes a row (interval
// 0: one row and one append per reply), a reply between rows (interval 30), and a whole day
// of replies at interval 0, with the size of the day's file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/run_data_logger.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The wall clock follows the manual monotonic clock from midnight of a fixed day.
class BenchTime : public IWallClock {
 public:
  std::chrono::system_clock::time_point Now() override {
    return start_ + std::chrono::microseconds(monotonic.Now());
  }
  platform::ManualClock monotonic;

 private:
  std::chrono::system_clock::time_point start_ =
      std::chrono::sys_days{std::chrono::year{2010} / 4 / 1};
};

class BenchFolder {
 public:
  BenchFolder()
      : path_(fs::temp_directory_path() / ("run-data-logger-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::array<std::uint8_t, 48> Payload() {
  std::array<std::uint8_t, 48> payload{};
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) payload[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, std::bit_cast<std::uint32_t>(1.2345f));
  put(4, std::bit_cast<std::uint32_t>(1.2301f));
  put(8, std::bit_cast<std::uint32_t>(125.125f));
  put(12, std::bit_cast<std::uint32_t>(78.5f));
  put(16, 1234567);
  put(32, std::bit_cast<std::uint32_t>(80.52f));
  put(36, std::bit_cast<std::uint32_t>(4921.3f));
  return payload;
}

UnitInfo Unit() {
  std::array<std::uint8_t, UnitInfo::kBytes> bytes{'Q', 'R', 'N', 'E', 11};
  bytes[17] = 0xCD;
  bytes[18] = 0xAB;
  bytes[19] = 0x12;
  return UnitInfo(bytes);
}

void RunReplies(benchmark::State& state, std::int32_t interval) {
  BenchFolder folder;
  BenchTime time;
  CRunDataLogger logger(time.monotonic, time, RunDataLoggerSources::FromDataObject());
  logger.SetSettings({1, folder.Path().string(), interval, false});
  const UnitInfo unit = Unit();
  const auto payload = Payload();
  for (auto _ : state) {
    logger.LogRunData(unit, payload);
    time.monotonic.Advance(100'000);  // a reply every 100 ms
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ReplyThatMakesARow(benchmark::State& state) { RunReplies(state, 0); }
BENCHMARK(BM_ReplyThatMakesARow)->Unit(benchmark::kMicrosecond);

void BM_ReplyBetweenRows(benchmark::State& state) { RunReplies(state, 30); }
BENCHMARK(BM_ReplyBetweenRows)->Unit(benchmark::kMicrosecond);

// A day of replies at interval 0, `state.range(0)` replies a second.
void BM_DayAtIntervalZero(benchmark::State& state) {
  const std::int64_t perSecond = state.range(0);
  const std::int64_t replies = 86'400 * perSecond;
  const UnitInfo unit = Unit();
  const auto payload = Payload();
  double bytes = 0;
  for (auto _ : state) {
    BenchFolder folder;
    BenchTime time;
    CRunDataLogger logger(time.monotonic, time, RunDataLoggerSources::FromDataObject());
    logger.SetSettings({1, folder.Path().string(), 0, false});
    for (std::int64_t i = 0; i < replies; ++i) {
      logger.LogRunData(unit, payload);
      time.monotonic.Advance(1'000'000 / perSecond);
    }
    bytes = static_cast<double>(fs::file_size(folder.Path() / "QuorinLog_0012ABCD.2010_0401.csv"));
  }
  state.counters["rows"] = static_cast<double>(replies);
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["bytes_per_row"] = bytes / static_cast<double>(replies);
}
BENCHMARK(BM_DayAtIntervalZero)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
