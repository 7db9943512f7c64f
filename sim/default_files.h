// The files a simulated instrument holds when it leaves the factory: every file id the
// program knows, with plausible contents (the configuration template's values where it has
// them). Instruments with first-generation firmware hold the 60-byte auxiliary
// configuration of version 1 and no hardware configuration file.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "sim/file_store.h"
#include "sim/unit_info.h"

namespace sim {

// File id -> sealed record; file 0 (run data) is left to the live measurement.
std::map<int, RecordBytes> DefaultFiles(const UnitInfoConfig& unit);

// Payload offsets of the files the simulator itself reads.
constexpr std::size_t kSysConfigHistKindOffset = 78;      // file 6: history data kind
constexpr std::size_t kSysConfigHistPeriodOffset = 80;    // file 6: ms per history sample
constexpr std::size_t kSelfTestCountOffset = 0;           // file 3: self tests run
constexpr std::size_t kSelfTestResultOffset = 2;          // file 3: 1 = passed

// What a module's self test finds, as its record (file 3, 152 bytes) keeps it: the flags
// word at 4 (bit 0 OTP failed, bit 1 serial number failed, bit 2 mismatch, 0x1000 the pin
// patterns and loopbacks present, 0x4000 a performance result present), the digital-pin
// levels read back for the four drive patterns at 6, the loopback A/D counts of Pwm1-4 at
// 14, the signal strength (or -1, -2, -3 codes) at 24 and its limit at 28.
struct SelfTestOutcome {
  std::uint16_t flags = 0x5000;
  // Pattern i drives the group-A pins to bit 0 of i and the group-B pins to bit 1 of i.
  std::array<std::uint16_t, 4> pinPatterns = {0x0000, 0xAA5C, 0x54A3, 0xFEFF};
  std::array<std::uint16_t, 4> loopbacks = {1000, 1800, 2900, 3500};
  float signalStrength = 78.0f;
  float limit = 20.0f;
};
constexpr std::size_t kSelfTestPayloadBytes = 152;
// The record payload of an outcome; the result word at 2 is 1 when every test passed.
std::vector<std::uint8_t> SelfTestPayload(const SelfTestOutcome& outcome);

}  // namespace sim
