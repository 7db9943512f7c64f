// The transfer end to end: the instrument data object and its worker talk through the real
// serial port code to the simulated instrument on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "comm/flash_file_transfer.h"
#include "comm/quorin_protocol.h"
#include "comm/target_data_mgr.h"
#include "sim/testing/connected_instrument.h"
#include "toolkit/scripted_prompt.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr int kComPort = 241;

class FlashFileTransferLineTest : public testing::Test {
 protected:
  FlashFileTransferLineTest()
      : prompt_(std::make_shared<ScriptedPrompt>(IDOK)), promptScope_(prompt_) {
    EXPECT_TRUE(link_.Identify());
  }

  // False when `condition` did not hold within 5 s.
  bool WaitFor(const std::function<bool()>& condition) { return link_.DrainUntil(condition, 5s); }

  sim::Instrument& Instrument() { return link_.Instrument(); }

  FlashFileRecordPtr Edited(int fileId, std::uint8_t value) {
    FlashFileRecordPtr record = FileRecordFromBytes(Instrument().File(fileId).value_or(Bytes{}));
    EXPECT_TRUE(record) << "file " << fileId;
    FileRecordPayload(record.get())[0] = value;
    SealFileRecord(record.get());
    return record;
  }

  static Bytes BlockOf(const FlashFileRecordPtr& record) {
    const auto block = FileRecordBlock(record.get());
    return Bytes(block.begin(), block.end());
  }

  std::shared_ptr<ScriptedPrompt> prompt_;
  PromptServiceScope promptScope_;
  ConnectedInstrument link_{kComPort, {}, {.install = false}};
  CTargetDataMgr& data_ = link_.Data();
};

TEST_F(FlashFileTransferLineTest, UploadDownloadAndAFailedDownload) {
  // Upload: every file the instrument holds arrives in the data object's manager.
  {
    FlashFileTransfer upload(data_, PendingDownload::kNone, FlashErase::kKeep,
                             HardwareConfig::kProtected);
    for (int id = 1; id < kFileIdCount; ++id) {
      if (!Instrument().File(id)) continue;
      ASSERT_TRUE(upload.UploadFiles(id)) << "file " << id;
      EXPECT_EQ(BlockOf(data_.GetFileMgr()->GetRecord(id)), *Instrument().File(id))
          << "file " << id;
    }
    // A file whose record fails its check word is refused by the data object: the upload of
    // it fails, although the instrument answered.
    Bytes damaged = *Instrument().File(7);
    damaged.back() ^= 0xFF;
    Instrument().InstallFile(7, damaged);
    EXPECT_FALSE(upload.UploadFiles(7));
    Instrument().InstallFile(7, BlockOf(data_.GetFileMgr()->GetRecord(7)));
  }

  // A download with erase, verified, and the restart that file 10 asks for.
  const FlashFileRecordPtr sysParam = Edited(10, 0x01);
  {
    FlashFileTransfer download(data_, PendingDownload::kNone, FlashErase::kEraseFirst,
                               HardwareConfig::kProtected);
    download.QueueFileDownload(10, sysParam, DownloadForce::kIfChanged);
    EXPECT_TRUE(download.DownloadFiles(TransferProgress::kShown));
  }
  EXPECT_EQ(*Instrument().File(10), BlockOf(sysParam));
  // The instrument restarts once its answer is through on the line, which may be a moment
  // after the program has read it.
  EXPECT_TRUE(WaitFor([this] { return Instrument().Restarts() == 1; }));
  bool erased = false;
  for (const sim::TrafficRecord& record : link_.Simulator().Traffic()) {
    erased = erased || sim::RequestCommand(record.request) == quorin::kCmdEraseFlash;
  }
  EXPECT_TRUE(erased);
  EXPECT_EQ(prompt_->AskedCount(), 0u);

  // The instrument acknowledges every write but keeps other contents: a failure.
  ASSERT_TRUE(WaitFor([this] { return data_.IsUnitValid() && !link_.Simulator().InBlackout(); }));
  Instrument().StoreWritesWrongly(100);
  const FlashFileRecordPtr userData = Edited(9, 0x5C);
  {
    FlashFileTransfer download(data_, PendingDownload::kNone, FlashErase::kKeep,
                               HardwareConfig::kProtected);
    download.QueueFileDownload(9, userData, DownloadForce::kIfChanged);
    EXPECT_FALSE(download.DownloadFiles(TransferProgress::kShown));
  }
  EXPECT_NE(*Instrument().File(9), BlockOf(userData));
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].text, "Unable to download files. Please try again.");
}

}  // namespace
