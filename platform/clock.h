// Monotonic time in microseconds and a precise wait, for the spacing of instrument frames
// and for time-outs. Code that needs fake time takes an IClock.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Microseconds on the monotonic clock (std::chrono::steady_clock). Only differences mean
// anything; the value never goes back and does not follow changes of the wall clock.
std::int64_t Now();

// Returns once Now() >= deadline, and at once when the deadline has passed. Sleeps (an
// absolute monotonic sleep, so a late wake-up does not add up over a loop, with the
// calling thread's timer slack at its least) until as far before the deadline as the
// thread's wake-ups have lately come late, at most 0.2 ms, and spins what is left: a 10 ms
// gap holds to a few microseconds while the thread spins only a few microseconds of it.
void WaitUntil(std::int64_t deadline);

// The clock as a replaceable service.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual std::int64_t Now() = 0;
  virtual void WaitUntil(std::int64_t deadline) = 0;
};

// The real clock: platform::Now and platform::WaitUntil.
class SteadyClock final : public IClock {
 public:
  std::int64_t Now() override { return platform::Now(); }
  void WaitUntil(std::int64_t deadline) override { platform::WaitUntil(deadline); }
};

// The process-wide real clock, for code that is handed no other.
IClock& SystemClock();

// Fake time for tests: Now() returns the set time; WaitUntil jumps forward to the deadline
// at once (never back), so timing paths run instantly and exactly. Safe to share between
// threads.
class ManualClock final : public IClock {
 public:
  explicit ManualClock(std::int64_t start = 0) : now_(start) {}
  std::int64_t Now() override { return now_.load(); }
  void WaitUntil(std::int64_t deadline) override;
  void Advance(std::int64_t micros) { now_.fetch_add(micros); }
  void Set(std::int64_t micros) { now_.store(micros); }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace platform
