// The instrument's unit information: the record it answers to the identification request
// (firmware date, identity, file counts, unit flags). Held as its 52 bytes so that fields
// this program does not name travel unchanged; every field is read through a little-endian
// codec at its offset.
//
//   0  tag "QRNE"                 4  u16 format version 11
//   8  u16 data-file version      12 u16 firmware year   14 u16 firmware month-day (mmdd)
//   16 14 identity bytes (16 model byte, 17 u32 serial number, 21 u16 word, 23 byte, ...)
//   38 u16 RAM file count         40 u32 EEPROM id mask (or u16 count, 42 u16 FLASH count)
//   44 u16 used flash words       46 u16 flash size in words
//   48 u16 unit flags
//
// Older instruments answer a 48-byte record (tag "QRNE" or "ORUN", version 10) that stops
// before the flags; it is read into the 52-byte form with its word at 44 as the flags.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Unit flag bits (offset 48).
constexpr std::uint16_t kUnitFlagOtpCorrupted = 0x0002;
constexpr std::uint16_t kUnitFlagComB = 0x0010;  // connected through the second port
constexpr std::uint16_t kUnitFlagNoCalc = 0x0100;
constexpr std::uint16_t kUnitFlagFirmwareCorrupted = 0x8000;

// Field offsets in the record, shared with the loader and the instrument simulator.
namespace unit_info {
inline constexpr std::size_t kTag = 0;                // 4 characters
inline constexpr std::size_t kFormatVersion = 4;      // u16
inline constexpr std::size_t kDataFileVersion = 8;    // u16
inline constexpr std::size_t kSoftwareVersion = 10;   // u16, major * 100 + minor
inline constexpr std::size_t kFirmwareYear = 12;      // u16
inline constexpr std::size_t kFirmwareMonthDay = 14;  // u16, mmdd
inline constexpr std::size_t kIdentity = 16;          // kIdentityBytes
inline constexpr std::size_t kIdentityBytes = 14;
inline constexpr std::size_t kModelByte = 16;          // u8
inline constexpr std::size_t kSerialNumber = 17;       // u32
inline constexpr std::size_t kIdentityWord = 21;       // u16
inline constexpr std::size_t kIdentityByte = 23;       // u8
inline constexpr std::size_t kShownIdentityBytes = 8;  // model byte to kIdentityByte
inline constexpr std::size_t kCompilerVersion = 32;    // u16
inline constexpr std::size_t kBiosVersion = 34;        // u16
inline constexpr std::size_t kRamFileCount = 38;       // u16
inline constexpr std::size_t kEepromMask = 40;         // u32 (firmware from 2006)
inline constexpr std::size_t kEepromFileCount = 40;    // u16 (older firmware)
inline constexpr std::size_t kFlashFileCount = 42;     // u16 (older firmware)
inline constexpr std::size_t kFlashUsedWords = 44;     // u16
inline constexpr std::size_t kOldFlags = 44;           // u16, in the 48-byte record
inline constexpr std::size_t kFlashSizeWords = 46;     // u16
inline constexpr std::size_t kFlags = 48;              // u16
}  // namespace unit_info

class UnitInfo {
 public:
  static constexpr std::size_t kBytes = 52;
  static constexpr std::size_t kOldBytes = 48;
  static constexpr std::uint16_t kFormatVersion = 11;
  static constexpr std::uint16_t kOldFormatVersion = 10;
  static constexpr std::size_t kIdentityOffset = unit_info::kIdentity;
  static constexpr std::size_t kIdentityBytes = unit_info::kIdentityBytes;

  // All zero: no instrument.
  UnitInfo() = default;
  // The 52 bytes as they stand (no check); fewer bytes are zero-filled, more are dropped.
  explicit UnitInfo(std::span<const std::uint8_t> bytes);

  // What the data object holds before the first identification: zero, except identity
  // bytes of 0xFF, which no instrument reports, so the first real record counts as new.
  static UnitInfo BeforeFirstIdentification();

  std::span<const std::uint8_t, kBytes> Bytes() const { return bytes_; }

  std::string Tag() const;  // the 4 tag bytes
  std::uint16_t FormatVersion() const { return Word(unit_info::kFormatVersion); }
  std::uint16_t DataFileVersion() const { return Word(unit_info::kDataFileVersion); }
  std::uint16_t SoftwareVersion() const { return Word(unit_info::kSoftwareVersion); }
  std::uint16_t FirmwareYear() const { return Word(unit_info::kFirmwareYear); }
  std::uint16_t FirmwareMonthDay() const { return Word(unit_info::kFirmwareMonthDay); }
  // year * 65536 + month-day, the form in which firmware dates are compared.
  std::uint32_t FirmwareDate() const {
    return static_cast<std::uint32_t>(FirmwareYear()) << 16 | FirmwareMonthDay();
  }
  std::span<const std::uint8_t, kIdentityBytes> Identity() const {
    return std::span<const std::uint8_t, kIdentityBytes>(bytes_.data() + kIdentityOffset,
                                                         kIdentityBytes);
  }
  std::uint32_t SerialNumber() const { return DWord(unit_info::kSerialNumber); }
  std::uint16_t RamFileCount() const { return Word(unit_info::kRamFileCount); }
  std::uint32_t EepromWord() const { return DWord(unit_info::kEepromMask); }
  std::uint16_t FlashUsedWords() const { return Word(unit_info::kFlashUsedWords); }
  std::uint16_t FlashSizeWords() const { return Word(unit_info::kFlashSizeWords); }
  std::uint16_t Flags() const { return Word(unit_info::kFlags); }

  // The identity as the status displays show it: "%X-%08X-%04X-%02X" of the model byte,
  // the serial number, the word at 21 and the byte at 23.
  std::string IdentityText() const;

  // Same instrument with the same firmware: identity bytes and firmware words equal.
  bool IsSameUnit(const UnitInfo& other) const;

  // The little-endian word and double word at an offset (0 past the end).
  std::uint16_t Word(std::size_t offset) const;
  std::uint32_t DWord(std::size_t offset) const;

  bool operator==(const UnitInfo&) const = default;

 private:
  std::array<std::uint8_t, kBytes> bytes_{};
};

struct DecodedUnitInfo {
  UnitInfo info;
  bool fromOldForm = false;  // a 48-byte record, converted
};

// Reads an identification reply's data: 52 bytes with tag "QRNE" and version 11, or 48
// bytes with tag "QRNE" or "ORUN" and version 10 (converted: tag "QRNE", version 11, the
// word at 44 repeated at 48). Any other length, tag or version gives nothing.
std::optional<DecodedUnitInfo> DecodeUnitInfo(std::span<const std::uint8_t> data);
