// The loader's own short exchange with the instrument's application firmware on the lent
// port, at its current rate: reading the unit information (0x657F) and entering the boot
// loader (0x657D). Frames are Modbus-shaped with the Modbus CRC-16.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/serial_port.h"

namespace loader {

inline constexpr std::size_t kUnitInfoBytes = 52;

struct UnitVersion {
  std::int16_t major = 0;
  std::int16_t minor = 0;
};

class UnitQuery {
 public:
  explicit UnitQuery(platform::SerialPort& port) : port_(port) {}

  // The unit's firmware version; otherwise the text id of what went wrong.
  std::optional<UnitVersion> ReadUnitInfo(int address, std::uint32_t* errorText);
  // Any valid reply counts as success.
  bool EnterBootLoader(int address);

  const std::array<std::uint8_t, kUnitInfoBytes>& UnitInfo() const { return unitInfo_; }

 private:
  enum class Outcome { kReply, kTimeout, kCrcError, kLineError };
  Outcome Exchange(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>& reply);

  platform::SerialPort& port_;
  std::array<std::uint8_t, kUnitInfoBytes> unitInfo_{};
};

}  // namespace loader
