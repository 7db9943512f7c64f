#include "config/dont_ask_again.h"

#include "platform/registry.h"

using namespace platform;

std::optional<int> CDontAskAgain::RememberedAnswer() const {
  DWORD answer = 0;
  if (RegGetDword(HKEY_CURRENT_USER, kKeyPath, name_, &answer) != ERROR_SUCCESS)
    return std::nullopt;
  return static_cast<int>(answer);
}

bool CDontAskAgain::Remember(int answer) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kKeyPath, REG_OPTION_NON_VOLATILE, KEY_WRITE, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  const DWORD value = static_cast<DWORD>(answer);
  const DWORD result = RegSetValueEx(key, name_, REG_DWORD, &value, sizeof value);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool CDontAskAgain::Forget() {
  HKEY key = nullptr;
  const DWORD opened = RegOpenKeyEx(HKEY_CURRENT_USER, kKeyPath, 0, KEY_WRITE, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  const DWORD result = RegDeleteValue(key, name_);
  RegCloseKey(key);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}
