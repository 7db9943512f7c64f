// The program's own steps of RunApplication: the crash handler, the edition's resources,
// the colour scheme, the main frame, the instrument data object, the schedule worker and
// the message loop.
#pragma once

#include <memory>

#include "app/run_application.h"

class CMainFrame;
class CSpecialFeatures;
class CTargetDataMgr;
class ShellHooks;
struct ShellServices;

class ShellParts : public IApplicationParts {
 public:
  explicit ShellParts(ShellHooks& hooks);
  ~ShellParts() override;

  void InstallCrashHandler() override;
  void StartServices() override;
  void EndServices() override;
  void LoadResourceLibrary(const std::string& path) override;
  void SelectColourScheme() override;
  bool CreateMainFrame(const std::string& resourceLibraryPath) override;
  void ShowMainFrame() override;
  void CreateDataObject() override;
  void CreateScheduleWorker() override;
  int RunMessageLoop() override;
  void DestroyScheduleWorker() override;
  void DeleteDataObject() override;
  void DestroyMainFrame() override;

  CMainFrame* MainFrame() const { return frame_.get(); }

 private:
  ShellHooks& hooks_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CTargetDataMgr> data_;
  std::unique_ptr<CSpecialFeatures> schedule_;
};

// The shell's own entries of the ShellServices: the splash screen and the about box.
void InstallShellDialogServices(ShellServices& services);
