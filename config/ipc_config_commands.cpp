#include "config/ipc_config_commands.h"

#include "comm/quorin_protocol.h"
#include "config/quorin_hmi_data.h"
#include "toolkit/db_notify.h"
#include "toolkit/ui_hooks.h"

bool CIpcConfigCommands::LoadAndDownload(const std::string& path) {
  CQuorinHmiData config(nullptr, data_);
  if (!config.LoadFromFile(path.c_str())) return false;
  config.DownloadToModule(DownloadForce::kAlways, FlashErase::kEraseFirst);
  // Subscribers are windows: they hear of the new files on their own thread.
  UiSend([] {
    for (int id = 0; id < quorin::kFileIdCount; ++id) DbNotifySend(kDbNotifyFileRefreshed, id);
  });
  return true;
}

bool CIpcConfigCommands::WriteSnapshot(const std::string& path) {
  CQuorinHmiData config(nullptr, data_);
  return config.WriteSnapshot(path.c_str());
}
