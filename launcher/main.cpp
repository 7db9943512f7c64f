// QuorinPlResRyk: starts QuorinLink branded for the edition it carries (see
// main_program_launch.h).
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "launcher/main_program_launch.h"
#include "launcher/ui/launch_failure_box.h"

int main(int argc, char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Skips argv[0]; with argc 0 the range is empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // When the link cannot be read the path is empty, and RunLauncher returns 0 without a message.
  return RunLauncher(ec ? std::filesystem::path() : self, args,
                     [&] { ShowLaunchFailure(argc, argv); });
}
