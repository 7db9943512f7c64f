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

class UnitInfo {
 public:
  static constexpr std::size_t kBytes = 52;
  static constexpr std::size_t kOldBytes = 48;
  static constexpr std::uint16_t kFormatVersion = 11;
  static constexpr std::uint16_t kOldFormatVersion = 10;
  static constexpr std::size_t kIdentityOffset = 16;
  static constexpr std::size_t kIdentityBytes = 14;

  // All zero: no instrument.
  UnitInfo() = default;
  // The 52 bytes as they stand (no check); fewer bytes are zero-filled, more are dropped.
  explicit UnitInfo(std::span<const std::uint8_t> bytes);

  // What the data object holds before the first identification: zero, except identity
  // bytes of 0xFF, which no instrument reports, so the first real record counts as new.
  static UnitInfo BeforeFirstIdentification();

  std::span<const std::uint8_t, kBytes> Bytes() const { return bytes_; }

  std::string Tag() const;  // the 4 tag bytes
  std::uint16_t FormatVersion() const { return Word(4); }
  std::uint16_t DataFileVersion() const { return Word(8); }
  std::uint16_t FirmwareYear() const { return Word(12); }
  std::uint16_t FirmwareMonthDay() const { return Word(14); }
  // year * 65536 + month-day, the form in which firmware dates are compared.
  std::uint32_t FirmwareDate() const {
    return static_cast<std::uint32_t>(FirmwareYear()) << 16 | FirmwareMonthDay();
  }
  std::span<const std::uint8_t, kIdentityBytes> Identity() const {
    return std::span<const std::uint8_t, kIdentityBytes>(bytes_.data() + kIdentityOffset,
                                                         kIdentityBytes);
  }
  std::uint32_t SerialNumber() const { return DWord(17); }
  std::uint16_t RamFileCount() const { return Word(38); }
  std::uint32_t EepromWord() const { return DWord(40); }
  std::uint16_t FlashUsedWords() const { return Word(44); }
  std::uint16_t FlashSizeWords() const { return Word(46); }
  std::uint16_t Flags() const { return Word(48); }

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
