// The instrument data object as a data snapshot sees it: what it hands out for a save, and
// what a load gave it.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "config/instrument_snapshot_data.h"
#include "support/test_records.h"

// Plays the instrument in memory: the Snapshot calls hand out fields that a test fills, and the
// Load calls store what they get in separate fields. A load thus leaves the data for a save
// untouched, and a test can compare both sides. The optional fields stay empty until their load
// call comes, which tells no call from a call with empty data.
class FakeInstrument : public IInstrumentSnapshotData {
 public:
  UnitInfo unitInfo = MakeUnitInfo();
  std::map<int, FlashFileRecordPtr> files;
  A2dCapture a2d;
  std::vector<float> historyBuffer;  // the whole first channel, oldest first
  std::int32_t fillCount = 0;
  std::int32_t dataType = 0;

  std::optional<UnitInfo> loadedUnitInfo;
  std::map<int, FlashFileRecordPtr> loadedFiles;
  int fileLoads = 0;
  std::optional<std::uint16_t> loadedA2dHeader;
  std::vector<std::int16_t> loadedUp, loadedDown;
  std::optional<std::vector<float>> loadedHistory;

  UnitInfo SnapshotUnitInfo() override { return unitInfo; }
  FlashFileRecordPtr SnapshotFile(int id) override { return files.count(id) ? files[id] : nullptr; }
  A2dCapture SnapshotA2d() override { return a2d; }
  HistorySnapshot SnapshotHistory(int maximum) override {
    HistorySnapshot h{fillCount, dataType, historyBuffer};
    // Keeps the newest values: with five stored and a maximum of 2, the last two. A maximum of
    // zero or less gives the whole buffer.
    if (maximum > 0 && static_cast<std::size_t>(maximum) < historyBuffer.size())
      h.values.assign(historyBuffer.end() - maximum, historyBuffer.end());
    return h;
  }
  void LoadUnitInfo(const UnitInfo& info) override { loadedUnitInfo = info; }
  void LoadFile(int id, FlashFileRecordPtr record) override {
    // Counts calls with a null record too, though these store nothing.
    ++fileLoads;
    if (record) loadedFiles[id] = record;
  }
  void LoadA2d(std::uint16_t header, std::span<const std::int16_t> up,
               std::span<const std::int16_t> down) override {
    loadedA2dHeader = header;
    loadedUp.assign(up.begin(), up.end());
    loadedDown.assign(down.begin(), down.end());
  }
  void LoadHistory(std::span<const float> values) override {
    loadedHistory.emplace(values.begin(), values.end());
  }
};
