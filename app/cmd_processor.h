// Command processors: objects that take the menu commands the main frame does not handle
// itself. Each puts itself into one process-wide list when it is constructed and leaves it
// when destroyed; the frame offers every unhandled message to them in list order and asks
// each to refresh its menu items when the menus are updated.
#pragma once

#include <cstdint>
#include <vector>

// A window handle as the frame passes it (the QWidget* of the frame).
using CmdWindow = void*;

class ICmdProcessor {
 public:
  ICmdProcessor();
  virtual ~ICmdProcessor();
  ICmdProcessor(const ICmdProcessor&) = delete;
  ICmdProcessor& operator=(const ICmdProcessor&) = delete;

  // True when the processor handled the message. For WM_COMMAND, wparam is the command id;
  // for WM_INITMENUPOPUP it is the QMenu* about to open. `result` is the message result.
  virtual bool ProcessWindowMessage(CmdWindow window, std::uint32_t message, std::uintptr_t wparam,
                                    std::intptr_t lparam, std::intptr_t& result,
                                    std::uint32_t mapId) = 0;
  // Refreshes the processor's menu-item states.
  virtual void UpdateUI() {}
};

// The registered processors in construction order (not owned). User-interface thread.
const std::vector<ICmdProcessor*>& CmdProcessorRegistry();

// Offers the message to each processor in list order (message-map id 0) and stops at the
// first that handles it; false when none did.
bool RouteToCommandProcessors(CmdWindow window, std::uint32_t message, std::uintptr_t wparam,
                              std::intptr_t lparam, std::intptr_t& result);
// UpdateUI of each processor in list order.
void UpdateCommandProcessors();
