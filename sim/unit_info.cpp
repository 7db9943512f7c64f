/*
 * Turns the configured identity of a simulated instrument into its identification record, and
 * tells which memory class each file id belongs to. Both follow the same rule: from firmware year
 * 2006 on a bit mask marks the EEPROM ids, before that two counts divide the ids in order. A
 * change to that rule must be made in EncodeUnitInfo and MemoryClassOf alike.
 */
#include "sim/unit_info.h"

#include <algorithm>
#include <cstring>

#include "comm/unit_info.h"
#include "platform/byte_codec.h"

namespace sim {

namespace {
// The serial number's place within the identity bytes.
constexpr std::size_t kSerialInIdentity = unit_info::kSerialNumber - unit_info::kIdentity;
}  // namespace

void UnitInfoConfig::SetSerialNumber(std::uint32_t serial) {
  // The identity bytes are the only store of the serial number; replacing them replaces it too.
  // The default bytes 45 23 01 00 read as 0x00012345.
  platform::WriteLe32(identity, kSerialInIdentity, serial);
}

std::uint32_t UnitInfoConfig::SerialNumber() const {
  return platform::ReadLe32(identity, kSerialInIdentity);
}

std::vector<std::uint8_t> EncodeUnitInfo(const UnitInfoConfig& unit, std::uint16_t usedFlashWords) {
  using namespace unit_info;
  std::vector<std::uint8_t> out(UnitInfo::kBytes, 0);
  const bool old = unit.form != UnitInfoForm::Current;
  std::memcpy(out.data(), unit.form == UnitInfoForm::Old48Orun ? "ORUN" : "QRNE", 4);
  platform::WriteLe16(out, kFormatVersion,
                      old ? UnitInfo::kOldFormatVersion : UnitInfo::kFormatVersion);
  platform::WriteLe16(out, kDataFileVersion, unit.generation);
  platform::WriteLe16(out, kFirmwareYear, unit.firmwareYear);
  platform::WriteLe16(out, kFirmwareMonthDay, unit.firmwareMonthDay);
  std::copy(unit.identity.begin(), unit.identity.end(),
            out.begin() + static_cast<std::ptrdiff_t>(kIdentity));
  platform::WriteLe16(out, kRamFileCount, unit.ramFileCount);
  if (unit.firmwareYear >= 2006) {
    platform::WriteLe32(out, kEepromMask, unit.eepromMask);
  } else {
    platform::WriteLe16(out, kEepromFileCount, unit.eepromFileCount);
    platform::WriteLe16(out, kFlashFileCount, unit.flashFileCount);
  }
  // Must return before the flash words are written, since the used words share offset 44 with the
  // old flags.
  if (old) {
    // The older record ends before the flash words; its flags sit at 44.
    platform::WriteLe16(out, kOldFlags, unit.flags);
    out.resize(UnitInfo::kOldBytes);
    return out;
  }
  platform::WriteLe16(out, kFlashUsedWords, usedFlashWords);
  platform::WriteLe16(out, kFlashSizeWords, unit.flashSizeWords);
  platform::WriteLe16(out, kFlags, unit.flags);
  return out;
}

MemoryClass MemoryClassOf(const UnitInfoConfig& unit, int fileId) {
  if (fileId < 0 || fileId > kMaxClassifiedFileId) return MemoryClass::None;
  const int ram = unit.ramFileCount;
  // RAM is tested first, so mask bits below the RAM count have no effect. By default ids 0 to 3
  // are RAM, 4 and 5 EEPROM, the rest up to 31 FLASH. With older firmware FLASH ends at 4 + 2 + 14
  // = 20, and id 20 is None.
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
