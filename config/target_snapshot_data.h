// The instrument data object behind the data snapshot writer and reader: a save copies its
// unit information, files, A/D capture and history; a load hands the snapshot's to it
// through the same doors the instrument's replies use, so every view is told and shows
// the stored data.
#pragma once

#include "comm/target_data_mgr.h"
#include "config/instrument_snapshot_data.h"

class TargetSnapshotData final : public IInstrumentSnapshotData {
 public:
  explicit TargetSnapshotData(CTargetDataMgr& target) : target_(target) {}

  UnitInfo SnapshotUnitInfo() override;
  FlashFileRecordPtr SnapshotFile(int fileId) override;
  A2dCapture SnapshotA2d() override;
  HistorySnapshot SnapshotHistory(int maximum) override;

  // As an identification reply: a new unit gets a new file manager, and the unit
  // information is announced.
  void LoadUnitInfo(const UnitInfo& unitInfo) override;
  // Into the current manager, announced as a refreshed file while the unit is valid.
  void LoadFile(int fileId, FlashFileRecordPtr record) override;
  // As two A/D replies, upstream then downstream (dropped while the data is frozen).
  void LoadA2d(std::uint16_t header, std::span<const std::int16_t> upstream,
               std::span<const std::int16_t> downstream) override;
  // Clears the history, then stores the values as a history reply with sequence 0.
  void LoadHistory(std::span<const float> values) override;

 private:
  CTargetDataMgr& target_;
};
