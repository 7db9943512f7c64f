// The PID menu's command processor: the Kavix initialisation wizard, the PID control
// panel and saving the Kavix initialisation data.
#pragma once

#include "app/cmd_processor.h"
#include "app/update_ui_table.h"

class CCmdProcPID : public ICmdProcessor {
 public:
  bool ProcessWindowMessage(CmdWindow window, std::uint32_t message, std::uintptr_t wparam,
                            std::intptr_t lparam, std::intptr_t& result,
                            std::uint32_t mapId) override;
  // "PID Diagnostics" checked while the PID control panel is shown, "Save Kavix
  // Initialization Data..." enabled while the instrument data object holds the data; each
  // command enabled only when this build has what it runs.
  void UpdateUI() override;

  const CUpdateUiTable& States() const { return states_; }

 private:
  void RunKavixWizard();
  void TogglePidPanel();
  void SaveKavixData();

  CUpdateUiTable states_;
};

// The string shown when there is no Kavix initialisation data to save.
constexpr std::uint32_t kTextNoKavixData = 18293;  // "Unable to retrieve the Kavix data"
