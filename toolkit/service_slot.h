// A process-wide, replaceable service (the user-interface dispatcher, the prompt service):
// one atomic pointer, and a scope that installs a service and puts the previous one back.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

template <class Service>
class ServiceSlot {
 public:
  // Read on every post to the user-interface thread: an atomic pointer, no lock.
  std::shared_ptr<Service> Get() const { return current_.load(); }
  // Installs the service (empty removes it) and returns the previous one.
  std::shared_ptr<Service> Set(std::shared_ptr<Service> service) {
    return current_.exchange(std::move(service));
  }

 private:
  std::atomic<std::shared_ptr<Service>> current_;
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
