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
#include <filesystem>
#include <fstream>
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

  const test_support::ChildResult run = test_support::RunChild(program, {"-c9", "-b115200"},
                         test_support::EnvironmentWith({"QUORIN_REGISTRY=" + registry.string(),
                                      "QUORIN_DATA_DIR=" + (home / "data").string(),
                                      "QT_QPA_PLATFORM=offscreen",
                                      "QUORIN_SCREENSHOT=" + picture.string(),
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

}  // namespace
