#include "platform/com_port_map.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <map>
#include <set>

#include "platform/registry.h"

namespace platform {

namespace {

struct Family {
  int firstPort;
  const char* prefix;
};
constexpr Family kFamilies[] = {{1, "ttyS"}, {33, "ttyUSB"}, {65, "ttyACM"}};
constexpr int kFamilySize = 32;

bool IsCharDevice(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// "COM<n>" with n in 1..255 written without leading zeros, any case; 0 otherwise.
int ParsePortName(const std::string& name) {
  if (name.size() < 4 || name.size() > 6) return 0;
  for (int i = 0; i < 3; ++i)
    if ((name[i] | 0x20) != "com"[i]) return 0;
  if (name[3] == '0') return 0;
  int n = 0;
  const char* end = name.data() + name.size();
  const auto [ptr, ec] = std::from_chars(name.data() + 3, end, n);
  if (ec != std::errc() || ptr != end || n < 1 || n > ComPortMap::kMaxPort) return 0;
  return n;
}

// The registry entries as number -> device (non-empty REG_SZ values only).
std::map<int, std::string> RegistryEntries() {
  std::map<int, std::string> entries;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, ComPortMap::kRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return entries;
  std::string name;
  DWORD type = 0;
  for (DWORD i = 0; RegEnumValue(key, i, &name, &type) == ERROR_SUCCESS; ++i) {
    const int n = ParsePortName(name);
    std::string device;
    if (n > 0 && type == REG_SZ && RegGetString(key, "", name, &device) == ERROR_SUCCESS &&
        !device.empty())
      entries[n] = device;
  }
  RegCloseKey(key);
  return entries;
}

std::string RegistryDeviceOf(int number) {
  std::string device;
  if (RegGetString(HKEY_CURRENT_USER, ComPortMap::kRegistryKey, "COM" + std::to_string(number),
                   &device) != ERROR_SUCCESS)
    return {};
  return device;
}

}  // namespace

std::string ComPortMap::FixedDeviceOf(int number) const {
  for (const Family& f : kFamilies)
    if (number >= f.firstPort && number < f.firstPort + kFamilySize)
      return (roots_.dev / (f.prefix + std::to_string(number - f.firstPort))).string();
  return {};
}

std::string ComPortMap::DeviceOf(int number) const {
  if (number < 1 || number > kMaxPort) return {};
  std::string device = RegistryDeviceOf(number);
  return device.empty() ? FixedDeviceOf(number) : device;
}

int ComPortMap::NumberOf(const std::string& device) const {
  if (device.empty()) return 0;
  for (const auto& [n, path] : RegistryEntries())
    if (path == device) return n;
  for (const Family& f : kFamilies)
    for (int k = 0; k < kFamilySize; ++k)
      if (FixedDeviceOf(f.firstPort + k) == device)
        // An entry for that number takes it away from the fixed rule.
        return DeviceOf(f.firstPort + k) == device ? f.firstPort + k : 0;
  return 0;
}

std::string ComPortMap::DisplayName(int number) const {
  const std::string name = "COM" + std::to_string(number);
  const std::string device = DeviceOf(number);
  return device.empty() ? name : name + " (" + device + ")";
}

bool ComPortMap::HasUart(int index) const {
  // The kernel's own record, readable without opening (and so without raising DTR on)
  // the port. 0 is PORT_UNKNOWN: no UART at that address.
  std::ifstream typeFile(roots_.sysClassTty / ("ttyS" + std::to_string(index)) / "type");
  int type = -1;
  if (typeFile >> type) return type != 0;

  const std::string device = (roots_.dev / ("ttyS" + std::to_string(index))).string();
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == EACCES || errno == EBUSY;  // there, but not for us to probe
  serial_struct ss{};
  const bool known = ::ioctl(fd, TIOCGSERIAL, &ss) == 0;
  ::close(fd);
  return !known || ss.type != PORT_UNKNOWN;
}

std::vector<ComPortInfo> ComPortMap::PresentPorts() const {
  const std::map<int, std::string> entries = RegistryEntries();
  std::map<int, std::string> present;
  std::set<std::string> named;
  for (const auto& [n, device] : entries) {
    named.insert(device);
    if (IsCharDevice(device)) present[n] = device;
  }
  for (const Family& f : kFamilies) {
    for (int k = 0; k < kFamilySize; ++k) {
      const int n = f.firstPort + k;
      const std::string device = FixedDeviceOf(n);
      if (entries.count(n) || named.count(device) || !IsCharDevice(device)) continue;
      if (f.firstPort == 1 && !HasUart(k)) continue;
      present[n] = device;
    }
  }
  std::vector<ComPortInfo> out;
  out.reserve(present.size());
  for (const auto& [n, device] : present)
    out.push_back({n, device, "COM" + std::to_string(n) + " (" + device + ")"});
  return out;
}

}  // namespace platform
