#include "toolkit/ui_queue.h"

#include <algorithm>
#include <utility>

UiQueue::UiQueue() : owner_(std::this_thread::get_id()) {}

UiQueue::~UiQueue() { Close(); }

bool UiQueue::Post(UiCall call) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    calls_.push_back(std::move(call));
  }
  posted_.notify_all();
  return true;
}

bool UiQueue::IsDispatchThread() const { return std::this_thread::get_id() == owner_; }

bool UiQueue::RunOne() {
  UiCall call;
  {
    std::lock_guard lock(mutex_);
    if (calls_.empty()) return false;
    call = std::move(calls_.front());
    calls_.pop_front();
  }
  call();
  return true;
}

std::size_t UiQueue::Drain() {
  std::size_t ran = 0;
  while (RunOne()) ++ran;
  return ran;
}

bool UiQueue::DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // done() may hang on other threads' work as well as on calls, so it is looked at again
  // every few milliseconds even when nothing is posted.
  constexpr auto kRecheck = std::chrono::milliseconds(2);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Drain();
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::unique_lock lock(mutex_);
    posted_.wait_until(lock, std::min(deadline, now + kRecheck), [&] { return !calls_.empty(); });
  }
}

void UiQueue::Close() {
  std::deque<UiCall> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(calls_);
  }
  // Destroyed outside the lock: a dropped UiSend call wakes its sender from here.
}

std::size_t UiQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return calls_.size();
}
