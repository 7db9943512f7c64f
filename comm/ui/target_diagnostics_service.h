// The target diagnostics window (its pages: 1 operating data, 2 communication status) as the
// status displays and menus reach it. The diagnostics tools install the window behind this
// interface; until one is installed, asking for the window does nothing.
#pragma once

#include <memory>

#include "toolkit/service_slot.h"

constexpr int kTargetDiagOperatingDataPage = 1;
constexpr int kTargetDiagCommStatusPage = 2;

class ITargetDiagnostics {
 public:
  virtual ~ITargetDiagnostics() = default;
  // Hiding a window that does not exist yet does nothing; otherwise the window is made on
  // first use (the main window its parent), `page` selected when it is 0 or above, and the
  // window shown or hidden. User-interface thread.
  virtual void Show(bool show, int page) = 0;
  virtual bool IsVisible() const = 0;
};

// Installs the process-wide window (empty removes it); returns the previous one.
std::shared_ptr<ITargetDiagnostics> SetTargetDiagnostics(
    std::shared_ptr<ITargetDiagnostics> diagnostics);
using TargetDiagnosticsScope = ServiceScope<ITargetDiagnostics, &SetTargetDiagnostics>;

// Whether a window is installed: without one the commands that open it stay disabled.
bool IsTargetDiagnosticsAvailable();
// ITargetDiagnostics::Show of the installed window; nothing without one.
void ShowTargetDiagnostics(bool show, int page);
// False without an installed window.
bool IsTargetDiagnosticsVisible();
