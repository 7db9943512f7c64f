/*
 * Turns a class id into an object from a library. ClassMap keeps the id-to-library table under a
 * mutex; CoCreateInstance finds the library, loads it, gets a class factory from its export and
 * has that make the object. Each stage that fails ends the call with its own result code.
 */
#include "platform/com.h"

#include "platform/module.h"
#include "platform/paths.h"
#include "platform/reg_free_activation.h"

namespace platform {

ClassMap& ClassMap::Instance() {
  static ClassMap map;
  return map;
}

void ClassMap::Register(const CLSID& clsid, std::filesystem::path library) {
  std::lock_guard lock(mutex_);
  // Registering an id again replaces its library.
  libraries_[clsid] = std::move(library);
}

void ClassMap::Unregister(const CLSID& clsid) {
  std::lock_guard lock(mutex_);
  libraries_.erase(clsid);
}

std::optional<std::filesystem::path> ClassMap::Find(const CLSID& clsid) const {
  std::lock_guard lock(mutex_);
  auto it = libraries_.find(clsid);
  if (it == libraries_.end()) return std::nullopt;
  // Returns a path by value, so the caller can use it after the lock is gone.
  return it->second.is_absolute() ? it->second : ProgramDir() / it->second;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t /*context*/,
                         const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsNullGuid(clsid)) return E_NOINTERFACE;
  std::optional<std::filesystem::path> library = FindClassModule(clsid);
  if (!library) return REGDB_E_CLASSNOTREG;
  // The library stays loaded when `module` goes: objects it made outlive this call.
  Module module;
  DWORD loaded = module.Load(*library);
  if (loaded == ERROR_MOD_NOT_FOUND) return REGDB_E_CLASSNOTREG;
  if (loaded != ERROR_SUCCESS) return E_FAIL;  // refused path or not a library
  auto getClassObject =
      reinterpret_cast<DllGetClassObjectFn>(module.Symbol(kDllGetClassObjectName));
  if (!getClassObject) return E_FAIL;
  BaseT<IClassFactory> factory;
  // OutVoid's temporary hands the pointer to factory at the end of this statement, so factory may
  // be tested only afterwards.
  HRESULT hr = getClassObject(clsid, IClassFactory::Iid, factory.OutVoid());
  if (FAILED(hr)) return hr;
  if (!factory) return E_FAIL;  // success without a factory: nothing to ask
  hr = factory->CreateInstance(outer, iid, out);
  // Keeps the null-on-failure rule even if a factory left something in *out.
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

}  // namespace platform
