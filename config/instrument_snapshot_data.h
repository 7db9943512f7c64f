// What a data snapshot takes from the instrument data object and gives back to it. The
// snapshot writer and reader see only this, so they are tested without a live instrument;
// TargetSnapshotData puts the instrument data object behind it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/unit_info.h"

// The last A/D capture: both directions hold the same number of samples.
struct A2dCapture {
  std::int32_t captureStart = 0;  // microseconds, 12 bits used
  std::int32_t clockCode = 0;     // 4 bits used
  std::vector<std::int16_t> upstream;
  std::vector<std::int16_t> downstream;
};

// The newest entries of the history buffer's first channel, oldest first.
struct HistorySnapshot {
  std::int32_t fillCount = 0;  // entries the buffer has received
  std::int32_t dataType = 0;   // the 16-bit history kind, widened
  std::vector<float> values;
};

class IInstrumentSnapshotData {
 public:
  virtual ~IInstrumentSnapshotData() = default;

  // For a save, copies taken under the data object's lock.
  virtual UnitInfo SnapshotUnitInfo() = 0;
  virtual FlashFileRecordPtr SnapshotFile(int fileId) = 0;  // may be empty
  virtual A2dCapture SnapshotA2d() = 0;
  // As the history buffer hands it out for `maximum` values: the last `maximum` entries
  // when the buffer is larger, else the whole buffer (filled or not).
  virtual HistorySnapshot SnapshotHistory(int maximum) = 0;

  // For a load: each replaces what the data object shows and announces the change.
  virtual void LoadUnitInfo(const UnitInfo& unitInfo) = 0;
  virtual void LoadFile(int fileId, FlashFileRecordPtr record) = 0;  // empty = absent
  // header = clock code * 4096 + capture start; upstream is direction 0, downstream 1.
  virtual void LoadA2d(std::uint16_t header, std::span<const std::int16_t> upstream,
                       std::span<const std::int16_t> downstream) = 0;
  // Clears the history, then takes the values as new history data with sequence 0.
  virtual void LoadHistory(std::span<const float> values) = 0;
};
