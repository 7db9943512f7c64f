#include "comm/ui/target_diagnostics_service.h"

namespace {

ServiceSlot<ITargetDiagnostics>& Slot() {
  static ServiceSlot<ITargetDiagnostics> slot;
  return slot;
}

}  // namespace

std::shared_ptr<ITargetDiagnostics> SetTargetDiagnostics(
    std::shared_ptr<ITargetDiagnostics> diagnostics) {
  return Slot().Set(std::move(diagnostics));
}

bool IsTargetDiagnosticsAvailable() { return Slot().Get() != nullptr; }

void ShowTargetDiagnostics(bool show, int page) {
  if (auto diagnostics = Slot().Get()) diagnostics->Show(show, page);
}

bool IsTargetDiagnosticsVisible() {
  auto diagnostics = Slot().Get();
  return diagnostics && diagnostics->IsVisible();
}
