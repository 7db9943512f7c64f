/*
 * Works out the main program's path and arguments from the launcher's own path, then spawns it and
 * waits. RunLauncher ties the steps together. It checks for an executable regular file before
 * spawning, and a missing program and a failed start end in the same report.
 */
#include "launcher/main_program_launch.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

std::optional<MainProgramLaunch> PlanMainProgramLaunch(const std::filesystem::path& launcher,
                                                       const std::vector<std::string>& args) {
  if (!launcher.has_parent_path()) return std::nullopt;
  MainProgramLaunch launch;
  launch.program = launcher.parent_path() / kMainProgramFileName;
  launch.argv.push_back(launch.program.string());
  // One argument each: the values are never split again, so blanks and quotes survive.
  launch.argv.push_back("-p" + launcher.string());
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  return launch;
}

bool StartMainProgram(const MainProgramLaunch& launch) {
  std::vector<char*> argv;
  // posix_spawn takes non-const char pointers, hence the copy; args must outlive the call because
  // argv points into its strings.
  std::vector<std::string> args = launch.argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, launch.program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  // A signal can interrupt the wait, which is then resumed. The child's exit status is not passed
  // on.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

int RunLauncher(const std::filesystem::path& launcher, const std::vector<std::string>& args,
                const std::function<void()>& reportFailure) {
  const auto launch = PlanMainProgramLaunch(launcher, args);
  if (!launch) return 0;
  struct stat info {};
  const bool present = ::stat(launch->program.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                       ::access(launch->program.c_str(), X_OK) == 0;
  if (present && StartMainProgram(*launch)) return 0;
  if (reportFailure) reportFailure();
  return kLaunchFailedExitCode;
}
