// The simulated instrument on a pseudo-terminal, reached as COM<n> through the port map, and
// the program's data object connected to it over the real serial code. The port map lives in
// the registry, so the test program registers a PrivateRegistryEnvironment
// (sim/testing/private_registry.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "comm/flash_file_transfer.h"
#include "comm/target_data_mgr.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"
#include "toolkit/db_notify.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui_queue.h"

// The simulator, paced at the line's real speed so that time-outs meet real timings,
// registered as COM<comPort>, with the program's settings pointing at it. A faster line
// (kFastBaud) serves tests of long runs of exchanges.
class SimulatedLine {
 public:
  static constexpr std::uint32_t kBaud = 115200;
  static constexpr std::uint32_t kFastBaud = 921600;

  explicit SimulatedLine(int comPort, const sim::InstrumentConfig& config = {},
                         std::uint32_t baud = kBaud)
      : comPort_(comPort), simulator_(config, PacedOptions(baud)) {
    EXPECT_EQ(sim::RegisterComPort(comPort_, simulator_.DevicePath()), ERROR_SUCCESS);
    GetSysSettings().comPort = comPort_;
    GetSysSettings().comPortBaudRate = static_cast<std::int32_t>(baud);
  }
  ~SimulatedLine() { sim::UnregisterComPort(comPort_); }
  SimulatedLine(const SimulatedLine&) = delete;
  SimulatedLine& operator=(const SimulatedLine&) = delete;

  sim::PtySimulator& Simulator() { return simulator_; }
  const sim::PtySimulator& Simulator() const { return simulator_; }
  sim::Instrument& Instrument() { return simulator_.instrument(); }

 private:
  static sim::SimulatorOptions PacedOptions(std::uint32_t baud) {
    sim::SimulatorOptions options;
    options.baudRate = baud;
    return options;
  }

  int comPort_;
  sim::PtySimulator simulator_;
};

// What the fixture installs for the worker: a notification queue that the test drains on
// its own (the user interface's) thread and scripted answers to the boxes. A test that
// installs its own services leaves `install` off.
struct FixtureServices {
  bool install = true;
  int promptAnswer = IDOK;
};

class ConnectedInstrument {
 public:
  explicit ConnectedInstrument(int comPort, const sim::InstrumentConfig& config = {},
                               FixtureServices services = {},
                               std::uint32_t baud = SimulatedLine::kBaud)
      : line_(comPort, config, baud) {
    if (services.install) {
      ui_ = std::make_shared<UiQueue>();
      uiScope_.emplace(ui_);
      prompts_ = std::make_shared<ScriptedPrompt>(services.promptAnswer);
      promptScope_.emplace(prompts_);
      DbNotifyReset();
      DbNotifySetReady(true);
    }
    data_ = std::make_unique<CTargetDataMgr>();
  }
  ~ConnectedInstrument() {
    data_.reset();  // the worker ends before the simulator and the queue
    if (ui_) DbNotifyReset();
  }
  ConnectedInstrument(const ConnectedInstrument&) = delete;
  ConnectedInstrument& operator=(const ConnectedInstrument&) = delete;

  void Connect() { data_->StartCommunication(); }

  // Until `done` holds, delivering what the worker posts when the queue is the fixture's
  // own (else polling every 10 ms); false on time-out.
  bool DrainUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
    if (ui_) return ui_->DrainUntil(done, timeout);
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Connects and waits until the instrument's own file manager has replaced the blank one.
  bool Identify(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    Connect();
    const int year = Instrument().Unit().firmwareYear;
    return DrainUntil(
        [&] { return data_->IsUnitValid() && data_->GetFileMgr()->FirmwareYear() == year; },
        timeout);
  }

  // Connects and waits until the unit is identified and the files the program reads on
  // connecting (up to file 15) are held.
  bool ConnectAndReadFiles(std::chrono::milliseconds timeout = std::chrono::seconds(6)) {
    Connect();
    return DrainUntil(
        [&] {
          const QuorinFileMgrPtr files = data_->GetFileMgr();
          return data_->IsUnitValid() && files && files->GetRecord(kCalcDataFile.id) != nullptr;
        },
        timeout);
  }

  // Reads every file the instrument holds now (ids 1 to 19) into the data object; true
  // when every read succeeded.
  bool UploadAll() {
    FlashFileTransfer upload(*data_, PendingDownload::kNone, FlashErase::kKeep,
                             HardwareConfig::kProtected);
    bool all = true;
    for (int id = 1; id < kFileIdCount; ++id) {
      if (Instrument().File(id) && !upload.UploadFiles(id)) {
        ADD_FAILURE() << "upload of file " << id;
        all = false;
      }
    }
    return all;
  }

  sim::PtySimulator& Simulator() { return line_.Simulator(); }
  const sim::PtySimulator& Simulator() const { return line_.Simulator(); }
  sim::Instrument& Instrument() { return line_.Instrument(); }
  CTargetDataMgr& Data() { return *data_; }
  // The fixture's scripted boxes (installed services only).
  ScriptedPrompt& Prompts() { return *prompts_; }
  UiQueue& Ui() { return *ui_; }

 private:
  SimulatedLine line_;
  std::shared_ptr<UiQueue> ui_;
  std::optional<UiDispatcherScope> uiScope_;
  std::shared_ptr<ScriptedPrompt> prompts_;
  std::optional<PromptServiceScope> promptScope_;
  std::unique_ptr<CTargetDataMgr> data_;
};
