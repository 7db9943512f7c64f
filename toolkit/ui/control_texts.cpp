#include "toolkit/ui/control_texts.h"

#include "toolkit/string_lookup.h"

namespace {

const char* BuiltInText(std::uint32_t id) {
  switch (id) {
    case kTextOk: return "OK";
    case kTextCancel: return "Cancel";
    case kTextPopupEditCaption: return "Please enter a value";
    case kTextProgressCaption: return "Dialog";
    case kTextProgressCounter: return "-";
    case kTextStaticLedToolTip: return "StaticLed";
    case kTextProgressCount: return "%ld of %ld";
    default: return nullptr;
  }
}

}  // namespace

std::string ControlText(std::uint32_t id) {
  if (std::optional<std::string> text = FindText(id)) return *text;
  const char* builtIn = BuiltInText(id);
  return builtIn ? builtIn : std::string();
}

QString ControlQText(std::uint32_t id) { return QString::fromStdString(ControlText(id)); }
