// A process-wide, replaceable service (the user-interface dispatcher, the prompt service):
// one guarded pointer, and a scope that installs a service and puts the previous one back.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

template <class Service>
class ServiceSlot {
 public:
  std::shared_ptr<Service> Get() const {
    std::lock_guard lock(mutex_);
    return current_;
  }
  // Installs the service (empty removes it) and returns the previous one.
  std::shared_ptr<Service> Set(std::shared_ptr<Service> service) {
    std::lock_guard lock(mutex_);
    std::swap(current_, service);
    return service;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<Service> current_;
};

// Installs a service through `Install` for the life of the object.
template <class Service, std::shared_ptr<Service> (*Install)(std::shared_ptr<Service>)>
class ServiceScope {
 public:
  explicit ServiceScope(std::shared_ptr<Service> service)
      : previous_(Install(std::move(service))) {}
  ~ServiceScope() { Install(std::move(previous_)); }
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;

 private:
  std::shared_ptr<Service> previous_;
};
