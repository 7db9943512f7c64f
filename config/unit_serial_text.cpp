#include "config/unit_serial_text.h"

#include <cstdio>

std::string UnitSerialText(const UnitInfo& unit, SerialTextForm form) {
  if (unit.SerialNumber() == 0xFFFFFFFFu && unit.Word(unit_info::kIdentityWord) == 0xFFFF)
    return kNotValidSerialText;
  if (form == SerialTextForm::kLong) return unit.IdentityText();
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(unit.SerialNumber()));
  return text;
}
