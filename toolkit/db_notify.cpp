#include "toolkit/db_notify.h"

#include <atomic>
#include <list>
#include <mutex>
#include <set>
#include <utility>

#include "toolkit/ui_hooks.h"

namespace {

struct Subscription {
  CDbNotify* subscriber;  // null once removed during a delivery
  int priority;
};

struct Registry {
  std::mutex mutex;
  // A list, so that the walks' positions survive insertions; removal during a walk only
  // clears the entry, and the last walk to finish sweeps the cleared ones out.
  std::list<Subscription> subscribers;
  int walks = 0;
  bool sweepPending = false;
  bool ready = false;
  std::atomic<bool> readyFlag{false};  // ready, for the lock-free look of DbNotifyPost
  std::set<std::pair<std::uint32_t, std::int32_t>> held;
};

// Never destroyed: static subscribers may still leave it while the process ends.
Registry& TheRegistry() {
  static auto* registry = new Registry;
  return *registry;
}

void Deliver(std::uint32_t id, std::int32_t data) {
  Registry& registry = TheRegistry();
  std::unique_lock lock(registry.mutex);
  ++registry.walks;
  // Ends the walk also when a handler throws.
  struct WalkEnd {
    Registry& registry;
    std::unique_lock<std::mutex>& lock;
    ~WalkEnd() {
      if (!lock.owns_lock()) lock.lock();
      if (--registry.walks == 0 && registry.sweepPending) {
        registry.subscribers.remove_if(
            [](const Subscription& s) { return s.subscriber == nullptr; });
        registry.sweepPending = false;
      }
    }
  } walkEnd{registry, lock};

  for (auto it = registry.subscribers.begin(); it != registry.subscribers.end(); ++it) {
    CDbNotify* subscriber = it->subscriber;
    if (subscriber == nullptr) continue;
    lock.unlock();
    subscriber->OnDbNotify(id, data);
    lock.lock();
  }
}

}  // namespace

CDbNotify::CDbNotify(int priority) : priority_(priority) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto& list = registry.subscribers;
  auto it = list.begin();
  while (it != list.end() && (it->subscriber == nullptr || it->priority >= priority)) ++it;
  list.insert(it, Subscription{this, priority});
}

CDbNotify::~CDbNotify() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  if (registry.walks == 0) {
    registry.subscribers.remove_if([this](const Subscription& s) { return s.subscriber == this; });
    return;
  }
  for (Subscription& s : registry.subscribers) {
    if (s.subscriber == this) {
      s.subscriber = nullptr;
      registry.sweepPending = true;
    }
  }
}

void DbNotifySend(std::uint32_t id, std::int32_t data) {
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (!registry.ready && id >= kDbNotifyFirstHeldId) {
      registry.held.emplace(id, data);
      return;
    }
  }
  if (IsUiThread()) {
    Deliver(id, data);
  } else {
    // Subscribers are windows: they are only ever called on the user-interface thread.
    UiPost([id, data] { Deliver(id, data); });
  }
}

bool DbNotifyPost(std::uint32_t id, std::int32_t data) {
  // Ids below 5 are never held, and a ready registry holds nothing: no lock for either. A
  // registry that stops being ready meanwhile holds the pair when it is delivered.
  if (id >= kDbNotifyFirstHeldId && !TheRegistry().readyFlag.load()) {
    Registry& registry = TheRegistry();
    // The flag is tested under the same lock the flush takes, so that no pair can slip
    // into the set after it was emptied.
    std::lock_guard lock(registry.mutex);
    if (!registry.ready && id >= kDbNotifyFirstHeldId) {
      return registry.held.emplace(id, data).second;
    }
  }
  if (IsMainWindowGone()) return false;
  return UiPost([id, data] { DbNotifySend(id, data); });
}

void DbNotifySetReady(bool ready) {
  std::set<std::pair<std::uint32_t, std::int32_t>> held;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.ready = ready;
    registry.readyFlag.store(ready);
    if (!ready) return;
    held.swap(registry.held);
  }
  for (const auto& [id, data] : held) DbNotifySend(id, data);
}

bool DbNotifyIsReady() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.ready;
}

void DbNotifyReset() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.ready = false;
  registry.readyFlag.store(false);
  registry.held.clear();
}
