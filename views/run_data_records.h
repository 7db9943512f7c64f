// The parts of the instrument's run-data files that the run-data displays read, decoded
// from their little-endian payloads: file 0 (run-time data), file 1 (extended run data)
// and the two digital-output entries of file 7 (system output).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t kRunTimeRecordBytes = 48;
constexpr std::size_t kAuxDataRecordBytes = 60;
constexpr std::size_t kSysOutputRecordBytes = 52;

struct RunTimeRecord {
  float deltaT = 0;          // @0
  float filteredDeltaT = 0;  // @4, ns
  float flowRate = 0;        // @8, in the instrument's flow unit
  float signalStrength = 0;  // @12, %
  std::int32_t total = 0;    // @16, in 10^-n of the total unit
  float velocity = 0;        // @28, ft/s
  float travelTime = 0;      // @32, us
  float soundSpeed = 0;      // @36, ft/s
};

struct AuxDataRecord {
  std::uint32_t operationTime = 0;     // @0, seconds
  std::uint16_t coarseGain = 0;        // @6, low byte and high byte
  std::uint16_t fineGain = 0;          // @8
  std::int16_t coarseDeltaT = 0;       // @10
  std::uint16_t calcPeriod = 0;        // @14; calculations per second = 1,000,000 / period
  std::uint16_t filterCoefficient = 0; // @16
  std::uint16_t auxInput = 0;          // @18
  float coarseSignalStrength = 0;      // @20, %
  float fineSignalStrength = 0;        // @24, %
  float reynoldsNumber = 0;            // @40
  float reynoldsCoefficient = 0;       // @44
  float snellAngle = 0;                // @52
  float autoZero = 0;                  // @56, ns
};

struct DigitalOutputEntry {
  std::uint16_t mode = 0;  // bits 0-13 function code (0: unused), bit 14 inverse polarity
  float firstLimit = 0;
  float secondLimit = 0;
};

RunTimeRecord DecodeRunTimeRecord(std::span<const std::uint8_t, kRunTimeRecordBytes> payload);
AuxDataRecord DecodeAuxDataRecord(std::span<const std::uint8_t, kAuxDataRecordBytes> payload);
// Outputs 0 and 1, the 12-byte entries at offsets 20 and 32.
std::array<DigitalOutputEntry, 2> DecodeDigitalOutputs(
    std::span<const std::uint8_t, kSysOutputRecordBytes> payload);
