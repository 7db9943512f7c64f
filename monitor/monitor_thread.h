// The state the monitor object and its window share: the traffic counters, the bounded
// queue of lines on their way to the window, visibility, the shutting-down flag and the
// host's remote control. The window lives on the host's user-interface thread (Qt widgets
// live on one thread only); host threads never wait for it: they put whole lines into the
// queue, and a line that finds the queue full is dropped and counted.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "comm/monitor_interfaces.h"
#include "monitor/monitor_text.h"

namespace monitor {

class MonitorThread {
 public:
  static constexpr std::size_t kMaxQueuedLines = 10000;

  // Counters (relaxed atomics: shown, never used to synchronise).
  std::uint32_t Count(Counter counter) const;
  void Increment(Counter counter);
  void ClearCounters();

  // Queues a whole line; false, and the line dropped and counted, when the queue is full.
  // `wake` runs (outside the lock) when the queue was empty: the window drains it then.
  bool PushLine(std::string line, const std::function<void()>& wake);
  // Takes every queued line, in order, and the number dropped since the last call.
  std::vector<std::string> TakeLines(std::uint64_t* dropped);
  std::size_t QueuedLines() const;
  std::uint64_t DroppedLines() const;

  std::atomic<bool> visible{false};
  std::atomic<bool> shuttingDown{false};

  // The host's remote control (none: the polling commands are off).
  void SetRemoteControl(platform::BaseT<IScanRemoteControl> remote);
  platform::BaseT<IScanRemoteControl> RemoteControl() const;

 private:
  std::array<std::atomic<std::uint32_t>, static_cast<std::size_t>(Counter::kCount)> counters_{};
  mutable std::mutex queueMutex_;
  std::deque<std::string> lines_;
  std::uint64_t droppedSinceTake_ = 0;
  std::atomic<std::uint64_t> droppedTotal_{0};
  mutable std::mutex remoteMutex_;
  platform::BaseT<IScanRemoteControl> remote_;
};

}  // namespace monitor
