// The simulated instrument on a pseudo-terminal, reached as COM<n> through the port map, and
// the program's data object connected to it over the real serial code. Notifications reach
// the user interface through a queue that the test drains on its own (the Qt) thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "comm/target_data_mgr.h"
#include "comm/ui/tests/support/test_registry.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"
#include "toolkit/db_notify.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui_queue.h"

class ConnectedInstrument {
 public:
  static constexpr std::uint32_t kBaud = 115200;

  explicit ConnectedInstrument(int comPort, const sim::InstrumentConfig& config = {})
      : comPort_(comPort), simulator_(config, Options()) {
    EXPECT_EQ(sim::RegisterComPort(comPort_, simulator_.DevicePath()), ERROR_SUCCESS);
    GetSysSettings().comPort = comPort_;
    GetSysSettings().comPortBaudRate = static_cast<std::int32_t>(kBaud);
    DbNotifyReset();
    DbNotifySetReady(true);
  }
  ~ConnectedInstrument() {
    data_.reset();  // the worker ends before the simulator and the queue
    sim::UnregisterComPort(comPort_);
  }
  ConnectedInstrument(const ConnectedInstrument&) = delete;
  ConnectedInstrument& operator=(const ConnectedInstrument&) = delete;

  void Connect() { data_->StartCommunication(); }

  // Delivers what the worker posts until `done` holds; false on time-out.
  bool DrainUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
    return ui_->DrainUntil(done, timeout);
  }

  sim::PtySimulator& Simulator() { return simulator_; }
  sim::Instrument& Instrument() { return simulator_.instrument(); }
  CTargetDataMgr& Data() { return *data_; }
  ScriptedPrompt& Prompts() { return *prompts_; }

 private:
  static sim::SimulatorOptions Options() {
    sim::SimulatorOptions options;
    options.baudRate = kBaud;
    return options;
  }

  int comPort_;
  sim::PtySimulator simulator_;
  std::shared_ptr<UiQueue> ui_ = std::make_shared<UiQueue>();
  UiDispatcherScope uiScope_{ui_};
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope promptScope_{prompts_};
  std::unique_ptr<CTargetDataMgr> data_ = std::make_unique<CTargetDataMgr>();
};
