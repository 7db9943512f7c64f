// The instrument data object's reply handlers, fed with the bytes an instrument sends, and
// what they store, queue and announce.
#include "comm/target_data_mgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "comm/modbus_thread.h"
#include "comm/quorin_protocol.h"
#include "comm/running_marker.h"
#include "comm/scan_item_modbus.h"
#include "comm/target_data_services.h"
#include "support/link_test_support.h"
#include "support/target_data_test_support.h"
#include "support/unit_info_bytes.h"
#include "toolkit/logging.h"
#include "toolkit/prompt.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui_queue.h"

namespace {

using namespace quorin;

// Answers the data object's questions and keeps what it is handed. Both data calls receive spans,
// which own nothing, so the values are copied for a test to compare after the call has returned.
class RecordingServices : public ITargetDataServices {
 public:
  // Set to true by a test to stand for an open dialog; the old-firmware box must then stay away.
  bool manufacturingOpen = false;
  std::vector<std::vector<std::uint8_t>> runData;
  std::vector<float> samples;

  bool IsManufacturingDialogOpen() override { return manufacturingOpen; }
  void LogRunData(const UnitInfo&, std::span<const std::uint8_t> payload) override {
    runData.emplace_back(payload.begin(), payload.end());
  }
  void AppendHighSpeedSamples(const UnitInfo&, std::span<const float> values) override {
    // Values of successive replies are joined into one flat list, so a test can check the total
    // count but not where one reply ended.
    samples.insert(samples.end(), values.begin(), values.end());
  }
};

// Notes what a tap is shown and lets a test refuse history. Only the history call has a say in
// what happens next: returning false makes the data object drop that reply.
class RecordingTap : public ITargetDataTap {
 public:
  bool vetoHistory = false;
  std::vector<int> files;
  std::size_t historyValues = 0;

  bool OnHistData(std::span<const float> values) override {
    // Counted before the veto is answered, so a refused reply still shows here even though nothing
    // of it is stored.
    historyValues += values.size();
    return !vetoHistory;
  }
  void OnFileData(int index, std::span<const std::uint8_t>) override { files.push_back(index); }
};

// 160-byte "SysConfig" payload: flow unit text at 8, display-quantity code at 78, total unit
// text at 82.
std::vector<std::uint8_t> SysConfigPayload(std::uint16_t displayQuantity,
                                           const std::string& flowUnit = "ml/min",
                                           const std::string& totalUnit = "ml") {
  // The zero fill also ends the texts: "ml/min" takes bytes 8 to 13 and byte 14 stays 0. Nothing
  // checks lengths here, so a total unit longer than 78 characters would run past the 160 bytes.
  std::vector<std::uint8_t> payload(160, 0);
  std::copy(flowUnit.begin(), flowUnit.end(), payload.begin() + 8);
  platform::WriteLe16(payload, 78, displayQuantity);
  std::copy(totalUnit.begin(), totalUnit.end(), payload.begin() + 82);
  return payload;
}

// Gives each test a fresh data object with recorded notifications, services and prompts. The
// notification registry and the system settings live outside the fixture, so SetUp puts them into
// a known state each time.
class TargetDataMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbNotifyReset();
    DbNotifySetReady(true);
    // The settings are in place before the object is built, so it meets 1000 and 3 whenever it
    // reads them. The history tests count on a capacity of 1000 and the turn-around test on the
    // value 3.
    GetSysSettings().histDataBufSize = 1000;
    GetSysSettings().comQuorinTurnAround = 3;
    data_ = std::make_unique<CTargetDataMgr>();
  }
  void TearDown() override {
    // The object goes first, while the recorder, the services and the prompts still exist, since
    // members are destroyed only after TearDown. Anything it announces on its way out is then
    // cleared by the reset.
    data_.reset();
    DbNotifyReset();
  }

  bool Identify(const UnitInfoFields& fields = {}) {
    const auto bytes = MakeUnitInfo(fields);
    return data_->SetUnitInfo(bytes);
  }
  bool StoreFile(int index, const RecordBytes& record) { return data_->StoreFile(index, record); }
  // Returns a copy of the stored record, or an empty vector if the file is not held, which is how
  // tests tell that a file was refused.
  std::vector<std::uint8_t> HeldRecord(int fileId) const {
    FlashFileRecordPtr record = data_->GetFileMgr()->GetRecord(fileId);
    if (!record) return {};
    auto block = FileRecordBlock(record.get());
    return {block.begin(), block.end()};
  }
  // A worker that has no line: whatever is queued stays there to be looked at.
  void StartIdleWorker() { data_->CreateWorker(std::make_shared<FakeTransport>()); }
  // Empties the queue, so a second call shows only what was queued in between. It ends at the
  // first null item and therefore suits only a worker without cyclic items: those come up again
  // and again and would keep the loop going.
  std::vector<ScanItemPtr> TakeQueued() {
    std::vector<ScanItemPtr> items;
    bool oneShot = false;
    while (ScanItemPtr item = data_->Worker()->Queue().Next(&oneShot)) items.push_back(item);
    return items;
  }

  // Members are destroyed in reverse order, so the scopes end before the objects they were given,
  // and the recorder goes last. A new member that the data object uses belongs above data_.
  NotificationRecorder notes_;
  std::shared_ptr<RecordingServices> services_ = std::make_shared<RecordingServices>();
  TargetDataServicesScope servicesScope_{services_};
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>();
  PromptServiceScope promptScope_{prompts_};
  std::unique_ptr<CTargetDataMgr> data_;
};

// --- unit information ------------------------------------------------------------------------

TEST_F(TargetDataMgrTest, ANewUnitGetsANewFileManagerAndTheSameUnitKeepsIt) {
  // A file manager exists even before the first identification. The pointers are compared, not the
  // contents, so the test tells a replaced manager from one that was merely refilled.
  const QuorinFileMgrPtr blank = data_->GetFileMgr();
  ASSERT_TRUE(blank);
  EXPECT_FALSE(data_->IsUnitValid());

  ASSERT_TRUE(Identify());
  EXPECT_TRUE(data_->IsUnitValid());
  const QuorinFileMgrPtr first = data_->GetFileMgr();
  EXPECT_NE(first, blank) << "identity bytes of 0xFF make the first record a change";
  EXPECT_EQ(first->Generation(), 2);
  EXPECT_EQ(data_->GetUnitInfo().FirmwareYear(), 2010);

  ASSERT_TRUE(Identify());
  EXPECT_EQ(data_->GetFileMgr(), first);

  // Only the firmware's month and day are changed against the defaults, and that alone is enough
  // to replace the manager and with it the stored files.
  ASSERT_TRUE(Identify({.monthDay = 402}));
  EXPECT_NE(data_->GetFileMgr(), first) << "new firmware counts as another unit";
  // One notice for each accepted record, including the second, which changed nothing.
  EXPECT_EQ(notes_.Of(kDbNotifyUnitInfo), (std::vector<std::int32_t>{0, 0, 0}));
}

TEST_F(TargetDataMgrTest, ARefusedIdentificationClearsUnitValid) {
  ASSERT_TRUE(Identify());
  auto good = MakeUnitInfo({});
  std::vector<std::uint8_t> wrongTag(good.begin(), good.end());
  std::memcpy(wrongTag.data(), "QRNF", 4);
  std::vector<std::uint8_t> oldLength(good.begin(), good.begin() + 48);  // still version 11
  std::vector<std::uint8_t> longer(good.begin(), good.end());
  longer.push_back(0);
  // Four ways to be refused: a wrong tag, 48 bytes that still claim version 11, one byte too many,
  // and no bytes.
  for (const auto& bytes : {wrongTag, oldLength, longer, std::vector<std::uint8_t>{}}) {
    // Makes the unit valid again before each bad record. Without it only the first refusal would
    // prove that the flag is cleared; the others would find it false already.
    ASSERT_TRUE(Identify());
    EXPECT_FALSE(data_->SetUnitInfo(bytes));
    EXPECT_FALSE(data_->IsUnitValid());
  }
  // Throws away the notices of the accepted records above, so that what follows can only come from
  // storing the file.
  notes_.Clear();
  StoreFile(9, MakeRecordBytes(9, 1, std::vector<std::uint8_t>(256, 1)));
  EXPECT_TRUE(notes_.Of(kDbNotifyFileRefreshed).empty()) << "no file news without a valid unit";
  EXPECT_TRUE(notes_.Of(kDbNotifyUnitInfo).empty());
}

// The firmware check and the turn-around write belong to the repeat of a known unit, not to the
// first sight of it. The date 2005.0511 lies one day below the oldest accepted one, 2005.0512.
TEST_F(TargetDataMgrTest, ARepeatedIdentificationWarnsOfOldFirmwareAndSetsTheTurnAround) {
  StartIdleWorker();
  const UnitInfoFields old{.year = 2005, .monthDay = 511};
  ASSERT_TRUE(Identify(old));
  EXPECT_EQ(prompts_->AskedCount(), 0u) << "a change shows no warning";
  EXPECT_TRUE(TakeQueued().empty());

  ASSERT_TRUE(Identify(old));
  ASSERT_EQ(prompts_->AskedCount(), 1u);
  // Month and day are padded to four digits: 511 is shown as 0511.
  EXPECT_EQ(prompts_->Asked()[0].text,
            "The flowmeter has an older firmware version(2005.0511).\n"
            "Please upgrade to the latest version (2005.0512 or higher).");
  EXPECT_EQ(prompts_->Asked()[0].type, MB_OK);
  // Holding register 10 (0 so far) differs from "ComQuorinTurnAround" 3: it is written.
  const std::vector<ScanItemPtr> queued = TakeQueued();
  ASSERT_EQ(queued.size(), 1u);
  auto* write = dynamic_cast<ScanItemModbus*>(queued[0].get());
  ASSERT_TRUE(write);
  EXPECT_EQ(write->Command(), kFnWriteSingleRegister);
  EXPECT_EQ(write->StartRegister(), kRegTurnAround);
  EXPECT_EQ(write->Block()->Get(kRegTurnAround), 3);

  // Firmware of 2005.0512 is new enough; an open manufacturing dialog silences the box.
  ASSERT_TRUE(Identify({.year = 2005, .monthDay = 512}));
  // The second call is the one that counts: the first sees a new date and is a change, which does
  // not warn in any case.
  ASSERT_TRUE(Identify({.year = 2005, .monthDay = 512}));
  services_->manufacturingOpen = true;
  ASSERT_TRUE(Identify(old));
  // The call before went from 512 back to 511 and was a change. This repeat would ask a second
  // time if the dialog were not open, so the count staying at 1 shows that the dialog is
  // consulted.
  ASSERT_TRUE(Identify(old));
  EXPECT_EQ(prompts_->AskedCount(), 1u);
}

// A 48-byte record of the older form is accepted and turned into the newer one: it goes in with
// tag ORUN and version 10 and reads back as QRNE and 11. Its flags, at byte 44, come through
// unchanged.
TEST_F(TargetDataMgrTest, AnOldFormRecordNeverWarnsNorWritesTheTurnAround) {
  StartIdleWorker();
  auto bytes = MakeUnitInfo({.year = 2005, .monthDay = 101});
  std::vector<std::uint8_t> old(bytes.begin(), bytes.begin() + 48);
  std::memcpy(old.data(), "ORUN", 4);
  old[4] = 10;
  old[44] = 0x10;  // its flags word: ComB
  // Three rounds, so that at least two are repeats, where a current-form record of this age would
  // bring up the box and the register write.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(data_->SetUnitInfo(old));
  EXPECT_EQ(prompts_->AskedCount(), 0u);
  EXPECT_TRUE(TakeQueued().empty());
  const UnitInfo unit = data_->GetUnitInfo();
  EXPECT_EQ(unit.Tag(), "QRNE");
  EXPECT_EQ(unit.FormatVersion(), 11);
  EXPECT_EQ(unit.Flags(), 0x10);
}

// The first identification is a change, so each of the three on the worker thread is a repeat that
// calls for the box. They leave one box between them, shown only when the queue is drained.
TEST_F(TargetDataMgrTest, TheWarningWaitsForTheUserInterfaceAndDoesNotStack) {
  auto ui = std::make_shared<UiQueue>();
  UiDispatcherScope dispatcher(ui);
  const UnitInfoFields old{.year = 2004, .monthDay = 1231};
  ASSERT_TRUE(Identify(old));
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) Identify(old);
  });
  // Joined before anything is counted, so the three calls are over and the zero cannot merely mean
  // that the worker has not got there yet.
  worker.join();
  EXPECT_EQ(prompts_->AskedCount(), 0u) << "the box is shown on the user-interface thread";
  ui->Drain();
  EXPECT_EQ(prompts_->AskedCount(), 1u) << "one box at a time";
  // Once the box has been answered, the next repeat may ask again; the limit is on boxes waiting,
  // not on boxes per unit.
  std::thread again([&] { Identify(old); });
  again.join();
  ui->Drain();
  EXPECT_EQ(prompts_->AskedCount(), 2u);
}

TEST_F(TargetDataMgrTest, AnUnsupportedGenerationIsHandedToTheProgramOnce) {
  int reported = 0;
  // The handler is shared by the whole program and captures a local variable by reference. The
  // previous one must be put back before the test returns, or a later call would touch a counter
  // that is gone.
  UnsupportedGenerationHandler previous = SetUnsupportedGenerationHandler([&] { ++reported; });
  ASSERT_TRUE(Identify({.generation = 3}));
  // The same unit again is no change, so the count stays at 1.
  ASSERT_TRUE(Identify({.generation = 3}));
  SetUnsupportedGenerationHandler(previous);
  EXPECT_EQ(reported, 1);
}

TEST_F(TargetDataMgrTest, TheFirmwareAndFileVersionChecks) {
  struct Case {
    UnitInfoFields unit;
    // 0 means the pair fits, 1 that the program is too old for the instrument's files, and -1 that
    // the firmware is too old or no unit was given.
    int result;
    std::string text;
  };
  const Case cases[] = {
      {{.generation = 2, .year = 2010, .monthDay = 401}, 0, ""},
      // Older file layouts are converted by the file manager: fine.
      {{.generation = 1, .year = 2005, .monthDay = 512}, 0, ""},
      {{.generation = 3, .year = 2010, .monthDay = 401},
       1,
       "Flowmeter Data File Version = 3, Windows App File Version = 2\n"
       "Please upgrade the Windows Application software."},
      {{.generation = 2, .year = 2005, .monthDay = 511},
       -1,
       "Flowmeter software version very old (2005.0511).\n"
       "Please upgrade the flowmeter firmware."},
  };
  for (const Case& c : cases) {
    const UnitInfo unit(MakeUnitInfo(c.unit));
    const DataFileVersionCheck check = CTargetDataMgr::CheckDataFileVersion(&unit);
    EXPECT_EQ(check.result, c.result) << c.text;
    EXPECT_EQ(check.text, c.text);
  }
  // A missing unit gets the same code as old firmware, and the firmware check answers false
  // instead of failing.
  EXPECT_EQ(CTargetDataMgr::CheckDataFileVersion(nullptr).result, -1);
  EXPECT_FALSE(CTargetDataMgr::IsFirmwareSupported(nullptr));
}

// --- directory -------------------------------------------------------------------------------

TEST_F(TargetDataMgrTest, TheDirectoryRereadsChangedFilesAndTracksTemporaryOnes) {
  ASSERT_TRUE(Identify());
  StartIdleWorker();
  const RecordBytes file6 = MakeRecordBytes(6, 1, SysConfigPayload(1));
  const RecordBytes file10 = MakeRecordBytes(10, 1, std::vector<std::uint8_t>(56, 7));
  StoreFile(6, file6);
  StoreFile(10, file10);
  notes_.Clear();

  // Starts with nothing present, then fills six places that each show a different case. Entries
  // are found by their position in the list, so the index is the file's number.
  std::vector<std::vector<std::uint8_t>> entries(kDirectoryEntries, AbsentDirectoryEntry());
  // A temporary file with a low number: it is neither read again nor does it set the
  // temporary-files bit.
  entries[2] = DirectoryEntryOf(MakeRecordBytes(2, 1, {1, 2}, Persistence::kTemporary));
  entries[5] = DirectoryEntryOf(
      MakeRecordBytes(5, 1, std::vector<std::uint8_t>(22, 5), Persistence::kTemporary));
  entries[6] = DirectoryEntryOf(file6);  // the same
  // File 10 is held with bytes of 7 while the directory describes bytes of 8. Number, version and
  // length agree, so the contents alone make it due for reading.
  entries[10] = DirectoryEntryOf(MakeRecordBytes(10, 1, std::vector<std::uint8_t>(56, 8)));
  // Not held so far, so it has to be read.
  entries[11] = DirectoryEntryOf(MakeRecordBytes(11, 1, std::vector<std::uint8_t>(84, 1)));
  entries[7] = DirectoryEntryOf(file10);
  platform::WriteLe16(entries[7], 4, 4097);  // a length no file has: not an entry
  auto flat = [](const std::vector<std::vector<std::uint8_t>>& list) {
    std::vector<std::uint8_t> bytes;
    for (const auto& e : list) bytes.insert(bytes.end(), e.begin(), e.end());
    return bytes;
  };
  std::vector<std::uint8_t> reply = flat(entries);
  // Entries past the twentieth are not the program's business.
  for (int i = 0; i < 3; ++i) {
    // Files 20 to 22, temporary and not held. If they were taken in they would show up as extra
    // reads in the queue.
    auto extra = DirectoryEntryOf(MakeRecordBytes(20 + i, 1, {9, 9}, Persistence::kTemporary));
    reply.insert(reply.end(), extra.begin(), extra.end());
  }
  data_->StoreDirectory(reply, kDirectoryEntries + 3);

  std::vector<std::uint32_t> reread;
  for (const ScanItemPtr& item : TakeQueued()) {
    EXPECT_EQ(item->Command(), kCmdReadFile);
    reread.push_back(item->Argument());
  }
  // File 6 is missing because the held copy matches its entry, file 7 because its length is
  // refused. File 5 is here since it was never stored, file 10 since it differs, and file 11 since
  // it is new.
  EXPECT_EQ(reread, (std::vector<std::uint32_t>{5, 10, 11}));
  EXPECT_EQ(data_->StatusWord(), CTargetDataMgr::kStatusTemporaryFiles);
  EXPECT_EQ(notes_.Of(kDbNotifyStatusWord), (std::vector<std::int32_t>{0x80}));
  const std::array<std::uint8_t, 8> entry5 = data_->DirectoryEntry(5);
  EXPECT_TRUE(std::equal(entry5.begin(), entry5.end(), entries[5].begin(), entries[5].end()));
  // A refused entry reads back as eight zero bytes, not as the bytes that were received.
  EXPECT_EQ(data_->DirectoryEntry(7), (std::array<std::uint8_t, 8>{}));

  // The same directory again changes nothing; without temporary files above 3 the bit goes.
  data_->StoreDirectory(reply, kDirectoryEntries);
  EXPECT_EQ(notes_.Of(kDbNotifyStatusWord).size(), 1u);
  // File 5 was the only temporary file above 3, so removing it must clear the bit and announce the
  // new word 0.
  entries[5] = AbsentDirectoryEntry();
  const std::vector<std::uint8_t> withoutTemporary = flat(entries);
  data_->StoreDirectory(withoutTemporary, kDirectoryEntries);
  EXPECT_EQ(data_->StatusWord(), 0u) << "file 2 is temporary, but only ids above 3 count";
  EXPECT_EQ(notes_.Of(kDbNotifyStatusWord), (std::vector<std::int32_t>{0x80, 0}));
  // A count larger than the bytes is held to the bytes.
  data_->StoreDirectory(std::span(withoutTemporary).first(12), kDirectoryEntries);
}

// --- files -----------------------------------------------------------------------------------

TEST_F(TargetDataMgrTest, AStoredFileIsANewRecordAndIsAnnounced) {
  const RecordBytes before = MakeRecordBytes(9, 1, std::vector<std::uint8_t>(256, 1));
  StoreFile(9, before);
  EXPECT_EQ(HeldRecord(9), before) << "files are kept before the first identification";
  EXPECT_TRUE(notes_.Of(kDbNotifyFileRefreshed).empty()) << "but not announced";

  ASSERT_TRUE(Identify());
  // Stored a second time because the identification brought a new file manager, which does not
  // carry over what the earlier one held.
  StoreFile(9, before);
  // Kept across the next store. The new contents must go into a new record, so this one still has
  // to show bytes of 1 while the manager already gives out bytes of 2.
  const FlashFileRecordPtr shared = data_->GetFileMgr()->GetRecord(9);
  ASSERT_TRUE(shared);
  const RecordBytes after = MakeRecordBytes(9, 1, std::vector<std::uint8_t>(256, 2));
  StoreFile(9, after);
  EXPECT_EQ(HeldRecord(9), after);
  auto held = FileRecordBlock(shared.get());
  EXPECT_TRUE(std::equal(held.begin(), held.end(), before.begin(), before.end()))
      << "a record someone holds never changes under them";
  EXPECT_EQ(notes_.Of(kDbNotifyFileRefreshed), (std::vector<std::int32_t>{9, 9}));
}

// The status word has two sources: the directory decides bit 7, and the run-time file supplies the
// other bits. Neither update may wipe out the part that belongs to the other.
TEST_F(TargetDataMgrTest, RunTimeDataSetsTheStatusWordAndFeedsTheLogger) {
  ASSERT_TRUE(Identify());
  std::vector<std::vector<std::uint8_t>> directory(kDirectoryEntries, AbsentDirectoryEntry());
  directory[5] = DirectoryEntryOf(
      MakeRecordBytes(5, 1, std::vector<std::uint8_t>(22, 5), Persistence::kTemporary));
  std::vector<std::uint8_t> reply;
  for (const auto& e : directory) reply.insert(reply.end(), e.begin(), e.end());
  // Sets the program's own bit 7 through temporary file 5. The last expectation of this test
  // depends on it, as the instrument's word then has that bit clear.
  data_->StoreDirectory(reply, kDirectoryEntries);
  notes_.Clear();

  std::vector<std::uint8_t> payload(48, 0);
  platform::WriteLeFloat(payload, 8, 12.5f);
  platform::WriteLe32(payload, 44, 0x00010081);  // the instrument's status, its own bit 7 set
  for (int i = 0; i < 2; ++i) StoreFile(0, MakeRecordBytes(0, 1, payload));
  // The program's bit 7 (temporary files) stays; the rest is the instrument's.
  EXPECT_EQ(data_->StatusWord(), 0x00010081u);
  // The status notice comes before the file notice, so whoever reacts to the file finds the new
  // word in place. Both are repeated for the second reply even though the word is the same.
  EXPECT_EQ(notes_.All(),
            (std::vector<std::pair<std::uint32_t, std::int32_t>>{{kDbNotifyStatusWord, 0x00010081},
                                                                 {kDbNotifyFileRefreshed, 0},
                                                                 {kDbNotifyStatusWord, 0x00010081},
                                                                 {kDbNotifyFileRefreshed, 0}}));
  ASSERT_EQ(services_->runData.size(), 2u);
  EXPECT_EQ(services_->runData[0], payload);

  // Now the instrument sends 0x01 without bit 7. Joined with the program's 0x80 this gives 0x81,
  // and the old bit 0x10000 is gone because the instrument no longer reports it.
  platform::WriteLe32(payload, 44, 0x00000001);
  StoreFile(0, MakeRecordBytes(0, 1, payload));
  EXPECT_EQ(data_->StatusWord(), 0x00000081u);
}

TEST_F(TargetDataMgrTest, WhatIsNotStoredIsNotAnnouncedButTapsSeeIt) {
  ASSERT_TRUE(Identify());
  RecordingTap tap;
  // The tap is a local object registered by its address, so it has to be removed before the test
  // ends.
  data_->AddTap(&tap);
  const RecordBytes good = MakeRecordBytes(9, 1, std::vector<std::uint8_t>(256, 3));
  RecordBytes damaged = good;
  damaged[20] ^= 0x40;  // the check word no longer fits
  EXPECT_FALSE(StoreFile(9, damaged)) << "a garbled file counts as refused";
  EXPECT_TRUE(HeldRecord(9).empty());
  // Version 1 of file 4 is older than a second-generation manager keeps.
  EXPECT_FALSE(StoreFile(4, MakeRecordBytes(4, 1, std::vector<std::uint8_t>(60, 1))));
  EXPECT_TRUE(HeldRecord(4).empty());

  // While on hold the object counts as offline and keeps nothing, yet it still reports a sound
  // reply as accepted. The return value tells about the reply, not about storage.
  data_->SetHold(true);
  EXPECT_TRUE(data_->IsOffline());
  EXPECT_TRUE(StoreFile(9, good)) << "held on purpose: the reply itself was sound";
  EXPECT_TRUE(HeldRecord(9).empty());
  data_->SetHold(false);
  data_->RemoveTap(&tap);
  EXPECT_TRUE(StoreFile(9, good));

  // In order: the damaged file 9, the refused file 4 and the file 9 sent during the hold. The last
  // store came after the tap was removed and so is absent.
  EXPECT_EQ(tap.files, (std::vector<int>{9, 4, 9}));
  EXPECT_EQ(HeldRecord(9), good);
  EXPECT_EQ(notes_.Of(kDbNotifyFileRefreshed), (std::vector<std::int32_t>{9}));
  EXPECT_EQ(notes_.Of(kDbNotifyExchange), (std::vector<std::int32_t>{6, 6})) << "SetHold";
}

// A tap that hands its work to another thread and waits for it (as a recorder writing
// through a worker would) must find the data object free: taps run outside its locks.
TEST_F(TargetDataMgrTest, TapsRunWhileOtherThreadsReadTheData) {
  class ReadingTap : public ITargetDataTap {
   public:
    explicit ReadingTap(CTargetDataMgr& data) : data_(data) {}
    bool readsFinished = true;
    bool OnHistData(std::span<const float>) override { return ReadElsewhere(); }
    void OnFileData(int, std::span<const std::uint8_t>) override { ReadElsewhere(); }

   private:
    bool ReadElsewhere() {
      // The reads need a thread of their own: whether the calling thread could get in again would
      // say nothing about others. If a lock were held during the tap, this thread would be stuck
      // and the five seconds would run out.
      auto read = std::async(std::launch::async, [this] {
        data_.GetHistData(0);
        data_.GetUnitInfo();
        data_.GetBlock(1);
      });
      // Stays false once a read has failed, so a later success cannot hide it.
      readsFinished =
          readsFinished && read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
      return true;
    }
    CTargetDataMgr& data_;
  };
  ReadingTap tap(*data_);
  data_->AddTap(&tap);
  // Each of these two calls goes through one of the tap's two methods, so both the history path
  // and the file path are tried.
  data_->SetHistData(0, std::vector<float>{1, 2});
  StoreFile(9, MakeRecordBytes(9, 1, std::vector<std::uint8_t>(256, 3)));
  data_->RemoveTap(&tap);
  EXPECT_TRUE(tap.readsFinished);
}

TEST_F(TargetDataMgrTest, FileNewsWaitsUntilTheRegistryIsReady) {
  // The test wants the object's news while the registry is not ready. File 4 is stored before the
  // identification and files 9 and 5 after it, which separates news that is put off from news that
  // never arises.
  DbNotifySetReady(false);
  StoreFile(4, MakeRecordBytes(4, 2, std::vector<std::uint8_t>(40, 0)));
  ASSERT_TRUE(Identify());
  StoreFile(9, MakeRecordBytes(9, 1, std::vector<std::uint8_t>(256, 0)));
  StoreFile(5, MakeRecordBytes(5, 1, std::vector<std::uint8_t>(22, 0)));
  EXPECT_EQ(notes_.All(),
            (std::vector<std::pair<std::uint32_t, std::int32_t>>{{kDbNotifyUnitInfo, 0}}))
      << "unit information goes out at once; file news is held";
  DbNotifySetReady(true);
  // The held news comes out by file number and not by arrival: 9 was stored before 5.
  EXPECT_EQ(notes_.Of(kDbNotifyFileRefreshed), (std::vector<std::int32_t>{5, 9}))
      << "file 4 came before the unit was valid: never announced";
}

// --- keyed blocks ----------------------------------------------------------------------------

TEST_F(TargetDataMgrTest, KeyedBlocksGrowOrAreOverwrittenInFront) {
  using B = std::vector<std::uint8_t>;
  // The steps build on each other, so each starts from what the one before left and their order
  // must be kept.
  struct Step {
    B reply;
    B held;
  };
  const Step steps[] = {
      {{1, 2, 3}, {1, 2, 3}},        // new key: a copy
      {{9}, {9, 2, 3}},              // shorter: overwrites the front, keeps the rest
      {{}, {9, 2, 3}},               // nothing: unchanged
      {{4, 5, 6, 7}, {4, 5, 6, 7}},  // longer: replaces
  };
  for (const Step& step : steps) {
    data_->StoreBlock(2, step.reply);
    EXPECT_EQ(data_->GetBlock(2), step.held);
  }
  // An empty reply for an unknown key still creates a block, of length 0. That differs from key 3,
  // which was never sent and gives no block at all.
  data_->StoreBlock(7, {});
  EXPECT_EQ(data_->GetBlock(7), B{});
  EXPECT_FALSE(data_->GetBlock(3));
  // Each store is announced, even the empty one that left key 2 unchanged.
  EXPECT_EQ(notes_.Of(kDbNotifyKeyedBlock), (std::vector<std::int32_t>{2, 2, 2, 2, 7}));

  EXPECT_FALSE(data_->GetBlock2()) << "shorter than the 40 bytes of the PID block";
  // Four bytes longer than the PID block needs; the result must be the front of the stored bytes.
  B pid(44);
  for (std::size_t i = 0; i < pid.size(); ++i) pid[i] = static_cast<std::uint8_t>(i);
  data_->StoreBlock(2, pid);
  auto block = data_->GetBlock2();
  ASSERT_TRUE(block);
  EXPECT_TRUE(std::equal(block->begin(), block->end(), pid.begin()));
}

// --- history ---------------------------------------------------------------------------------

TEST_F(TargetDataMgrTest, HistoryScrollsThroughTheBuffer) {
  ASSERT_EQ(data_->HistCapacity(), 1000);
  std::vector<float> many(1500);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<float>(i);
  // 1500 values from sequence 40 meet room for 1000. Values 0 to 999 stay and the next request
  // starts at 40 + 1000 = 1040, the first value that was not kept.
  data_->SetHistData(40, many);
  HistDataSnapshot all = data_->GetHistData(0);
  EXPECT_EQ(all.values, 1000);
  EXPECT_EQ(all.fillCount, 1000);
  EXPECT_EQ(all.first.front(), 0.0f) << "an overlong reply fills the buffer with its first values";
  EXPECT_EQ(all.first.back(), 999.0f);
  EXPECT_EQ(data_->HistoryRequestWords().sequence, 1040);

  data_->ClearHistory();
  data_->SetHistData(10, std::vector<float>{1, 2, 3});
  data_->SetHistData(13, std::vector<float>{4, 5});
  // Six values are asked for and five are there. The newest stand at the end and the missing one
  // is a 0 in front, so fillCount is needed to tell it from a real zero.
  HistDataSnapshot tail = data_->GetHistData(6);
  EXPECT_EQ(tail.values, 6);
  EXPECT_EQ(tail.fillCount, 5);
  EXPECT_EQ(tail.first, (std::vector<float>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(tail.second, tail.first) << "without a filter the second channel is a copy";
  EXPECT_EQ(data_->HistoryRequestWords().sequence, 15);
  EXPECT_EQ(data_->GetHistData(2000).values, 1000);
  // 1500 + 3 + 2: the logger gets each reply whole, including the 500 values for which the buffer
  // had no room.
  EXPECT_EQ(services_->samples.size(), 1505u);
  EXPECT_EQ(notes_.Of(kDbNotifyHistory), (std::vector<std::int32_t>{0, 0, 0}));
}

// The filter works on what is already stored, so changing it changes the second channel without
// new data. The first channel is never altered.
TEST_F(TargetDataMgrTest, TheFilteredChannelIsAMovingAverageOfTheFilledPart) {
  data_->SetHistFilter(5);
  std::vector<float> values(20);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i + 1);
  // Value j is j + 1. With a width of 5, place 5 is the mean of 2, 3, 4, 5 and 6, which is 4, or j
  // - 1. Places 0 to 4 are left out of the check.
  data_->SetHistData(0, values);
  HistDataSnapshot h = data_->GetHistData(20);
  // From the sixth sample of the filled part on: the mean of it and the four before it.
  for (std::size_t j = 5; j < 20; ++j) EXPECT_FLOAT_EQ(h.second[j], static_cast<float>(j - 1)) << j;

  data_->SetHistFilter(1);
  EXPECT_EQ(data_->GetHistData(20).second, data_->GetHistData(20).first);

  std::vector<float> full(1000);
  for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<float>(i % 10);
  // Exactly fills the buffer and pushes the earlier twenty values out, so place 0 is the first
  // value of this reply.
  data_->SetHistData(20, full);
  data_->SetHistFilter(4);
  h = data_->GetHistData(0);
  EXPECT_FLOAT_EQ(h.second[4], (1 + 2 + 3 + 4) / 4.0f);
  EXPECT_FLOAT_EQ(h.second[999], (6 + 7 + 8 + 9) / 4.0f);
  // Place 3 would be 1.5 as the mean of 0, 1, 2 and 3. It stays 3 because, with a width of 4,
  // averaging begins at place 4.
  EXPECT_FLOAT_EQ(h.second[3], 3.0f) << "the first entries keep what they had";
}

TEST_F(TargetDataMgrTest, KindSevenHistoryIsTwoInterleavedChannels) {
  // The display-quantity code in file 6 chooses how history replies are split, so it must be set
  // before the data arrives.
  data_->SetRecord(6, FileRecordFromBytes(MakeRecordBytes(6, 1, SysConfigPayload(7))));
  // Seven values make three pairs; the odd 99 is left out. The sequence moves on by the six values
  // used, 100 + 6 = 106, and not by the three pairs.
  data_->SetHistData(100, std::vector<float>{1, -1, 2, -2, 3, -3, 99});
  HistDataSnapshot h = data_->GetHistData(3);
  EXPECT_EQ(h.kind, 7);
  EXPECT_EQ(h.fillCount, 3);
  EXPECT_EQ(h.first, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(h.second, (std::vector<float>{-1, -2, -3}));
  EXPECT_EQ(data_->HistoryRequestWords().sequence, 106);
  EXPECT_EQ(data_->HistoryRequestWords().kind, 7);
}

// Both ways of dropping history come after the tap has seen it: 2 vetoed values and 1 on hold make
// 3, while the buffer, the logger and the notices stay empty.
TEST_F(TargetDataMgrTest, HistoryIsDroppedOnVetoOrHold) {
  RecordingTap tap;
  data_->AddTap(&tap);
  tap.vetoHistory = true;
  data_->SetHistData(0, std::vector<float>{1, 2});
  tap.vetoHistory = false;
  data_->SetHold(true);
  data_->SetHistData(0, std::vector<float>{3});
  data_->SetHold(false);
  data_->RemoveTap(&tap);
  EXPECT_EQ(tap.historyValues, 3u);
  EXPECT_EQ(data_->GetHistData(0).fillCount, 0);
  EXPECT_TRUE(services_->samples.empty());
  EXPECT_TRUE(notes_.Of(kDbNotifyHistory).empty());
}

TEST_F(TargetDataMgrTest, HistoryTracesItsLinesWhenASinkListens) {
  struct Sink : Logging::Details::LogSync {
    Sink() : LogSync(Logging::Info) {}
    void Write(int, const char* text, std::size_t length) override {
      lines.emplace_back(text, length);
    }
    std::vector<std::string> lines;
  } sink;
  // The sink is a local object, so logging has to be detached from it before the test ends. That
  // happens before the checks, and lines logged later are not counted.
  Logging::SetLogObject(&sink);
  data_->SetHistData(0, std::vector<float>{1, 2, 3});
  data_->GetHistData(10);
  Logging::SetLogObject(nullptr);
  const char* expected[] = {"SetHistData:3\n", "SetHistData: Data Copied in the buffer\n",
                            "SetHistData: Notification sent\n",
                            "MaxDataSize = 10 HistBufSize = 1000\n"};
  // Must stop the test on a wrong count, since the loop below reads four lines by index.
  ASSERT_EQ(sink.lines.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(sink.lines[i].ends_with(std::string(" {QL } [Info] ") + expected[i]))
        << sink.lines[i];
  }
}

// --- A/D waveform ----------------------------------------------------------------------------

TEST_F(TargetDataMgrTest, WaveformsByTheirSelector) {
  const std::vector<std::int16_t> words = {100, -200, 300, 400, 500, 600, 700, 800};
  // The low nibble of the selector is 0, which means upstream. The other side is filled with zeros
  // to the same length, so the two always match in count.
  data_->SetA2dData(0x0010, 0x0FFF, words);  // upstream (coarse bit above the low nibble)
  A2dRecord a = data_->GetA2dData();
  EXPECT_EQ(a.count, 8);
  EXPECT_EQ(a.upstream, words);
  EXPECT_EQ(a.downstream, std::vector<std::int16_t>(8, 0));
  EXPECT_EQ(a.captureStart, 0xFFF);
  EXPECT_EQ(a.clockCode, 0);

  data_->SetA2dData(1, 0, words);
  EXPECT_EQ(data_->GetA2dData().downstream, words);
  EXPECT_EQ(data_->GetA2dData().upstream, words) << "same length: the other side stays";

  // Byte pairs: upstream in the low byte, downstream in the high byte, signed, times 16.
  const std::vector<std::int16_t> pairs = {static_cast<std::int16_t>(0x01FF),
                                           static_cast<std::int16_t>(0x807F)};
  // The second word carries two things: 0x3123 is clock code 3 in the top four bits and capture
  // start 0x123 in the lower twelve.
  data_->SetA2dData(2, 0x3123, pairs);
  a = data_->GetA2dData();
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(a.clockCode, 3);
  EXPECT_EQ(a.captureStart, 0x123);
  // 0x01FF has 0xFF below, which is -1 and gives -16, and 0x01 above, which gives 16. 0x807F has
  // 0x7F below, 127 times 16, and 0x80 above, which is -128 times 16.
  EXPECT_EQ(a.upstream, (std::vector<std::int16_t>{-16, 127 * 16}));
  EXPECT_EQ(a.downstream, (std::vector<std::int16_t>{16, -128 * 16}));

  // An empty reply and one during a hold both leave the last waveform alone and announce nothing,
  // so the count stays 2 and there are three notices.
  data_->SetA2dData(0, 0, {});
  data_->SetHold(true);
  data_->SetA2dData(0, 0, words);
  EXPECT_EQ(data_->GetA2dData().count, 2);
  EXPECT_EQ(notes_.Of(kDbNotifyAdWaveform), (std::vector<std::int32_t>{0, 0, 0}));
}

// --- registers, texts and values -------------------------------------------------------------

TEST_F(TargetDataMgrTest, RegisterAndCoilWritesGoThroughTheirImages) {
  EXPECT_FALSE(data_->WriteHoldingRegister(5, 1)) << "no worker: nothing is sent";
  StartIdleWorker();
  EXPECT_FALSE(data_->WriteHoldingRegister(128, 1)) << "outside the image";
  EXPECT_FALSE(data_->WriteCoil(200, true));
  // Values without repeated digits, so that swapped bytes in the request would show.
  ASSERT_TRUE(data_->WriteHoldingRegister(117, 0xBEEF));
  ASSERT_TRUE(data_->WriteCoil(15, true));
  const std::vector<ScanItemPtr> queued = TakeQueued();
  ASSERT_EQ(queued.size(), 2u);
  const std::vector<std::vector<std::uint8_t>> requests = {{127, 0x06, 0x00, 117, 0xBE, 0xEF},
                                                           {127, 0x05, 0x00, 15, 0xFF, 0x00}};
  // Set before the requests are built, whose first byte must be this address. After it come the
  // function, the register and the value, high byte first; a coil that is on is sent as 0xFF00.
  GetSysSettings().comPortAddress = 127;
  for (std::size_t i = 0; i < queued.size(); ++i) {
    std::vector<std::uint8_t> buffer(64);
    const int n = queued[i]->BuildRequest(buffer);
    ASSERT_EQ(n, 6);
    buffer.resize(6);
    EXPECT_EQ(buffer, requests[i]);
  }
  EXPECT_EQ(data_->GetRegisterBlock(kCoilWriteBlock)->Get(15), 0xFF00);
  // Reading outside the image gives 0, whereas writing outside it is refused with false.
  EXPECT_EQ(data_->ReadHoldingRegister(500), 0);
}

TEST_F(TargetDataMgrTest, TextsComeFromTheSystemConfiguration) {
  // Without file 6 each text is a placeholder, the same one that the unknown code 9 gets below.
  EXPECT_EQ(data_->GetDisplayQuantityText(), "???");
  EXPECT_EQ(data_->GetFlowUnitText(), "???");
  EXPECT_EQ(data_->GetTotalUnitText(), "???");
  const std::pair<std::uint16_t, const char*> quantities[] = {
      {0, "NotFilt DeltaT (ns)"},
      {1, "Filt DeltaT (ns)"},
      {2, "Flow Rate(ml/min)"},
      {3, "Travel Time (us)"},
      {4, "Speed of Sound (FPS)"},
      {5, "SigStr (%)"},
      {6, "Max A/D value"},
      {7, "DeltaT (ns)"},
      {8, "Prefilter Flow Rate(ml/min)"},
      {9, "???"},
  };
  for (const auto& [code, text] : quantities) {
    data_->SetRecord(6, FileRecordFromBytes(MakeRecordBytes(6, 1, SysConfigPayload(code))));
    EXPECT_EQ(data_->GetDisplayQuantityText(), text) << code;
  }
  // 8-bit texts are shown as Windows-1252; a field of 20 characters without its zero ends
  // at the field.
  data_->SetRecord(6, FileRecordFromBytes(MakeRecordBytes(
                          6, 1, SysConfigPayload(2, "\xB5l/s", std::string(20, 'g')))));
  // The single byte 0xB5 is the micro sign in Windows-1252 and becomes the two bytes 0xC2 0xB5 in
  // UTF-8.
  EXPECT_EQ(data_->GetFlowUnitText(), "\xC2\xB5l/s");
  EXPECT_EQ(data_->GetFlowUnitText("[%s]"), "[\xC2\xB5l/s]");
  EXPECT_EQ(data_->GetTotalUnitText(), std::string(20, 'g'));
}

TEST_F(TargetDataMgrTest, AuxiliaryValuesComeFromFileFour) {
  EXPECT_EQ(data_->GetAuxSum(), 0.0f);
  EXPECT_EQ(data_->GetAuxValue(), 0.0f);
  std::vector<std::uint8_t> aux(40, 0);
  platform::WriteLeFloat(aux, 12, 2.5f);
  platform::WriteLeFloat(aux, 16, 1.25f);
  platform::WriteLeFloat(aux, 20, 0.5f);
  data_->SetRecord(4, FileRecordFromBytes(MakeRecordBytes(4, 2, aux)));
  EXPECT_EQ(data_->GetAuxValue(), 2.5f);
  // The sum takes the floats at 16 and 20, 1.25 + 0.5 = 1.75. The 2.5 at offset 12 is the separate
  // value and is not part of it.
  EXPECT_EQ(data_->GetAuxSum(), 1.75f);
  // A version-1 record in a manager of the newer layout cannot be read: 0, not an error.
  data_->SetRecord(4, FileRecordFromBytes(MakeRecordBytes(4, 1, std::vector<std::uint8_t>(60, 1))));
  EXPECT_EQ(data_->GetAuxSum(), 0.0f);
}

// The object makes itself known while it lives and withdraws on destruction, so both lookups must
// give null afterwards. TearDown resets the pointer again, which does nothing on an empty one.
TEST_F(TargetDataMgrTest, TheObjectIsFoundAndMarksTheProgramAsRunning) {
  EXPECT_EQ(GetTargetDataMgr(), data_.get());
  EXPECT_EQ(GetTargetDataSink(), data_.get());
  platform::SharedMemory marker;
  // Opens the marker by its name, as another program would, so the test sees the shared memory
  // itself and not the object's own view of it.
  ASSERT_EQ(marker.Open(kRunningMarkerName, kRunningMarkerBytes), ERROR_SUCCESS);
  EXPECT_EQ(ReadRunningMarkerValue(marker.Data()), 1234.0);
  data_.reset();
  EXPECT_EQ(GetTargetDataMgr(), nullptr);
  EXPECT_EQ(GetTargetDataSink(), nullptr);
}

}  // namespace
