// The link against the simulated instrument on a pseudo-terminal, through the real serial
// port: CAsyncModbus, CModbusBinary and the worker, with the replies recorded by a sink.
#include <chrono>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "comm/async.h"
#include "comm/crc16.h"
#include "comm/modbus_thread.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_quorin.h"
#include "platform/tests/support/temp_dir.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"
#include "support/link_test_support.h"

using namespace quorin;

namespace {

constexpr int kSimPort = 41;

// A fault for one directory request.
sim::Fault Fault(sim::FaultKind kind, std::int64_t micros = 0, int pieces = 2) {
  sim::Fault fault;
  fault.kind = kind;
  fault.command = kCmdReadDirectory;
  fault.micros = micros;
  fault.pieces = pieces;
  return fault;
}

// A port map that knows only the registry's entries, so nothing probes the machine's own
// serial ports.
platform::ComPortMap IsolatedPortMap(const TempDir& dir) {
  platform::ComPortMap::Roots roots;
  roots.dev = dir / "dev";
  roots.sysClassTty = dir / "sys";
  return platform::ComPortMap(roots);
}

class LinkEndToEnd : public ::testing::Test {
 protected:
  LinkEndToEnd() : sinkScope_(&sink_) {
    sim::SimulatorOptions options;
    options.baudRate = 115200;
    sim_ = std::make_unique<sim::PtySimulator>(sim::InstrumentConfig{}, options);
    sim::RegisterComPort(kSimPort, sim_->DevicePath());
    transport_ = std::make_shared<CAsyncModbus>(IsolatedPortMap(dir_));
    worker_ = std::make_unique<CModbusThread>(transport_);
    worker_->Open(kSimPort, 115200);
  }
  ~LinkEndToEnd() override {
    worker_.reset();
    sim_->Stop();
    sim::UnregisterComPort(kSimPort);
  }

  bool Run(std::uint16_t command, std::uint32_t argument, int timeoutMs = 3000) {
    ScanItemPtr item = MakeScanItem<ScanItemQuorin>(kConfiguredAddress, command, 0, argument);
    return worker_->SubmitAndWait(item, timeoutMs);
  }
  CommStatistics Stats() {
    CommStatistics s;
    worker_->GetStatistics(&s);
    return s;
  }

  TempDir dir_{"link-e2e"};
  RecordingSink sink_;
  SinkScope sinkScope_;
  ExchangeRecorder exchanges_;
  std::unique_ptr<sim::PtySimulator> sim_;
  std::shared_ptr<CAsyncModbus> transport_;
  std::unique_ptr<CModbusThread> worker_;
};

TEST_F(LinkEndToEnd, IdentificationDirectoryAndFileReadThroughTheWorker) {
  ASSERT_TRUE(Run(kCmdIdentify, 0));
  ASSERT_TRUE(Run(kCmdReadDirectory, 0));
  ASSERT_TRUE(Run(kCmdReadFile, 10));
  ASSERT_TRUE(Run(kCmdReadFile, 6));
  const auto calls = sink_.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].what, "unit");
  EXPECT_EQ(calls[0].bytes, sim_->instrument().UnitInfoBytes());
  EXPECT_EQ(calls[1].what, "dir");
  EXPECT_EQ(calls[1].count, kDirectoryEntries);
  // The entries of the files that do not change while the instrument runs.
  const Bytes directory = sim_->instrument().Directory();
  EXPECT_EQ(Bytes(calls[1].bytes.begin() + 32, calls[1].bytes.end()),
            Bytes(directory.begin() + 32, directory.end()));
  EXPECT_EQ(calls[2].what, "file");
  EXPECT_EQ(calls[2].key, 10);
  EXPECT_EQ(calls[2].bytes, *sim_->instrument().File(10));
  EXPECT_EQ(Crc16(calls[3].bytes.data(), calls[3].bytes.size()), 0);
  EXPECT_EQ(transport_->GetPort(), kSimPort);
  EXPECT_EQ(Stats().port, kSimPort);
}

TEST_F(LinkEndToEnd, FramesAreAtLeastTenMillisecondsApartOnTheLine) {
  sim_->ClearTraffic();
  const std::size_t before = sim_->RequestCount();
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(Run(i % 2 ? kCmdReadFile : kCmdIdentify, 0));
  // The simulator records an exchange just after its reply went out: wait for the last one.
  ASSERT_TRUE(sim_->WaitForRequests(before + 6, std::chrono::seconds(2)));
  const auto traffic = sim_->Traffic();
  ASSERT_EQ(traffic.size(), 6u);
  // The simulator dates a request's start one byte's wire time (87 us at 115200 baud) before
  // its first byte arrived: on a pseudo-terminal the bytes come at once, so allow that much.
  constexpr std::int64_t kOneByteAt115200 = (10 * 1'000'000 + 115200 - 1) / 115200;
  for (std::size_t i = 1; i < traffic.size(); ++i)
    EXPECT_GE(traffic[i].requestStart - traffic[i - 1].replyEnd, 10'000 - kOneByteAt115200) << i;
}

TEST_F(LinkEndToEnd, RecoversFromEachInjectedFaultAndCountsIt) {
  struct Case {
    std::string name;
    sim::Fault fault;
    bool firstOk;                  // the faulty exchange itself
    int CommStatistics::*counter;  // the counter it moves (null: none)
  } cases[] = {
      {"silence", Fault(sim::FaultKind::Silence), false, &CommStatistics::timeouts},
      {"bad crc", Fault(sim::FaultKind::BadCrc), false, &CommStatistics::crcErrors},
      {"dropped byte", Fault(sim::FaultKind::DroppedByte), false, &CommStatistics::crcErrors},
      {"split reply", Fault(sim::FaultKind::SplitReply, 50'000, 3), true, nullptr},
      {"late reply", Fault(sim::FaultKind::LateReply), false, &CommStatistics::timeouts},
  };
  for (const Case& c : cases) {
    const CommStatistics before = Stats();
    sim_->InjectFault(c.fault);
    ScanItemPtr item = MakeScanItem<ScanItemQuorin>(kConfiguredAddress, kCmdReadDirectory, 0, 0);
    item->SetRetryCount(-3);  // one attempt, to see the fault alone
    EXPECT_EQ(worker_->SubmitAndWait(item, 3000), c.firstOk) << c.name;
    const CommStatistics after = Stats();
    if (c.counter) {
      EXPECT_EQ(after.*c.counter - before.*c.counter, 1) << c.name;
    }
    // The link recovers, and a reply that comes too late is never taken for the answer to
    // a later request: only identification data reaches the data object.
    sink_.Clear();
    for (int i = 0; i < 3; ++i) Run(kCmdIdentify, 0);
    const auto calls = sink_.Calls();
    EXPECT_FALSE(calls.empty()) << c.name;
    for (const auto& call : calls) EXPECT_EQ(call.what, "unit") << c.name;
  }
  // An exception reply is a reply: done, but refused.
  sim_->InjectFault(Fault(sim::FaultKind::ExceptionReply));
  const int refused = exchanges_.Count(kExchangeRefused);
  ScanItemPtr item = MakeScanItem<ScanItemQuorin>(kConfiguredAddress, kCmdReadDirectory, 0, 0);
  EXPECT_TRUE(worker_->SubmitAndWait(item, 3000));
  EXPECT_EQ(exchanges_.Count(kExchangeRefused), refused + 1);
}

TEST_F(LinkEndToEnd, OnlyIdentificationAfterThreeFailuresAndBackOnceAnswered) {
  sim::Fault silence = Fault(sim::FaultKind::Silence);
  silence.command = kCmdReadFile;
  silence.count = 4;
  sim_->InjectFault(silence);
  sim_->ClearTraffic();
  worker_->EnqueueCommand(kCmdReadFile, 0, 5);
  ScanItemPtr after = worker_->EnqueueCommand(kCmdReadDirectory, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return after->State() == kScanItemDone; }, 5000));
  std::vector<std::uint16_t> commands;
  for (const auto& record : sim_->Traffic())
    commands.push_back(sim::RequestCommand(record.request));
  EXPECT_EQ(commands, (std::vector<std::uint16_t>{kCmdReadFile, kCmdReadFile, kCmdReadFile,
                                                  kCmdReadFile, kCmdIdentify, kCmdReadDirectory}));
  EXPECT_EQ(worker_->ConsecutiveErrors(), 0);
}

TEST_F(LinkEndToEnd, ReopeningThePortWhilePollingLosesNothing) {
  worker_->AddCyclic(MakeScanItem<ScanItemQuorin>(kConfiguredAddress, kCmdReadFile, 1, 0));
  ASSERT_TRUE(sim_->WaitForRequests(sim_->RequestCount() + 3, std::chrono::milliseconds(2000)));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(worker_->Open(kSimPort, 115200));
  ASSERT_TRUE(Run(kCmdIdentify, 0));
  EXPECT_EQ(transport_->GetPort(), kSimPort);
}

TEST(LinkRecovery, APortThatCannotBeOpenedIsOfflineUntilItAppears) {
  TempDir dir("link-late");
  RecordingSink sink;
  SinkScope sinkScope(&sink);
  ExchangeRecorder exchanges;
  const std::string link = (dir / "late-tty").string();
  sim::RegisterComPort(kSimPort + 1, link);
  auto transport = std::make_shared<CAsyncModbus>(IsolatedPortMap(dir));
  CModbusThread worker(transport);
  EXPECT_TRUE(worker.Open(kSimPort + 1, 115200));  // nothing there yet
  EXPECT_TRUE(worker.IsDisconnected());
  ASSERT_TRUE(WaitFor([&] { return exchanges.Count(kExchangeOffline) >= 1; }));

  sim::SimulatorOptions options;
  options.baudRate = 115200;
  options.linkPath = link;
  sim::PtySimulator simulator({}, options);
  ScanItemPtr identify = MakeScanItem<ScanItemQuorin>(kConfiguredAddress, kCmdIdentify, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !worker.IsDisconnected(); }));
  EXPECT_TRUE(worker.SubmitAndWait(identify, 2000));
  EXPECT_EQ(sink.Calls().size(), 1u);
  simulator.Stop();
  sim::UnregisterComPort(kSimPort + 1);
}

// CAsync alone on the simulator's line and on a plain pseudo-terminal.
class AsyncOnPty : public ::testing::Test {
 protected:
  TempDir dir_{"link-async"};
};

TEST_F(AsyncOnPty, TimeoutArithmeticFollowsTheBaudRate) {
  sim::PtySimulator sim;
  sim::RegisterComPort(kSimPort, sim.DevicePath());
  CAsyncModbus port(IsolatedPortMap(dir_));
  struct Case {
    int baud;
    DWORD multiplier, interval;
  } cases[] = {{9600, 2, 6}, {19200, 1, 3}, {115200, 1, 3}, {2400, 8, 24}};
  for (const Case& c : cases) {
    ASSERT_EQ(port.Open(kSimPort, c.baud), S_OK) << port.LastErrorText();
    EXPECT_EQ(port.Timeouts().ReadTotalTimeoutMultiplier, c.multiplier) << c.baud;
    EXPECT_EQ(port.Timeouts().ReadIntervalTimeout, c.interval) << c.baud;
    EXPECT_EQ(port.Timeouts().WriteTotalTimeoutConstant, 500u);
    EXPECT_EQ(port.Timeouts().ReadTotalTimeoutConstant, 1500u);
  }
  EXPECT_EQ(port.SetTimeouts(200, 5, -1), 1);
  EXPECT_EQ(port.Timeouts().ReadIntervalTimeout, 15u);
  port.Close();
  EXPECT_EQ(port.SetTimeouts(200, 5, -1), 0);
  EXPECT_EQ(port.Configure(9600), S_OK);  // closed: nothing to do
  sim.Stop();
  sim::UnregisterComPort(kSimPort);
}

TEST_F(AsyncOnPty, AutomaticPortFindsTheInstrumentAndKeepsSearchingAfterAFailedRound) {
  // COM1: a line where nothing answers. COM2: the instrument, which refuses the first probe.
  sim::PtySimulator echo;
  sim::RegisterComPort(1, echo.DevicePath());
  sim::Fault silence = Fault(sim::FaultKind::Silence);
  silence.command.reset();
  silence.count = 1000;
  echo.InjectFault(silence);
  sim::PtySimulator instrument;
  sim::Fault exception = Fault(sim::FaultKind::ExceptionReply);
  exception.command = kCmdIdentify;
  instrument.InjectFault(exception);
  sim::RegisterComPort(2, instrument.DevicePath());

  CAsyncModbus port(IsolatedPortMap(dir_));
  ASSERT_EQ(port.Open(CAsync::kAutoPort, 19200), S_OK);
  EXPECT_TRUE(port.IsAutoDetect());
  EXPECT_EQ(port.GetPort(), 1);
  port.SetReadTimeout(100);

  Bytes probe = WithCrc({127, 0x65, 0x7F, 0x00});
  // First round: COM1 is silent and COM2 answers with an exception: nobody counts.
  EXPECT_EQ(port.AutoDetect(probe.data(), probe.size()), E_FAIL);
  EXPECT_TRUE(port.IsAutoDetect());
  EXPECT_EQ(port.GetPort(), 1);
  EXPECT_TRUE(port.IsOpen());
  // Second round: the instrument answers properly.
  EXPECT_EQ(port.AutoDetect(probe.data(), probe.size()), S_OK);
  EXPECT_EQ(port.GetPort(), 2);
  EXPECT_TRUE(port.IsAutoDetect());

  // A fixed port is reopened without a probe. (The simulator records a request only once
  // its reply is through, which may be after the port has read it.)
  ASSERT_TRUE(instrument.WaitForRequests(2, std::chrono::seconds(2)));
  ASSERT_EQ(port.Open(2, 19200), S_OK);
  EXPECT_FALSE(port.IsAutoDetect());
  const std::size_t seen = instrument.RequestCount();
  EXPECT_EQ(port.AutoDetect(probe.data(), probe.size()), S_OK);
  EXPECT_EQ(port.GetPort(), 2);
  // The line keeps its order: had a probe gone out, the instrument would see it before
  // this next request.
  Bytes next(CModbusThread::kFrameBufferBytes);
  next.resize(static_cast<std::size_t>(
      ScanItemQuorin(127, kCmdReadDirectory, 0, 0).BuildRequest(std::span<std::uint8_t>(next))));
  next = WithCrc(next);
  std::size_t written = 0;
  ASSERT_TRUE(SUCCEEDED(port.Write(next.data(), next.size(), &written)));
  ASSERT_TRUE(instrument.WaitForRequests(seen + 1, std::chrono::seconds(2)));
  EXPECT_EQ(instrument.RequestCount(), seen + 1);
  EXPECT_EQ(instrument.Traffic().back().request, next);

  echo.Stop();
  instrument.Stop();
  sim::UnregisterComPort(1);
  sim::UnregisterComPort(2);
}

TEST_F(AsyncOnPty, OpenFailureNamesTheDevice) {
  CAsyncModbus port(IsolatedPortMap(dir_));
  sim::RegisterComPort(7, (dir_ / "no-such-tty").string());
  EXPECT_LT(port.Open(7, 19200), 0);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_NE(port.LastErrorText().find("no-such-tty"), std::string::npos);
  sim::UnregisterComPort(7);
}

}  // namespace
