// The private registry of a test program that loads the firmware loader library. The
// library keeps its own settings store and finds the test's file through QUORIN_REGISTRY,
// so ShareRegistryWithLoader must run before the library is first loaded; it also cuts the
// loader's erase waits to 10 ms a sector, so that a load against the simulator takes a
// moment.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/registry.h"
#include "sim/testing/private_registry.h"

inline void ShareRegistryWithLoader() {
  ::setenv("QUORIN_REGISTRY", (PrivateRegistryEnvironment::Dir() / "registry.reg").c_str(), 1);
  platform::HKEY key = nullptr;
  platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLoader", 0,
                           platform::KEY_ALL_ACCESS, &key);
  const DWORD shortErase = 1;
  platform::RegSetValueEx(key, "PrgEraseTimeout", platform::REG_DWORD, &shortErase,
                          sizeof shortErase);
  platform::RegCloseKey(key);
  platform::Registry::Flush();
}

class LoaderRegistryEnvironment : public PrivateRegistryEnvironment {
 public:
  explicit LoaderRegistryEnvironment(std::string name)
      : PrivateRegistryEnvironment(std::move(name)) {}
  void SetUp() override {
    PrivateRegistryEnvironment::SetUp();
    ShareRegistryWithLoader();
  }
};
