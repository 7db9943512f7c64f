/*
 * Waits on the injected clock, and builds the shared instance on first use.
 */
#include "comm/microsecond_clock.h"

void MicrosecondClock::WaitUntil(std::int64_t start, std::int64_t delay) const {
  if (clock_->Now() < start) return;
  clock_->WaitUntil(start + delay);
}

MicrosecondClock& MicrosecondClock::Instance() {
  static MicrosecondClock clock;
  return clock;
}
