// The clock that spaces instrument frames: microseconds on the monotonic clock and a wait
// that sleeps most of the time and spins only the last fraction of a millisecond, so a
// 10 ms gap holds without burning a core. Tests hand in a platform::ManualClock.
#pragma once

#include <cstdint>

#include "platform/clock.h"

class MicrosecondClock {
 public:
  explicit MicrosecondClock(platform::IClock& clock = platform::SystemClock()) : clock_(&clock) {}

  std::int64_t Now() const { return clock_->Now(); }
  // Returns once Now() is at least start + delay, or at once when Now() is below start
  // (the clock is behind the given start).
  void WaitUntil(std::int64_t start, std::int64_t delay) const;

  // The process-wide real clock.
  static MicrosecondClock& Instance();

 private:
  platform::IClock* clock_;
};
