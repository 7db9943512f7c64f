/*
 * Decodes three of the instrument's payloads into plain records by reading each value at its fixed
 * offset from the start of the payload. The functions keep no state and do not call each other, so
 * their order does not matter. The payload length is part of each parameter's type: a caller
 * holding bytes of unknown length has to establish it before the call. Values are passed on as
 * they come, with no check of their range.
 */
#include "views/run_data_records.h"

#include "platform/byte_codec.h"

using platform::ReadLe16;
using platform::ReadLe32;
using platform::ReadLeFloat;

RunTimeRecord DecodeRunTimeRecord(std::span<const std::uint8_t, kRunTimeDataFile.bytes> payload) {
  RunTimeRecord r;
  r.deltaT = ReadLeFloat(payload, run_time_data::kDeltaT);
  r.filteredDeltaT = ReadLeFloat(payload, run_time_data::kFilteredDeltaT);
  r.flowRate = ReadLeFloat(payload, run_time_data::kFlowRate);
  r.signalStrength = ReadLeFloat(payload, run_time_data::kSignalStrength);
  // The four bytes are taken as a signed number: FF FF FF FF becomes -1, not 4294967295.
  r.total = static_cast<std::int32_t>(ReadLe32(payload, run_time_data::kTotal));
  r.velocity = ReadLeFloat(payload, run_time_data::kVelocity);
  r.travelTime = ReadLeFloat(payload, run_time_data::kTravelTime);
  r.soundSpeed = ReadLeFloat(payload, run_time_data::kSoundSpeed);
  return r;
}

AuxDataRecord DecodeAuxDataRecord(std::span<const std::uint8_t, kAuxDataFile.bytes> payload) {
  AuxDataRecord r;
  r.operationTime = ReadLe32(payload, aux_data::kOperationTime);
  r.coarseGain = ReadLe16(payload, aux_data::kCoarseGain);
  r.fineGain = ReadLe16(payload, aux_data::kFineGain);
  // Signed as well: the word 0xFFFE reads as -2, while the other 16-bit words of this record stay
  // unsigned.
  r.coarseDeltaT = static_cast<std::int16_t>(ReadLe16(payload, aux_data::kCoarseDeltaT));
  r.calcPeriod = ReadLe16(payload, aux_data::kCalcPeriod);
  r.filterCoefficient = ReadLe16(payload, aux_data::kFilterCoefficient);
  r.auxInput = ReadLe16(payload, aux_data::kAuxInput);
  r.coarseSignalStrength = ReadLeFloat(payload, aux_data::kCoarseSignalStrength);
  r.fineSignalStrength = ReadLeFloat(payload, aux_data::kFineSignalStrength);
  r.reynoldsNumber = ReadLeFloat(payload, aux_data::kReynoldsNumber);
  r.reynoldsCoefficient = ReadLeFloat(payload, aux_data::kReynoldsCoefficient);
  r.snellAngle = ReadLeFloat(payload, aux_data::kSnellAngle);
  r.autoZero = ReadLeFloat(payload, aux_data::kAutoZero);
  return r;
}

std::array<DigitalOutputEntry, 2> DecodeDigitalOutputs(
    std::span<const std::uint8_t, kSysOutputFile.bytes> payload) {
  std::array<DigitalOutputEntry, 2> outputs;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // The entries follow each other at a fixed distance, so output 1 starts kDigitalOutputBytes
    // after output 0. The field offsets below count from the start of the entry, not of the
    // payload.
    const std::size_t entry = sys_output::kDigitalOutputs + sys_output::kDigitalOutputBytes * i;
    // The word is kept whole; whoever needs the function code has to mask out the polarity bit.
    outputs[i].mode = ReadLe16(payload, entry + sys_output::kOutputMode);
    outputs[i].firstLimit = ReadLeFloat(payload, entry + sys_output::kOutputFirstLimit);
    outputs[i].secondLimit = ReadLeFloat(payload, entry + sys_output::kOutputSecondLimit);
  }
  return outputs;
}
