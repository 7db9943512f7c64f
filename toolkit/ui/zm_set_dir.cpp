#include "toolkit/ui/zm_set_dir.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "toolkit/settings_storage_registry.h"
#include "toolkit/sys_settings.h"

namespace {

struct DialogFolder {
  std::mutex mutex;
  std::string folder;
};

DialogFolder& State() {
  static DialogFolder state;
  return state;
}

std::string SetDirKeyPath() { return SysSettingsKeyPath() + "\\" + CZmSetDir::kSubKey; }

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(path), error);
}

}  // namespace

std::string CurrentDialogFolder() {
  std::lock_guard lock(State().mutex);
  return State().folder;
}

void SetCurrentDialogFolder(std::string folder) {
  std::lock_guard lock(State().mutex);
  State().folder = std::move(folder);
}

std::optional<std::string> CZmSetDir::LoadFolder(const std::string& valueName) {
  Stelvor::CSettingsStorageRegistry storage(platform::HKEY_CURRENT_USER, SetDirKeyPath());
  std::string folder;
  const bool read =
      storage.BeginLoad() && storage.Exchange(valueName, folder, Stelvor::SettingsDirection::kLoad);
  storage.EndLoad();
  if (!read || folder.empty()) return std::nullopt;
  return folder;
}

bool CZmSetDir::SaveFolder(const std::string& valueName, const std::string& folder) {
  Stelvor::CSettingsStorageRegistry storage(platform::HKEY_CURRENT_USER, SetDirKeyPath());
  if (!storage.BeginSave()) return false;
  std::string value = folder;
  const bool written = storage.Exchange(valueName, value, Stelvor::SettingsDirection::kSave);
  return storage.EndSave() && written;
}

CZmSetDir::CZmSetDir(std::string valueName, FolderMemory memory, const char* defaultFolder)
    : saveOnDestroy_(memory == FolderMemory::kRemember), valueName_(std::move(valueName)) {
  std::optional<std::string> folder = LoadFolder(valueName_);
  if (!folder && defaultFolder && *defaultFolder) folder = defaultFolder;
  if (folder && IsFolder(*folder)) SetCurrentDialogFolder(*folder);
}

CZmSetDir::~CZmSetDir() {
  if (!saveOnDestroy_) return;
  const std::string folder = CurrentDialogFolder();
  if (!folder.empty()) SaveFolder(valueName_, folder);
}
