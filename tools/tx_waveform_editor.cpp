#include "tools/tx_waveform_editor.h"

#include <cmath>
#include <exception>

#include "comm/flash_file_transfer.h"
#include "comm/target_data_mgr.h"
#include "platform/byte_codec.h"

namespace {

constexpr std::uint16_t kTxWaveformCoil = 15;  // the instrument takes a new burst after it
constexpr int kCoilTimeoutMs = 3000;

const std::vector<std::int16_t> kNoSamples;

}  // namespace

const std::vector<std::int16_t>& TxBurst::Current() const {
  switch (params.source) {
    case 0: return created;
    case 1: return imported;
    default: return kNoSamples;
  }
}

std::vector<std::int16_t>* TxBurst::CurrentList() {
  switch (params.source) {
    case 0: return &created;
    case 1: return &imported;
    default: return nullptr;
  }
}

void TxWaveformEditor::ResetBlocks() {
  for (TxBurst& burst : bursts_) burst.params = TxWaveformParams{};
}

bool TxWaveformEditor::Apply(const FlashFileRecord* record) {
  if (!IsValidFileRecord(record)) return false;
  const std::optional<TxWaveformSet> set = ReadTxWaveformRecord(record);
  if (!set) return false;
  if (platform::ReadLe16({FileRecordPayload(record), 2}, tx_waveform::kTag) != kTxWaveformTag) {
    ResetBlocks();
    return true;
  }
  bursts_[kCoarseBurst].params = set->coarse;
  bursts_[kFineBurst].params = set->fine;
  if (std::vector<std::int16_t>* list = bursts_[kCoarseBurst].CurrentList())
    *list = set->coarseSamples;
  if (std::vector<std::int16_t>* list = bursts_[kFineBurst].CurrentList()) *list = set->fineSamples;
  return true;
}

FlashFileRecordPtr TxWaveformEditor::Build() const {
  TxWaveformSet set;
  set.coarse = bursts_[kCoarseBurst].params;
  set.fine = bursts_[kFineBurst].params;
  set.coarseSamples = bursts_[kCoarseBurst].Current();
  set.fineSamples = bursts_[kFineBurst].Current();
  return BuildTxWaveformRecord(set);
}

TxParamRange TxFieldRange(TxField field) {
  switch (field) {
    case TxField::kFrequency: return kTxFrequencyRange;
    case TxField::kDuration: return kTxDurationRange;
    case TxField::kModulationParam: return kTxModulationParamRange;
    case TxField::kEnvelope1: return kTxEnvelopeParamRanges[0];
    case TxField::kEnvelope2: return kTxEnvelopeParamRanges[1];
    case TxField::kEnvelope3: return kTxEnvelopeParamRanges[2];
  }
  return {0, 0};
}

float TxFieldValue(const TxWaveformParams& p, TxField field) {
  switch (field) {
    case TxField::kFrequency: return p.frequencyKHz;
    case TxField::kDuration: return p.durationUs;
    case TxField::kModulationParam: return p.modulationParam;
    case TxField::kEnvelope1: return p.envelopeParams[0];
    case TxField::kEnvelope2: return p.envelopeParams[1];
    case TxField::kEnvelope3: return p.envelopeParams[2];
  }
  return 0;
}

void StoreTypedTxValue(TxWaveformParams& params, TxField field, double value) {
  if (!std::isfinite(value)) return;
  // The value the field holds, read back as it was shown, stays: a record's value outside
  // the editor's range (an unused envelope parameter of 0) is not changed by being shown.
  if (static_cast<float>(value) == TxFieldValue(params, field)) return;
  // Typed values are held to the editor's ranges, as the up-down arrows are: a duration
  // of 300 would wrap in its 8 bits, and a long burst no longer fits a record.
  const TxParamRange range = TxFieldRange(field);
  const double held = std::fmin(std::fmax(value, range.minimum), range.maximum);
  switch (field) {
    case TxField::kFrequency: params.frequencyKHz = static_cast<std::int16_t>(held); break;
    case TxField::kDuration: params.durationUs = static_cast<std::uint8_t>(held); break;
    case TxField::kModulationParam:
      if (params.modulation >= kModChirp && params.modulation <= kModBarker13)
        params.modulationParam = static_cast<float>(held);
      break;
    case TxField::kEnvelope1: params.envelopeParams[0] = static_cast<float>(held); break;
    case TxField::kEnvelope2: params.envelopeParams[1] = static_cast<float>(held); break;
    case TxField::kEnvelope3: params.envelopeParams[2] = static_cast<float>(held); break;
  }
}

bool DownloadTxWaveform(CTargetDataMgr& data, const FlashFileRecordPtr& record) {
  // The transfer would drop a record that fails its check and still report success.
  if (!IsValidFileRecord(record) || record->FileId() != kTxWaveformFileId) return false;
  try {
    // Queued behind the polling, the switch would reach the instrument only after the
    // transfer (whose requests run ahead of the queue).
    if (!data.WriteCoilAndWait(kTxWaveformCoil, true, kCoilTimeoutMs)) return false;
    FlashFileTransfer transfer(data, PendingDownload::kNone, FlashErase::kKeep,
                               HardwareConfig::kProtected);
    transfer.QueueFileDownload(kTxWaveformFileId, record, DownloadForce::kAlways);
    return transfer.DownloadFiles(TransferProgress::kShown);
  } catch (const std::exception&) {
    // A damaged copy of file 12 in the program: the caller reports the failed update.
    return false;
  }
}
