// The exports of the fixed-transducer plug-in QuorinHmiRyk.so: the only symbols the
// library shows (quorin_hmi_ryk.map).
#include "config/quorin_hmi_plugin.h"
#include "platform/hresult.h"
#include "plugins/fixed/ui/fixed_plugin.h"

extern "C" {

// Gives the host three C-callable entry points that hand their arguments unchanged to the
// plug-in's functions and return the result. Each is exported by name and turns an exception into
// E_FAIL, since an exception must not unwind through a caller that knows only the C interface.
__attribute__((visibility("default"))) std::int32_t QuorinHmiGetInfo(std::int32_t index,
                                                                     HmiPluginInfo* info) {
  try {
    return FixedPluginGetInfo(index, info);
  } catch (...) {
    return E_FAIL;
  }
}

__attribute__((visibility("default"))) std::int32_t QuorinHmiConfig(std::int32_t reserved,
                                                                    HmiParentWindow parent,
                                                                    IQuorinHmiData* data) {
  try {
    return FixedPluginConfig(reserved, parent, data);
  } catch (...) {
    return E_FAIL;
  }
}

__attribute__((visibility("default"))) std::int32_t QuorinHmiWizard(std::int32_t reserved,
                                                                    HmiParentWindow parent,
                                                                    IQuorinHmiData* data) {
  try {
    return FixedPluginWizard(reserved, parent, data);
  } catch (...) {
    return E_FAIL;
  }
}

}  // extern "C"

// An extern "C" name carries no parameter types, so a changed signature would still link and go
// wrong only when called. These checks stop the build instead.
static_assert(std::is_same_v<decltype(QuorinHmiGetInfo), QuorinHmiGetInfoFunction>);
static_assert(std::is_same_v<decltype(QuorinHmiConfig), QuorinHmiConfigFunction>);
static_assert(std::is_same_v<decltype(QuorinHmiWizard), QuorinHmiWizardFunction>);
