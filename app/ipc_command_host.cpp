#include "app/ipc_command_host.h"

#include <QCoreApplication>

#include "app/main_frame.h"
#include "comm/target_data_mgr.h"
#include "config/ipc_config_commands.h"
#include "toolkit/ui_hooks.h"

CProgramIpcCommandHost::CProgramIpcCommandHost(CMainFrame* frame) : frame_(frame) {}

bool CProgramIpcCommandHost::LoadAndDownloadConfiguration(const std::string& path) {
  return CIpcConfigCommands(GetTargetDataMgr()).LoadAndDownload(path);
}

bool CProgramIpcCommandHost::WriteSnapshot(const std::string& path) {
  return CIpcConfigCommands(GetTargetDataMgr()).WriteSnapshot(path);
}

bool CProgramIpcCommandHost::InstallFirmware(const std::string&) { return false; }

std::optional<int> CProgramIpcCommandHost::RunWizard(Wizard wizard, int parameter,
                                                     std::chrono::milliseconds timeout) {
  int result = 0;
  // On time-out the call never runs afterwards, so it may use this frame's stack.
  const bool ran = UiSend(
      [&] {
        if (frame_) result = frame_->OnWizardRequest(static_cast<int>(wizard), parameter);
      },
      timeout);
  if (!ran) return std::nullopt;
  return result;
}

void CProgramIpcCommandHost::CloseMainWindow() {
  QPointer<CMainFrame> frame = frame_;
  UiPost([frame] {
    // The frame's own close handling first; quitting then also ends a splash screen or a
    // box that is still up, as closing the main window ends a Windows program.
    if (frame) frame->close();
    QCoreApplication::quit();
  });
}

CQuorinLinkIpcServer& ProgramIpcServer() {
  static CQuorinLinkIpcServer server;
  return server;
}
