// The simulated instrument's unit information: what it answers to the identification
// request, and the memory class (RAM, EEPROM, FLASH) of each of its file ids.
//
// Layout of the 52-byte record (little-endian):
//   0 "QRNE"   4 u16 format version 11   8 u16 data-file version (generation)
//   12 u16 firmware year   14 u16 firmware month and day (mmdd)   16 14 identity bytes
//   38 u16 RAM file count r   40 u32 EEPROM id mask (firmware from 2006 on), or
//   40 u16 EEPROM count and 42 u16 FLASH count (older firmware)
//   44 u16 used flash words   46 u16 flash size in words   48 u16 unit flags
// The older 48-byte form (tag "QRNE" or "ORUN", version 10) stops at 48 and carries the
// unit flags at 44.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "comm/quorin_protocol.h"
#include "comm/unit_info.h"

namespace sim {

enum class UnitInfoForm {
  Current,    // 52 bytes, "QRNE" version 11
  Old48Qrne,  // 48 bytes, "QRNE" version 10
  Old48Orun,  // 48 bytes, "ORUN" version 10
};

enum class MemoryClass { None, Ram, Eeprom, Flash };

// Unit flag bits (offset 48).
using ::kUnitFlagComB;
using ::kUnitFlagFirmwareCorrupted;
using ::kUnitFlagNoCalc;
using ::kUnitFlagOtpCorrupted;

constexpr int kMaxClassifiedFileId = 31;  // the memory-class sets are 32-bit masks

struct UnitInfoConfig {
  UnitInfoForm form = UnitInfoForm::Current;
  std::uint16_t generation = 2;
  std::uint16_t firmwareYear = 2010;
  std::uint16_t firmwareMonthDay = 401;
  // Model byte, u32 serial number, u16 hardware code, revision byte, then six more bytes.
  std::array<std::uint8_t, unit_info::kIdentityBytes> identity = {
      0x2A, 0x45, 0x23, 0x01, 0x00, 0x02, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::uint16_t ramFileCount = 4;                    // ids 0..3 live in RAM
  std::uint32_t eepromMask = (1u << 4) | (1u << 5);  // firmware from 2006 on
  std::uint16_t eepromFileCount = 2;                 // older firmware
  std::uint16_t flashFileCount = 14;                 // older firmware
  std::uint16_t flashSizeWords = 16384;
  std::uint16_t flags = 0;

  // year * 65536 + month-day, the form in which firmware dates are compared.
  std::uint32_t FirmwareDate() const {
    return static_cast<std::uint32_t>(firmwareYear) << 16 | firmwareMonthDay;
  }
  // Instruments with firmware before 2005.1215, or reporting data-file version 1, keep the
  // first-generation file layout (file 4 version 1 holds the hardware words; no file 19).
  bool UsesFirstGenerationFiles() const {
    return FirmwareDate() < (2005u << 16 | 1215u) || generation == 1;
  }
  // Features of newer firmware: the DAC output (2008.1122) and the Kavix record (2008.0524).
  bool HasDacOutput() const { return FirmwareDate() >= (2008u << 16 | 1122u); }
  bool HasKavix() const { return FirmwareDate() >= (2008u << 16 | 524u); }
  void SetSerialNumber(std::uint32_t serial);
  std::uint32_t SerialNumber() const;
};

using quorin::kFileIdCount;  // file ids 0..19 of the directory and file commands

// Where each file id lives, and how much flash the FLASH class has.
struct MemoryLayout {
  std::array<MemoryClass, kFileIdCount> classes{};
  std::uint16_t flashSizeWords = 0;
};

// The identification reply's data: 52 or 48 bytes as the form says.
std::vector<std::uint8_t> EncodeUnitInfo(const UnitInfoConfig& unit, std::uint16_t usedFlashWords);

// The memory class of a file id under this unit information; None for ids the sets do not
// reach (32 and above, or past the counts of older firmware).
MemoryClass MemoryClassOf(const UnitInfoConfig& unit, int fileId);
MemoryLayout LayoutOf(const UnitInfoConfig& unit);

}  // namespace sim
