#include "views/run_data_records.h"

#include "platform/byte_codec.h"

using platform::ReadLe16;
using platform::ReadLe32;
using platform::ReadLeFloat;

RunTimeRecord DecodeRunTimeRecord(std::span<const std::uint8_t, kRunTimeRecordBytes> payload) {
  RunTimeRecord r;
  r.deltaT = ReadLeFloat(payload, 0);
  r.filteredDeltaT = ReadLeFloat(payload, 4);
  r.flowRate = ReadLeFloat(payload, 8);
  r.signalStrength = ReadLeFloat(payload, 12);
  r.total = static_cast<std::int32_t>(ReadLe32(payload, 16));
  r.velocity = ReadLeFloat(payload, 28);
  r.travelTime = ReadLeFloat(payload, 32);
  r.soundSpeed = ReadLeFloat(payload, 36);
  return r;
}

AuxDataRecord DecodeAuxDataRecord(std::span<const std::uint8_t, kAuxDataRecordBytes> payload) {
  AuxDataRecord r;
  r.operationTime = ReadLe32(payload, 0);
  r.coarseGain = ReadLe16(payload, 6);
  r.fineGain = ReadLe16(payload, 8);
  r.coarseDeltaT = static_cast<std::int16_t>(ReadLe16(payload, 10));
  r.calcPeriod = ReadLe16(payload, 14);
  r.filterCoefficient = ReadLe16(payload, 16);
  r.auxInput = ReadLe16(payload, 18);
  r.coarseSignalStrength = ReadLeFloat(payload, 20);
  r.fineSignalStrength = ReadLeFloat(payload, 24);
  r.reynoldsNumber = ReadLeFloat(payload, 40);
  r.reynoldsCoefficient = ReadLeFloat(payload, 44);
  r.snellAngle = ReadLeFloat(payload, 52);
  r.autoZero = ReadLeFloat(payload, 56);
  return r;
}

std::array<DigitalOutputEntry, 2> DecodeDigitalOutputs(
    std::span<const std::uint8_t, kSysOutputRecordBytes> payload) {
  std::array<DigitalOutputEntry, 2> outputs;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::size_t entry = 20 + 12 * i;
    outputs[i].mode = ReadLe16(payload, entry);
    outputs[i].firstLimit = ReadLeFloat(payload, entry + 4);
    outputs[i].secondLimit = ReadLeFloat(payload, entry + 8);
  }
  return outputs;
}
