// A COM number of the program's port map pointed at the simulator: the map finds the
// device, and the program's own serial port opens it, talks to it, closes and reopens it.
#include "sim/com_port_registration.h"

#include <gtest/gtest.h>

#include "platform/com_port_map.h"
#include "platform/registry.h"
#include "platform/serial_port.h"
#include "platform/tests/support/temp_dir.h"
#include "support/simulator_fixture.h"

namespace sim_test {
namespace {

class ComPortRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    platform::Registry::SetFilePath(dir_ / "registry.reg");
  }
  TempDir dir_{"quorin-sim-registry"};
};

TEST_F(ComPortRegistrationTest, ThePortMapLeadsTheProgramsPortToTheSimulator) {
  sim::PtySimulator sim(FixtureInstrument(), FixtureOptions());
  ASSERT_EQ(sim::RegisterComPort(40, sim.DevicePath()), ERROR_SUCCESS);
  const platform::ComPortMap map;
  EXPECT_EQ(map.DeviceOf(40), sim.DevicePath());
  EXPECT_EQ(map.NumberOf(sim.DevicePath()), 40);

  // Twice: the simulator keeps the line alive while the port is closed in between.
  const Bytes identify = ShortFrame(kAddress, 0x7F);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    platform::SerialPort port;
    ASSERT_EQ(port.Open(map.DeviceOf(40)), ERROR_SUCCESS) << port.ErrorText();
    ASSERT_EQ(port.Configure({19200, true, platform::RtsControl::On}), ERROR_SUCCESS);
    platform::COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 50;
    timeouts.ReadTotalTimeoutConstant = 1000;
    ASSERT_EQ(port.SetTimeouts(timeouts), ERROR_SUCCESS);
    std::size_t written = 0;
    ASSERT_EQ(port.Write(identify.data(), identify.size(), &written), ERROR_SUCCESS);
    Bytes reply(4 + 52 + 2);
    std::size_t received = 0;
    ASSERT_EQ(port.Read(reply.data(), reply.size(), &received), ERROR_SUCCESS);
    ASSERT_EQ(received, reply.size());
    EXPECT_EQ(reply, ShortFrame(kAddress, 0x7F, sim.instrument().UnitInfoBytes()));
    port.Close();
  }

  ASSERT_EQ(sim::UnregisterComPort(40), ERROR_SUCCESS);
  EXPECT_EQ(map.DeviceOf(40), "/dev/ttyUSB7");
  EXPECT_EQ(sim::UnregisterComPort(40), ERROR_SUCCESS);
}

TEST_F(ComPortRegistrationTest, RefusesWhatThePortMapCannotHold) {
  EXPECT_EQ(sim::RegisterComPort(0, "/dev/pts/1"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(sim::RegisterComPort(256, "/dev/pts/1"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(sim::RegisterComPort(3, ""), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(platform::ComPortMap().DeviceOf(3), "/dev/ttyS2");
}

}  // namespace
}  // namespace sim_test
