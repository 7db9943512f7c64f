#include "sim/com_port_registration.h"

#include "platform/com_port_map.h"
#include "platform/registry.h"

namespace sim {

namespace {

bool ValidNumber(int number) { return number >= 1 && number <= platform::ComPortMap::kMaxPort; }

std::string ValueName(int number) { return "COM" + std::to_string(number); }

}  // namespace

DWORD RegisterComPort(int number, const std::string& device) {
  using namespace platform;
  if (!ValidNumber(number) || device.empty()) return ERROR_INVALID_PARAMETER;
  HKEY key = nullptr;
  DWORD result = RegCreateKeyEx(HKEY_CURRENT_USER, ComPortMap::kRegistryKey, 0, KEY_WRITE, &key);
  if (result != ERROR_SUCCESS) return result;
  // Stored with its terminating zero, as Windows keeps REG_SZ values.
  result = RegSetValueEx(key, ValueName(number), REG_SZ, device.c_str(),
                         static_cast<DWORD>(device.size() + 1));
  RegCloseKey(key);
  return result;
}

DWORD UnregisterComPort(int number) {
  using namespace platform;
  if (!ValidNumber(number)) return ERROR_INVALID_PARAMETER;
  HKEY key = nullptr;
  DWORD result = RegOpenKeyEx(HKEY_CURRENT_USER, ComPortMap::kRegistryKey, 0, KEY_SET_VALUE, &key);
  if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (result != ERROR_SUCCESS) return result;
  result = RegDeleteValue(key, ValueName(number));
  RegCloseKey(key);
  return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

}  // namespace sim
