#include "comm/target_data_services.h"

namespace {

ServiceSlot<ITargetDataServices>& Slot() {
  static ServiceSlot<ITargetDataServices> slot;
  return slot;
}

}  // namespace

std::shared_ptr<ITargetDataServices> SetTargetDataServices(
    std::shared_ptr<ITargetDataServices> services) {
  return Slot().Set(std::move(services));
}

std::shared_ptr<ITargetDataServices> GetTargetDataServices() {
  if (auto services = Slot().Get()) return services;
  static const auto none = std::make_shared<ITargetDataServices>();
  return none;
}
