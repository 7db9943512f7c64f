#include "platform/clock.h"

#include <time.h>

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

namespace platform {
namespace {

std::int64_t ProcessCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

// The frame gap: never short, close on average, and mostly asleep.
TEST(WaitUntil, TenMillisecondGapsAreNeverShortCloseOnAverageAndCheap) {
  constexpr int kGaps = 100;
  constexpr std::int64_t kGap = 10'000;
  std::int64_t totalLate = 0, maxLate = 0, minLate = INT64_MAX;
  const std::int64_t cpuStart = ProcessCpuMicros();
  const std::int64_t wallStart = Now();
  for (int i = 0; i < kGaps; ++i) {
    const std::int64_t deadline = Now() + kGap;
    WaitUntil(deadline);
    const std::int64_t late = Now() - deadline;
    totalLate += late;
    maxLate = std::max(maxLate, late);
    minLate = std::min(minLate, late);
  }
  const std::int64_t wall = Now() - wallStart;
  const std::int64_t cpu = ProcessCpuMicros() - cpuStart;

  EXPECT_GE(minLate, 0) << "a wait ended before its deadline";
  // A bound that holds on a loaded machine too; the precise figures are the benchmark's.
  EXPECT_LT(totalLate / kGaps, 2000) << "mean lateness in us; worst " << maxLate;
  EXPECT_LT(cpu, wall / 2) << "cpu " << cpu << " us over " << wall << " us";
}

TEST(WaitUntil, PassedDeadlineReturnsAtOnce) {
  const std::int64_t start = Now();
  WaitUntil(start - 1'000'000);
  WaitUntil(0);
  EXPECT_LT(Now() - start, 50'000);
}

// The sleep uses CLOCK_MONOTONIC; Now() must count on that clock, in microseconds.
TEST(Now, CountsMicrosecondsOfTheMonotonicClock) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::int64_t mono = static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
  const std::int64_t now = Now();
  EXPECT_GE(now, mono);
  EXPECT_LT(now - mono, 50'000);
  EXPECT_EQ(&SystemClock(), &SystemClock());
  EXPECT_GE(SystemClock().Now(), now);
}

TEST(ManualClock, WaitingMovesTimeForwardOnlyAndAtOnce) {
  ManualClock clock(1000);
  IClock& c = clock;
  c.WaitUntil(11'000);
  EXPECT_EQ(c.Now(), 11'000);
  c.WaitUntil(5'000);  // already passed
  EXPECT_EQ(c.Now(), 11'000);
  clock.Advance(250);
  EXPECT_EQ(c.Now(), 11'250);
}

}  // namespace
}  // namespace platform
