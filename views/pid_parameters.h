// The instrument's PID loop as the PID panel reads and writes it: the PID parameter
// sub-record of file 15, the live PID data block (keyed block 2), the setpoint range, and
// the scaling of the setpoint and the manual output into their holding registers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "comm/calc_data_chain.h"
#include "comm/flash_file_record.h"
#include "comm/instrument_files.h"

class CTargetDataMgr;

inline constexpr int kPidFileId = kCalcDataFile.id;

// The 36-byte type-1 sub-record of file 15 (its fields in comm/instrument_files.h).
struct PidParameterRecord {
  static constexpr std::size_t kBytes = calc_data::kPidBlockBytes;
  static constexpr std::uint32_t kSourceMask = calc_data::kPidSourceMask;
  static constexpr std::uint32_t kSourceProgram = calc_data::kPidSourceProgram;
  static constexpr std::uint32_t kPidEnabled = calc_data::kPidEnabled;

  std::array<std::uint8_t, kBytes> bytes{};

  std::uint32_t Flags() const;
  void SetFlags(std::uint32_t flags);
  float P() const { return Float(calc_data::kPidP); }
  float I() const { return Float(calc_data::kPidI); }
  float ICorrection() const { return Float(calc_data::kPidICorrection); }
  float D() const { return Float(calc_data::kPidD); }
  float SetpointMax() const { return Float(calc_data::kPidSetpointUpper); }
  float SetpointMin() const { return Float(calc_data::kPidSetpointLower); }
  void SetP(float v) { SetFloat(calc_data::kPidP, v); }
  void SetI(float v) { SetFloat(calc_data::kPidI, v); }
  void SetICorrection(float v) { SetFloat(calc_data::kPidICorrection, v); }
  void SetD(float v) { SetFloat(calc_data::kPidD, v); }
  bool PidEnabled() const { return (Flags() & kPidEnabled) != 0; }
  std::uint32_t SetpointSource() const { return Flags() & kSourceMask; }

  bool operator==(const PidParameterRecord&) const = default;

 private:
  float Float(std::size_t at) const;
  void SetFloat(std::size_t at, float value);
};

// The type-1 block of file 15's chain (comm/calc_data_chain.h), when all 36 bytes of it are
// there.
std::optional<PidParameterRecord> ReadPidParameters(const FlashFileRecord* file15);
// A new file-15 record: a copy of `file15` with the sub-record replaced and the temporary
// flag as given, sealed. Null when `file15` holds no sub-record.
FlashFileRecordPtr WithPidParameters(const FlashFileRecord& file15,
                                     const PidParameterRecord& parameters, Persistence persistence);

// The live block's values in their order (pid_block:: in comm/instrument_files.h), each
// addressed by its offset in the block.
struct PidData {
  static constexpr std::size_t kBytes = pid_block::kBytes;
  std::array<float, pid_block::kValueCount> values{};
  static PidData Decode(std::span<const std::uint8_t, kBytes> bytes);
  float At(std::size_t offset) const { return values[offset / 4]; }
  void Set(std::size_t offset, float value) { values[offset / 4] = value; }
};

// Firmware dated after 2006.1103 (or an instrument not identified) keeps the setpoint range
// in file 15, older firmware in the system-output record (file 7: minimum at 4, maximum at
// 8). IdException 18135 "No SysOut Abailable" when that record is missing; 0 ... 0 when file
// 15 has no block.
bool UsesFile15Range(const CTargetDataMgr& data);
SetpointRange GetSetpointRange(const CTargetDataMgr& data);
// The data object's file-15 sub-record.
std::optional<PidParameterRecord> CurrentPidParameters(const CTargetDataMgr& data);

// Register 5: the setpoint as 0 ... 65535 over the range, rounded; nothing for an empty or
// inverted range (the instrument would divide by zero or invert the loop).
std::optional<std::uint16_t> SetpointRegisterValue(double setpoint, const SetpointRange& range);
// Register 4: the manual output 0 ... 4095 (clamped, whole counts) times 16.
std::uint16_t ManualOutputRegisterValue(double output);
