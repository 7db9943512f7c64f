// The library's exports: its class factory, whether it may unload, and its registration in
// the settings store (the class id, the program ids and the library's path), which hosts
// read when the library does not lie beside them.
#include <dlfcn.h>

#include <string>

#include "monitor/monitor_window.h"
#include "platform/registry.h"

using namespace platform;

namespace {

constexpr const char* kClassName = "MonitorWindow Class";
constexpr const char* kProgId = "ProtocolEvent.MonitorWindow.1";
constexpr const char* kIndependentProgId = "ProtocolEvent.MonitorWindow";
constexpr const char* kClassesKey = "Software\\Classes";

std::string ClassKey() {
  return std::string(kClassesKey) + "\\CLSID\\" + platform::FormatGuid(kSerialMonitorClsid);
}

std::string LibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ClassKey), &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

DWORD PutString(const std::string& key, const char* name, const std::string& value) {
  HKEY handle = nullptr;
  DWORD result = platform::RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &handle);
  if (result != ERROR_SUCCESS) return result;
  result = platform::RegSetValueEx(handle, name, REG_SZ, value.c_str(),
                                   static_cast<DWORD>(value.size() + 1));
  platform::RegCloseKey(handle);
  return result;
}

}  // namespace

#define DOVREL_EXPORT extern "C" __attribute__((visibility("default")))

DOVREL_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
  return platform::GetClassObject<monitor::MonitorWindow>(kSerialMonitorClsid, clsid, iid, out,
                                                          &monitor::ModuleLockCount());
}

DOVREL_EXPORT HRESULT DllCanUnloadNow() {
  return monitor::ModuleLockCount().load() == 0 ? S_OK : S_FALSE;
}

DOVREL_EXPORT HRESULT DllRegisterServer() {
  const std::string clsidText = platform::FormatGuid(kSerialMonitorClsid);
  const std::string classKey = ClassKey();
  const std::string progKey = std::string(kClassesKey) + "\\" + kProgId;
  const std::string independentKey = std::string(kClassesKey) + "\\" + kIndependentProgId;
  for (DWORD result : {
           PutString(classKey, "", kClassName),
           PutString(classKey + "\\ProgID", "", kProgId),
           PutString(classKey + "\\VersionIndependentProgID", "", kIndependentProgId),
           PutString(classKey + "\\InprocServer32", "", LibraryPath()),
           PutString(classKey + "\\InprocServer32", "ThreadingModel", "Both"),
           PutString(progKey, "", kClassName),
           PutString(progKey + "\\CLSID", "", clsidText),
           PutString(independentKey, "", kClassName),
           PutString(independentKey + "\\CLSID", "", clsidText),
           PutString(independentKey + "\\CurVer", "", kProgId),
       }) {
    if (result != ERROR_SUCCESS) return HRESULT_FROM_WIN32(result);
  }
  return S_OK;
}

DOVREL_EXPORT HRESULT DllUnregisterServer() {
  HKEY classes = nullptr;
  if (platform::RegOpenKeyEx(HKEY_CURRENT_USER, kClassesKey, 0, KEY_ALL_ACCESS, &classes) ==
      ERROR_SUCCESS) {
    platform::RegDeleteTree(classes, "CLSID\\" + platform::FormatGuid(kSerialMonitorClsid));
    platform::RegDeleteTree(classes, kProgId);
    platform::RegDeleteTree(classes, kIndependentProgId);
    for (const char* key : {kProgId, kIndependentProgId}) platform::RegDeleteKey(classes, key);
    platform::RegDeleteKey(classes, "CLSID\\" + platform::FormatGuid(kSerialMonitorClsid));
    platform::RegCloseKey(classes);
  }
  return S_OK;
}

static_assert(std::is_same_v<decltype(&DllGetClassObject), DllGetClassObjectFn>);
