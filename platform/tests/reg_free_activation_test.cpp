// Creation of the program's controls without registration: the library is taken from
// beside the executable (or from a settings-store entry inside the program folder), never
// from the current folder or a folder the environment names. Each case runs a copy of this
// test program in a folder of its own, laid out as the case needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/com.h"
#include "platform/paths.h"
#include "platform/reg_free_activation.h"

namespace fs = std::filesystem;

namespace {

// Run as a probe: activate, create the monitor class, print the result and leave.
const bool kProbed = [] {
  if (!std::getenv("QUORIN_ACTIVATION_PROBE")) return false;
  platform::InstallRegFreeActivation();
  platform::BaseT<IUnknown> object;
  const HRESULT hr = platform::CreateInstance(platform::kMonitorWindowClsid, object);
  std::printf("%08X\n", static_cast<unsigned>(hr));
  std::fflush(stdout);
  std::_Exit(0);
}();

struct Layout {
  const char* name;  // of the test case
  const char* what;
  const char* besideLibrary;   // copied beside the program as Dovrel.so; null: none
  const char* currentLibrary;  // copied into the current folder and LD_LIBRARY_PATH folder
  const char* registered;      // the store's server entry, "%DIR%" the program's folder
  HRESULT expected;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.what; }

class RegFreeActivation : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quorin-activation-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin" / "sub");
    fs::create_directories(root_ / "cwd");
    fs::copy_file("/proc/self/exe", root_ / "bin" / "probe");
    fs::permissions(root_ / "bin" / "probe", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(root_); }

  static fs::path Built(const char* name) { return platform::ProgramDir() / name; }

  std::string RunProbe() {
    const std::string command = "cd " + (root_ / "cwd").string() + " && QUORIN_ACTIVATION_PROBE=1" +
                                " QUORIN_REGISTRY=" + (root_ / "registry.reg").string() +
                                " LD_LIBRARY_PATH=" + (root_ / "cwd").string() + " " +
                                (root_ / "bin" / "probe").string();
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      std::array<char, 64> line{};
      while (std::fgets(line.data(), line.size(), pipe)) out += line.data();
      ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  fs::path root_;
};

TEST_P(RegFreeActivation, FindsTheLibraryOnlyWhereItBelongs) {
  const Layout& layout = GetParam();
  if (layout.besideLibrary) fs::copy_file(Built(layout.besideLibrary), root_ / "bin" / "Dovrel.so");
  if (layout.currentLibrary)
    fs::copy_file(Built(layout.currentLibrary), root_ / "cwd" / "Dovrel.so");
  std::ofstream registry(root_ / "registry.reg");
  registry << "Windows Registry Editor Version 5.00\n\n";
  if (layout.registered) {
    std::string value = layout.registered;
    const std::string dir = (root_ / "bin").string();
    if (auto at = value.find("%DIR%"); at != std::string::npos) value.replace(at, 5, dir);
    fs::copy_file(Built("activation_test_monitor.so"), root_ / "bin" / "sub" / "Monitor.so");
    fs::copy_file(Built("activation_test_monitor.so"), root_ / "cwd" / "Monitor.so");
    registry << "[HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\"
             << platform::FormatGuid(platform::kMonitorWindowClsid) << "\\InProcServer32]\n"
             << "@=\"" << value << "\"\n";
  }
  registry.close();
  char expected[16];
  std::snprintf(expected, sizeof expected, "%08X", static_cast<unsigned>(layout.expected));
  EXPECT_EQ(RunProbe(), expected) << layout.what;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RegFreeActivation,
    ::testing::Values(Layout{"Beside", "beside the program", "activation_test_monitor.so", nullptr,
                             nullptr, S_OK},
                      Layout{"OnlyInCurrentFolder",
                             "missing: the current folder and LD_LIBRARY_PATH are not searched",
                             nullptr, "activation_test_monitor.so", nullptr, REGDB_E_CLASSNOTREG},
                      Layout{"NoFactory", "beside, without the factory export",
                             "com_test_no_factory.so", nullptr, nullptr, E_FAIL},
                      Layout{"RegisteredInside",
                             "registered inside the program folder, with arguments", nullptr,
                             nullptr, "%DIR%/sub/Monitor.so /Automation -x", S_OK},
                      Layout{"RegisteredOutside", "registered outside the program folder", nullptr,
                             nullptr, "%DIR%/../cwd/Monitor.so", E_FAIL}),
    [](const ::testing::TestParamInfo<Layout>& layout) { return std::string(layout.param.name); });

TEST(RegFreeActivationCalls, NullAndUnknownClassesAreNotCreated) {
  platform::BaseT<IUnknown> object;
  EXPECT_EQ(
      platform::CoCreateInstance(CLSID{}, nullptr, CLSCTX_ALL, IUnknown::Iid, object.OutVoid()),
      E_NOINTERFACE);
  EXPECT_EQ(platform::CreateInstance(platform::MakeGuid("{0F0E0D0C-0B0A-0908-0706-050403020100}"),
                                     object),
            REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(object);
}

TEST(RegFreeActivationCalls, ServerEntriesLoseTheirArguments) {
  struct Case {
    std::string value, file;
  } cases[] = {
      {"  /opt/q/Dovrel.so  ", "/opt/q/Dovrel.so"},
      {"/opt/q/Dovrel.so /Automation", "/opt/q/Dovrel.so"},
      {"\"/opt/my q/Dovrel.so\" -x", "/opt/my q/Dovrel.so"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::StripServerArguments(c.value), c.file) << c.value;
}

}  // namespace
