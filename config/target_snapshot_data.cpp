/*
 * Passes each request on to one data manager, held by reference, which must therefore outlive this
 * object. The Snapshot methods take values from it and shape them for the writer, and the Load
 * methods store the reader's values in it. Unit information has to be loaded before files, because
 * a new unit brings a new file manager.
 */
#include "config/target_snapshot_data.h"

#include <algorithm>

#include "toolkit/db_notify.h"

namespace {

// A/D reply selectors: which direction the samples are.
constexpr std::uint16_t kUpstreamSelector = 0;
constexpr std::uint16_t kDownstreamSelector = 1;

}  // namespace

UnitInfo TargetSnapshotData::SnapshotUnitInfo() { return target_.GetUnitInfo(); }

FlashFileRecordPtr TargetSnapshotData::SnapshotFile(int fileId) {
  const QuorinFileMgrPtr manager = target_.GetFileMgr();
  // Without a file manager the answer is the same as for no record.
  return manager ? manager->GetRecord(fileId) : nullptr;
}

A2dCapture TargetSnapshotData::SnapshotA2d() {
  A2dRecord record = target_.GetA2dData();
  // Both directions end up with exactly this many samples: with a count of 3, five samples are cut
  // to three and two are padded. A negative count gives empty lists.
  const auto count = static_cast<std::size_t>(std::max(record.count, 0));
  A2dCapture capture;
  capture.captureStart = record.captureStart;
  capture.clockCode = record.clockCode;
  capture.upstream = std::move(record.upstream);
  capture.downstream = std::move(record.downstream);
  capture.upstream.resize(count);
  capture.downstream.resize(count);
  return capture;
}

HistorySnapshot TargetSnapshotData::SnapshotHistory(int maximum) {
  HistDataSnapshot history = target_.GetHistData(maximum);
  return {history.fillCount, history.kind, std::move(history.first)};
}

void TargetSnapshotData::LoadUnitInfo(const UnitInfo& unitInfo) {
  target_.SetUnitInfo(unitInfo.Bytes());
}

void TargetSnapshotData::LoadFile(int fileId, FlashFileRecordPtr record) {
  target_.SetRecord(fileId, std::move(record));
  // Posted after the store, so a listener that fetches the file finds the new record.
  if (target_.IsUnitValid()) DbNotifyPost(kDbNotifyFileRefreshed, fileId);
}

void TargetSnapshotData::LoadA2d(std::uint16_t header, std::span<const std::int16_t> upstream,
                                 std::span<const std::int16_t> downstream) {
  target_.SetA2dData(kUpstreamSelector, header, upstream);
  target_.SetA2dData(kDownstreamSelector, header, downstream);
}

void TargetSnapshotData::LoadHistory(std::span<const float> values) {
  target_.ClearHistory();
  target_.SetHistData(0, values);
}
