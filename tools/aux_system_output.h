// The first generation's live output: the instrument's auxiliary system record (file 4,
// version 1, 60 bytes) edited in the instrument data object's cache and carried to the
// instrument by a cyclic write-file item while a tool drives the output. The first-
// generation output calibration and the frequency output test share it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "comm/flash_file_record.h"
#include "tools/output_calibration.h"

class CTargetDataMgr;

using AuxSystemPayload = std::array<std::uint8_t, kAuxSystemBytes>;

class AuxSystemOutput {
 public:
  // The write-file parameters the instrument expects: the calibration wizard streams with
  // 1 and writes its last record with 11; the frequency test streams with 11.
  static constexpr std::uint16_t kStreamRate = 1;
  static constexpr std::uint16_t kOneShotRate = 11;

  AuxSystemOutput(CTargetDataMgr& data, std::uint16_t streamRate);
  ~AuxSystemOutput();  // the stream stops
  AuxSystemOutput(const AuxSystemOutput&) = delete;
  AuxSystemOutput& operator=(const AuxSystemOutput&) = delete;

  // The 60 bytes of the cached record; empty when the cache holds no valid version-1 file 4
  // (then nothing may be written: zeros would replace the instrument's settings).
  std::optional<AuxSystemPayload> ReadCached() const;
  // Installs the bytes as the cached file 4 (a temporary one is held in the instrument's RAM
  // only) and as the record the writes send; that record, or null when it could not be made.
  FlashFileRecordPtr Store(std::span<const std::uint8_t> payload, Persistence persistence);
  // The cyclic write of the cached file 4 on or off. The item is made once per worker and
  // stays in its cyclic list, switched off between runs.
  void SetStreaming(bool on);
  // Queues one write of the cached file 4 with the one-shot parameter.
  void WriteOnce();

 private:
  CTargetDataMgr& data_;
  std::uint16_t streamRate_;
};
