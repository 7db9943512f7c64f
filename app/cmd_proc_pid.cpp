#include "app/cmd_proc_pid.h"

#include <QMenu>
#include <exception>

#include "app/command_ids.h"
#include "app/modeless_windows.h"
#include "app/shell_services.h"
#include "app/view_services.h"
#include "comm/target_data_mgr.h"
#include "config/config_file_dialogs.h"
#include "toolkit/prompt.h"

namespace {

FlashFileRecordPtr KavixInitData() {
  CTargetDataMgr* data = GetTargetDataMgr();
  return data ? data->KavixCfgRecord() : nullptr;
}

}  // namespace

bool CCmdProcPID::ProcessWindowMessage(CmdWindow, std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t, std::intptr_t&, std::uint32_t) {
  if (message == WM_COMMAND) {
    switch (static_cast<int>(wparam & 0xFFFF)) {
      case kCmdKavixInitialization: RunKavixWizard(); return true;
      case kCmdPidDiagnostics: TogglePidPanel(); return true;
      case kCmdSaveKavixData: SaveKavixData(); return true;
      default: return false;
    }
  }
  // The popup about to open gets this processor's states; the message goes on to the
  // next processor.
  if (message == WM_INITMENUPOPUP) states_.ApplyTo(reinterpret_cast<const QMenu*>(wparam));
  return false;
}

void CCmdProcPID::UpdateUI() {
  const std::shared_ptr<ShellServices> services = GetShellServices();
  states_.SetEnabled(kCmdKavixInitialization, static_cast<bool>(services->runKavixWizard));
  // The panel writes to the instrument: it opens only with the data object and while the
  // views show the instrument, not a loaded snapshot; an open panel can always be closed.
  states_.SetEnabled(kCmdPidDiagnostics,
                     PidControlPanel().IsAvailable() &&
                         (PidControlPanel().IsVisible() ||
                          (GetTargetDataMgr() != nullptr && IsLiveInstrumentShown())));
  states_.SetChecked(kCmdPidDiagnostics, PidControlPanel().IsVisible());
  states_.SetEnabled(kCmdSaveKavixData, services->saveKavixInitData && KavixInitData() != nullptr);
}

void CCmdProcPID::RunKavixWizard() {
  const std::shared_ptr<ShellServices> services = GetShellServices();
  if (!services->runKavixWizard) return;
  const int mode = HeldKeys().shift ? 1 : 0;
  try {
    services->runKavixWizard(mode);
  } catch (const std::exception& error) {
    // An IdException shows its string-table text, any other its own text.
    ShowExceptionMessage(error, MB_OK);
  }
}

void CCmdProcPID::TogglePidPanel() { PidControlPanel().Show(!PidControlPanel().IsVisible()); }

void CCmdProcPID::SaveKavixData() {
  const std::shared_ptr<ShellServices> services = GetShellServices();
  if (!services->saveKavixInitData) return;
  const FlashFileRecordPtr data = KavixInitData();
  if (!data) {
    MessageBoxById(kTextNoKavixData, MB_OK);
    return;
  }
  services->saveKavixInitData(data);
}
