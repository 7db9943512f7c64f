// The data object end to end: it connects through the real serial port code to the
// simulated instrument on a pseudo-terminal, identifies it, reads its directory and every
// file, and follows the live run data, with notifications delivered on a user-interface
// thread of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <vector>

#include "comm/quorin_protocol.h"
#include "comm/target_data_mgr.h"
#include "platform/clock.h"
#include "sim/testing/connected_instrument.h"
#include "support/target_data_test_support.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui_queue.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr int kComPort = 243;

class TargetDataLineTest : public ::testing::Test {
 protected:
  sim::Instrument& Instrument() { return link_.Instrument(); }

  void SetRunData(float flow, std::uint32_t status) {
    sim::RunData run;
    run.flow = flow;
    run.status = status;
    const std::int64_t now = platform::Now();
    Instrument().SetRunDataLive(false, now);
    Instrument().SetRunData(run, now);
  }

  struct RunTime {
    float flow = 0;
    std::uint32_t status = 0;
  };
  RunTime HeldRunTime() {
    Bytes payload(48);
    if (!link_.Data().GetFileMgr()->ReadFile(kRunTimeDataFile, payload.data(), payload.size()))
      return {};
    std::uint32_t flowBits = 0, status = 0;
    for (int i = 3; i >= 0; --i) {
      flowBits = flowBits << 8 | payload[8 + i];
      status = status << 8 | payload[44 + i];
    }
    return {std::bit_cast<float>(flowBits), status};
  }

  bool HoldsEveryFile() {
    for (int id = 1; id < kFileIdCount; ++id) {
      std::optional<Bytes> file = Instrument().File(id);
      FlashFileRecordPtr held = link_.Data().GetFileMgr()->GetRecord(id);
      if (!file) continue;
      if (!held) return false;
      auto block = FileRecordBlock(held.get());
      if (!std::equal(block.begin(), block.end(), file->begin(), file->end())) return false;
    }
    return true;
  }

  NotificationRecorder notes_;  // outlives the data object's worker
  ConnectedInstrument link_{kComPort, {}, {.promptAnswer = IDNO}};
};

TEST_F(TargetDataLineTest, ConnectsReadsEveryFileAndFollowsTheRunData) {
  SetRunData(42.5f, 0x00010000);
  link_.Data().StartCommunication();

  auto has = [&](std::uint32_t id, std::int32_t data) {
    for (std::int32_t d : notes_.Of(id))
      if (d == data) return true;
    return false;
  };
  ASSERT_TRUE(link_.Ui().DrainUntil(
      [&] {
        return link_.Data().IsUnitValid() && HoldsEveryFile() && has(kDbNotifyFileRefreshed, 0) &&
               has(kDbNotifyStatusWord, 0x00010000);
      },
      8s))
      << "unit valid " << link_.Data().IsUnitValid() << ", every file " << HoldsEveryFile();

  const Bytes unit = Instrument().UnitInfoBytes();
  const UnitInfo held = link_.Data().GetUnitInfo();
  EXPECT_TRUE(std::equal(unit.begin(), unit.end(), held.Bytes().begin(), held.Bytes().end()));
  EXPECT_FALSE(notes_.Of(kDbNotifyUnitInfo).empty());
  EXPECT_EQ(HeldRunTime().flow, 42.5f);
  EXPECT_EQ(link_.Data().StatusWord(), 0x00010000u);
  EXPECT_FALSE(link_.Data().IsOffline());
  EXPECT_EQ(link_.Prompts().AskedCount(), 0u);

  // The line carries the first reads in the order they were queued.
  const std::vector<sim::TrafficRecord> traffic = link_.Simulator().Traffic();
  const std::vector<std::uint16_t> expected = {
      quorin::kCmdIdentify,         quorin::kCmdReadDirectory,     quorin::kCmdReadFile,
      quorin::kCmdReadKeyedBlock,   quorin::kFnReadInputRegisters, quorin::kFnReadHoldingRegisters,
      quorin::kFnReadDiscreteInputs};
  ASSERT_GE(traffic.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sim::RequestCommand(traffic[i].request), expected[i]) << i;
    EXPECT_FALSE(traffic[i].reply.empty()) << i;
  }

  // New readings reach the data object and its subscribers.
  SetRunData(7.25f, 0x00000001);
  EXPECT_TRUE(link_.Ui().DrainUntil(
      [&] { return has(kDbNotifyStatusWord, 1) && HeldRunTime().flow == 7.25f; }, 5s));
  EXPECT_EQ(link_.Data().StatusWord(), 1u);
  const auto exchanges = notes_.Of(kDbNotifyExchange);
  EXPECT_GT(std::count(exchanges.begin(), exchanges.end(), 0), 20) << "accepted exchanges";
}

}  // namespace
