#include "config/hmi_plugin_binding.h"

#include "platform/module.h"

std::int32_t HmiPluginBinding::GetInfo(std::int32_t index, HmiPluginInfo* info) const {
  return getInfo ? getInfo(index, info) : E_FAIL;
}

std::int32_t HmiPluginBinding::RunConfig(HmiParentWindow parent, IQuorinHmiData* data) const {
  return config ? config(0, parent, data) : E_FAIL;
}

std::int32_t HmiPluginBinding::RunWizard(HmiParentWindow parent, IQuorinHmiData* data) const {
  return wizard ? wizard(0, parent, data) : E_NOTIMPL;
}

bool BindPlugin(const platform::Module& module, HmiPluginBinding& binding) {
  if (!module.IsLoaded()) return false;
  binding.module = module.Base();
  binding.getInfo = module.Function<QuorinHmiGetInfoFunction>(kQuorinHmiGetInfoExport);
  binding.config = module.Function<QuorinHmiConfigFunction>(kQuorinHmiConfigExport);
  binding.wizard = module.Function<QuorinHmiWizardFunction>(kQuorinHmiWizardExport);
  return binding.IsComplete();
}
