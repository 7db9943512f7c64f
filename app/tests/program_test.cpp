// The program itself, started as the operator starts it, against the simulated instrument
// on a pseudo-terminal: it connects, and it saves a picture of its main window for a person
// to look at (build/artifacts/main_window.png).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/support/spawned_program.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/pty_simulator.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(QuorinLinkProgram, ConnectsToTheInstrumentAndSavesAPictureOfItsMainWindow) {
  const fs::path binDir = QUORIN_TEST_BIN_DIR;
  const fs::path program = binDir / "QuorinLink";
  ASSERT_TRUE(fs::exists(program));

  sim::SimulatorOptions options;
  options.baudRate = 115200;
  sim::PtySimulator simulator({}, options);

  const fs::path home = fs::path(::testing::TempDir()) / "quorin_program_test";
  fs::remove_all(home);
  fs::create_directories(home);
  const fs::path registry = home / "registry.reg";
  std::ofstream(registry) << "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Lumaric\\SerialPorts]\n"
                          << "\"COM9\"=\"" << simulator.DevicePath() << "\"\n";
  const fs::path picture = TestArtifactPath("main_window.png");
  fs::remove(picture);

  const test_support::ChildResult run = test_support::RunChild(
      program, {"-c9", "-b115200"},
      test_support::EnvironmentWith(
          {"QUORIN_REGISTRY=" + registry.string(), "QUORIN_DATA_DIR=" + (home / "data").string(),
           "QT_QPA_PLATFORM=offscreen", "QUORIN_SCREENSHOT=" + picture.string(),
           "QUORIN_QUIT_AFTER_MS=3000",
           // Qt keeps caches for the life of the process.
           "ASAN_OPTIONS=detect_leaks=0"}),
      60s);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_GT(simulator.RequestCount(), 0u) << "the program never talked to the instrument";
  const QImage image(QString::fromStdString(picture.string()));
  ASSERT_FALSE(image.isNull()) << picture;
  EXPECT_GT(image.width(), 200);
  EXPECT_GT(image.height(), 100);
}

// Output of a command line, its trailing line break removed.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) out += line;
    ::pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(QuorinLinkProgram, RemoteControlClosesTheProgramCleanly) {
  const fs::path binDir = QUORIN_TEST_BIN_DIR;
  const fs::path program = binDir / "QuorinLink";
  sim::SimulatorOptions options;
  options.baudRate = 115200;
  sim::PtySimulator simulator({}, options);

  const fs::path home = fs::path(::testing::TempDir()) / "quorin_program_ipc_test";
  fs::remove_all(home);
  fs::create_directories(home);
  const fs::path registry = home / "registry.reg";
  std::ofstream(registry) << "Windows Registry Editor Version 5.00\n\n"
                             // -c9 reads the program settings of port 9's section.
                             "[HKEY_CURRENT_USER\\Software\\Lumaric\\QuorinLink\\ComSec9]\n"
                             "\"EnableIpcServer\"=dword:00000001\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Lumaric\\SerialPorts]\n"
                          << "\"COM9\"=\"" << simulator.DevicePath() << "\"\n";
  const std::string suffix = "_program" + std::to_string(::getpid());
  auto run = std::async(std::launch::async, [&] {
    return test_support::RunChild(program, {"-c9", "-b115200"},
                                  test_support::EnvironmentWith(
                                      {"QUORIN_REGISTRY=" + registry.string(),
                                       "QUORIN_DATA_DIR=" + (home / "data").string(),
                                       "QUORIN_IPC_QUEUE_SUFFIX=" + suffix,
                                       "QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0"}),
                                  60s)
        .exitCode;
  });
  const std::string client = (binDir.parent_path() / "tests" / "ipc_test_client").string();
  const std::string queues = " QuorinLinkMQRX" + suffix + " QuorinLinkMQTX" + suffix;
  // The server answers once the program runs its message loop.
  std::string echo;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while ((echo = CommandOutput(client + queues + " --wait 2000 0:0102")) != "0 2 0102" &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(100ms);
  ASSERT_EQ(echo, "0 2 0102");
  EXPECT_EQ(CommandOutput(client + queues + " 100:"), "100 0 ");
  ASSERT_EQ(run.wait_for(20s), std::future_status::ready) << "the program did not close";
  EXPECT_EQ(run.get(), 0);
  EXPECT_FALSE(fs::exists("/dev/shm/QuorinLinkMQRX" + suffix)) << "the queues go with the server";
  EXPECT_GT(simulator.RequestCount(), 0u);
}

}  // namespace
