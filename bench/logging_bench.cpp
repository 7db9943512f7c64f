// What a trace line costs: nothing worth measuring while logging is off (the main program),
// and a formatted, whole-line hand-over to the sink when it is on.
#include <benchmark/benchmark.h>

#include "toolkit/logging.h"

namespace {

class NullSink : public Logging::Details::LogSync {
 public:
  NullSink() : LogSync(Logging::Info) {}
  void Write(int, const char* text, std::size_t length) override {
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(length);
  }
};

void BM_LineWhileLoggingIsOff(benchmark::State& state) {
  Logging::SetLogObject(nullptr);
  Logging::LogStream info(Logging::InfoIndex, "%H:%M:%S {QL } ");
  for (auto _ : state)
    info << Logging::LinePrefix << "SetHistData " << 17 << " of " << 4096 << Logging::EndLine;
}
BENCHMARK(BM_LineWhileLoggingIsOff);

void BM_LineToASink(benchmark::State& state) {
  NullSink sink;
  Logging::SetLogObject(&sink);
  Logging::LogStream info(Logging::InfoIndex, "%H:%M:%S {QL } ");
  for (auto _ : state)
    info << Logging::LinePrefix << "SetHistData " << 17 << " of " << 4096 << Logging::EndLine;
  Logging::SetLogObject(nullptr);
}
BENCHMARK(BM_LineToASink)->ThreadRange(1, 4);

}  // namespace

BENCHMARK_MAIN();
