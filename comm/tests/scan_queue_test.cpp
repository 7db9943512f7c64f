#include "comm/scan_queue.h"

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "comm/quorin_protocol.h"
#include "comm/scan_item_quorin.h"

namespace {

ScanItemPtr Item(std::uint16_t rate, std::uint32_t tag = 0) {
  return MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, quorin::kCmdReadFile, rate, tag);
}

// Indices into `items` of the next `count` picks.
std::vector<int> Picks(ScanQueue& queue, const std::vector<ScanItemPtr>& items, int count) {
  std::vector<int> picks;
  for (int i = 0; i < count; ++i) {
    bool oneShot = true;
    ScanItemPtr item = queue.Next(&oneShot);
    if (!item) {
      picks.push_back(-1);
      continue;
    }
    EXPECT_FALSE(oneShot);
    queue.Finished(item);
    picks.push_back(static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin()));
  }
  return picks;
}

TEST(ScanQueue, CyclicRatesAreRelativeToEachOther) {
  struct Case {
    std::vector<std::uint16_t> rates;
    std::vector<int> picks;
  } cases[] = {
      {{1, 2}, {0, 1, 0, 0, 1, 0, 0, 1}},
      {{2, 2}, {1, 0, 1, 0}},
      {{1, 1, 3}, {0, 1, 2, 0, 1, 0, 1, 0, 1, 2}},
      {{7}, {0, 0, 0}},
      {{0, 0}, {-1, -1}},
  };
  for (const Case& c : cases) {
    ScanQueue queue;
    std::vector<ScanItemPtr> items;
    for (std::uint16_t rate : c.rates) {
      items.push_back(Item(rate));
      queue.AddCyclic(items.back());
    }
    EXPECT_EQ(Picks(queue, items, static_cast<int>(c.picks.size())), c.picks)
        << "rates " << ::testing::PrintToString(c.rates);
  }
}

TEST(ScanQueue, InactiveItemsAreSkipped) {
  ScanQueue queue;
  std::vector<ScanItemPtr> cyclic{Item(1), Item(1)};
  for (auto& item : cyclic) queue.AddCyclic(item);
  cyclic[0]->SetActive(false);
  EXPECT_EQ(Picks(queue, cyclic, 3), (std::vector<int>{1, 1, 1}));
  cyclic[1]->SetActive(false);
  EXPECT_EQ(Picks(queue, cyclic, 1), (std::vector<int>{-1}));

  // An inactive one-shot entry is dropped and the next one comes in the same call.
  ScanItemPtr dropped = Item(0, 1), next = Item(0, 2);
  dropped->SetActive(false);
  queue.Push(dropped, QueuePriority::kHigh);
  queue.Push(next, QueuePriority::kHigh);
  bool oneShot = false;
  EXPECT_EQ(queue.Next(&oneShot), next);
  EXPECT_TRUE(oneShot);
  EXPECT_EQ(queue.PendingCount(), 0);
}

TEST(ScanQueue, HighBeforeNormalBeforeCyclicAndCyclicCanBeSwitchedOff) {
  ScanQueue queue;
  ScanItemPtr cyclic = Item(1), normal = Item(0, 1), high = Item(0, 2);
  queue.AddCyclic(cyclic);
  queue.Push(normal, QueuePriority::kNormal);
  queue.Push(high, QueuePriority::kHigh);
  EXPECT_EQ(queue.Next(nullptr), high);
  EXPECT_EQ(queue.Next(nullptr), normal);
  EXPECT_EQ(queue.Next(nullptr), cyclic);
  queue.Finished(cyclic);

  EXPECT_TRUE(queue.SetCyclicEnabled(false));
  EXPECT_EQ(queue.Next(nullptr), nullptr);
  queue.Push(normal, QueuePriority::kNormal);
  EXPECT_EQ(queue.Next(nullptr), normal);
  EXPECT_FALSE(queue.SetCyclicEnabled(true));
}

TEST(ScanQueue, PushingAWaitingItemAgainKeepsOneEntryAndRemoveTakesItOff) {
  ScanQueue queue;
  ScanItemPtr item = Item(0);
  queue.Push(item, QueuePriority::kHigh);
  queue.Push(item, QueuePriority::kHigh);
  EXPECT_EQ(item->State(), kScanItemQueued);
  EXPECT_EQ(queue.PendingCount(), 1);
  queue.Push(item, QueuePriority::kNormal);
  EXPECT_TRUE(queue.Remove(item));
  EXPECT_EQ(queue.PendingCount(), 0);
  EXPECT_FALSE(queue.Remove(item));
}

TEST(ScanQueue, AnItemTheWorkerRunsIsNotQueuedAgainBySubmission) {
  ScanQueue queue;
  ScanItemPtr item = Item(0);
  queue.Push(item, QueuePriority::kHigh);
  ASSERT_EQ(queue.Next(nullptr), item);
  EXPECT_TRUE(item->IsInWorker());
  EXPECT_FALSE(queue.PushUnlessRunning(item));
  EXPECT_EQ(queue.PendingCount(), 0);
  queue.Finished(item);
  EXPECT_TRUE(queue.PushUnlessRunning(item));
  EXPECT_EQ(queue.PendingCount(), 1);
}

TEST(ScanQueue, ItemsPushedFromManyThreadsAreEachTakenOnce) {
  ScanQueue queue;
  constexpr int kThreads = 4, kPerThread = 250;
  std::vector<ScanItemPtr> items;
  for (int i = 0; i < kThreads * kPerThread; ++i) items.push_back(Item(0, i));
  std::set<std::uint32_t> taken;
  std::atomic<bool> pushing{true};
  std::thread worker([&] {
    while (pushing.load() || queue.PendingCount() > 0) {
      if (ScanItemPtr item = queue.Next(nullptr)) {
        EXPECT_TRUE(taken.insert(item->Argument()).second) << item->Argument();
        queue.Finished(item);
      }
    }
  });
  std::vector<std::thread> pushers;
  for (int t = 0; t < kThreads; ++t)
    pushers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        queue.Push(items[t * kPerThread + i],
                   i % 2 == 0 ? QueuePriority::kHigh : QueuePriority::kNormal);
    });
  for (auto& p : pushers) p.join();
  pushing.store(false);
  worker.join();
  EXPECT_EQ(taken.size(), items.size());
}

}  // namespace
