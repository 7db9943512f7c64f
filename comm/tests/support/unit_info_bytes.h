// Unit information records for tests: the 52 bytes an instrument reports, with the fields
// the file manager and the file sets read.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

struct UnitInfoFields {
  std::uint16_t generation = 2;      // offset 8
  std::uint16_t year = 2010;         // offset 12
  std::uint16_t monthDay = 401;      // offset 14
  std::uint16_t ramCount = 4;        // offset 38
  std::uint32_t eepromWord = 0;      // offset 40: EEPROM count (u16) before 2006, else id mask
  std::uint16_t flashCount = 0;      // offset 42, before 2006
  std::uint16_t flashUsed = 0;       // offset 44
  std::uint16_t flashSize = 0x4000;  // offset 46
};

inline std::array<std::uint8_t, 52> MakeUnitInfo(const UnitInfoFields& f) {
  std::array<std::uint8_t, 52> b{};
  auto put16 = [&b](std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::memcpy(b.data(), "QRNE", 4);
  put16(4, 11);
  put16(8, f.generation);
  put16(12, f.year);
  put16(14, f.monthDay);
  for (std::size_t i = 16; i < 30; ++i) b[i] = static_cast<std::uint8_t>(i);
  put16(38, f.ramCount);
  put16(40, static_cast<std::uint16_t>(f.eepromWord));
  if (f.year < 2006) {
    put16(42, f.flashCount);
  } else {
    put16(42, static_cast<std::uint16_t>(f.eepromWord >> 16));
  }
  put16(44, f.flashUsed);
  put16(46, f.flashSize);
  return b;
}
