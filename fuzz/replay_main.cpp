// The stand-in for libFuzzer's driver in builds without it: feeds a harness every file of
// the corpus folders (or files) named on the command line, whole, cut at every offset, and
// with a few bytes flipped, so that the ordinary build proves the harnesses compile and the
// parsers survive awkward pieces of input under the sanitizers.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Under AddressSanitizer its report ends the process without a signal; its death
// callback names the input instead.
#if defined(__SANITIZE_ADDRESS__)
#define QUORIN_REPLAY_DEATH_CALLBACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORIN_REPLAY_DEATH_CALLBACK 1
#endif
#endif
#ifdef QUORIN_REPLAY_DEATH_CALLBACK
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

// Flipped variants per seed: positions spread over the input, each with one of the masks.
constexpr std::size_t kFlipPositions = 32;
constexpr std::uint8_t kFlipMasks[] = {0xFF, 0x01, 0x80};

// Which input is running, preformatted so that a crash handler can write it as it is.
char g_case[1024] = "no input yet";

void ReportCase() {
  const char prefix[] = "replay: failing input: ";
  [[maybe_unused]] ssize_t a = ::write(STDERR_FILENO, prefix, sizeof prefix - 1);
  [[maybe_unused]] ssize_t b = ::write(STDERR_FILENO, g_case, std::strlen(g_case));
  [[maybe_unused]] ssize_t c = ::write(STDERR_FILENO, "\n", 1);
}

void OnFatalSignal(int signal) {
  ReportCase();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Runs one input from a buffer of exactly its size, so that a read past it is caught.
void RunOne(const std::vector<std::uint8_t>& bytes, std::size_t size, const std::string& file,
            const char* variant, std::size_t detail) {
  std::snprintf(g_case, sizeof g_case, "%s (%s %zu, %zu bytes)", file.c_str(), variant, detail,
                size);
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
  std::copy_n(bytes.begin(), size, copy.get());
  LLVMFuzzerTestOneInput(copy.get(), size);
}

// The seed whole, every prefix of it, and the flipped variants; returns the runs made.
std::size_t ReplaySeed(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const std::string name = path.string();
  RunOne(bytes, bytes.size(), name, "whole", 0);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) RunOne(bytes, cut, name, "cut at", cut);
  const std::size_t flips = std::min(bytes.size(), kFlipPositions);
  for (std::size_t i = 0; i < flips; ++i) {
    const std::size_t at = i * bytes.size() / flips;
    std::vector<std::uint8_t> flipped = bytes;
    flipped[at] ^= kFlipMasks[i % std::size(kFlipMasks)];
    RunOne(flipped, flipped.size(), name, "flipped at", at);
  }
  return 1 + bytes.size() + flips;
}

}  // namespace

int main(int argc, char** argv) {
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(signal, OnFatalSignal);
#ifdef QUORIN_REPLAY_DEATH_CALLBACK
  __sanitizer_set_death_callback(ReportCase);
#endif
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

  std::vector<fs::path> seeds;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (fs::is_directory(argv[i], ec)) {
      for (const auto& entry : fs::directory_iterator(argv[i], ec))
        if (entry.is_regular_file(ec)) seeds.push_back(entry.path());
    } else if (fs::is_regular_file(argv[i], ec)) {
      seeds.push_back(argv[i]);
    } else {
      std::fprintf(stderr, "replay: no corpus at %s\n", argv[i]);
      return 2;
    }
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "usage: %s corpus-folder-or-file...  (no seeds found)\n", argv[0]);
    return 2;
  }
  std::sort(seeds.begin(), seeds.end());
  std::size_t runs = 0;
  for (const fs::path& seed : seeds) runs += ReplaySeed(seed);
  std::printf("replay: %zu seeds, %zu runs, no failure\n", seeds.size(), runs);
  return 0;
}
