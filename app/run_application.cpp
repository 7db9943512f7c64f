#include "app/run_application.h"

#include <exception>
#include <iostream>

#include "toolkit/prompt.h"

namespace {

// What has been brought up, taken down in the order its users need: the schedule worker
// and the services use the data object, the data object reports to the main frame.
class Teardown {
 public:
  explicit Teardown(IApplicationParts& parts) : parts_(parts) {}
  ~Teardown() { Run(); }
  Teardown(const Teardown&) = delete;
  Teardown& operator=(const Teardown&) = delete;

  bool services = false;
  bool frame = false;
  bool data = false;
  bool schedule = false;

  // Takes down what is up; false when a step failed (the others still run).
  bool Run() noexcept {
    bool ok = true;
    ok &= Step(schedule, &IApplicationParts::DestroyScheduleWorker);
    ok &= Step(services, &IApplicationParts::EndServices);
    ok &= Step(data, &IApplicationParts::DeleteDataObject);
    ok &= Step(frame, &IApplicationParts::DestroyMainFrame);
    return ok;
  }

 private:
  bool Step(bool& up, void (IApplicationParts::*step)()) noexcept {
    if (!up) return true;
    up = false;
    try {
      (parts_.*step)();
      return true;
    } catch (const std::exception& error) {
      MessageBoxNarrowText(ExceptionText(error), MB_OK);
    } catch (...) {
    }
    return false;
  }

  IApplicationParts& parts_;
};

}  // namespace

int RunApplication(IApplicationParts& parts, const StartupOptions& options) {
  parts.InstallCrashHandler();
  Teardown teardown(parts);
  int exitCode = 0;
  try {
    // Marked first: services that started before one failed are ended all the same.
    teardown.services = true;
    parts.StartServices();
    if (!options.resourceLibraryPath.empty())
      parts.LoadResourceLibrary(options.resourceLibraryPath);
    parts.SelectColourScheme();
    if (!parts.CreateMainFrame(options.resourceLibraryPath)) {
      std::cerr << "QuorinLink: the main window could not be created\n";
      exitCode = kExitStartFailed;
    } else {
      teardown.frame = true;
      parts.ShowMainFrame();
      teardown.data = true;
      parts.CreateDataObject();
      teardown.schedule = true;
      parts.CreateScheduleWorker();
      exitCode = parts.RunMessageLoop();
    }
  } catch (const std::exception& error) {
    MessageBoxNarrowText(ExceptionText(error), MB_OK);
    exitCode = kExitException;
  }
  if (!teardown.Run() && exitCode == 0) exitCode = kExitException;
  return exitCode;
}
