// How the private-label launcher starts the main program: QuorinLink.bin from the
// launcher's own folder, with the launcher's own file as its resource library (-p) and the
// launcher's arguments passed on unchanged, then waits for it to end.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kMainProgramFileName = "QuorinLink.bin";
inline constexpr const char* kLaunchFailureText =
    "Unable to start application. Please re-install and try again";
inline constexpr const char* kLaunchFailureCaption = "QuorinLink";

// The exit code after the failure message (-1 as an exit status).
inline constexpr int kLaunchFailedExitCode = 255;

struct MainProgramLaunch {
  std::filesystem::path program;
  std::vector<std::string> argv;  // argv[0] is the program's path
};

// The main program beside `launcher` and its arguments: [program, "-p<launcher>", args...].
// Nothing when the launcher's path holds no folder.
std::optional<MainProgramLaunch> PlanMainProgramLaunch(const std::filesystem::path& launcher,
                                                       const std::vector<std::string>& args);

// Starts the program with the launcher's environment and folder, no other descriptors, and
// waits for it to end. False when it cannot be started.
bool StartMainProgram(const MainProgramLaunch& launch);

// The whole launcher: 0 once the main program has ended (whatever its exit code) or when
// the path holds no folder; kLaunchFailedExitCode after `reportFailure` when the main
// program is missing or cannot be started.
int RunLauncher(const std::filesystem::path& launcher, const std::vector<std::string>& args,
                const std::function<void()>& reportFailure);
