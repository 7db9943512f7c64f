/*
 * Reads and rewrites the PID settings held in instrument file records, and scales operator values
 * for the holding registers. Reader and writer of file 15 find the block through the same lookup,
 * so they agree on where it lies and when it counts as absent. The setpoint range comes from one
 * of two files, chosen by firmware date, and then feeds the setpoint scaling. Nothing is sent or
 * stored here; callers receive new values or records.
 */
#include "views/pid_parameters.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "comm/target_data_mgr.h"
#include "platform/byte_codec.h"
#include "toolkit/id_exception.h"
#include "views/view_text_ids.h"

namespace {

// The year sits in the high 16 bits, so a plain comparison orders dates: 2007 with 101 is above
// 2006 with 1103.
constexpr std::uint32_t kFile15RangeAfter = 2006u << 16 | 1103u;
constexpr int kSysOutputFileId = kSysOutputFile.id;

}  // namespace

std::uint32_t PidParameterRecord::Flags() const {
  return platform::ReadLe32(bytes, calc_data::kPidFlags);
}
void PidParameterRecord::SetFlags(std::uint32_t flags) {
  platform::WriteLe32(bytes, calc_data::kPidFlags, flags);
}
float PidParameterRecord::Float(std::size_t at) const { return platform::ReadLeFloat(bytes, at); }
void PidParameterRecord::SetFloat(std::size_t at, float value) {
  platform::WriteLeFloat(bytes, at, value);
}

namespace {

// The offset of the whole type-1 block in the payload.
std::optional<std::size_t> PidBlockOffset(std::span<const std::uint8_t> payload) {
  const auto block = FindCalcDataBlock(payload, kCalcDataPidBlockType);
  if (!block || block->size() < PidParameterRecord::kBytes) return std::nullopt;
  // An offset rather than a pointer, because the writer needs the place in its own modifiable
  // copy.
  return static_cast<std::size_t>(block->data() - payload.data());
}

}  // namespace

std::optional<PidParameterRecord> ReadPidParameters(const FlashFileRecord* file15) {
  if (!IsValidFileRecord(file15)) return std::nullopt;
  const std::span<const std::uint8_t> payload(FileRecordPayload(file15),
                                              FileRecordPayloadBytes(file15));
  const std::optional<std::size_t> at = PidBlockOffset(payload);
  if (!at) return std::nullopt;
  PidParameterRecord record;
  std::copy_n(payload.data() + *at, PidParameterRecord::kBytes, record.bytes.begin());
  return record;
}

FlashFileRecordPtr WithPidParameters(const FlashFileRecord& file15,
                                     const PidParameterRecord& parameters,
                                     Persistence persistence) {
  FlashFileRecordPtr copy = CopyFileRecord(&file15);
  if (!copy) return nullptr;
  std::uint8_t* payload = FileRecordPayload(copy.get());
  const std::optional<std::size_t> at =
      PidBlockOffset(std::span<const std::uint8_t>(payload, FileRecordPayloadBytes(copy.get())));
  if (!at) return nullptr;
  std::copy(parameters.bytes.begin(), parameters.bytes.end(), payload + *at);
  SetFileRecordTemporary(copy.get(), persistence == Persistence::kTemporary);
  // Sealing comes last, once the block and the temporary flag have their final values; a later
  // change would leave the seal behind.
  SealFileRecord(copy.get());
  return copy;
}

PidData PidData::Decode(std::span<const std::uint8_t, kBytes> bytes) {
  PidData data;
  // At() and Set() index by offset / 4, which matches this order as long as the setpoint is at
  // offset 0.
  for (std::size_t k = 0; k < data.values.size(); ++k)
    data.values[k] = platform::ReadLeFloat(bytes, pid_block::kSetpoint + 4 * k);
  return data;
}

bool UsesFile15Range(const CTargetDataMgr& data) {
  // The validity test comes first, so the firmware date is consulted only for an identified
  // instrument.
  return !data.IsUnitValid() || data.GetUnitInfo().FirmwareDate() > kFile15RangeAfter;
}

std::optional<PidParameterRecord> CurrentPidParameters(const CTargetDataMgr& data) {
  const QuorinFileMgrPtr files = data.GetFileMgr();
  if (!files) return std::nullopt;
  const FlashFileRecordPtr record = files->GetRecord(kPidFileId);
  return ReadPidParameters(record.get());
}

SetpointRange GetSetpointRange(const CTargetDataMgr& data) {
  if (UsesFile15Range(data)) {
    const QuorinFileMgrPtr files = data.GetFileMgr();
    const FlashFileRecordPtr file15 = files ? files->GetRecord(kPidFileId) : nullptr;
    // The 0 ... 0 range returned here has no span, so SetpointRegisterValue yields nothing for it.
    if (!IsValidFileRecord(file15.get())) return {};
    return FindSetpointRange(std::span<const std::uint8_t>(FileRecordPayload(file15.get()),
                                                           FileRecordPayloadBytes(file15.get())))
        .value_or(SetpointRange{});
  }
  const FlashFileRecordPtr sysOut = data.SysOutputRecord();
  if (!sysOut || FileRecordPayloadBytes(sysOut.get()) < sys_output::kSetpointRangeBytes ||
      sysOut->FileId() != kSysOutputFileId)
    throw IdException(kTextNoSysOut);
  const std::span<const std::uint8_t> payload(FileRecordPayload(sysOut.get()),
                                              FileRecordPayloadBytes(sysOut.get()));
  return {.upper = platform::ReadLeFloat(payload, sys_output::kSetpointUpper),
          .lower = platform::ReadLeFloat(payload, sys_output::kSetpointLower)};
}

std::optional<std::uint16_t> SetpointRegisterValue(double setpoint, const SetpointRange& range) {
  const double span = static_cast<double>(range.upper) - range.lower;
  if (!std::isfinite(setpoint) || !std::isfinite(span) || span <= 0) return std::nullopt;
  // The 0.5 makes the final truncation round: 25 in a range of 0 to 100 gives 16383.75 + 0.5, so
  // 16384. Setpoints outside the range end at 0 or 65535.
  const double scaled = (setpoint - range.lower) * 65535.0 / span + 0.5;
  return static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0));
}

std::uint16_t ManualOutputRegisterValue(double output) {
  // NaN would pass through the clamp and has no defined integer conversion. Infinity also becomes
  // 0 here, not full output.
  if (!std::isfinite(output)) output = 0;
  const double counts = std::trunc(std::clamp(output, 0.0, 4095.0));
  // The largest result, 4095 * 16 = 65520, still fits 16 bits; 100.9 becomes 100 and then 1600.
  return static_cast<std::uint16_t>(counts * 16);
}
