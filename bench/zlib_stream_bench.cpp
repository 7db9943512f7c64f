// Compressed streams of ZmUtilDll against zlib called directly, on 10 MB of text-like data
// (target: at least 0.9 of zlib's own throughput both ways).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>

#include "platform/memory_stream.h"
#include "zmutil/obj_zlib.h"

namespace {

// The fixed seed gives the same text in every run, so results can be compared. It stops at the
// first word that reaches 10 MiB, at most 6 bytes past it, as the longest word has 7.
const std::string& Data() {
  static const std::string data = [] {
    std::mt19937 rng(3);
    const char* words[] = {"flow ",  "rate ",  "12.5 ",   "l/min ",
                           "sound ", "speed ", "1482.3 ", "m/s\n"};
    std::string text;
    while (text.size() < (10u << 20)) text += words[rng() % 8];
    return text;
  }();
  return data;
}

platform::BaseT<IStream> Stream(const std::string& data = {}) {
  return platform::BaseT<IStream>::Adopt(platform::MemoryStream::Create(data));
}

// Compresses through the object so that both restore benchmarks start from the same data. The cast
// holds because Stream() makes its streams with MemoryStream::Create.
std::string Packed() {
  zmutil::CObjZlib zlib(&AnyStreamId);
  auto in = Stream(Data()), out = Stream();
  zlib.CompressStream(in.Get(), out.Get(), nullptr, 0);
  return std::string(static_cast<platform::MemoryStream*>(out.Get())->Data());
}

void CompressObject(benchmark::State& state) {
  // One object serves all passes, but the streams are new in each, so filling the input stream is
  // part of the measured time.
  zmutil::CObjZlib zlib(&AnyStreamId);
  for (auto _ : state) {
    auto in = Stream(Data()), out = Stream();
    benchmark::DoNotOptimize(zlib.CompressStream(in.Get(), out.Get(), nullptr, 0));
  }
  // Counts the uncompressed size, as the restore benchmarks do too, so the four throughput figures
  // compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().size()));
}

void CompressZlib(benchmark::State& state) {
  for (auto _ : state) {
    // The object's copy of the source into its stream and its own output are matched here.
    std::string out(compressBound(Data().size()), '\0');
    std::string source = Data();
    // compress2 reads the buffer's capacity from this variable and leaves the compressed length in
    // it, so it has to be set again before each call.
    uLongf length = out.size();
    benchmark::DoNotOptimize(compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                                       reinterpret_cast<const Bytef*>(source.data()), source.size(),
                                       9));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().size()));
}

void UncompressObject(benchmark::State& state) {
  const std::string packed = Packed();
  zmutil::CObjZlib zlib(&AnyStreamId);
  for (auto _ : state) {
    auto in = Stream(packed), out = Stream();
    benchmark::DoNotOptimize(zlib.UncompressStream(in.Get(), out.Get()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().size()));
}

void UncompressZlib(benchmark::State& state) {
  // uncompress expects a zlib stream from its first byte, so the 60 bytes the object puts in front
  // are cut off, once and outside the timed loop.
  const std::string packed = Packed().substr(60);
  for (auto _ : state) {
    // Like the object, each restore makes its own output and copy of the source.
    std::string out(Data().size(), '\0');
    std::string source = packed;
    uLongf length = out.size();
    benchmark::DoNotOptimize(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                        reinterpret_cast<const Bytef*>(source.data()),
                                        source.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().size()));
}

BENCHMARK(CompressObject)->Unit(benchmark::kMillisecond);
BENCHMARK(CompressZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(UncompressObject)->Unit(benchmark::kMillisecond);
BENCHMARK(UncompressZlib)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
