#include "comm/target_data_services.h"

#include <atomic>

namespace {

ServiceSlot<ITargetDataServices>& Slot() {
  static ServiceSlot<ITargetDataServices> slot;
  return slot;
}

std::atomic<bool> manufacturingDialogOpen{false};

}  // namespace

bool ITargetDataServices::IsManufacturingDialogOpen() { return manufacturingDialogOpen.load(); }

void SetManufacturingDialogOpen(bool open) { manufacturingDialogOpen.store(open); }

std::shared_ptr<ITargetDataServices> SetTargetDataServices(
    std::shared_ptr<ITargetDataServices> services) {
  return Slot().Set(std::move(services));
}

std::shared_ptr<ITargetDataServices> GetTargetDataServices() {
  if (auto services = Slot().Get()) return services;
  static const auto none = std::make_shared<ITargetDataServices>();
  return none;
}
