// The transfer against the simulated instrument, exchange by exchange on the test's thread:
// each command is built by its scan item, handed to the instrument with its CRC, and the
// reply parsed by the item as the worker would. The worker and the serial line are left
// out, so faults can be placed on exactly one exchange.
#include "comm/flash_file_transfer.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "comm/crc16.h"
#include "comm/hresult_error.h"
#include "comm/quorin_protocol.h"
#include "comm/target_data_sink.h"
#include "comm/transfer_progress.h"
#include "platform/clock.h"
#include "sim/instrument.h"
#include "toolkit/db_notify.h"
#include "toolkit/scripted_prompt.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Where replies go: files into the manager, as the data object stores them.
class FileSink : public ITargetDataSink {
 public:
  // Shares the link's manager, so a file stored from a reply is at once what the transfer finds
  // through FileMgr().
  explicit FileSink(QuorinFileMgrPtr mgr) : mgr_(std::move(mgr)) {}
  bool SetUnitInfo(std::span<const std::uint8_t>) override { return true; }
  void StoreDirectory(std::span<const std::uint8_t>, std::size_t) override {}
  // A block that fails validation reaches the manager as a null record. The manager's answer is
  // passed back as the result of the reply, which is how a damaged file makes an upload fail.
  bool StoreFile(int index, std::span<const std::uint8_t> record) override {
    return mgr_->StoreRecord(index, FileRecordFromBytes(record));
  }
  void StoreBlock(std::uint16_t, std::span<const std::uint8_t>) override {}
  void SetHistData(std::uint16_t, std::span<const float>) override {}
  void SetA2dData(std::uint16_t, std::uint16_t, std::span<const std::int16_t>) override {}
  HistoryRequest HistoryRequestWords() override { return {}; }
  std::shared_ptr<CQuorinFileMgr> CurrentFileMgr() override { return mgr_; }

 private:
  QuorinFileMgrPtr mgr_;
};

// One command as the tests compare it; for reading and writing files the argument is the file id.
struct Exchange {
  std::uint16_t command;
  std::uint32_t argument;
};

// Runs each submitted command to completion inside the call and sorts what happened into three
// lists: sent for commands handed to the instrument, timedOut for those met with silence, enqueued
// for those left to background work. The instrument is held by reference and must outlive the
// link.
class InstrumentLink : public ITransferLink {
 public:
  explicit InstrumentLink(sim::Instrument& instrument)
      : instrument_(instrument), mgr_(CQuorinFileMgr::CreateFileMgr(instrument.UnitInfoBytes())) {}

  QuorinFileMgrPtr FileMgr() override { return mgr_; }
  bool IsPortOpen() override { return portOpen; }
  // Returns the previous state, so that a transfer can pause polling and later put back what it
  // found.
  bool SetPolling(bool enabled) override { return std::exchange(polling, enabled); }
  // Notes the item without running it, so nothing queued here shows up in sent or reaches the
  // instrument.
  void Enqueue(const ScanItemPtr& item) override {
    enqueued.push_back({item->Command(), item->Argument()});
  }
  // Reads the instrument anew on each call, so a unit changed in the middle of a test is seen. The
  // copy is limited to the shorter of the two sizes and the rest of the array stays zero.
  std::optional<std::array<std::uint8_t, kUnitInfoBytes>> UnitInfo() override {
    std::array<std::uint8_t, kUnitInfoBytes> bytes{};
    const Bytes current = instrument_.UnitInfoBytes();
    std::copy_n(current.begin(), std::min(current.size(), bytes.size()), bytes.begin());
    return bytes;
  }

  // True means that the item accepted the reply or had nothing to send. Silence, a reply too short
  // to hold data and a CRC, and a reply the item refuses all give false.
  bool SubmitAndWait(const ScanItemPtr& item, int timeoutMs) override {
    EXPECT_GE(timeoutMs, 1000);
    EXPECT_FALSE(polling) << "background polling runs during a transfer";
    const Exchange exchange{item->Command(), item->Argument()};
    // Decided before the request is built, so a silent try never touches the instrument and is
    // missing from sent. The function is called once per submission and may therefore count tries.
    if (silence && silence(exchange)) {
      timedOut.push_back(exchange);
      return false;
    }
    Bytes frame(quorin::kFrameBufferBytes);
    // The item is offered the buffer without its last CRC bytes, so even the longest request
    // leaves room for the check word.
    const int n = item->BuildRequest(std::span(frame).first(frame.size() - quorin::kCrcBytes));
    if (n <= 0) return true;  // nothing to send counts as done
    // The frame must have its final length first, because the CRC call is given the whole size,
    // including the bytes it fills in.
    frame.resize(n + quorin::kCrcBytes);
    AppendCrc16(frame.data(), frame.size());
    sent.push_back(exchange);
    const std::int64_t now = platform::Now();
    const sim::Response response = instrument_.Handle(frame, now);
    // The restart follows the answer, as the reply has already been produced and can still be
    // parsed below.
    if (response.restart) instrument_.Restart(now);
    // Also keeps the subtraction below from wrapping around on an empty frame.
    if (response.frame.size() < 3) return false;
    return item->ParseReply(
        std::span(response.frame).first(response.frame.size() - quorin::kCrcBytes));
  }

  std::vector<std::uint16_t> SentCommands() const {
    std::vector<std::uint16_t> commands;
    for (const Exchange& e : sent) commands.push_back(e.command);
    return commands;
  }
  // Keeps order and repetitions, so {9, 9, 9} means that file 9 was handed over three times.
  std::vector<std::uint32_t> Arguments(std::uint16_t command) const {
    std::vector<std::uint32_t> arguments;
    for (const Exchange& e : sent) {
      if (e.command == command) arguments.push_back(e.argument);
    }
    return arguments;
  }

  bool portOpen = true;
  // Starts as true, so finding it true after a transfer shows that it was restored, while
  // SubmitAndWait checks that it was off in between.
  bool polling = true;
  // Exchanges for which the instrument stays silent.
  std::function<bool(const Exchange&)> silence;
  std::vector<Exchange> sent;
  std::vector<Exchange> timedOut;
  std::vector<Exchange> enqueued;

 private:
  sim::Instrument& instrument_;
  QuorinFileMgrPtr mgr_;
};

// What the progress window was told, and when Cancel is "pressed".
struct ProgressLog {
  std::vector<std::string> captions;
  std::vector<std::string> texts;
  std::vector<int> positions;
  int created = 0;
  std::deque<bool> cancelPresses;  // answers of IsCancelled, in order; then false
};

// Writes to a log owned by the fixture, so the tests can still read it when the transfer has
// destroyed its window.
class ScriptedProgress : public ITransferProgress {
 public:
  explicit ScriptedProgress(ProgressLog& log) : log_(log) {}
  bool Create() override {
    ++log_.created;
    created_ = true;
    return true;
  }
  bool IsCreated() const override { return created_; }
  void SetText(std::string_view text) override { log_.texts.emplace_back(text); }
  void SetRange(int, int) override {}
  void SetPos(int position) override { log_.positions.push_back(position); }
  bool IsCancelled() override {
    if (log_.cancelPresses.empty()) return false;
    const bool pressed = log_.cancelPresses.front();
    // Each poll uses up one answer. A press that the user takes back with No is therefore not seen
    // again at the next poll.
    log_.cancelPresses.pop_front();
    return pressed;
  }

 private:
  ProgressLog& log_;
  bool created_ = false;
};

class ScriptedProgressFactory : public ITransferProgressFactory {
 public:
  explicit ScriptedProgressFactory(ProgressLog& log) : log_(log) {}
  std::unique_ptr<ITransferProgress> Make(const std::string& caption) override {
    // Logged when the object is made, before Create() is called on it; the created counter tells
    // how many windows were really opened.
    log_.captions.push_back(caption);
    return std::make_unique<ScriptedProgress>(log_);
  }

 private:
  ProgressLog& log_;
};

class Notifications : public CDbNotify {
 public:
  void OnDbNotify(std::uint32_t id, std::int32_t data) override {
    // Other notifications are dropped, so the size of the list is the number of file
    // announcements.
    if (id == kDbNotifyFileRefreshed) refreshed.push_back(data);
  }
  std::vector<int> refreshed;
};

class FlashFileTransferTest : public testing::Test {
 protected:
  explicit FlashFileTransferTest(sim::InstrumentConfig config = {})
      : instrument_(config),
        link_(std::make_shared<InstrumentLink>(instrument_)),
        sink_(link_->FileMgr()),
        prompt_(std::make_shared<ScriptedPrompt>(IDNO)),
        promptScope_(prompt_),
        progressScope_(std::make_shared<ScriptedProgressFactory>(progress_)) {
    // The sink is global and is where the scan items deliver what they parse from replies. The one
    // replaced here is kept for the destructor.
    previousSink_ = SetTargetDataSink(&sink_);
    DbNotifySetReady(true);
  }
  ~FlashFileTransferTest() override {
    // The destructor body runs before the members go, so the global pointer is changed back while
    // sink_ still exists.
    SetTargetDataSink(previousSink_);
    DbNotifyReset();
  }

  QuorinFileMgrPtr Mgr() { return link_->FileMgr(); }

  // The instrument's file with one payload byte changed.
  FlashFileRecordPtr Edited(int fileId, std::uint8_t value = 0x5A,
                            Persistence persistence = Persistence::kPermanent) {
    const auto bytes = instrument_.File(fileId);
    EXPECT_TRUE(bytes) << "file " << fileId;
    FlashFileRecordPtr record = FileRecordFromBytes(*bytes);
    FileRecordPayload(record.get())[0] = value;
    // Needed for permanent records too, because this call renews the check word after the payload
    // change. Without it QueueFileDownload would ignore the record as invalid.
    SetFileRecordTemporary(record.get(), persistence == Persistence::kTemporary);
    return record;
  }

  // Reads every file the instrument holds into the manager.
  void UploadAll() {
    {
      // The inner scope ends the transfer before the logs are cleared, so what it enqueues at its
      // end does not leak into the test.
      FlashFileTransfer upload(link_, PendingDownload::kNone, FlashErase::kKeep,
                               HardwareConfig::kProtected);
      for (int id = 0; id < kFileIdCount; ++id) {
        if (instrument_.File(id)) {
          // A fatal failure leaves this helper only, not the test that called it.
          ASSERT_TRUE(upload.UploadFiles(id)) << "file " << id;
        }
      }
    }
    link_->sent.clear();
    link_->enqueued.clear();
    // Assigned in place, because the progress factory holds a reference to this very object.
    progress_ = ProgressLog{};
  }

  // An absent file gives an empty vector, which differs from any real record.
  Bytes InstrumentFile(int fileId) { return instrument_.File(fileId).value_or(Bytes{}); }
  Bytes ManagerFile(int fileId) {
    const auto block = FileRecordBlock(Mgr()->GetRecord(fileId).get());
    return Bytes(block.begin(), block.end());
  }

  // Initialisation follows this order and depends on it: the link refers to the instrument, the
  // sink takes its manager from the link, and the progress factory refers to the log.
  sim::Instrument instrument_;
  std::shared_ptr<InstrumentLink> link_;
  FileSink sink_;
  ITargetDataSink* previousSink_ = nullptr;
  std::shared_ptr<ScriptedPrompt> prompt_;
  PromptServiceScope promptScope_;
  ProgressLog progress_;
  TransferProgressFactoryScope progressScope_;
};

TEST_F(FlashFileTransferTest, UploadReadsEveryFileIntoTheManager) {
  int files = 0;
  FlashFileTransfer transfer(link_, PendingDownload::kNone, FlashErase::kKeep,
                             HardwareConfig::kProtected);
  for (int id = 0; id < kFileIdCount; ++id) {
    if (!instrument_.File(id)) continue;
    ++files;
    // Cleared per file, so the expected list below is the complete traffic of one upload:
    // identification first, then the read.
    link_->sent.clear();
    ASSERT_TRUE(transfer.UploadFiles(id)) << "file " << id;
    EXPECT_EQ(link_->SentCommands(),
              (std::vector<std::uint16_t>{quorin::kCmdIdentify, quorin::kCmdReadFile}));
    if (id != 0) {  // file 0 is live
      EXPECT_EQ(ManagerFile(id), InstrumentFile(id)) << "file " << id;
    }
  }
  // Guards against a loop that skipped nearly all ids and so proved little.
  EXPECT_GT(files, 10);
  EXPECT_EQ(progress_.captions.front(), "Uploading files");
  EXPECT_EQ(progress_.texts.front(), "Please wait...");
  // The transfer object still exists here, so polling is restored by the end of UploadFiles and
  // not by the destructor.
  EXPECT_TRUE(link_->polling) << "polling restored";
}

TEST_F(FlashFileTransferTest, UploadFailsWhenAnyReadFails) {
  FlashFileTransfer transfer(link_, PendingDownload::kNone, FlashErase::kKeep,
                             HardwareConfig::kProtected);
  // The identification succeeds but the file read never does: not an upload.
  link_->silence = [](const Exchange& e) { return e.command == quorin::kCmdReadFile; };
  EXPECT_FALSE(transfer.UploadFiles(6));
  // The silent reads are counted in timedOut; the identification before them was answered and is
  // not among them.
  EXPECT_EQ(link_->timedOut.size(), 3u) << "three tries";

  // Absent file, and a closed port (no traffic at all).
  link_->silence = nullptr;
  instrument_.RemoveFile(9);
  EXPECT_FALSE(transfer.UploadFiles(9));
  // A reply whose record fails its check word is refused and stores nothing.
  sim::RecordBytes damaged = *instrument_.File(7);
  // Inverts the high byte of the check word and leaves header and payload intact.
  damaged.back() ^= 0xFF;
  instrument_.InstallFile(7, damaged);
  EXPECT_FALSE(transfer.UploadFiles(7));
  link_->portOpen = false;
  link_->sent.clear();
  // The silence was lifted above and file 6 is still present, so the closed port is what makes
  // this upload fail.
  EXPECT_FALSE(transfer.UploadFiles(6));
  EXPECT_TRUE(link_->sent.empty());
}

TEST_F(FlashFileTransferTest, UnchangedFilesAreNotDownloaded) {
  UploadAll();
  Notifications notifications;
  {
    FlashFileTransfer transfer(link_, PendingDownload::kOnFinish, FlashErase::kKeep,
                               HardwareConfig::kProtected);
    for (int id : {5, 6, 7, 9, 10, 11}) {
      // A separate copy with equal contents, so the file must be judged unchanged by its bytes and
      // not by its address.
      transfer.QueueFileDownload(id, CopyFileRecord(Mgr()->GetRecord(id).get()),
                                 DownloadForce::kIfChanged);
      EXPECT_FALSE(transfer.IsSelected(id)) << id;
    }
    // With nothing selected, finishing counts as a success and sends no command.
    EXPECT_TRUE(transfer.Finish());
  }
  EXPECT_TRUE(link_->sent.empty());
  EXPECT_EQ(prompt_->AskedCount(), 0u);
  // The end of every transfer: all files announced, the unit information asked for.
  EXPECT_EQ(notifications.refreshed.size(), 20u);
  // The request for unit information goes to the background queue, which is why sent could be
  // empty above.
  ASSERT_EQ(link_->enqueued.size(), 1u);
  EXPECT_EQ(link_->enqueued[0].command, quorin::kCmdIdentify);

  // Forced, or with Shift held, an unchanged file is written.
  FlashFileTransfer forced(link_, PendingDownload::kNone, FlashErase::kKeep,
                           HardwareConfig::kProtected);
  forced.QueueFileDownload(6, CopyFileRecord(Mgr()->GetRecord(6).get()), DownloadForce::kAlways);
  EXPECT_TRUE(forced.IsSelected(6));
  // The modifier affects files queued from now on: file 6 was selected through its force argument,
  // file 7 is selected through Shift.
  forced.SetKeyModifiers({.shift = true});
  forced.QueueFileDownload(7, CopyFileRecord(Mgr()->GetRecord(7).get()), DownloadForce::kIfChanged);
  EXPECT_TRUE(forced.IsSelected(7));
  EXPECT_TRUE(forced.DownloadFiles(TransferProgress::kShown));
  EXPECT_EQ(link_->Arguments(quorin::kCmdWriteFile), (std::vector<std::uint32_t>{6, 7}));
}

TEST_F(FlashFileTransferTest, DownloadWritesVerifiesAndRestarts) {
  UploadAll();
  const FlashFileRecordPtr sysParam = Edited(10, 0x01);  // a non-zero word 0: restart
  const FlashFileRecordPtr userData = Edited(9, 0x33);
  FlashFileTransfer transfer(link_, PendingDownload::kOnFinish, FlashErase::kKeep,
                             HardwareConfig::kProtected);
  transfer.QueueFileDownload(9, userData, DownloadForce::kIfChanged);
  transfer.QueueFileDownload(10, sysParam, DownloadForce::kIfChanged);
  ASSERT_TRUE(transfer.DownloadFiles(TransferProgress::kShown));

  // All writes come first, then a single directory read verifies them together, and the restart is
  // last. No file is read back, because the directory already agrees.
  EXPECT_EQ(link_->SentCommands(),
            (std::vector<std::uint16_t>{quorin::kCmdWriteFile, quorin::kCmdWriteFile,
                                        quorin::kCmdReadDirectory, quorin::kCmdRestart}));
  EXPECT_EQ(InstrumentFile(9), Bytes(userData->Data(), userData->Data() + userData->BufferSize()));
  EXPECT_EQ(InstrumentFile(10), Bytes(sysParam->Data(), sysParam->Data() + sysParam->BufferSize()));
  EXPECT_EQ(instrument_.Restarts(), 1);
  // A verified file is no longer selected, so the later finish has nothing left to write.
  EXPECT_FALSE(transfer.IsSelected(9));
  EXPECT_EQ(progress_.captions, (std::vector<std::string>{"Please wait"}));
  EXPECT_EQ(progress_.texts,
            (std::vector<std::string>{"Downloading files...", "Downloading 'UserData1'",
                                      "Downloading 'SysParam'", "Verifying files...",
                                      "Restarting Flowmeter..."}));
  EXPECT_TRUE(link_->polling);
  EXPECT_EQ(prompt_->AskedCount(), 0u);
}

TEST_F(FlashFileTransferTest, EraseRewritesEveryFlashFile) {
  UploadAll();
  // The expected ids come from the simulator's own memory layout. Files without a record in the
  // manager are left out, since there would be nothing to write back.
  const sim::MemoryLayout layout = sim::LayoutOf(instrument_.Unit());
  std::vector<std::uint32_t> flashFiles;
  for (int id = 0; id < kFileIdCount; ++id) {
    if (layout.classes[id] == sim::MemoryClass::Flash && Mgr()->GetRecord(id))
      flashFiles.push_back(id);
  }
  ASSERT_GT(flashFiles.size(), 5u);

  // Erase first, asked for.
  {
    FlashFileTransfer transfer(link_, PendingDownload::kNone, FlashErase::kEraseFirst,
                               HardwareConfig::kProtected);
    // One file is selected, yet an erase clears the others as well, so all flash files have to be
    // written again from the manager's copies.
    transfer.QueueFileDownload(9, Edited(9, 0x44), DownloadForce::kIfChanged);
    ASSERT_TRUE(transfer.DownloadFiles(TransferProgress::kHidden));
  }
  EXPECT_EQ(link_->sent.front().command, quorin::kCmdEraseFlash);
  EXPECT_EQ(link_->Arguments(quorin::kCmdWriteFile), flashFiles);
  // File 9 is in this list with its edited contents, so the manager must hold the new record after
  // the download and not the uploaded one.
  for (std::uint32_t id : flashFiles) EXPECT_EQ(InstrumentFile(id), ManagerFile(id)) << id;

  // Erase because the selected files do not fit the free flash.
  sim::UnitInfoConfig unit = instrument_.Unit();
  // Leaves 20 words, or 40 bytes, free, which is less than the file queued below needs.
  unit.flashSizeWords = instrument_.UsedFlashWords() + 20;
  instrument_.SetUnit(unit);
  link_->sent.clear();
  {
    FlashFileTransfer transfer(link_, PendingDownload::kNone, FlashErase::kKeep,
                               HardwareConfig::kProtected);
    transfer.QueueFileDownload(6, Edited(6, 0x45),
                               DownloadForce::kIfChanged);  // 170 bytes > 40 free
    ASSERT_TRUE(transfer.DownloadFiles(TransferProgress::kHidden));
  }
  EXPECT_EQ(link_->sent.front().command, quorin::kCmdEraseFlash);
  // Again the whole flash set and not just file 6, although the caller asked to keep the flash.
  EXPECT_EQ(link_->Arguments(quorin::kCmdWriteFile), flashFiles);
}

TEST_F(FlashFileTransferTest, AFileStoredWronglyIsNotVerified) {
  UploadAll();
  // Every write is acknowledged but kept with other contents: three attempts, then failure.
  instrument_.StoreWritesWrongly(100);
  const FlashFileRecordPtr userData = Edited(9, 0x71);
  {
    FlashFileTransfer transfer(link_, PendingDownload::kNone, FlashErase::kKeep,
                               HardwareConfig::kProtected);
    transfer.QueueFileDownload(9, userData, DownloadForce::kIfChanged);
    EXPECT_FALSE(transfer.DownloadFiles(TransferProgress::kShown));
  }
  EXPECT_EQ(link_->Arguments(quorin::kCmdWriteFile), (std::vector<std::uint32_t>{9, 9, 9}));
  EXPECT_EQ(link_->Arguments(quorin::kCmdReadFile), (std::vector<std::uint32_t>{9, 9, 9}))
      << "the directory disagrees, so the file is read back";
  // The user is told once, after the last attempt, and not after each failed one.
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].text, "Unable to download files. Please try again.");
  EXPECT_TRUE(link_->polling);

  // One bad write: the second attempt writes it again and verifies.
  instrument_.StoreWritesWrongly(1);
  link_->sent.clear();
  FlashFileTransfer retry(link_, PendingDownload::kNone, FlashErase::kKeep,
                          HardwareConfig::kProtected);
  retry.QueueFileDownload(9, Edited(9, 0x72), DownloadForce::kIfChanged);
  EXPECT_TRUE(retry.DownloadFiles(TransferProgress::kShown));
  // The first write is kept wrongly and the second correctly, so a third would show a needless
  // attempt.
  EXPECT_EQ(link_->Arguments(quorin::kCmdWriteFile), (std::vector<std::uint32_t>{9, 9}));
}

TEST_F(FlashFileTransferTest, ATemporaryFileVanishesAfterTheRestart) {
  UploadAll();
  // Taken before the trial file is written, to compare with what the instrument falls back to.
  const Bytes permanent = InstrumentFile(9);
  const FlashFileRecordPtr trial = Edited(9, 0x66, Persistence::kTemporary);
  {
    FlashFileTransfer transfer(link_, PendingDownload::kNone, FlashErase::kKeep,
                               HardwareConfig::kProtected);
    transfer.QueueFileDownload(9, trial, DownloadForce::kIfChanged);
    ASSERT_TRUE(transfer.DownloadFiles(TransferProgress::kHidden));
  }
  EXPECT_TRUE(instrument_.IsFileTemporary(9));
  EXPECT_EQ(InstrumentFile(9), Bytes(trial->Data(), trial->Data() + trial->BufferSize()));

  // A download that needs a restart (file 5) takes the temporary file with it.
  FlashFileTransfer transfer(link_, PendingDownload::kNone, FlashErase::kKeep,
                             HardwareConfig::kProtected);
  transfer.QueueFileDownload(5, Edited(5, 0x01), DownloadForce::kIfChanged);
  ASSERT_TRUE(transfer.DownloadFiles(TransferProgress::kHidden));
  // The simulator counts over the whole test, so a total of one also shows that the download of
  // the temporary file caused no restart.
  EXPECT_EQ(instrument_.Restarts(), 1);
  EXPECT_FALSE(instrument_.IsFileTemporary(9));
  EXPECT_EQ(InstrumentFile(9), permanent);
}

TEST_F(FlashFileTransferTest, RetriesCancelAndFailedCommands) {
  UploadAll();
  // Two silent tries, then an answer: a success, with the position set before every try.
  int writes = 0;
  link_->silence = [&writes](const Exchange& e) {
    // The counter moves for write commands alone, since the right side is skipped for others.
    // Writes one and two go unanswered and the third gets through.
    return e.command == quorin::kCmdWriteFile && ++writes <= 2;
  };
  {
    FlashFileTransfer transfer(link_, PendingDownload::kNone, FlashErase::kKeep,
                               HardwareConfig::kProtected);
    transfer.QueueFileDownload(9, Edited(9, 0x10), DownloadForce::kIfChanged);
    EXPECT_TRUE(transfer.DownloadFiles(TransferProgress::kShown));
  }
  EXPECT_EQ(link_->timedOut.size(), 2u);
  EXPECT_EQ(std::count(progress_.positions.begin(), progress_.positions.end(), 1), 4)
      << "once for the range, then once before each of three tries";

  // Cancel answered No goes on with the same command; answered Yes ends the download.
  link_->silence = nullptr;
  link_->sent.clear();
  // The first press is answered No, so file 6 is written; the second is answered Yes and ends the
  // download before file 7.
  progress_.cancelPresses = {true, true};
  prompt_->Answer({IDNO, IDYES});
  FlashFileTransfer cancelled(link_, PendingDownload::kNone, FlashErase::kKeep,
                              HardwareConfig::kProtected);
  cancelled.QueueFileDownload(6, Edited(6, 0x11), DownloadForce::kIfChanged);
  cancelled.QueueFileDownload(7, Edited(7, 0x12), DownloadForce::kIfChanged);
  EXPECT_FALSE(cancelled.DownloadFiles(TransferProgress::kShown));
  // File 6 appears once: declining the cancel neither skips its write nor repeats it.
  EXPECT_EQ(link_->Arguments(quorin::kCmdWriteFile), (std::vector<std::uint32_t>{6}));
  const auto asked = prompt_->Asked();
  // Two cancel questions and then the failure message; the retried download before them asked
  // nothing.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].text, "Are you sure you want to cancel?");
  // The second button is the default, so pressing Enter by reflex does not cancel.
  EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(asked[2].text, "Unable to download files. Please try again.");
  EXPECT_TRUE(link_->polling) << "restored after the cancel";

  // The first file is written, the second never: the download has failed.
  link_->sent.clear();
  link_->silence = [](const Exchange& e) {
    return e.command == quorin::kCmdWriteFile && e.argument == 7;
  };
  FlashFileTransfer partial(link_, PendingDownload::kNone, FlashErase::kKeep,
                            HardwareConfig::kProtected);
  partial.QueueFileDownload(6, Edited(6, 0x13), DownloadForce::kIfChanged);
  partial.QueueFileDownload(7, Edited(7, 0x14), DownloadForce::kIfChanged);
  // File 6 has been stored by now, but one file that never gets through makes the whole result
  // false.
  EXPECT_FALSE(partial.DownloadFiles(TransferProgress::kHidden));
}

TEST_F(FlashFileTransferTest, HardwareConfigurationOnlyWhenAllowed) {
  UploadAll();
  struct Case {
    bool allowed;
    bool ctrl;
    bool selected;
  };
  for (const Case c :
       {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    FlashFileTransfer transfer(link_, PendingDownload::kNone, FlashErase::kKeep,
                               c.allowed ? HardwareConfig::kIncluded : HardwareConfig::kProtected);
    transfer.SetKeyModifiers({.ctrl = c.ctrl});
    transfer.QueueFileDownload(19,
                               Edited(19, static_cast<std::uint8_t>(0x20 + c.allowed + 2 * c.ctrl)),
                               DownloadForce::kIfChanged);
    EXPECT_EQ(transfer.IsSelected(19), c.selected) << c.allowed << c.ctrl;
  }

  // An invalid record is ignored; an invalid manager copy is an error.
  FlashFileTransfer transfer(link_, PendingDownload::kNone, FlashErase::kKeep,
                             HardwareConfig::kProtected);
  FlashFileRecordPtr broken = Edited(6);
  // Changed after Edited() has sealed the record, so the check word no longer fits. Forcing the
  // download does not override that.
  FileRecordPayload(broken.get())[1] ^= 1;
  transfer.QueueFileDownload(6, broken, DownloadForce::kAlways);
  EXPECT_FALSE(transfer.IsSelected(6));
  Bytes spoiled = ManagerFile(7);
  // Byte 9 is the second payload byte, behind the eight header bytes, so the header stays correct
  // and the check word fails.
  spoiled[9] ^= 1;
  Mgr()->SetRecord(7, std::make_shared<FlashFileRecord>(spoiled));
  // Deciding whether a file has changed needs a sound copy to compare with. A bad copy in the
  // manager therefore throws, where a bad record from the caller is just passed over.
  EXPECT_THROW(transfer.QueueFileDownload(7, Edited(7), DownloadForce::kIfChanged), HResultError);
}

}  // namespace
