// A user-interface dispatcher without a window system: calls wait in a queue until the
// owning thread drains it. Tests and headless front ends install one with SetUiDispatcher.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "toolkit/ui_hooks.h"

class UiQueue : public IUiDispatcher {
 public:
  // The constructing thread becomes the user-interface thread.
  UiQueue();
  // Calls still queued are destroyed without running (their UiSend callers return false).
  ~UiQueue() override;

  bool Post(UiCall call) override;
  bool IsDispatchThread() const override;

  // Runs every queued call, including calls queued while draining; returns how many ran.
  // Only on the owning thread.
  std::size_t Drain();
  // Runs calls as they arrive until done() holds or the time is up; true when done() held.
  // done() is looked at after every call and every few milliseconds.
  bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Refuses further posts and destroys the queued calls, as a closed event loop does.
  void Close();

  std::size_t Pending() const;

 private:
  bool RunOne();

  const std::thread::id owner_;
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<UiCall> calls_;
  bool closed_ = false;
};
