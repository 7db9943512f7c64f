// The Logging menu's command processor: switches run-data logging and high-speed logging
// (which also tells the instrument to stream its samples), runs the logging set-up and
// turns a high-speed log into a text file of values.
#pragma once

#include <functional>

#include "app/cmd_processor.h"
#include "app/update_ui_table.h"

class CCmdProcLogging : public ICmdProcessor {
 public:
  // Runs the set-up dialog modally: IDOK when the settings were saved.
  using SetupRunner = std::function<int()>;

  // `runSetup` defaults to the "Logging Setup" dialog over the active window.
  explicit CCmdProcLogging(SetupRunner runSetup = {});

  bool ProcessWindowMessage(CmdWindow window, std::uint32_t message, std::uintptr_t wparam,
                            std::intptr_t lparam, std::intptr_t& result,
                            std::uint32_t mapId) override;
  // The four commands are always available.
  void UpdateUI() override;
  const CUpdateUiTable& States() const { return states_; }

  // Without a folder or with an interval below 1, runs the set-up instead; otherwise turns
  // "LogEnable" over and saves the settings.
  void ToggleLogging();
  // Runs the set-up first when logging is not set up, then turns the high-speed flag over
  // whatever the set-up's outcome, and writes register 117 of the instrument: the enable
  // value when the flag is now set, 0 when it is clear.
  void ToggleHighSpeedLogging();
  // Asks for a ".qhslog" file and writes "<file>.csv" beside it.
  void DecodeHighSpeedLog();

 private:
  bool LoggingIsSetUp() const;

  SetupRunner runSetup_;
  CUpdateUiTable states_;
};

// Whether the Logging menu's high-speed flag is set (any thread).
bool IsHighSpeedLoggingOn();

// The logger fed by the data object, its settings from the program settings, and the
// shell's view of the high-speed flag. User-interface thread, at start.
void InstallLoggingServices();
