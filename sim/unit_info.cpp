#include "sim/unit_info.h"
#include "platform/byte_codec.h"

#include <algorithm>
#include <cstring>

namespace sim {

void UnitInfoConfig::SetSerialNumber(std::uint32_t serial) {
  platform::WriteLe32(identity, 1, serial);
}

std::uint32_t UnitInfoConfig::SerialNumber() const { return platform::ReadLe32(identity, 1); }

std::vector<std::uint8_t> EncodeUnitInfo(const UnitInfoConfig& unit, std::uint16_t usedFlashWords) {
  std::vector<std::uint8_t> out(52, 0);
  const bool old = unit.form != UnitInfoForm::Current;
  std::memcpy(out.data(), unit.form == UnitInfoForm::Old48Orun ? "ORUN" : "QRNE", 4);
  platform::WriteLe16(out, 4, old ? 10 : 11);
  platform::WriteLe16(out, 8, unit.generation);
  platform::WriteLe16(out, 12, unit.firmwareYear);
  platform::WriteLe16(out, 14, unit.firmwareMonthDay);
  std::copy(unit.identity.begin(), unit.identity.end(), out.begin() + 16);
  platform::WriteLe16(out, 38, unit.ramFileCount);
  if (unit.firmwareYear >= 2006) {
    platform::WriteLe32(out, 40, unit.eepromMask);
  } else {
    platform::WriteLe16(out, 40, unit.eepromFileCount);
    platform::WriteLe16(out, 42, unit.flashFileCount);
  }
  if (old) {
    // The older record ends before the flash words; its flags sit at 44.
    platform::WriteLe16(out, 44, unit.flags);
    out.resize(48);
    return out;
  }
  platform::WriteLe16(out, 44, usedFlashWords);
  platform::WriteLe16(out, 46, unit.flashSizeWords);
  platform::WriteLe16(out, 48, unit.flags);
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
