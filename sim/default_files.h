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

// What a module's self test finds, as its record (file 3) keeps it: the flags word, the
// digital-pin levels read back for the four drive patterns, the loopback A/D counts of
// Pwm1-4, the signal strength (or the codes -1, -2, -3) and its limit (comm/instrument_files.h
// names their offsets).
struct SelfTestOutcome {
  std::uint16_t flags = 0x5000;  // extended results and a performance result present
  // Pattern i drives the group-A pins to bit 0 of i and the group-B pins to bit 1 of i.
  std::array<std::uint16_t, 4> pinPatterns = {0x0000, 0xAA5C, 0x54A3, 0xFEFF};
  std::array<std::uint16_t, 4> loopbacks = {1000, 1800, 2900, 3500};
  float signalStrength = 78.0f;
  float limit = 20.0f;
  // A module whose test memory is broken: the test runs, its record (file 3) is gone.
  bool keepsRecord = true;
};
// The record payload of an outcome; the result word is 1 when every test passed.
std::vector<std::uint8_t> SelfTestPayload(const SelfTestOutcome& outcome);

}  // namespace sim
