// The polling plan the data object sets up when it connects, read off the worker's queue
// while the worker is paused, so no line is needed.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "comm/modbus_thread.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_modbus.h"
#include "comm/target_data_mgr.h"
#include "support/link_test_support.h"
#include "support/target_data_test_support.h"

namespace {

using namespace quorin;

// (command word or Modbus function, argument or start register, register count, rate)
using ItemKey = std::tuple<int, int, int, int>;

ItemKey KeyOf(const ScanItem& item) {
  if (auto* modbus = dynamic_cast<const ScanItemModbus*>(&item))
    return {item.Command(), modbus->StartRegister(), modbus->RegisterCount(), item.Rate()};
  return {item.Command(), static_cast<int>(item.Argument()), 0, item.Rate()};
}

class TargetDataPollingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbNotifyReset();
    data_ = std::make_unique<CTargetDataMgr>();
  }
  void TearDown() override { data_.reset(); }

  // A worker on a port that opens but never carries a byte, paused before it connects.
  void NewPausedWorker() {
    data_->CreateWorker(std::make_shared<FakeTransport>());
    data_->SetWorkerEnabled(kPollingPaused, PauseWait::kUntilIdle);
  }
  ScanQueue& Queue() { return data_->Worker()->Queue(); }

  std::vector<ScanItemPtr> TakeOneShots() {
    std::vector<ScanItemPtr> items;
    const bool cyclic = Queue().SetCyclicEnabled(false);
    bool oneShot = false;
    while (ScanItemPtr item = Queue().Next(&oneShot)) items.push_back(item);
    Queue().SetCyclicEnabled(cyclic);
    return items;
  }

  // How often each cyclic item comes up in `picks` calls.
  std::map<const ScanItem*, int> CyclicPicks(int picks) {
    std::map<const ScanItem*, int> counts;
    bool oneShot = true;
    for (int i = 0; i < picks; ++i) {
      ScanItemPtr item = Queue().Next(&oneShot);
      EXPECT_TRUE(item && !oneShot);
      if (!item) break;
      ++counts[item.get()];
    }
    return counts;
  }

  NotificationRecorder notes_;
  std::unique_ptr<CTargetDataMgr> data_;
};

const std::vector<ItemKey> kFirstReads = {
    {kCmdIdentify, 0, 0, 1},           {kCmdReadDirectory, 0, 0, 1},
    {kCmdReadFile, 3, 0, 1},           {kCmdReadKeyedBlock, 1, 0, 1},
    {kFnReadInputRegisters, 8, 8, 17}, {kFnReadHoldingRegisters, 0, 12, 13},
    {kFnReadDiscreteInputs, 0, 8, 11},
};

const std::set<ItemKey> kCyclicReads = {
    {kCmdIdentify, 0, 0, 37},          {kCmdReadDirectory, 0, 0, 17},
    {kCmdReadFile, 0, 0, 1},           {kCmdReadFile, 1, 0, 9},
    {kCmdReadHistory, 0, 0, 3},        {kCmdReadKeyedBlock, 1, 0, 5},
    {kFnReadInputRegisters, 8, 8, 17}, {kFnReadHoldingRegisters, 0, 12, 13},
    {kFnReadDiscreteInputs, 0, 8, 11},
};

TEST_F(TargetDataPollingTest, ConnectingQueuesTheFirstReadsThenPollsByRate) {
  NewPausedWorker();
  ASSERT_TRUE(data_->Connect(5, 19200));

  const std::vector<ScanItemPtr> first = TakeOneShots();
  std::vector<ItemKey> firstKeys;
  for (const ScanItemPtr& item : first) firstKeys.push_back(KeyOf(*item));
  EXPECT_EQ(firstKeys, kFirstReads);
  for (std::size_t i = 4; i < first.size(); ++i) EXPECT_EQ(first[i]->RetryCount(), 2);

  const std::map<const ScanItem*, int> picks = CyclicPicks(60000);
  std::set<ItemKey> cyclicKeys;
  const ScanItem* file0 = nullptr;
  for (const auto& [item, count] : picks) {
    cyclicKeys.insert(KeyOf(*item));
    if (KeyOf(*item) == ItemKey{kCmdReadFile, 0, 0, 1}) file0 = item;
  }
  EXPECT_EQ(cyclicKeys, kCyclicReads);
  ASSERT_TRUE(file0);
  // The run-time data comes up on every pass; an item of rate r on every r-th pass.
  const double passes = picks.at(file0);
  for (const auto& [item, count] : picks)
    EXPECT_NEAR(count * item->Rate(), passes, item->Rate()) << std::get<0>(KeyOf(*item));
  // The Modbus reads on the cyclic list are the very items that were queued first.
  for (std::size_t i = 4; i < first.size(); ++i) EXPECT_TRUE(picks.count(first[i].get()));
}

TEST_F(TargetDataPollingTest, ConnectingAgainAddsNoSecondCyclicSet) {
  NewPausedWorker();
  ASSERT_TRUE(data_->Connect(5, 19200));
  TakeOneShots();
  ASSERT_TRUE(data_->Connect(6, 9600));
  EXPECT_EQ(TakeOneShots().size(), kFirstReads.size()) << "the first reads come again";
  EXPECT_EQ(CyclicPicks(3000).size(), kCyclicReads.size());

  // A new worker starts with a plan of its own.
  NewPausedWorker();
  ASSERT_TRUE(data_->Connect(5, 19200));
  EXPECT_EQ(TakeOneShots().size(), kFirstReads.size());
  EXPECT_EQ(CyclicPicks(3000).size(), kCyclicReads.size());
}

TEST_F(TargetDataPollingTest, WithoutAWorkerConnectingFails) {
  EXPECT_FALSE(data_->Connect(5, 19200));
  EXPECT_EQ(notes_.Of(kDbNotifyExchange), (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(data_->IsOffline());
  EXPECT_FALSE(data_->SetPolling(false));
  EXPECT_FALSE(data_->SubmitAndWait(data_->SendCommand(kCmdIdentify, 1, 0), 100));
}

}  // namespace
