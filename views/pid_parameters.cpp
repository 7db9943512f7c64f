#include "views/pid_parameters.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "comm/target_data_mgr.h"
#include "config/little_endian.h"
#include "toolkit/id_exception.h"
#include "views/view_text_ids.h"

namespace {

constexpr std::uint32_t kFile15RangeAfter = 2006u << 16 | 1103u;
constexpr int kSysOutputFileId = 7;
constexpr std::size_t kSysOutputBytes = 16;

float LeFloat(const std::uint8_t* at) { return std::bit_cast<float>(GetLe32(at)); }

}  // namespace

std::uint32_t PidParameterRecord::Flags() const { return GetLe32(bytes.data() + 4); }
void PidParameterRecord::SetFlags(std::uint32_t flags) { PutLe32(bytes.data() + 4, flags); }
float PidParameterRecord::Float(std::size_t at) const { return LeFloat(bytes.data() + at); }
void PidParameterRecord::SetFloat(std::size_t at, float value) {
  PutLe32(bytes.data() + at, std::bit_cast<std::uint32_t>(value));
}

std::optional<std::size_t> FindPidSubRecord(std::span<const std::uint8_t> payload) {
  for (std::size_t at = 0; at + 4 <= payload.size();) {
    const std::size_t words = GetLe16(payload.data() + at);
    if (words == 0) break;
    if (GetLe16(payload.data() + at + 2) == kPidSubRecordType &&
        at + PidParameterRecord::kBytes <= payload.size())
      return at;
    at += 2 * words;
  }
  return std::nullopt;
}

std::optional<PidParameterRecord> ReadPidParameters(const FlashFileRecord* file15) {
  if (!IsValidFileRecord(file15)) return std::nullopt;
  const std::span<const std::uint8_t> payload(FileRecordPayload(file15),
                                              FileRecordPayloadBytes(file15));
  const std::optional<std::size_t> at = FindPidSubRecord(payload);
  if (!at) return std::nullopt;
  PidParameterRecord record;
  std::copy_n(payload.data() + *at, PidParameterRecord::kBytes, record.bytes.begin());
  return record;
}

FlashFileRecordPtr WithPidParameters(const FlashFileRecord& file15,
                                     const PidParameterRecord& parameters, bool temporary) {
  FlashFileRecordPtr copy = CopyFileRecord(&file15);
  if (!copy) return nullptr;
  std::uint8_t* payload = FileRecordPayload(copy.get());
  const std::optional<std::size_t> at =
      FindPidSubRecord(std::span<const std::uint8_t>(payload, FileRecordPayloadBytes(copy.get())));
  if (!at) return nullptr;
  std::copy(parameters.bytes.begin(), parameters.bytes.end(), payload + *at);
  SetFileRecordTemporary(copy.get(), temporary);
  SealFileRecord(copy.get());
  return copy;
}

PidData PidData::Decode(std::span<const std::uint8_t, kBytes> bytes) {
  PidData data;
  for (std::size_t k = 0; k < data.values.size(); ++k) data.values[k] = LeFloat(bytes.data() + 4 * k);
  return data;
}

bool UsesFile15Range(const CTargetDataMgr& data) {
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
    const std::optional<PidParameterRecord> pid = CurrentPidParameters(data);
    if (!pid) return {};
    return {pid->SetpointMin(), pid->SetpointMax()};
  }
  const FlashFileRecordPtr sysOut = data.SysOutputRecord();
  if (!sysOut || FileRecordPayloadBytes(sysOut.get()) < kSysOutputBytes ||
      sysOut->FileId() != kSysOutputFileId)
    throw IdException(kTextNoSysOut);
  const std::uint8_t* payload = FileRecordPayload(sysOut.get());
  return {LeFloat(payload + 4), LeFloat(payload + 8)};
}

std::optional<std::uint16_t> SetpointRegisterValue(double setpoint, const SetpointRange& range) {
  const double span = range.maximum - range.minimum;
  if (!std::isfinite(setpoint) || !std::isfinite(span) || span <= 0) return std::nullopt;
  const double scaled = (setpoint - range.minimum) * 65535.0 / span + 0.5;
  return static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0));
}

std::uint16_t ManualOutputRegisterValue(double output) {
  if (!std::isfinite(output)) output = 0;
  const double counts = std::trunc(std::clamp(output, 0.0, 4095.0));
  return static_cast<std::uint16_t>(counts * 16);
}
