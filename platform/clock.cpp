#include "platform/clock.h"

#include <cerrno>
#include <chrono>
#include <ctime>

namespace platform {

namespace {

// How long before the deadline the sleep ends; the rest is spun. Covers the kernel's
// default timer slack (50 us) and an ordinary wake-up latency.
constexpr std::int64_t kSpinMicros = 200;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

std::int64_t Now() {
  // libstdc++'s steady_clock is CLOCK_MONOTONIC, the clock the sleep below uses.
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void WaitUntil(std::int64_t deadline) {
  const std::int64_t wakeAt = deadline - kSpinMicros;
  if (Now() < wakeAt) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(wakeAt / 1'000'000);
    ts.tv_nsec = static_cast<long>((wakeAt % 1'000'000) * 1000);
    // An absolute sleep needs no re-computation after a signal: just sleep again.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
  while (Now() < deadline) CpuRelax();
}

IClock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

void ManualClock::WaitUntil(std::int64_t deadline) {
  std::int64_t current = now_.load();
  while (current < deadline && !now_.compare_exchange_weak(current, deadline)) {
  }
}

}  // namespace platform
