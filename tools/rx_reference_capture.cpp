#include "tools/rx_reference_capture.h"

#include "comm/flash_file_transfer.h"
#include "comm/quorin_file_mgr.h"
#include "comm/quorin_protocol.h"
#include "comm/target_data_mgr.h"
#include "tools/instrument_command.h"

namespace {
constexpr std::uint16_t kCaptureParameter = 0;
constexpr int kCoilTimeoutMs = 3000;
}  // namespace

void RxReferenceCapture::LoadStoredReference() {
  {
    FlashFileTransfer upload(data_, PendingDownload::kNone, FlashErase::kKeep,
                             HardwareConfig::kProtected);
    upload.UploadFiles(kRxReferenceFileId);
  }
  const QuorinFileMgrPtr files = data_.GetFileMgr();
  average_.SetRecord(files ? files->GetRecord(kRxReferenceFileId) : nullptr);
}

bool RxReferenceCapture::Capture() {
  for (int attempt = 0; attempt < kCaptureTries; ++attempt) {
    if (!RunInstrumentCommand(data_, quorin::kCmdReadA2d, kCaptureArgument, 1, kCaptureTimeoutMs,
                              kCaptureParameter))
      continue;
    const A2dRecord capture = data_.GetA2dData();
    const std::uint32_t word =
        static_cast<std::uint32_t>(capture.clockCode << 12 | capture.captureStart);
    if (average_.Add(capture.upstream, word)) return true;
  }
  return false;
}

bool RxReferenceCapture::Download() {
  const FlashFileRecordPtr record = average_.RecordToDownload();
  if (!IsValidFileRecord(record)) return false;
  // The instrument takes the new reference only after the coil: a queued coil write would
  // reach it after the transfer, whose requests go ahead of the queue.
  if (!data_.WriteCoilAndWait(kReferenceCoil, true, kCoilTimeoutMs)) return false;
  FlashFileTransfer transfer(data_, PendingDownload::kNone, FlashErase::kKeep,
                             HardwareConfig::kProtected);
  transfer.QueueFileDownload(kRxReferenceFileId, record, DownloadForce::kAlways);
  return transfer.DownloadFiles(TransferProgress::kShown);
}
