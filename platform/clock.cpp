#include "platform/clock.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace platform {

namespace {

// The sleep ends this much before the deadline at most; the rest is spun.
constexpr std::int64_t kMaxSpinMicros = 200;
// The lateness assumed before the first wake-up of a thread was measured.
constexpr std::int64_t kFirstLatenessMicros = 50;

// How late this thread's wake-ups come, on average. The sleep aims that much before the
// deadline, so that only what a wake-up came early is spun; one that comes later than the
// average makes the gap a few microseconds longer, never shorter.
struct WakeTimer {
  bool slackSet = false;
  std::int64_t lateness = kFirstLatenessMicros;

  std::int64_t Lead() const { return std::min(lateness, kMaxSpinMicros); }
  void Learn(std::int64_t late) {
    late = std::clamp<std::int64_t>(late, 0, kMaxSpinMicros);
    lateness += (late - lateness) / 8;
  }
};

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
  thread_local WakeTimer timer;
  if (!timer.slackSet) {
    // The kernel's default slack (50 us) lets a timer fire that much late on purpose; the
    // least slack makes the wake-up as early as the machine can, so less is left to spin.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    timer.slackSet = true;
  }
  const std::int64_t wakeAt = deadline - timer.Lead();
  if (Now() < wakeAt) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(wakeAt / 1'000'000);
    ts.tv_nsec = static_cast<long>((wakeAt % 1'000'000) * 1000);
    // An absolute sleep needs no re-computation after a signal: just sleep again.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    timer.Learn(Now() - wakeAt);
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
