// What the logging tests share: a wall clock that runs off a manual monotonic clock (so a
// day passes in a moment), run-time payloads and unit records built byte by byte, and the
// lines of a text file.
#pragma once

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/local_time.h"
#include "comm/unit_info.h"
#include "platform/byte_codec.h"
#include "platform/clock.h"

// A folder of one test program, emptied when made and removed when it goes.
class TestFolder {
 public:
  explicit TestFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Local time is UTC in these tests, so dates do not depend on the machine's zone.
inline void UseUtcAsLocalTime() {
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
}

// The wall clock moves with the monotonic one, from a chosen moment.
class FakeTime : public IWallClock {
 public:
  explicit FakeTime(std::chrono::system_clock::time_point start, std::int64_t monotonicStart = 0)
      : monotonic(monotonicStart), start_(start), monotonicStart_(monotonicStart) {}
  std::chrono::system_clock::time_point Now() override {
    return start_ + std::chrono::microseconds(monotonic.Now() - monotonicStart_);
  }
  void Advance(std::chrono::microseconds step) { monotonic.Advance(step.count()); }
  // Moves both clocks to the moment (the monotonic one backwards too, for the schedule
  // tests that only look at the wall clock).
  void SetNow(std::chrono::system_clock::time_point when) {
    monotonic.Set(monotonicStart_ +
                  std::chrono::duration_cast<std::chrono::microseconds>(when - start_).count());
  }

  platform::ManualClock monotonic;

 private:
  std::chrono::system_clock::time_point start_;
  std::int64_t monotonicStart_;
};

inline std::chrono::system_clock::time_point UtcTime(int y, unsigned mon, unsigned d, int h,
                                                     int min, int s, int ms = 0) {
  namespace c = std::chrono;
  return c::sys_days{c::year{y} / c::month{mon} / c::day{d}} + c::hours{h} + c::minutes{min} +
         c::seconds{s} + c::milliseconds{ms};
}

struct RunTimeValues {
  float deltaT = 1.25f;
  float filteredDeltaT = 1.2f;
  float flow = 125.0f;
  float signalStrength = 78.0f;
  std::int32_t total = 1000;
  float travelTime = 80.5f;
  float soundSpeed = 4921.0f;
};

// The 48-byte payload of file 0.
inline std::array<std::uint8_t, 48> RunTimePayload(const RunTimeValues& v = {}) {
  std::array<std::uint8_t, 48> payload{};
  platform::WriteLe32(payload, 0, std::bit_cast<std::uint32_t>(v.deltaT));
  platform::WriteLe32(payload, 4, std::bit_cast<std::uint32_t>(v.filteredDeltaT));
  platform::WriteLe32(payload, 8, std::bit_cast<std::uint32_t>(v.flow));
  platform::WriteLe32(payload, 12, std::bit_cast<std::uint32_t>(v.signalStrength));
  platform::WriteLe32(payload, 16, static_cast<std::uint32_t>(v.total));
  platform::WriteLe32(payload, 32, std::bit_cast<std::uint32_t>(v.travelTime));
  platform::WriteLe32(payload, 36, std::bit_cast<std::uint32_t>(v.soundSpeed));
  return payload;
}

// A unit with this serial number and word after it (both all ones: no serial number).
inline UnitInfo UnitWithSerial(std::uint32_t serial, std::uint16_t word = 0x0102) {
  std::array<std::uint8_t, UnitInfo::kBytes> bytes{'Q', 'R', 'N', 'E', 11};
  bytes[16] = 0x2A;
  platform::WriteLe32(bytes, 17, serial);
  bytes[21] = static_cast<std::uint8_t>(word);
  bytes[22] = static_cast<std::uint8_t>(word >> 8);
  return UnitInfo(bytes);
}

inline std::vector<std::string> FileLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}
