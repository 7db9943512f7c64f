#include "platform/com_port_map.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A /dev and a /sys/class/tty of our own: links to a real character device stand for the
// ttys, a "type" file per ttyS says what the kernel found there (0: no UART).
class ComPortMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("com-port-map-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "dev");
    Registry::SetFilePath(root_ / "registry.reg");
    for (const char* tty : {"ttyS0", "ttyS1", "ttyS9", "ttyUSB0", "ttyUSB3", "ttyACM1"})
      fs::create_symlink("/dev/null", Dev(tty));
    std::ofstream(Dev("ttyUSB5")) << "a plain file is no device";
    WriteType("ttyS0", "4\n");  // 16550A
    WriteType("ttyS1", "0\n");  // placeholder without a UART
    // ttyS9 has no record: the map asks the device itself.

    SetString("COM5", root_ / "my-adapter");  // a device of its own
    fs::create_symlink("/dev/null", root_ / "my-adapter");
    SetString("COM7", Dev("ttyUSB3"));         // takes ttyUSB3 from COM36
    SetString("COM200", "/nonexistent/ttyX");  // mapped, absent
    SetString("COM33", "");                    // empty: the fixed rule holds
    SetString("COM05", Dev("ttyACM1"));        // not a port name
    SetString("COMX", Dev("ttyACM1"));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, ComPortMap::kRegistryKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const DWORD six = 6;  // wrong type: ignored
    RegSetValueEx(key, "COM6", REG_DWORD, &six, sizeof six);
    RegCloseKey(key);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Dev(const std::string& name) const { return (root_ / "dev" / name).string(); }
  void WriteType(const std::string& tty, const char* text) {
    fs::create_directories(root_ / "sys" / tty);
    std::ofstream(root_ / "sys" / tty / "type") << text;
  }
  static void SetString(const std::string& name, const fs::path& device) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, ComPortMap::kRegistryKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const std::string value = device.string();
    ASSERT_EQ(RegSetValueEx(key, name, REG_SZ, value.data(), static_cast<DWORD>(value.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  ComPortMap Map() const { return ComPortMap({root_ / "dev", root_ / "sys"}); }

  fs::path root_;
};

TEST_F(ComPortMapTest, NumbersMapToDevicesRegistryFirst) {
  const ComPortMap map = Map();
  const struct {
    int number;
    std::string device;
  } cases[] = {
      {1, Dev("ttyS0")},
      {32, Dev("ttyS31")},
      {33, Dev("ttyUSB0")},
      {64, Dev("ttyUSB31")},
      {65, Dev("ttyACM0")},
      {96, Dev("ttyACM31")},
      {97, ""},
      {0, ""},
      {-3, ""},
      {256, ""},
      {5, (root_ / "my-adapter").string()},
      {6, Dev("ttyS5")},
      {7, Dev("ttyUSB3")},
      {200, "/nonexistent/ttyX"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map.DeviceOf(c.number), c.device) << "COM" << c.number;
    if (!c.device.empty()) {
      EXPECT_EQ(map.NumberOf(c.device), c.number) << c.device;
    }
  }
  EXPECT_EQ(map.NumberOf(Dev("ttyUSB7") + "x"), 0);
  EXPECT_EQ(map.NumberOf("/dev/somewhere"), 0);
  EXPECT_EQ(map.DisplayName(33), "COM33 (" + Dev("ttyUSB0") + ")");
  EXPECT_EQ(map.DisplayName(97), "COM97");
  EXPECT_EQ(ComPortMap().DisplayName(33), "COM33 (/dev/ttyUSB0)");
}

TEST_F(ComPortMapTest, PresentPortsAreTheExistingDevicesWithoutPhantomsOrDuplicates) {
  std::vector<std::pair<int, std::string>> found;
  for (const ComPortInfo& p : Map().PresentPorts()) {
    found.emplace_back(p.number, p.device);
    EXPECT_EQ(p.displayName, "COM" + std::to_string(p.number) + " (" + p.device + ")");
  }
  const std::vector<std::pair<int, std::string>> expected = {
      {1, Dev("ttyS0")},                     // a UART
      {5, (root_ / "my-adapter").string()},  // registry entry
      {7, Dev("ttyUSB3")},                   // registry entry, not again as COM36
      {10, Dev("ttyS9")},                    // no record, the device does not say: shown
      {33, Dev("ttyUSB0")},
      {66, Dev("ttyACM1")},
  };
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace platform
