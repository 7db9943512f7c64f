#include "toolkit/ui/control_class_registry.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/text.h"
#include "toolkit/ui/popup_edit.h"
#include "toolkit/ui/static_led.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, ControlFactory, platform::LessNoCase> classes;
};

Registry& Classes() {
  static Registry registry;
  return registry;
}

}  // namespace

bool RegisterControlClass(std::string_view className, ControlFactory factory) {
  if (className.empty() || !factory) return false;
  std::lock_guard lock(Classes().mutex);
  return Classes().classes.emplace(std::string(className), std::move(factory)).second;
}

QWidget* CreateControlOfClass(std::string_view className, QWidget* parent) {
  ControlFactory factory;
  {
    std::lock_guard lock(Classes().mutex);
    auto it = Classes().classes.find(className);
    if (it == Classes().classes.end()) return nullptr;
    factory = it->second;
  }
  return factory(parent);
}

bool RegisterStaticLedClass() {
  static const bool registered = RegisterControlClass(
      CStaticLed::kClassName, [](QWidget* parent) { return new CStaticLed(parent); });
  return registered;
}

bool RegisterPopupEditClass() {
  static const bool registered = RegisterControlClass(
      CPopupEdit::kClassName, [](QWidget* parent) { return CreatePopupEditControl(parent); });
  return registered;
}
