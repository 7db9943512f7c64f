#include "app/shell_parts.h"

#include <QGuiApplication>
#include <QScreen>

#include <QApplication>

#include "app/about_dlg.h"
#include "app/api_error.h"
#include "app/cmd_proc_logging.h"
#include "app/edition_options.h"
#include "app/ipc_command_host.h"
#include "app/main_frame.h"
#include "app/program_resources.h"
#include "app/program_version.h"
#include "app/shell_hooks.h"
#include "app/shell_services.h"
#include "app/special_features.h"
#include "app/splash_screen.h"
#include "app/timed_capture.h"
#include "comm/auto_start_end.h"
#include "comm/target_data_mgr.h"
#include "comm/ui/dlg_comm_setup_sheet.h"
#include "platform/reg_free_activation.h"
#include "toolkit/colour_scheme.h"
#include "toolkit/crash_dump.h"
#include "toolkit/crash_report_check.h"
#include "toolkit/ui_hooks.h"
#include "views/sub_view_run_data.h"

ShellParts::ShellParts(ShellHooks& hooks) : hooks_(hooks) {}

ShellParts::~ShellParts() = default;

void ShellParts::InstallCrashHandler() {
  InstallCrashDumpFilter(ProgramFileVersion());
  // Reports of an earlier run are asked about once the boxes can be shown.
  CheckCrashReports();
}

void ShellParts::StartServices() {
  // The program's controls (the serial monitor) come from beside the executable.
  platform::InstallRegFreeActivation();
  ProgramIpcServer();  // on the start-and-end list before StartAll
}

void ShellParts::EndServices() {}

void ShellParts::LoadResourceLibrary(const std::string& path) {
  if (LoadEditionResources(path) != ERROR_SUCCESS) ShowApiError("LoadLibrary", path);
}

void ShellParts::SelectColourScheme() { ::SelectColourScheme(); }

bool ShellParts::CreateMainFrame(const std::string&) {
  // The edition chooses the run-data layout; the worker may offer the set-up sheet.
  CSubViewRunData::SetAltRunDataLayout(GetEditionOptions().altRunDataLayout);
  InstallCommSetupRunner();
  // The frame reads the resource library path with the other start-up options.
  frame_ = std::make_unique<CMainFrame>(MainFrameOptions::FromProgram());
  // A first size like a window created with the default size: roomy, never beyond the screen.
  QSize size(1024, 720);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableGeometry().size());
  }
  frame_->resize(size);
  hooks_.SetMainWindow(frame_.get());
  return true;
}

void ShellParts::ShowMainFrame() {
  // While the splash screen is up the main window stays hidden; the splash shows it.
  if (GetSplashScreen() == nullptr) frame_->show();
}

void ShellParts::CreateDataObject() {
  // The logger is in place before the first reply arrives.
  InstallLoggingServices();
  data_ = std::make_unique<CTargetDataMgr>();
}

void ShellParts::CreateScheduleWorker() { schedule_ = std::make_unique<CSpecialFeatures>(); }

int ShellParts::RunMessageLoop() {
  if (const auto capture = TimedCaptureFromEnvironment()) ArmTimedCapture(frame_.get(), *capture);
  ProgramIpcServer().SetCommandHost(std::make_shared<CProgramIpcCommandHost>(frame_.get()));
  CAutoStartEnd::StartAll();
  const int exitCode = QApplication::exec();
  // Workers waiting for the user interface stop waiting from here on.
  SetMainWindowGone(true);
  CAutoStartEnd::EndAll();
  ProgramIpcServer().SetCommandHost(nullptr);
  return exitCode;
}

void ShellParts::DestroyScheduleWorker() { schedule_.reset(); }

void ShellParts::DeleteDataObject() { data_.reset(); }

void ShellParts::DestroyMainFrame() {
  SetMainWindowGone(true);
  hooks_.SetMainWindow(nullptr);
  CloseSplashScreen();
  frame_.reset();
}

void InstallShellDialogServices(ShellServices& services) {
  services.showSplash = [](QWidget* owner) { ShowSplashScreen(owner); };
  services.runAbout = [] {
    CAboutDlg about(QApplication::activeWindow());
    about.exec();
  };
}
