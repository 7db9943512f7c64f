// Downloads from a configuration data set end to end: the instrument data object and its
// worker talk through the real serial port code to the simulated instrument on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "comm/flash_file_transfer.h"
#include "comm/quorin_protocol.h"
#include "comm/target_data_mgr.h"
#include "comm/transfer_progress.h"
#include "config/quorin_hmi_data.h"
#include "sim/pty_simulator.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"
#include "support/scripted_config_file_dialogs.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/ui_queue.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

// The simulator's COM number in this test program's port map.
constexpr int kComPort = 242;

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

Bytes BlockOf(const FlashFileRecord* record) {
  const auto block = FileRecordBlock(record);
  return Bytes(block.begin(), block.end());
}

// Notes on which thread each progress window is made.
class ThreadNotingProgress : public ITransferProgressFactory {
 public:
  class Window : public ITransferProgress {
   public:
    bool Create() override { return created_ = true; }
    bool IsCreated() const override { return created_; }
    void SetText(std::string_view) override {}
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool IsCancelled() override { return false; }

   private:
    bool created_ = false;
  };
  std::unique_ptr<ITransferProgress> Make(const std::string&) override {
    madeOnUiThread.push_back(IsUiThread());
    return std::make_unique<Window>();
  }
  std::vector<bool> madeOnUiThread;
};

class QuorinHmiDataDownloadTest : public testing::Test {
 protected:
  QuorinHmiDataDownloadTest()
      : prompt_(std::make_shared<ScriptedPrompt>(IDOK)),
        promptScope_(prompt_),
        dialogs_(std::make_shared<ScriptedConfigFileDialogs>()),
        dialogsScope_(dialogs_) {
    // Identified, with every file the instrument holds read into the data object.
    EXPECT_TRUE(link_.Identify()) << "no identification from the simulator";
    EXPECT_TRUE(link_.UploadAll());
    link_.Simulator().ClearTraffic();
  }

  sim::Instrument& Instrument() { return link_.Instrument(); }

  // The file ids written to the instrument, in order, and whether the flash was erased.
  std::vector<int> WrittenFiles(bool* erased = nullptr) const {
    std::vector<int> ids;
    for (const sim::TrafficRecord& record : link_.Simulator().Traffic()) {
      const std::uint16_t command = sim::RequestCommand(record.request);
      if (command == quorin::kCmdEraseFlash && erased) *erased = ids.empty();
      if (command == quorin::kCmdWriteFile && record.request.size() > 7) {
        ids.push_back(record.request[6] | record.request[7] << 8);
      }
    }
    return ids;
  }

  // The instrument's files among ids 4 to 18 (19, the hardware configuration, only goes
  // with Ctrl held).
  std::vector<int> InstrumentFiles(int last = 18) {
    std::vector<int> ids;
    for (int id = 4; id <= last; ++id) {
      if (Instrument().File(id)) ids.push_back(id);
    }
    return ids;
  }

  void Edit(CQuorinHmiData& set, int fileId, std::uint8_t value) {
    FlashFileRecord* section = set.FindSection(fileId);
    ASSERT_NE(section, nullptr) << "file " << fileId;
    FileRecordPayload(section)[0] = value;
  }

  std::shared_ptr<ScriptedPrompt> prompt_;
  PromptServiceScope promptScope_;
  std::shared_ptr<ScriptedConfigFileDialogs> dialogs_;
  ConfigFileDialogsScope dialogsScope_;
  ConnectedInstrument link_{kComPort, {}, {.install = false}};
  CTargetDataMgr& data_ = link_.Data();
};

// Forced, the data set sends every valid file of ids 4 and up in order, never the ones
// below, and the instrument ends up holding the edited sections.
TEST_F(QuorinHmiDataDownloadTest, ForcedDownloadSendsFilesFourAndUpInOrder) {
  ASSERT_TRUE(Instrument().File(3));
  CQuorinHmiData set(nullptr, &data_);
  Edit(set, 3, 0x33);
  Edit(set, 9, 0x99);
  set.RefreshChecksums();
  ASSERT_TRUE(set.DownloadToModule(DownloadForce::kAlways, FlashErase::kKeep));
  bool erased = false;
  EXPECT_EQ(WrittenFiles(&erased), InstrumentFiles());
  EXPECT_FALSE(erased);
  EXPECT_EQ(*Instrument().File(9), BlockOf(set.FindSection(9)));
  EXPECT_NE(*Instrument().File(3), BlockOf(set.FindSection(3)));
  EXPECT_EQ(prompt_->AskedCount(), 0u);

  // Ctrl held: the hardware configuration goes as well.
  ASSERT_TRUE(
      link_.DrainUntil([this] { return data_.IsUnitValid() && !link_.Simulator().InBlackout(); },
                       std::chrono::seconds(5)));
  link_.Simulator().ClearTraffic();
  dialogs_->keys.ctrl = true;
  CQuorinHmiData again(nullptr, &data_);
  ASSERT_TRUE(again.DownloadToModule(DownloadForce::kAlways, FlashErase::kKeep));
  EXPECT_EQ(WrittenFiles(), InstrumentFiles(19));
}

// Not forced, only the changed files go; erase-first erases before anything is written.
TEST_F(QuorinHmiDataDownloadTest, ChangedFilesAndEraseFirst) {
  CQuorinHmiData set(nullptr, &data_);
  Edit(set, 7, 0x77);
  Edit(set, 9, 0x99);
  set.RefreshChecksums();
  ASSERT_TRUE(set.DownloadToModule(DownloadForce::kIfChanged, FlashErase::kKeep));
  EXPECT_EQ(WrittenFiles(), (std::vector<int>{7, 9}));
  EXPECT_EQ(*Instrument().File(7), BlockOf(set.FindSection(7)));

  link_.Simulator().ClearTraffic();
  CQuorinHmiData unchanged(nullptr, &data_);
  ASSERT_TRUE(unchanged.DownloadToModule(DownloadForce::kIfChanged, FlashErase::kEraseFirst));
  bool erased = false;
  const std::vector<int> written = WrittenFiles(&erased);
  EXPECT_TRUE(erased);
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(*Instrument().File(9), BlockOf(set.FindSection(9)));
}

// Asked for from another thread (the IPC server's), the download runs on the
// user-interface thread with its progress window.
TEST_F(QuorinHmiDataDownloadTest, DownloadFromAnotherThreadRunsOnTheUiThread) {
  auto progress = std::make_shared<ThreadNotingProgress>();
  TransferProgressFactoryScope progressScope(progress);
  auto queue = std::make_shared<UiQueue>();
  UiDispatcherScope dispatcher(queue);

  CQuorinHmiData set(nullptr, &data_);
  Edit(set, 9, 0x5A);
  set.RefreshChecksums();
  std::atomic<bool> done{false};
  bool downloaded = false;
  std::thread ipc([&] {
    downloaded = set.DownloadToModule(DownloadForce::kIfChanged, FlashErase::kKeep);
    done = true;
  });
  EXPECT_TRUE(queue->DrainUntil([&] { return done.load(); }, 8s));
  ipc.join();
  EXPECT_TRUE(downloaded);
  EXPECT_EQ(progress->madeOnUiThread, std::vector<bool>{true});
  EXPECT_EQ(WrittenFiles(), std::vector<int>{9});
}

}  // namespace
