// The three exports of one configuration plug-in library, looked up by name. Calls through
// an export the library lacks fail instead of jumping to null.
#pragma once

#include <cstdint>

#include "config/quorin_hmi_plugin.h"
#include "platform/hresult.h"
#include "toolkit/resource_data.h"

namespace platform {
class Module;
}

struct HmiPluginBinding {
  ModuleHandle module = nullptr;  // the library, as a data set's resource module
  QuorinHmiGetInfoFunction* getInfo = nullptr;
  QuorinHmiConfigFunction* config = nullptr;
  QuorinHmiWizardFunction* wizard = nullptr;

  // Both the info and the editor export are there.
  bool IsComplete() const { return getInfo != nullptr && config != nullptr; }

  // E_FAIL without the info export.
  std::int32_t GetInfo(std::int32_t index, HmiPluginInfo* info) const;
  // The editor (E_FAIL without it) and the set-up wizard (E_NOTIMPL without it), with
  // reserved 0.
  std::int32_t RunConfig(HmiParentWindow parent, IQuorinHmiData* data) const;
  std::int32_t RunWizard(HmiParentWindow parent, IQuorinHmiData* data) const;
};

// Fills the binding from a loaded library; true when it is complete. A library that is not
// loaded gives false at once and leaves the binding as it was.
bool BindPlugin(const platform::Module& module, HmiPluginBinding& binding);
