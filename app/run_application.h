// The program's life between the command line and the exit: what it brings up, in order,
// the message loop, and the teardown in the reverse order of need, which runs on every
// path: after a normal end, a failed start and an exception alike.
#pragma once

#include <string>

#include "app/startup_options.h"

// Exit codes besides the message loop's own.
inline constexpr int kExitStartFailed = 1;  // the main window could not be made
inline constexpr int kExitException = -1;   // an exception ended the start or the loop

// The steps RunApplication takes, one call each: the program's own (ShellParts) or, in
// tests, a script that records the order.
class IApplicationParts {
 public:
  virtual ~IApplicationParts() = default;
  virtual void InstallCrashHandler() = 0;
  virtual void StartServices() = 0;  // the auto-start services (the IPC server)
  virtual void EndServices() = 0;
  // Loads the edition's resources; reports its own failure and start-up goes on.
  virtual void LoadResourceLibrary(const std::string& path) = 0;
  virtual void SelectColourScheme() = 0;
  // False when the main window could not be made (nothing of it is left then).
  virtual bool CreateMainFrame(const std::string& resourceLibraryPath) = 0;
  virtual void ShowMainFrame() = 0;
  virtual void CreateDataObject() = 0;
  virtual void CreateScheduleWorker() = 0;
  // Runs until the main window closes; its result is the exit code.
  virtual int RunMessageLoop() = 0;
  virtual void DestroyScheduleWorker() = 0;
  virtual void DeleteDataObject() = 0;
  virtual void DestroyMainFrame() = 0;
};

// Crash handler, services, resource library (when the options name one), colour scheme,
// main frame, data object, schedule worker, message loop; then schedule worker, services,
// data object and main frame go, each once its bring-up began (so a step must take down
// what it half made). An exception from the start or the loop shows its text (MB_OK) and
// gives kExitException; a main window that cannot be made gives kExitStartFailed.
int RunApplication(IApplicationParts& parts, const StartupOptions& options);
