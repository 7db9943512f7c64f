#include "sim/unit_info.h"
#include "comm/byte_order.h"

#include <algorithm>
#include <cstring>

using quorin::WriteLe16;
using quorin::WriteLe32;


namespace sim {

void UnitInfoConfig::SetSerialNumber(std::uint32_t serial) {
  for (int i = 0; i < 4; ++i) identity[1 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
}

std::uint32_t UnitInfoConfig::SerialNumber() const {
  std::uint32_t serial = 0;
  for (int i = 3; i >= 0; --i) serial = serial << 8 | identity[1 + i];
  return serial;
}

std::vector<std::uint8_t> EncodeUnitInfo(const UnitInfoConfig& unit,
                                         std::uint16_t usedFlashWords) {
  std::vector<std::uint8_t> out(52, 0);
  const bool old = unit.form != UnitInfoForm::Current;
  std::memcpy(out.data(), unit.form == UnitInfoForm::Old48Orun ? "ORUN" : "QRNE", 4);
  WriteLe16(out, 4, old ? 10 : 11);
  WriteLe16(out, 8, unit.generation);
  WriteLe16(out, 12, unit.firmwareYear);
  WriteLe16(out, 14, unit.firmwareMonthDay);
  std::copy(unit.identity.begin(), unit.identity.end(), out.begin() + 16);
  WriteLe16(out, 38, unit.ramFileCount);
  if (unit.firmwareYear >= 2006) {
    WriteLe32(out, 40, unit.eepromMask);
  } else {
    WriteLe16(out, 40, unit.eepromFileCount);
    WriteLe16(out, 42, unit.flashFileCount);
  }
  if (old) {
    // The older record ends before the flash words; its flags sit at 44.
    WriteLe16(out, 44, unit.flags);
    out.resize(48);
    return out;
  }
  WriteLe16(out, 44, usedFlashWords);
  WriteLe16(out, 46, unit.flashSizeWords);
  WriteLe16(out, 48, unit.flags);
  return out;
}

MemoryClass MemoryClassOf(const UnitInfoConfig& unit, int fileId) {
  if (fileId < 0 || fileId > kMaxClassifiedFileId) return MemoryClass::None;
  const int ram = unit.ramFileCount;
  if (fileId < ram) return MemoryClass::Ram;
  if (unit.firmwareYear >= 2006)
    return (unit.eepromMask >> fileId & 1u) ? MemoryClass::Eeprom : MemoryClass::Flash;
  if (fileId < ram + unit.eepromFileCount) return MemoryClass::Eeprom;
  if (fileId < ram + unit.eepromFileCount + unit.flashFileCount) return MemoryClass::Flash;
  return MemoryClass::None;
}

MemoryLayout LayoutOf(const UnitInfoConfig& unit) {
  MemoryLayout layout;
  for (int id = 0; id < kFileIdCount; ++id) layout.classes[id] = MemoryClassOf(unit, id);
  layout.flashSizeWords = unit.flashSizeWords;
  return layout;
}

}  // namespace sim
