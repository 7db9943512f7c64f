#include "tools/aux_system_output.h"

#include <exception>
#include <map>
#include <mutex>
#include <utility>

#include "comm/quorin_file_mgr.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_mgr.h"

namespace {

// One cyclic item per stream parameter, remembered with the worker whose list holds it: a
// new worker (after a reconnect) gets a new one. The items send file 4 from a manager of
// their own, so that a read of the instrument's file 4 into the cache meanwhile never
// turns the stream back to an older record.
struct StreamItem {
  const CModbusThread* worker = nullptr;
  ScanItemPtr item;
};
const QuorinFileMgrPtr& StreamFiles() {
  static const QuorinFileMgrPtr files = CQuorinFileMgr::CreateBlankFileMgr();
  return files;
}

ScanItemPtr WriteItem(std::uint16_t rate) {
  return MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, quorin::kCmdWriteFile, rate,
                                      static_cast<std::uint32_t>(kAuxSystemFileId), StreamFiles());
}
std::mutex streamMutex;
std::map<std::uint16_t, StreamItem>& StreamItems() {
  static std::map<std::uint16_t, StreamItem> items;
  return items;
}

}  // namespace

AuxSystemOutput::AuxSystemOutput(CTargetDataMgr& data, std::uint16_t streamRate)
    : data_(data), streamRate_(streamRate) {}

AuxSystemOutput::~AuxSystemOutput() { SetStreaming(false); }

std::optional<AuxSystemPayload> AuxSystemOutput::ReadCached() const {
  const QuorinFileMgrPtr files = data_.GetFileMgr();
  const FlashFileRecordPtr record = files ? files->GetRecord(kAuxSystemFileId) : nullptr;
  if (!IsValidFileRecord(record) || record->Version() != kAuxSystemVersion) return std::nullopt;
  AuxSystemPayload payload{};
  try {
    if (!files->ReadFile(kSysAuxConfigV1File, payload.data(), payload.size())) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // a manager whose layout has no version-1 file 4
  }
  return payload;
}

FlashFileRecordPtr AuxSystemOutput::Store(std::span<const std::uint8_t> payload,
                                          Persistence persistence) {
  const QuorinFileMgrPtr files = data_.GetFileMgr();
  if (!files || payload.size() < kAuxSystemBytes) return nullptr;
  try {
    if (!files->WriteFile(kSysAuxConfigV1File, payload.data(), persistence, kAuxSystemBytes))
      return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  FlashFileRecordPtr record = files->GetRecord(kAuxSystemFileId);
  std::lock_guard lock(streamMutex);
  StreamFiles()->SetRecord(kAuxSystemFileId, record);
  return record;
}

void AuxSystemOutput::SetStreaming(bool on) {
  std::lock_guard lock(streamMutex);
  StreamItem& stream = StreamItems()[streamRate_];
  const CModbusThread* worker = data_.Worker();
  if (on && (!stream.item || stream.worker != worker)) {
    if (stream.item) stream.item->SetActive(false);
    stream.item = WriteItem(streamRate_);
    stream.worker = worker;
    if (!data_.AddCyclic(stream.item)) stream = {};
  }
  if (stream.item) stream.item->SetActive(on);
}

void AuxSystemOutput::WriteOnce() { data_.Enqueue(WriteItem(kOneShotRate)); }
