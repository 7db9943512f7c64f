// An instrument data object that talks through the real serial port code to a simulated
// instrument on a pseudo-terminal: the COM number is pointed at the simulator's device in
// the test program's own registry store (PrivateRegistryEnvironment), the data object
// connects as the program does and reads every file the instrument holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "comm/flash_file_transfer.h"
#include "comm/target_data_mgr.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"
#include "toolkit/sys_settings.h"

// Polls every 10 ms; false when `condition` did not hold within `timeout`.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class SimulatorConnection {
 public:
  static constexpr int kComPort = 242;
  static constexpr std::uint32_t kBaud = 115200;

  explicit SimulatorConnection(const sim::InstrumentConfig& instrument = {})
      : simulator_(instrument, PacedOptions()) {
    EXPECT_EQ(sim::RegisterComPort(kComPort, simulator_.DevicePath()), ERROR_SUCCESS);
    GetSysSettings().comPort = kComPort;
    GetSysSettings().comPortBaudRate = static_cast<std::int32_t>(kBaud);
    data_.StartCommunication();
    const int year = instrument.unit.firmwareYear;
    EXPECT_TRUE(WaitFor([this, year] {
      return data_.IsUnitValid() && data_.GetFileMgr()->FirmwareYear() == year;
    })) << "no identification from the simulator";
    EXPECT_TRUE(UploadAll());
    simulator_.ClearTraffic();
  }
  ~SimulatorConnection() { sim::UnregisterComPort(kComPort); }
  SimulatorConnection(const SimulatorConnection&) = delete;
  SimulatorConnection& operator=(const SimulatorConnection&) = delete;

  // Reads every file the instrument holds now (ids 1 to 19) into the data object; true
  // when every read succeeded.
  bool UploadAll() {
    FlashFileTransfer upload(data_, false, false, false);
    bool all = true;
    for (int id = 1; id < kFileIdCount; ++id) {
      if (Instrument().File(id) && !upload.UploadFiles(id)) {
        ADD_FAILURE() << "upload of file " << id;
        all = false;
      }
    }
    return all;
  }

  sim::PtySimulator& Simulator() { return simulator_; }
  const sim::PtySimulator& Simulator() const { return simulator_; }
  sim::Instrument& Instrument() { return simulator_.instrument(); }
  CTargetDataMgr& Data() { return data_; }

 private:
  // Replies paced at the line's real speed, so that time-outs meet real timings.
  static sim::SimulatorOptions PacedOptions() {
    sim::SimulatorOptions options;
    options.baudRate = kBaud;
    return options;
  }

  sim::PtySimulator simulator_;
  // Ends its worker before the simulator goes.
  CTargetDataMgr data_;
};
