// COM port numbers, the program's names for serial ports, and the tty devices behind them.
// COM n is first the REG_SZ value "COM<n>" (a device path) under
// HKEY_CURRENT_USER\Software\Lumaric\SerialPorts, else by a fixed rule:
// COM1-32 -> /dev/ttyS0-31, COM33-64 -> /dev/ttyUSB0-31, COM65-96 -> /dev/ttyACM0-31.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct ComPortInfo {
  int number = 0;
  std::string device;
  std::string displayName;  // "COM33 (/dev/ttyUSB0)"
};

class ComPortMap {
 public:
  static constexpr const char* kRegistryKey = "Software\\Lumaric\\SerialPorts";
  static constexpr int kMaxPort = 255;  // as many as Windows numbers

  // Where the fixed rule finds devices and the kernel's description of them; tests point
  // both at folders of their own.
  struct Roots {
    std::filesystem::path dev = "/dev";
    std::filesystem::path sysClassTty = "/sys/class/tty";
  };

  ComPortMap() = default;
  explicit ComPortMap(Roots roots) : roots_(std::move(roots)) {}

  // The device of COM number, or empty when the number maps to none (out of 1..255, or
  // above 96 without a registry entry). The device need not exist.
  std::string DeviceOf(int number) const;
  // The COM number whose device is this path, 0 when none.
  int NumberOf(const std::string& device) const;
  // "COM33 (/dev/ttyUSB0)", or "COM200" when the number maps to no device.
  std::string DisplayName(int number) const;

  // The ports present now, in rising number order: the registry entries whose device
  // exists, and the fixed-rule devices that exist and are not already named by an entry.
  // A ttyS counts only when the kernel reports a real UART behind it, so that the 32
  // placeholders the serial driver always creates do not show up.
  std::vector<ComPortInfo> PresentPorts() const;

 private:
  std::string FixedDeviceOf(int number) const;
  bool HasUart(int ttySIndex) const;

  Roots roots_;
};

}  // namespace platform
