/*
 * Keeps the installed services in one process-wide slot; while it is empty, callers share one
 * default set whose entries are all empty.
 */
#include "app/shell_services.h"

namespace {

ServiceSlot<ShellServices>& Slot() {
  static ServiceSlot<ShellServices> slot;
  return slot;
}

}  // namespace

std::shared_ptr<ShellServices> SetShellServices(std::shared_ptr<ShellServices> services) {
  return Slot().Set(std::move(services));
}

std::shared_ptr<ShellServices> GetShellServices() {
  if (std::shared_ptr<ShellServices> services = Slot().Get()) return services;
  static const auto none = std::make_shared<ShellServices>();
  return none;
}
