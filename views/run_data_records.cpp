#include "views/run_data_records.h"

#include <bit>

#include "config/little_endian.h"

namespace {

float GetLeFloat(const std::uint8_t* at) { return std::bit_cast<float>(GetLe32(at)); }

}  // namespace

RunTimeRecord DecodeRunTimeRecord(std::span<const std::uint8_t, kRunTimeRecordBytes> payload) {
  const std::uint8_t* p = payload.data();
  RunTimeRecord r;
  r.deltaT = GetLeFloat(p + 0);
  r.filteredDeltaT = GetLeFloat(p + 4);
  r.flowRate = GetLeFloat(p + 8);
  r.signalStrength = GetLeFloat(p + 12);
  r.total = static_cast<std::int32_t>(GetLe32(p + 16));
  r.velocity = GetLeFloat(p + 28);
  r.travelTime = GetLeFloat(p + 32);
  r.soundSpeed = GetLeFloat(p + 36);
  return r;
}

AuxDataRecord DecodeAuxDataRecord(std::span<const std::uint8_t, kAuxDataRecordBytes> payload) {
  const std::uint8_t* p = payload.data();
  AuxDataRecord r;
  r.operationTime = GetLe32(p + 0);
  r.coarseGain = GetLe16(p + 6);
  r.fineGain = GetLe16(p + 8);
  r.coarseDeltaT = static_cast<std::int16_t>(GetLe16(p + 10));
  r.calcPeriod = GetLe16(p + 14);
  r.filterCoefficient = GetLe16(p + 16);
  r.auxInput = GetLe16(p + 18);
  r.coarseSignalStrength = GetLeFloat(p + 20);
  r.fineSignalStrength = GetLeFloat(p + 24);
  r.reynoldsNumber = GetLeFloat(p + 40);
  r.reynoldsCoefficient = GetLeFloat(p + 44);
  r.snellAngle = GetLeFloat(p + 52);
  r.autoZero = GetLeFloat(p + 56);
  return r;
}

std::array<DigitalOutputEntry, 2> DecodeDigitalOutputs(
    std::span<const std::uint8_t, kSysOutputRecordBytes> payload) {
  std::array<DigitalOutputEntry, 2> outputs;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::uint8_t* entry = payload.data() + 20 + 12 * i;
    outputs[i].mode = GetLe16(entry);
    outputs[i].firstLimit = GetLeFloat(entry + 4);
    outputs[i].secondLimit = GetLeFloat(entry + 8);
  }
  return outputs;
}
