/*
 * Runs the output test on a working copy of file 4 and keeps the record read at the start for
 * restoring it. Each frequency change stores a temporary record that the cyclic write picks up;
 * Stop stores a permanent one and may download it.
 */
#include "tools/frequency_out_test.h"

#include "comm/flash_file_transfer.h"
#include "comm/target_data_mgr.h"

FrequencyOutTest::FrequencyOutTest(CTargetDataMgr& data)
    : data_(data), output_(data, AuxSystemOutput::kOneShotRate) {}

FrequencyOutTest::~FrequencyOutTest() {
  if (running_) Stop(RecordDownload::kSkip);
}

bool FrequencyOutTest::Start() {
  const std::optional<AuxSystemPayload> cached = output_.ReadCached();
  if (!cached) return false;
  original_ = *cached;
  payload_ = *cached;
  // SetFrequency refuses to work unless this is set, and it must store the first record before the
  // stream is switched on.
  running_ = true;
  SetFrequency(kStartKHz);
  output_.SetStreaming(true);
  return true;
}

bool FrequencyOutTest::SetFrequency(int kHz) {
  if (!running_) return false;
  // Editing a second copy leaves payload_ unchanged when the frequency is refused.
  AuxSystemPayload next = payload_;
  if (!ApplyFrequencyOutTest(next, kHz)) return false;
  payload_ = next;
  return output_.Store(payload_, Persistence::kTemporary) != nullptr;
}

bool FrequencyOutTest::Stop(RecordDownload recordDownload) {
  const bool download = recordDownload == RecordDownload::kDownload;
  if (!running_) return false;
  running_ = false;
  EndFrequencyOutTest(payload_, original_);
  const FlashFileRecordPtr record = output_.Store(payload_, Persistence::kPermanent);
  output_.SetStreaming(false);
  // Without a download the result is true; a wanted download with no stored record is false.
  if (!download || !record) return !download;
  const std::unique_ptr<FlashFileTransfer> transfer =
      data_.CreateTransfer(HardwareConfig::kProtected);
  transfer->QueueFileDownload(kAuxSystemFileId, record, DownloadForce::kAlways);
  return transfer->Finish();
}
