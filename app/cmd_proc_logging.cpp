#include "app/cmd_proc_logging.h"

#include <QMenu>

#include "app/command_ids.h"
#include "app/dlg_logging_setup.h"
#include "app/high_speed_log_decoder.h"
#include "app/logging_text_ids.h"
#include "app/run_data_logger.h"
#include "app/shell_services.h"
#include "comm/high_speed_logging.h"
#include "comm/target_data_mgr.h"
#include "config/config_file_dialogs.h"
#include "toolkit/prompt.h"
#include "toolkit/string_lookup.h"
#include "toolkit/sys_settings.h"

namespace {

constexpr int kLoggingCommands[] = {kCmdLoggingEnable, kCmdLoggingSetup, kCmdHighSpeedLogging,
                                    kCmdDecodeHighSpeedLog};

// The logger takes a new copy of its settings whenever the menu changes one.
void PublishLoggingSettings(bool highSpeed) {
  GetRunDataLogger().SetSettings(LoggingSettings::From(GetSysSettings(), highSpeed));
}

}  // namespace

CCmdProcLogging::CCmdProcLogging(SetupRunner runSetup)
    : runSetup_(runSetup ? std::move(runSetup) : SetupRunner(&RunLoggingSetup)) {}

bool CCmdProcLogging::ProcessWindowMessage(CmdWindow, std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t, std::intptr_t& result, std::uint32_t) {
  if (message == WM_COMMAND) {
    switch (static_cast<int>(wparam & 0xFFFF)) {
      case kCmdLoggingEnable: ToggleLogging(); break;
      case kCmdLoggingSetup: runSetup_(); break;
      case kCmdHighSpeedLogging: ToggleHighSpeedLogging(); break;
      case kCmdDecodeHighSpeedLog: DecodeHighSpeedLog(); break;
      default: return false;
    }
    result = 0;
    return true;
  }
  // The popup about to open gets this processor's states; the message goes on.
  if (message == WM_INITMENUPOPUP) states_.ApplyTo(reinterpret_cast<const QMenu*>(wparam));
  return false;
}

void CCmdProcLogging::UpdateUI() {
  for (const int id : kLoggingCommands) states_.SetEnabled(id, true);
}

bool CCmdProcLogging::LoggingIsSetUp() const {
  const CSysSettings& settings = GetSysSettings();
  return !settings.logDirectory.empty() && settings.logInterval >= 1;
}

void CCmdProcLogging::ToggleLogging() {
  if (!LoggingIsSetUp()) {
    runSetup_();
    return;
  }
  CSysSettings& settings = GetSysSettings();
  settings.logEnable = settings.logEnable == 0 ? 1 : 0;
  settings.SaveToRegistry();
  PublishLoggingSettings(IsHighSpeedLoggingOn());
}

void CCmdProcLogging::ToggleHighSpeedLogging() {
  if (!LoggingIsSetUp()) runSetup_();
  const bool on = !IsHighSpeedLoggingOn();
  PublishLoggingSettings(on);
  if (CTargetDataMgr* data = GetTargetDataMgr())
    data->WriteHoldingRegister(quorin::kRegHighSpeedLogging, on ? quorin::kHighSpeedLoggingEnable
                                                                : quorin::kHighSpeedLoggingDisable);
}

void CCmdProcLogging::DecodeHighSpeedLog() {
  ConfigFileQuestion question;
  question.save = false;
  question.defaultExtension = "qhslog";
  question.filter = LoadText(kTextHighSpeedLogFilter);
  const std::optional<std::string> path = AskConfigFilePath(question);
  if (!path) return;
  switch (DecodeHighSpeedLogFile(*path)) {
    case HighSpeedDecodeResult::kDone: break;
    case HighSpeedDecodeResult::kInputFailed: MessageBoxById(kTextUnableToOpenInput, MB_OK); break;
    case HighSpeedDecodeResult::kOutputFailed:
      MessageBoxById(kTextUnableToOpenOutput, MB_OK);
      break;
  }
}

bool IsHighSpeedLoggingOn() { return GetRunDataLogger().Settings()->highSpeed; }

void InstallLoggingServices() {
  InstallRunDataLogger();
  GetShellServices()->isHighSpeedLoggingOn = &IsHighSpeedLoggingOn;
}
