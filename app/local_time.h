// The wall clock as the logger and the schedule see it: local calendar time with
// milliseconds, from a replaceable clock so that tests can run a day in a moment.
#pragma once

#include <chrono>
#include <cstdint>

struct LocalTime {
  int year = 0;    // e.g. 2010
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-60
  int millisecond = 0;

  bool operator==(const LocalTime&) const = default;
};

// The time zone's view of a moment (localtime_r); all fields -1 when it cannot be converted.
LocalTime LocalTimeOf(std::chrono::system_clock::time_point when);

class IWallClock {
 public:
  virtual ~IWallClock() = default;
  virtual std::chrono::system_clock::time_point Now() = 0;
  LocalTime LocalNow() { return LocalTimeOf(Now()); }
};

// std::chrono::system_clock.
class SystemWallClock final : public IWallClock {
 public:
  std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }
};

IWallClock& SystemWallTime();
