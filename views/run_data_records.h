// The parts of the instrument's run-data files that the run-data displays read, decoded
// from their little-endian payloads: file 0 (run-time data), file 1 (extended run data)
// and the two digital-output entries of file 7 (system output).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "comm/instrument_files.h"

struct RunTimeRecord {
  float deltaT = 0;
  float filteredDeltaT = 0;  // ns
  float flowRate = 0;        // in the instrument's flow unit
  float signalStrength = 0;  // %
  std::int32_t total = 0;    // in 10^-n of the total unit
  float velocity = 0;        // ft/s
  float travelTime = 0;      // us
  float soundSpeed = 0;      // ft/s
};

struct AuxDataRecord {
  std::uint32_t operationTime = 0;  // seconds
  std::uint16_t coarseGain = 0;     // low byte and high byte
  std::uint16_t fineGain = 0;
  std::int16_t coarseDeltaT = 0;
  std::uint16_t calcPeriod = 0;  // calculations per second = 1,000,000 / period
  std::uint16_t filterCoefficient = 0;
  std::uint16_t auxInput = 0;
  float coarseSignalStrength = 0;  // %
  float fineSignalStrength = 0;    // %
  float reynoldsNumber = 0;
  float reynoldsCoefficient = 0;
  float snellAngle = 0;
  float autoZero = 0;  // ns
};

struct DigitalOutputEntry {
  std::uint16_t mode = 0;  // bits 0-13 function code (0: unused), bit 14 inverse polarity
  float firstLimit = 0;
  float secondLimit = 0;
};

RunTimeRecord DecodeRunTimeRecord(std::span<const std::uint8_t, kRunTimeDataFile.bytes> payload);
AuxDataRecord DecodeAuxDataRecord(std::span<const std::uint8_t, kAuxDataFile.bytes> payload);
// Outputs 0 and 1.
std::array<DigitalOutputEntry, 2> DecodeDigitalOutputs(
    std::span<const std::uint8_t, kSysOutputFile.bytes> payload);
