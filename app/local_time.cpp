/*
 * Splits a moment into local calendar fields and milliseconds, and provides the one system clock
 * object that callers share.
 */
#include "app/local_time.h"

#include <ctime>

LocalTime LocalTimeOf(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto sinceEpoch = when.time_since_epoch();
  // Whole seconds towards minus infinity, so that moments before 1970 keep 0-999 ms.
  const auto seconds = floor<std::chrono::seconds>(sinceEpoch);
  const std::time_t whole = static_cast<std::time_t>(seconds.count());
  std::tm parts{};
  if (!localtime_r(&whole, &parts)) return {-1, -1, -1, -1, -1, -1, -1};
  LocalTime local;
  local.year = parts.tm_year + 1900;
  local.month = parts.tm_mon + 1;
  local.day = parts.tm_mday;
  local.hour = parts.tm_hour;
  local.minute = parts.tm_min;
  local.second = parts.tm_sec;
  // The remainder after flooring is never negative: 0.25 s before 1970 floors to -1 s and leaves
  // 750 ms.
  local.millisecond = static_cast<int>(duration_cast<milliseconds>(sinceEpoch - seconds).count());
  return local;
}

IWallClock& SystemWallTime() {
  static SystemWallClock clock;
  return clock;
}
