#include "config/hmi_plugin_dialogs.h"

namespace {

ServiceSlot<IHmiPluginDialogs>& Slot() {
  static ServiceSlot<IHmiPluginDialogs> slot;
  return slot;
}

}  // namespace

std::shared_ptr<IHmiPluginDialogs> SetHmiPluginDialogs(std::shared_ptr<IHmiPluginDialogs> dialogs) {
  return Slot().Set(std::move(dialogs));
}

std::shared_ptr<IHmiPluginDialogs> GetHmiPluginDialogs() { return Slot().Get(); }
