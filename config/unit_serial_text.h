// The unit's serial number as file names and logs show it.
#pragma once

#include <string>

#include "comm/unit_info.h"

// The text a unit with all ones in its serial number and the word after it (no serial
// number programmed) gets.
inline constexpr const char* kNotValidSerialText = "<Not Valid>";

enum class SerialTextForm { kShort, kLong };
// "%08X" of the serial number (short form), or the identity "%X-%08X-%04X-%02X" (long
// form); kNotValidSerialText for a unit without a serial number.
std::string UnitSerialText(const UnitInfo& unit, SerialTextForm form = SerialTextForm::kShort);
