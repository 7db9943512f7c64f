#include "views/run_data_records.h"

#include <bit>

#include "config/little_endian.h"

namespace {

float GetLeFloat(const std::uint8_t* at) { return std::bit_cast<float>(GetLe32(at)); }

}  // namespace

RunTimeRecord DecodeRunTimeRecord(std::span<const std::uint8_t, kRunTimeDataFile.bytes> payload) {
  const std::uint8_t* p = payload.data();
  RunTimeRecord r;
  r.deltaT = GetLeFloat(p + run_time_data::kDeltaT);
  r.filteredDeltaT = GetLeFloat(p + run_time_data::kFilteredDeltaT);
  r.flowRate = GetLeFloat(p + run_time_data::kFlowRate);
  r.signalStrength = GetLeFloat(p + run_time_data::kSignalStrength);
  r.total = static_cast<std::int32_t>(GetLe32(p + run_time_data::kTotal));
  r.velocity = GetLeFloat(p + run_time_data::kVelocity);
  r.travelTime = GetLeFloat(p + run_time_data::kTravelTime);
  r.soundSpeed = GetLeFloat(p + run_time_data::kSoundSpeed);
  return r;
}

AuxDataRecord DecodeAuxDataRecord(std::span<const std::uint8_t, kAuxDataFile.bytes> payload) {
  const std::uint8_t* p = payload.data();
  AuxDataRecord r;
  r.operationTime = GetLe32(p + aux_data::kOperationTime);
  r.coarseGain = GetLe16(p + aux_data::kCoarseGain);
  r.fineGain = GetLe16(p + aux_data::kFineGain);
  r.coarseDeltaT = static_cast<std::int16_t>(GetLe16(p + aux_data::kCoarseDeltaT));
  r.calcPeriod = GetLe16(p + aux_data::kCalcPeriod);
  r.filterCoefficient = GetLe16(p + aux_data::kFilterCoefficient);
  r.auxInput = GetLe16(p + aux_data::kAuxInput);
  r.coarseSignalStrength = GetLeFloat(p + aux_data::kCoarseSignalStrength);
  r.fineSignalStrength = GetLeFloat(p + aux_data::kFineSignalStrength);
  r.reynoldsNumber = GetLeFloat(p + aux_data::kReynoldsNumber);
  r.reynoldsCoefficient = GetLeFloat(p + aux_data::kReynoldsCoefficient);
  r.snellAngle = GetLeFloat(p + aux_data::kSnellAngle);
  r.autoZero = GetLeFloat(p + aux_data::kAutoZero);
  return r;
}

std::array<DigitalOutputEntry, 2> DecodeDigitalOutputs(
    std::span<const std::uint8_t, kSysOutputFile.bytes> payload) {
  std::array<DigitalOutputEntry, 2> outputs;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::uint8_t* entry =
        payload.data() + sys_output::kDigitalOutputs + sys_output::kDigitalOutputBytes * i;
    outputs[i].mode = GetLe16(entry + sys_output::kOutputMode);
    outputs[i].firstLimit = GetLeFloat(entry + sys_output::kOutputFirstLimit);
    outputs[i].secondLimit = GetLeFloat(entry + sys_output::kOutputSecondLimit);
  }
  return outputs;
}
