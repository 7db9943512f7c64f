#include "comm/modbus_thread.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "comm/quorin_protocol.h"
#include "comm/scan_item_quorin.h"
#include "comm/serial_monitor.h"
#include "support/link_test_support.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/sys_settings.h"

using namespace quorin;

namespace {

const Bytes kIdentifyRequest = WithCrc({127, 0x65, 0x7F, 0x00});

std::uint16_t CommandOf(const Bytes& frame) {
  return frame.size() > 2 ? MakeCommand(frame[1], frame[2]) : 0;
}

FakeReply UnitInfoReply() { return FakeReply::Of(QuorinFrame(127, kCmdIdentify, Bytes(52, 0))); }

class ModbusThreadTest : public ::testing::Test {
 protected:
  ModbusThreadTest() : sinkScope_(&sink_), transport_(std::make_shared<FakeTransport>(&clock_)) {}
  ~ModbusThreadTest() override { worker_.reset(); }

  enum class Port { kOpened, kLeftClosed };
  // A worker on the fake; answers: identification accepted, `handler` for the rest.
  void Start(std::function<FakeReply(const Bytes&)> handler = nullptr, Port port = Port::kOpened) {
    transport_->SetResponder([handler](const Bytes& request) {
      if (CommandOf(request) == kCmdIdentify) return UnitInfoReply();
      return handler ? handler(request) : FakeReply::Silence();
    });
    worker_ = std::make_unique<CModbusThread>(transport_, MicrosecondClock(clock_));
    if (port == Port::kOpened) worker_->Open(3, 19200);
  }

  int WritesOf(std::uint16_t command) const {
    int n = 0;
    for (const Bytes& w : transport_->Writes()) n += CommandOf(w) == command;
    return n;
  }

  // Lets a second pass on the worker's clock and waits until the worker has looked at its
  // queue twice since: whatever it would still send by then, it has sent.
  void LetASecondPass() {
    const std::uint64_t passes = worker_->IdlePasses();
    clock_.Advance(1'000'000);
    ASSERT_TRUE(WaitFor([&] {
      worker_->Wake();
      return worker_->IdlePasses() >= passes + 2;
    }));
  }

  // Moves the worker's clock on by `micros` once a caller waits in SubmitAndWait. It runs on
  // a thread of its own: the caller's thread is blocked in the wait.
  std::jthread AdvanceWhenSubmitWaits(std::int64_t micros) {
    const std::uint64_t waits = worker_->SubmitWaits();
    return std::jthread([this, waits, micros] {
      if (!WaitFor([&] { return worker_->SubmitWaits() > waits; })) return;
      clock_.Advance(micros);
      worker_->Wake();
    });
  }

  bool Settled(const ScanItemPtr& item) const {
    return !item->IsInWorker() &&
           (item->State() == kScanItemDone || item->State() == kScanItemFailed);
  }

  platform::ManualClock clock_;
  RecordingSink sink_;
  SinkScope sinkScope_;
  ExchangeRecorder exchanges_;
  std::shared_ptr<FakeTransport> transport_;
  std::unique_ptr<CModbusThread> worker_;
};

TEST_F(ModbusThreadTest, WithoutAPortOrWhilePausedItReportsOfflineAndSendsNothing) {
  Start(nullptr, Port::kLeftClosed);
  EXPECT_TRUE(worker_->IsDisconnected());
  ASSERT_TRUE(WaitFor([&] { return exchanges_.Count(kExchangeOffline) >= 2; }));
  worker_->Open(3, 19200);
  EXPECT_FALSE(worker_->IsDisconnected());
  worker_->SetPolling(kPollingPaused);
  EXPECT_TRUE(worker_->IsDisconnected());
  const auto writesBefore = transport_->Writes().size();
  worker_->EnqueueCommand(kCmdReadDirectory, 0, 0);
  const int offline = exchanges_.Count(kExchangeOffline);
  ASSERT_TRUE(WaitFor([&] { return exchanges_.Count(kExchangeOffline) > offline; }));
  EXPECT_EQ(transport_->Writes().size(), writesBefore);
}

TEST_F(ModbusThreadTest, AttemptsPerItemFollowTheRetryCount) {
  struct Case {
    bool cyclic;
    int retry;
    int attempts;
  } cases[] = {{false, 0, 4}, {false, 2, 6}, {false, 20, 19}, {true, 0, 1}, {true, 2, 3}};
  for (const Case& c : cases) {
    transport_ = std::make_shared<FakeTransport>(&clock_);
    ScanItemPtr item = MakeScanItem<ScanItemQuorin>(127, kCmdReadFile, 1, 6);
    item->SetRetryCount(c.retry);
    // Picked once: the first attempt switches the cyclic item off for later passes.
    Start([item](const Bytes&) {
      item->SetActive(false);
      return FakeReply::Silence();
    });
    if (c.cyclic)
      worker_->AddCyclic(item);
    else
      worker_->Enqueue(item, QueuePriority::kNormal);
    ASSERT_TRUE(WaitFor([&] { return Settled(item); }));
    LetASecondPass();  // no attempt comes later
    EXPECT_EQ(WritesOf(kCmdReadFile), c.attempts) << "cyclic " << c.cyclic << " retry " << c.retry;
    EXPECT_EQ(item->State(), kScanItemFailed);
    worker_.reset();
  }
}

TEST_F(ModbusThreadTest, AfterThreeFailuresOnlyTheIdentificationGoesOutUntilOneIsAccepted) {
  Start([](const Bytes& request) {
    if (CommandOf(request) == kCmdReadDirectory)
      return FakeReply::Of(QuorinFrame(127, kCmdReadDirectory, {}));
    return FakeReply::Silence();
  });
  worker_->SetPolling(kPollingPaused);
  ScanItemPtr failing = worker_->EnqueueCommand(kCmdReadFile, 0, 4);
  ScanItemPtr next = worker_->EnqueueCommand(kCmdReadDirectory, 0, 0);
  worker_->SetPolling(kPollingRun);
  ASSERT_TRUE(WaitFor([&] { return Settled(next); }));
  std::vector<std::uint16_t> commands;
  for (const Bytes& w : transport_->Writes()) commands.push_back(CommandOf(w));
  EXPECT_EQ(commands, (std::vector<std::uint16_t>{kCmdReadFile, kCmdReadFile, kCmdReadFile,
                                                  kCmdReadFile, kCmdIdentify, kCmdReadDirectory}));
  EXPECT_EQ(transport_->Writes()[4], kIdentifyRequest);
  EXPECT_EQ(worker_->ConsecutiveErrors(), 0);
  // time-outs, then the accepted identification and directory
  EXPECT_EQ(exchanges_.Count(kExchangeTimeout), 4);
  EXPECT_GE(exchanges_.Count(kExchangeAccepted), 2);
}

// Exactly three failed exchanges in a row, each by an item of its own, make the worker
// identify the instrument before it takes the next item; two do not.
TEST_F(ModbusThreadTest, TheThirdFailureInARowAndNotTheSecondBringsTheIdentification) {
  struct Case {
    int failures;
    std::vector<std::uint16_t> commands;
  } cases[] = {
      {2, {kCmdReadFile, kCmdReadFile, kCmdReadDirectory}},
      {3, {kCmdReadFile, kCmdReadFile, kCmdReadFile, kCmdIdentify, kCmdReadDirectory}},
  };
  for (const Case& c : cases) {
    transport_ = std::make_shared<FakeTransport>(&clock_);
    Start([](const Bytes& request) {
      if (CommandOf(request) == kCmdReadDirectory)
        return FakeReply::Of(QuorinFrame(127, kCmdReadDirectory, {}));
      return FakeReply::Silence();
    });
    worker_->SetPolling(kPollingPaused);
    for (int i = 0; i < c.failures; ++i) {
      ScanItemPtr failing = MakeScanItem<ScanItemQuorin>(127, kCmdReadFile, 0, 4);
      failing->SetRetryCount(-3);  // one attempt
      worker_->Enqueue(failing, QueuePriority::kNormal);
    }
    ScanItemPtr next = worker_->EnqueueCommand(kCmdReadDirectory, 0, 0);
    worker_->SetPolling(kPollingRun);
    ASSERT_TRUE(WaitFor([&] { return Settled(next); }));
    std::vector<std::uint16_t> commands;
    for (const Bytes& w : transport_->Writes()) commands.push_back(CommandOf(w));
    EXPECT_EQ(commands, c.commands) << c.failures << " failures";
    worker_.reset();
  }
}

TEST_F(ModbusThreadTest, EachOutcomeIsReported) {
  Bytes badCrc = QuorinFrame(127, kCmdReadFile, {});
  badCrc.back() ^= 1;
  struct Case {
    FakeReply reply;
    std::int32_t outcome;
  } cases[] = {
      {FakeReply::Of(QuorinFrame(127, kCmdReadDirectory, {})), kExchangeAccepted},
      {FakeReply::Of(badCrc), kExchangeCrcError},
      {FakeReply::Of(WithCrc({127, 0xE6, 0x02})), kExchangeRefused},
  };
  for (const Case& c : cases) {
    transport_ = std::make_shared<FakeTransport>(&clock_);
    FakeReply reply = c.reply;
    Start([reply](const Bytes&) { return reply; });
    ExchangeRecorder recorder;
    ScanItemPtr item = MakeScanItem<ScanItemQuorin>(127, kCmdReadDirectory, 0, 0);
    item->SetRetryCount(-3);  // one attempt
    worker_->Enqueue(item, QueuePriority::kHigh);
    ASSERT_TRUE(WaitFor([&] { return Settled(item); }));
    std::vector<std::int32_t> values = recorder.Values();
    std::erase(values, kExchangeOffline);  // from before the port was open
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values[0], c.outcome);
    // A refused reply was still a reply: the item is done.
    EXPECT_EQ(item->State(), c.outcome == kExchangeCrcError ? kScanItemFailed : kScanItemDone);
    worker_.reset();
  }
}

TEST_F(ModbusThreadTest, SingleStepRunsOneAttemptOfOneItem) {
  Start();
  worker_->SetPolling(kPollingPaused);
  ScanItemPtr first = worker_->EnqueueCommand(kCmdReadFile, 0, 5);
  ScanItemPtr second = worker_->EnqueueCommand(kCmdReadFile, 0, 6);
  std::int32_t enabled = -1;
  worker_->get_ScanEnable(&enabled);
  EXPECT_EQ(enabled, 0);
  worker_->ScanStep();
  ASSERT_TRUE(WaitFor([&] { return Settled(first); }));
  EXPECT_EQ(worker_->Polling(), kPollingPaused);
  LetASecondPass();
  EXPECT_EQ(transport_->Writes().size(), 1u);
  EXPECT_EQ(second->State(), kScanItemQueued);
  worker_->put_ScanEnable(1);
  ASSERT_TRUE(WaitFor([&] { return Settled(second); }));
  EXPECT_EQ(worker_->get_ScanEnable(nullptr), E_POINTER);
}

TEST_F(ModbusThreadTest, RestartQueuesIdentificationAndDirectoryAndIsNotCounted) {
  Start(
      [](const Bytes& request) { return FakeReply::Of(QuorinFrame(127, CommandOf(request), {})); });
  ScanItemPtr restart = worker_->EnqueueCommand(kCmdRestart, 0, kRestartGuard);
  ASSERT_TRUE(WaitFor([&] { return WritesOf(kCmdReadDirectory) == 1; }));
  std::vector<std::uint16_t> commands;
  for (const Bytes& w : transport_->Writes()) commands.push_back(CommandOf(w));
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands[commands.size() - 3], kCmdRestart);
  EXPECT_EQ(commands[commands.size() - 2], kCmdIdentify);
  EXPECT_EQ(commands.back(), kCmdReadDirectory);
  EXPECT_EQ(restart->State(), kScanItemDone);
  // The restart and the two exchanges after it went uncounted; one more will be.
  CommStatistics stats;
  ASSERT_TRUE(worker_->GetStatistics(&stats));
  EXPECT_EQ(stats.messagesReceived, 3);
  EXPECT_EQ(worker_->Link()->SuppressCount(), 1);
}

TEST_F(ModbusThreadTest, ItemWithNothingToSendIsDoneWithoutTraffic) {
  Start();
  ScanItemPtr write = worker_->EnqueueCommand(kCmdWriteFile, 0, 6);  // no file to write
  ASSERT_TRUE(WaitFor([&] { return Settled(write); }));
  EXPECT_EQ(write->State(), kScanItemDone);
  EXPECT_EQ(transport_->Writes().size(), 0u);
}

TEST_F(ModbusThreadTest, SubmitAndWaitGivesUpCleanly) {
  Start(
      [](const Bytes& request) { return FakeReply::Of(QuorinFrame(127, CommandOf(request), {})); });
  ScanItemPtr ok = MakeScanItem<ScanItemQuorin>(127, kCmdReadDirectory, 0, 0);
  EXPECT_TRUE(worker_->SubmitAndWait(ok, 1000));

  // Paused: the wait runs out, and the item is taken off the queue for good.
  worker_->SetPolling(kPollingPaused);
  ScanItemPtr given = MakeScanItem<ScanItemQuorin>(127, kCmdEraseFlash, 0, 0);
  {
    std::jthread clock = AdvanceWhenSubmitWaits(100'000);
    EXPECT_FALSE(worker_->SubmitAndWait(given, 100));
  }
  EXPECT_EQ(worker_->Queue().PendingCount(), 0);
  EXPECT_EQ(given->State(), kScanItemFailed);
  EXPECT_FALSE(worker_->SubmitAndWait(given, 20));  // below one step: no wait at all
  EXPECT_EQ(worker_->Queue().PendingCount(), 0);
  worker_->SetPolling(kPollingRun);
  LetASecondPass();
  EXPECT_EQ(WritesOf(kCmdEraseFlash), 0);
}

TEST_F(ModbusThreadTest, ASubmissionRepeatedWhileTheItemRunsDoesNotRunItTwice) {
  std::atomic<int> calls{0};
  std::atomic<bool> firstWaitOver{false};
  ScanItemPtr erase = MakeScanItem<ScanItemQuorin>(127, kCmdEraseFlash, 0, 0);
  Start([&](const Bytes& request) {
    if (CommandOf(request) != kCmdEraseFlash) return FakeReply::Silence();
    if (calls.fetch_add(1) == 0) {
      // A slow first attempt: the first wait runs out during it, and the item is submitted
      // again before it ends.
      clock_.Advance(250'000);
      worker_->Wake();
      WaitFor([&] { return firstWaitOver.load() && !erase->IsAbandoned(); });
      return FakeReply::Silence();
    }
    return FakeReply::Of(QuorinFrame(127, kCmdEraseFlash, {}));
  });
  EXPECT_FALSE(worker_->SubmitAndWait(erase, 100));  // gives up during the first attempt
  firstWaitOver = true;
  // The running item answers, once the silent attempt's reads (six read time-outs on the
  // fake line's clock) are through.
  EXPECT_TRUE(worker_->SubmitAndWait(erase, 20'000));
  LetASecondPass();
  EXPECT_EQ(WritesOf(kCmdEraseFlash), 2);
  EXPECT_EQ(worker_->Queue().PendingCount(), 0);
}

TEST_F(ModbusThreadTest, AbandonedItemIsNotRetried) {
  ScanItemPtr erase = MakeScanItem<ScanItemQuorin>(127, kCmdEraseFlash, 0, 0);
  Start([&](const Bytes& request) {
    if (CommandOf(request) == kCmdEraseFlash) {
      // A slow attempt: the wait runs out during it.
      clock_.Advance(150'000);
      worker_->Wake();
      WaitFor([&] { return erase->IsAbandoned(); });
    }
    return FakeReply::Silence();
  });
  EXPECT_FALSE(worker_->SubmitAndWait(erase, 50));
  ASSERT_TRUE(WaitFor([&] { return Settled(erase); }));
  EXPECT_EQ(WritesOf(kCmdEraseFlash), 1);
}

TEST_F(ModbusThreadTest, ManyFailuresOrAFailedSendStartAReconnectWithTheIdentification) {
  transport_->SetResponder([](const Bytes&) { return FakeReply::Silence(); });
  worker_ = std::make_unique<CModbusThread>(transport_, MicrosecondClock(clock_));
  worker_->Open(3, 19200);
  worker_->EnqueueCommand(kCmdReadFile, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !transport_->Probes().empty(); }));
  EXPECT_GT(worker_->ConsecutiveErrors(), CModbusThread::kReconnectAfterErrors);
  EXPECT_EQ(transport_->Probes()[0], kIdentifyRequest);
  worker_.reset();

  transport_ = std::make_shared<FakeTransport>(&clock_);
  transport_->failWrites = true;
  worker_ = std::make_unique<CModbusThread>(transport_, MicrosecondClock(clock_));
  worker_->Open(3, 19200);
  worker_->EnqueueCommand(kCmdReadFile, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !transport_->Probes().empty(); }));
  EXPECT_EQ(transport_->WriteCallsAtProbes()[0], 1);  // at once after the failed send
}

TEST_F(ModbusThreadTest, PortIsReopenedOnlyAfterTheRunningExchangeEnded) {
  std::atomic<bool> inExchange{false};
  std::atomic<bool> openedDuringExchange{false};
  Start([&](const Bytes& request) {
    if (CommandOf(request) == kCmdReadFile) {
      inExchange = true;
      // The exchange lasts until Open has waited for the port at least once (it repeats
      // its abort of the read after each slice of the wait).
      WaitFor([&] { return transport_->AbortCount() >= 2; });
      inExchange = false;
    }
    return FakeReply::Silence();
  });
  transport_->onOpen = [&] { openedDuringExchange = openedDuringExchange || inExchange; };
  ScanItemPtr item = worker_->EnqueueCommand(kCmdReadFile, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return inExchange.load(); }));
  const int opens = transport_->OpenCount();
  EXPECT_TRUE(worker_->Open(4, 19200));
  EXPECT_EQ(transport_->OpenCount(), opens + 1);
  EXPECT_FALSE(openedDuringExchange.load());
  EXPECT_EQ(worker_->Polling(), kPollingRun);
  EXPECT_EQ(transport_->GetPort(), 4);
}

TEST_F(ModbusThreadTest, FailedOpenAsksForAnotherPortAndTriesTheChosenOne) {
  auto prompt = std::make_shared<ScriptedPrompt>(IDNO);
  prompt->Answer({IDYES});
  PromptServiceScope promptScope(prompt);
  int setups = 0;
  CModbusThread::SetCommSetupRunner([&] {
    GetSysSettings().comPort = 8;  // what the operator chose and saved
    ++setups;
    return true;
  });
  transport_->openResult = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  transport_->onOpen = [&] {
    if (transport_->OpenCount() == 1) transport_->openResult = 1;  // the second port opens
  };
  Start(nullptr, Port::kLeftClosed);
  EXPECT_TRUE(worker_->Open(3, 19200));
  ASSERT_EQ(prompt->AskedCount(), 1u);
  EXPECT_EQ(prompt->Asked()[0].text,
            "Unable to open serial port 'COM3'. Do you want to select another port?");
  EXPECT_EQ(prompt->Asked()[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(setups, 1);
  EXPECT_EQ(transport_->GetPort(), 8);
  EXPECT_TRUE(transport_->IsOpen());

  // No: the port stays closed, and Open still returns true.
  transport_->openResult = E_FAIL;
  transport_->onOpen = nullptr;
  EXPECT_TRUE(worker_->Open(3, 19200));
  EXPECT_EQ(prompt->AskedCount(), 2u);
  EXPECT_TRUE(worker_->IsDisconnected());
  CModbusThread::SetCommSetupRunner(nullptr);
}

TEST_F(ModbusThreadTest, RemoteControlInterfaceAndAbsentMonitor) {
  Start();
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(worker_->QueryInterface(IScanRemoteControl::Iid, &out), S_OK);
  EXPECT_EQ(out, static_cast<IScanRemoteControl*>(worker_.get()));
  EXPECT_EQ(worker_->QueryInterface(IMonitorWindow2::Iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(worker_->AddRef(), 2u);
  EXPECT_EQ(worker_->Release(), 1u);
  EXPECT_EQ(CModbusThread::Instance(), worker_.get());

  // No monitor library: creating it fails, and the monitor is then not offered.
  EXPECT_TRUE(IsSerialMonitorAvailable());
  ShowSerialMonitor(true);
  EXPECT_FALSE(IsSerialMonitorAvailable());
  EXPECT_FALSE(IsSerialMonitorShown());
  // Traffic goes on without it.
  ScanItemPtr item = worker_->EnqueueCommand(kCmdIdentify, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return Settled(item); }));
}

}  // namespace
