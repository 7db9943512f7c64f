#include "tools/kavix_output_control.h"

#include <algorithm>
#include <vector>

#include "comm/calc_data_chain.h"
#include "comm/instrument_files.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_mgr.h"
#include "platform/byte_codec.h"
#include "tools/instrument_command.h"

namespace {

constexpr int kAuxConfigFileId = kSysAuxConfigFile.id;
constexpr int kCalcDataFileId = kCalcDataFile.id;
constexpr int kCalcDataVersion = kCalcDataFile.version;
constexpr int kSysConfigFileId = kSysConfigFile.id;
constexpr std::size_t kSysConfigBytes = kSysConfigFile.bytes;
constexpr std::size_t kMaxFlowOffset = sys_config::kMaxFlow;
constexpr std::size_t kLowFlowCutoffOffset = sys_config::kLowFlowCutoff;
constexpr std::uint16_t kOverrideBit = sys_aux_config::kFlagOutputOverride;
constexpr std::uint16_t kControllerBit = calc_data::kPidEnabled;
constexpr std::size_t kControlFlagsOffset = calc_data::kPidFlags;
constexpr std::size_t kControlMaxOffset = calc_data::kPidSetpointUpper;
constexpr std::size_t kOutputRegister = 4;
constexpr int kDownloadWaitMs = 3000;

}  // namespace

KavixOutputControl::KavixOutputControl(CTargetDataMgr& target)
    : target_(target),
      files_(target.GetFileMgr() ? target.GetFileMgr()->CloneFileMgr()
                                 : CQuorinFileMgr::CreateBlankFileMgr()) {}

std::optional<std::string> KavixOutputControl::Prepare() {
  const QuorinFileMgrPtr cache = target_.GetFileMgr();
  // Without the real file 4 the override would write zeros over the instrument's settings.
  auxConfigRead_ =
      cache && cache->ReadFile(kSysAuxConfigFile, auxConfig_.data(), auxConfig_.size());
  if (!auxConfigRead_) return std::string(kKavixNoAuxConfigText);

  controlOffset_.reset();
  if (const FlashFileRecordPtr calc = cache->GetRecord(kCalcDataFileId);
      IsValidFileRecord(calc) && calc->Version() == kCalcDataVersion) {
    const std::span<const std::uint8_t> payload(FileRecordPayload(calc.get()),
                                                FileRecordPayloadBytes(calc.get()));
    const auto block = FindCalcDataBlock(payload, kCalcDataPidBlockType);
    if (block && block->size() >= kControlBlockBytes) {
      std::copy_n(block->begin(), kControlBlockBytes, controlBlock_.begin());
      controlOffset_ = static_cast<std::size_t>(block->data() - payload.data());
      controllerBitAsFound_ =
          (platform::ReadLe16(controlBlock_, kControlFlagsOffset) & kControllerBit) != 0;
    }
  }

  maxFlow_.reset();
  lowFlowCutoff_.reset();
  std::array<std::uint8_t, kSysConfigBytes> sysConfig{};
  if (cache->ReadFileData(kSysConfigFileId, 1, kSysConfigBytes, sysConfig.data(),
                          sysConfig.size())) {
    maxFlow_ = platform::ReadLeFloat(sysConfig, kMaxFlowOffset);
    lowFlowCutoff_ = platform::ReadLeFloat(sysConfig, kLowFlowCutoffOffset);
  }
  return std::nullopt;
}

double KavixOutputControl::Ceiling() const {
  return KavixFlowCeiling(
      controlOffset_ ? std::optional<float>(platform::ReadLeFloat(controlBlock_, kControlMaxOffset))
                     : std::nullopt,
      maxFlow_);
}

void KavixOutputControl::SetOutput(std::uint16_t code) {
  target_.WriteHoldingRegister(kOutputRegister, static_cast<std::uint16_t>(code * 16));
}

void KavixOutputControl::SetOverride(bool on) {
  if (!auxConfigRead_) return;
  std::array<std::uint8_t, kAuxConfigBytes> aux = auxConfig_;
  const std::uint16_t word = platform::ReadLe16(aux, sys_aux_config::kFlags);
  platform::WriteLe16(aux, sys_aux_config::kFlags,
                      static_cast<std::uint16_t>(on ? word | kOverrideBit : word & ~kOverrideBit));
  if (files_->WriteFile(kSysAuxConfigFile, aux.data(),
                        on ? Persistence::kTemporary : Persistence::kPermanent, aux.size()))
    SendFile(kAuxConfigFileId, SendMode::kQueue);
}

void KavixOutputControl::SetControlBlock(bool restore) {
  // Without a block found there is nothing of the controller's to change.
  if (!controlOffset_) return;
  const QuorinFileMgrPtr cache = target_.GetFileMgr();
  const FlashFileRecordPtr calc = cache ? cache->GetRecord(kCalcDataFileId) : nullptr;
  if (!IsValidFileRecord(calc)) return;
  std::vector<std::uint8_t> payload(
      FileRecordPayload(calc.get()),
      FileRecordPayload(calc.get()) + FileRecordPayloadBytes(calc.get()));
  if (*controlOffset_ + kControlBlockBytes > payload.size()) return;
  std::array<std::uint8_t, kControlBlockBytes> block = controlBlock_;
  const std::uint16_t flags = platform::ReadLe16(block, kControlFlagsOffset);
  const bool bit = restore && controllerBitAsFound_;
  platform::WriteLe16(
      block, kControlFlagsOffset,
      static_cast<std::uint16_t>(bit ? flags | kControllerBit : flags & ~kControllerBit));
  std::copy(block.begin(), block.end(),
            payload.begin() + static_cast<std::ptrdiff_t>(*controlOffset_));
  if (files_->WriteFileData(kCalcDataFileId, kCalcDataVersion, payload.size(), payload.data(),
                            restore ? Persistence::kPermanent : Persistence::kTemporary,
                            payload.size()))
    SendFile(kCalcDataFileId, SendMode::kQueue);
}

bool KavixOutputControl::DownloadRecord(const KavixInitRecord& record) {
  if (!files_->WriteFileData(kKavixFileId, kKavixFileVersion, kKavixRecordBytes,
                             record.bytes().data(), Persistence::kPermanent, kKavixRecordBytes))
    return false;
  if (!SendFile(kKavixFileId, SendMode::kWait)) return false;
  // The data object's copy (the status bar, page 1) follows what the instrument now holds.
  target_.SendCommand(quorin::kCmdReadFile, 1, kKavixFileId);
  return true;
}

bool KavixOutputControl::SendFile(int fileId, SendMode mode) {
  const auto argument = static_cast<std::uint32_t>(fileId);
  if (mode == SendMode::kWait)
    return RunInstrumentCommand(target_, quorin::kCmdWriteFile, argument, 1, kDownloadWaitMs, 1,
                                files_);
  return target_.Enqueue(MakeScanItem<ScanItemQuorin>(
      quorin::kConfiguredAddress, quorin::kCmdWriteFile, std::uint16_t{1}, argument, files_));
}
