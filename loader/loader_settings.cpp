/*
 * Keeps the settings in one lazily built object backed by the registry. The first SysCfg() call
 * builds it, Load lays the stored values over the defaults, and ReloadSysCfg drops it so that the
 * next call starts afresh. The run mode is asked again at every load and save, so the key follows
 * the mode of that moment.
 */
#include "loader/loader_settings.h"

#include <memory>

#include "loader/flash_driver.h"
#include "loader/host_port.h"
#include "platform/registry.h"

namespace loader {

namespace {

const char* KeyOfRunMode() { return IsEmbedded() ? kLoaderKey : kStandAloneKey; }

// When the read fails, value keeps what the caller put there, which is how the defaults survive a
// missing entry.
void ReadValue(const char* key, const char* name, std::int32_t& value) {
  DWORD stored = 0;
  if (platform::RegGetDword(platform::HKEY_CURRENT_USER, key, name, &stored) == ERROR_SUCCESS)
    value = static_cast<std::int32_t>(stored);
}

std::unique_ptr<CSysCfg>& Instance() {
  static std::unique_ptr<CSysCfg> instance;
  return instance;
}

}  // namespace

void CSysCfg::Load() {
  const char* key = KeyOfRunMode();
  // Must come before the reads: this default depends on the run mode and replaces the member's
  // initial value.
  baudRate = IsEmbedded() ? 38400 : 19200;
  ReadValue(key, "ComPort", comPort);
  ReadValue(key, "BaudRate", baudRate);
  ReadValue(key, "VerifyFlashAfterProgram", verify);
  ReadValue(key, "ApplicationStartTimeout", startTimeout);
  ReadValue(key, "DoReadBackVerify", readBack);
  ReadValue(kLoaderKey, "PrgEraseTimeout", eraseTimeout);
  // Also catches large stored numbers: 0xFFFFFFFF turns into -1 in the cast and ends up as 200.
  if (eraseTimeout < 1) eraseTimeout = 200;
  TheFlashDriver().SetReadBack(readBack != 0);
}

bool CSysCfg::Save() const {
  platform::HKEY key = nullptr;
  if (platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, KeyOfRunMode(), 0,
                               platform::KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return false;
  bool ok = true;
  for (auto [name, value] : {std::pair{"ComPort", comPort}, std::pair{"BaudRate", baudRate},
                             std::pair{"VerifyFlashAfterProgram", verify},
                             std::pair{"ApplicationStartTimeout", startTimeout},
                             std::pair{"DoReadBackVerify", readBack}}) {
    const DWORD stored = static_cast<DWORD>(value);
    // The write stands left of "&& ok", so one failed value does not stop the later ones from
    // being written.
    ok = platform::RegSetValueEx(key, name, platform::REG_DWORD, &stored, sizeof stored) ==
             ERROR_SUCCESS &&
         ok;
  }
  platform::RegCloseKey(key);
  TheFlashDriver().SetReadBack(readBack != 0);
  return ok;
}

CSysCfg& SysCfg() {
  auto& instance = Instance();
  if (!instance) {
    instance = std::make_unique<CSysCfg>();
    instance->Load();
  }
  return *instance;
}

// Destroys the object, so a reference taken from SysCfg() earlier must not be used afterwards.
void ReloadSysCfg() { Instance().reset(); }

}  // namespace loader
