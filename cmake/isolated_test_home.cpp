// Linked into every test program: before anything else runs, HOME and the XDG folders point
// into the build folder, one set per test program, so that what a test writes (Qt's
// remembered dialog folders, settings, data files) never reaches the user's own.
#include <errno.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct IsolatedHome {
  IsolatedHome() {
    const std::filesystem::path root =
        std::filesystem::path(QUORIN_TEST_HOME_DIR) / program_invocation_short_name;
    Point("HOME", root / "home");
    Point("XDG_CONFIG_HOME", root / "config");
    Point("XDG_DATA_HOME", root / "data");
    Point("XDG_CACHE_HOME", root / "cache");
    Point("XDG_RUNTIME_DIR", root / "runtime");
  }

  static void Point(const char* name, const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);  // a run-time folder must be the user's alone
    ::setenv(name, dir.c_str(), 1);
  }
};

const IsolatedHome kIsolatedHome;

}  // namespace
