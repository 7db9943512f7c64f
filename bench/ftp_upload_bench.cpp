// FTP upload of 10 MB over loopback to pyftpdlib: the FTP object (".tmp" upload and
// rename) against curl's own command-line client, both in active mode (target: at least
// 0.8 of curl's throughput).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/tests/support/spawned_program.h"
#include "zmutil/ftp_util.h"
#include "zmutil/obj_ftp.h"
#include "zmutil/tests/support/ftp_test_server.h"

namespace {

namespace fs = std::filesystem;

// The server is a function-local static, so the first benchmark to ask for it starts it, both
// benchmarks then share that one instance, and it lives until the process exits.
FtpTestServer& Server() {
  static FtpTestServer server("bench");
  return server;
}

// Builds the payload on the first call and afterwards only returns its path. The generator has the
// fixed seed 1, so every run uploads the same 10u << 20 = 10,485,760 bytes. The temporary stream
// closes at the end of its statement, so the file is complete before anyone gets the path.
const fs::path& Source() {
  static const fs::path path = [] {
    const fs::path p = fs::temp_directory_path() / "ftp_upload_bench.bin";
    std::mt19937 rng(1);
    std::string bytes(10u << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }();
  return path;
}

void UploadObject(benchmark::State& state) {
  zmutil::CFtpUtil::SetOnlineCheck([] { return true; });
  zmutil::CObjFtp ftp;
  // One object serves all iterations, whereas the curl benchmark starts a new process for each
  // upload.
  ftp.SetServer(Server().Connection().c_str(), nullptr);
  for (auto _ : state) {
    if (ftp.Upload(Source().c_str(), "object.bin", FtpUploadForm::kAsIs) != S_OK)
      state.SkipWithError("upload failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(Source())));
}

void UploadCurlClient(benchmark::State& state) {
  const std::string url = "ftp://127.0.0.1:" + std::to_string(Server().Port()) + "/curl.bin";
  const std::string user = std::string(FtpTestServer::kUser) + ":" + FtpTestServer::kPassword;
  for (auto _ : state) {
    // "-P -" selects active mode, with curl offering the address its control connection already
    // uses.
    const auto run = test_support::RunChild(
        "/usr/bin/curl", {"-s", "-P", "-", "-u", user, "-T", Source().string(), url},
        test_support::EnvironmentWith({}), std::chrono::seconds(60));
    if (run.exitCode != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(Source())));
}

// Wall time is what counts here, because curl's work happens in a child process that this thread's
// processor time would leave out.
BENCHMARK(UploadObject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(UploadCurlClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove(Source());
  return 0;
}
