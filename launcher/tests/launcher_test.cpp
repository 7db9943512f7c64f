// The private-label launcher as the user starts it: the command line the main program
// receives, the failure path, and its branding as QuorinLink reads and shows it (a picture
// of the branded main window goes to build/artifacts/launcher_main_window.png).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program_resources.h"
#include "platform/hresult.h"
#include "platform/tests/support/spawned_program.h"
#include "platform/tests/support/test_artifacts.h"
#include "toolkit/module_version.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ChildResult;
using test_support::EnvironmentWith;
using test_support::ReadText;
using test_support::RunChild;

const fs::path kBinDir = QUORIN_TEST_BIN_DIR;
const fs::path kLauncher = kBinDir / "QuorinPlResRyk";

// An installation folder with a copy of the launcher in it.
fs::path Install(const std::string& name) {
  // Per process: test runs of other checkouts on this machine use the same temporary folder.
  const fs::path dir = fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(kLauncher, dir / "QuorinPlResRyk");
  return dir;
}

// A stand-in main program that writes each argument on a line of its own and exits 7.
void InstallRecordingMainProgram(const fs::path& dir, const fs::path& record) {
  const fs::path bin = dir / "QuorinLink.bin";
  std::ofstream(bin) << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                     << record.string() << "'\nexit 7\n";
  fs::permissions(bin, fs::perms::owner_all);
}

TEST(PrivateLabelLauncher, PassesItsOwnPathAndArgumentsUnchangedAndEndsWithZero) {
  const fs::path dir = Install("launcher folder with spaces");
  const fs::path record = dir / "argv.txt";
  InstallRecordingMainProgram(dir, record);
  const ChildResult run = RunChild(dir / "QuorinPlResRyk", {"-c3", "-b9600", "a \"quoted\" arg"},
                                   EnvironmentWith({}), 20s);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << "the main program's own exit code 7 is not passed on";
  EXPECT_EQ(ReadText(record), (dir / "QuorinLink.bin").string() + "\n-p" +
                                  (dir / "QuorinPlResRyk").string() +
                                  "\n-c3\n-b9600\na \"quoted\" arg\n");
  fs::remove_all(dir);
}

TEST(PrivateLabelLauncher, WithoutTheMainProgramReportsTheFailureAndEndsWithMinusOne) {
  const fs::path dir = Install("launcher_missing");
  const fs::path errors = dir / "stderr.txt";
  // A main program that is there but cannot run is a failure too.
  for (bool present : {false, true}) {
    if (present) std::ofstream(dir / "QuorinLink.bin") << "not a program";
    const ChildResult run = RunChild(dir / "QuorinPlResRyk", {"-c1"},
                                     EnvironmentWith({"QT_QPA_PLATFORM=offscreen"}), 20s, errors);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(ReadText(errors).find("Unable to start application. Please re-install and try again"),
              std::string::npos);
  }
  fs::remove_all(dir);
}

TEST(PrivateLabelLauncher, CarriesTheEditionThatTheMainProgramReads) {
  int argc = 1;
  char name[] = "launcher_test";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ASSERT_EQ(LoadEditionResources(kLauncher), ERROR_SUCCESS);
  EXPECT_EQ(EditionText(1), "RYK MaroviLink (Version: %s)");
  EXPECT_EQ(EditionText(2), "RYK MaroviFlow Software Loader");
  EXPECT_EQ(EditionText(3), "MaroviLink");
  EXPECT_EQ(EditionText(4), "Normal");
  EXPECT_EQ(EditionText(5), "KAVIX=1");
  EXPECT_EQ(LoadProgramPicture(kBrandingPictureId).size(), QSize(554, 250));
  EXPECT_EQ(LoadProgramPicture(kTabStripPictureId).size(), QSize(48, 6));
  EXPECT_FALSE(LoadEditionIcon(kEditionIconId).isNull());
  UnloadEditionResources();

  CModuleVersion version;
  ASSERT_TRUE(version.ReadModuleVersion(kLauncher.c_str()));
  EXPECT_EQ(version.GetVersionString("FileDescription"), "RYK Private Label Visuals");
  EXPECT_EQ(version.GetVersionString("ProductName"), "RYK MaroviLink");
  EXPECT_EQ(version.GetVersionString("FileVersion"), "4.10.2010.401");
  EXPECT_EQ(version.GetVersionString("ProductVersion"), "4.10.0.1");
}

// Starts the installed launcher with QuorinLink (the build's) beside it as QuorinLink.bin,
// offscreen for a few seconds; returns what the program wrote on standard error.
std::string RunBrandedProgram(const fs::path& dir, const fs::path& picture) {
  fs::create_symlink(kBinDir / "QuorinLink", dir / "QuorinLink.bin");
  const fs::path errors = dir / "stderr.txt";
  const ChildResult run = RunChild(
      dir / "QuorinPlResRyk", {},
      EnvironmentWith({"QUORIN_REGISTRY=" + (dir / "registry.reg").string(),
                       "QUORIN_DATA_DIR=" + (dir / "data").string(), "QT_QPA_PLATFORM=offscreen",
                       "QUORIN_SCREENSHOT=" + picture.string(), "QUORIN_QUIT_AFTER_MS=2000",
                       "ASAN_OPTIONS=detect_leaks=0"}),
      60s, errors);
  EXPECT_EQ(run.exitCode, 0);
  return ReadText(errors);
}

TEST(PrivateLabelLauncher, StartsQuorinLinkWithTheEditionsTitleAndPictures) {
  const fs::path dir = Install("launcher_branded");
  const fs::path picture = TestArtifactPath("launcher_main_window.png");
  fs::remove(picture);
  const std::string errors = RunBrandedProgram(dir, picture);
  EXPECT_NE(errors.find("window title 'RYK MaroviLink (Version: "), std::string::npos) << errors;
  EXPECT_EQ(errors.find("LoadLibrary"), std::string::npos) << "the bundle loads: " << errors;
  const QImage image(QString::fromStdString(picture.string()));
  ASSERT_FALSE(image.isNull()) << errors;
  EXPECT_GT(image.width(), 200);
  fs::remove_all(dir);
}

TEST(PrivateLabelLauncher, WithADamagedBundleQuorinLinkStartsUnbrandedAndSaysSo) {
  const fs::path dir = Install("launcher_damaged");
  // The bundle's header ("qres", version, tree offset...): its offsets now point far outside.
  std::string bytes = ReadText(dir / "QuorinPlResRyk");
  const auto at = bytes.find(std::string_view("qres\0\0\0", 7));
  ASSERT_NE(at, std::string::npos);
  for (std::size_t i = 8; i < 20; ++i) bytes[at + i] = '\x7f';
  std::ofstream(dir / "QuorinPlResRyk", std::ios::binary | std::ios::trunc) << bytes;
  fs::permissions(dir / "QuorinPlResRyk", fs::perms::owner_all);

  const std::string errors = RunBrandedProgram(dir, dir / "window.png");
  EXPECT_NE(errors.find("box '"), std::string::npos) << errors;
  EXPECT_NE(errors.find("LoadLibrary"), std::string::npos) << errors;
  EXPECT_NE(errors.find("window title '"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("RYK MaroviLink"), std::string::npos) << errors;
  fs::remove_all(dir);
}

}  // namespace
