/*
 * Carries lines and counts between the threads that produce them and the one that shows them.
 * PushLine and TakeLines meet under one mutex, the remote control has its own, and the counters
 * need none.
 */
#include "monitor/monitor_thread.h"

namespace monitor {

std::uint32_t MonitorThread::Count(Counter counter) const {
  return counters_[static_cast<std::size_t>(counter)].load(std::memory_order_relaxed);
}

void MonitorThread::Increment(Counter counter) {
  counters_[static_cast<std::size_t>(counter)].fetch_add(1, std::memory_order_relaxed);
}

void MonitorThread::ClearCounters() {
  // The counters are cleared one by one, so an increment made meanwhile may survive in one of
  // them.
  for (auto& counter : counters_) counter.store(0, std::memory_order_relaxed);
}

bool MonitorThread::PushLine(std::string line, const std::function<void()>& wake) {
  bool wasEmpty = false;
  {
    std::lock_guard lock(queueMutex_);
    if (lines_.size() >= kMaxQueuedLines) {
      ++droppedSinceTake_;
      droppedTotal_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    wasEmpty = lines_.empty() && droppedSinceTake_ == 0;
    lines_.push_back(std::move(line));
  }
  // Called after the lock is gone because the mutex is not recursive: a wake that calls TakeLines
  // directly would otherwise deadlock.
  if (wasEmpty && wake) wake();
  return true;
}

std::vector<std::string> MonitorThread::TakeLines(std::uint64_t* dropped) {
  std::lock_guard lock(queueMutex_);
  std::vector<std::string> taken(std::make_move_iterator(lines_.begin()),
                                 std::make_move_iterator(lines_.end()));
  lines_.clear();
  if (dropped) *dropped = droppedSinceTake_;
  // Reset even when the caller passes no pointer; the running total in droppedTotal_ is left
  // alone.
  droppedSinceTake_ = 0;
  return taken;
}

std::size_t MonitorThread::QueuedLines() const {
  std::lock_guard lock(queueMutex_);
  return lines_.size();
}

std::uint64_t MonitorThread::DroppedLines() const { return droppedTotal_.load(); }

void MonitorThread::SetRemoteControl(platform::BaseT<IScanRemoteControl> remote) {
  platform::BaseT<IScanRemoteControl> old;
  {
    std::lock_guard lock(remoteMutex_);
    old = std::exchange(remote_, std::move(remote));
  }
  // `old` is released here, outside the lock.
}

platform::BaseT<IScanRemoteControl> MonitorThread::RemoteControl() const {
  std::lock_guard lock(remoteMutex_);
  return remote_;
}

}  // namespace monitor
