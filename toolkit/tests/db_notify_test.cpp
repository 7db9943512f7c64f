/*
 * Tests the registry that passes id and data pairs to subscribers by priority. A send or post
 * either reaches the subscribers, directly or through the user-interface queue, or is held while
 * the registry is not ready. The recorders append to a shared list, which the tests compare after
 * draining the queue. Registry, ready flag and main-window flag are global, so the fixture resets
 * them around each test.
 */
#include "toolkit/db_notify.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/ui_hooks.h"
#include "toolkit/ui_queue.h"

using namespace std::chrono_literals;

namespace {

using Delivery = std::pair<std::uint32_t, std::int32_t>;

struct Call {
  std::string subscriber;
  std::uint32_t id;
  std::int32_t data;
  std::thread::id thread;
  // The thread is left out of the comparison; the worker test checks it separately.
  bool operator==(const Call& o) const {
    return subscriber == o.subscriber && id == o.id && data == o.data;
  }
};

class Recorder : public CDbNotify {
 public:
  Recorder(std::string name, std::vector<Call>& calls, int priority = kDbNotifyDefaultPriority)
      : CDbNotify(priority), name_(std::move(name)), calls_(calls) {}

  // The call is recorded before the hook runs, so a subscriber that removes itself still appears
  // in that round.
  void OnDbNotify(std::uint32_t id, std::int32_t data) override {
    calls_.push_back({name_, id, data, std::this_thread::get_id()});
    if (hook) (*hook)();  // may destroy this subscriber: nothing of it is used afterwards
  }

  // A pointer rather than a copy: the hook may delete this recorder, and a function stored inside
  // it would then be destroyed while still running.
  const std::function<void()>* hook = nullptr;

 private:
  std::string name_;
  std::vector<Call>& calls_;
};

std::vector<std::string> Names(const std::vector<Call>& calls) {
  std::vector<std::string> names;
  for (const Call& c : calls) names.push_back(c.subscriber);
  return names;
}

std::vector<Delivery> Deliveries(const std::vector<Call>& calls) {
  std::vector<Delivery> out;
  for (const Call& c : calls) out.emplace_back(c.id, c.data);
  return out;
}

// A user-interface thread of its own (this one) with a queue the test drains.
class DbNotifyTest : public testing::Test {
 protected:
  void SetUp() override {
    DbNotifyReset();
    SetMainWindowGone(false);
  }
  void TearDown() override {
    // Draining comes before the reset, so whatever leftover posts add to the registry is cleared
    // as well.
    queue_->Drain();
    DbNotifyReset();
    SetMainWindowGone(false);
  }

  // The scope is built from the queue and must stay declared after it.
  std::shared_ptr<UiQueue> queue_ = std::make_shared<UiQueue>();
  UiDispatcherScope scope_{queue_};
  std::vector<Call> calls_;
};

TEST_F(DbNotifyTest, SubscribersAreCalledByDescendingPriorityThenInOrderOfSubscription) {
  DbNotifySetReady(true);
  Recorder a("A", calls_, 100);
  Recorder b("B", calls_, 98);
  Recorder c("C", calls_, 100);
  Recorder d("D", calls_, 99);
  Recorder e("E", calls_, -5);
  DbNotifySend(kDbNotifyStatusWord, 0x1234);
  // A and C share priority 100 and keep their order of subscription; D with 99 comes before B with
  // 98 although it subscribed later.
  EXPECT_EQ(Names(calls_), (std::vector<std::string>{"A", "C", "D", "B", "E"}));
  EXPECT_EQ(calls_.front().id, kDbNotifyStatusWord);
  EXPECT_EQ(calls_.front().data, 0x1234);
}

TEST_F(DbNotifyTest, IdsFromFiveAreHeldUntilReadyThenDeliveredSortedAndOnce) {
  Recorder frame("frame", calls_);
  EXPECT_TRUE(DbNotifyPost(7, 0));
  EXPECT_FALSE(DbNotifyPost(7, 0));  // the same pair is held once
  EXPECT_TRUE(DbNotifyPost(5, 3));
  EXPECT_TRUE(DbNotifyPost(5, 1));
  // A send is held like a post when its id is 5 or above and the registry is not ready.
  DbNotifySend(6, 0);
  DbNotifySend(4, 9);  // below 5: at once, even before ready
  EXPECT_EQ(Deliveries(calls_), (std::vector<Delivery>{{4, 9}}));

  EXPECT_TRUE(DbNotifyPost(kDbNotifyExchange, 2));
  EXPECT_TRUE(DbNotifyPost(kDbNotifyUnitInfo, 0));
  EXPECT_EQ(calls_.size(), 1u);  // posted, not yet delivered
  queue_->Drain();
  // Ids below 5 pass through the queue in the order posted, 1 before 0; sorting applies to the
  // held ones.
  EXPECT_EQ(Deliveries(calls_), (std::vector<Delivery>{{4, 9}, {1, 2}, {0, 0}}));

  calls_.clear();
  DbNotifySetReady(false);  // only clears the flag
  queue_->Drain();
  EXPECT_TRUE(calls_.empty());
  // Becoming ready delivers at once, without a drain. The pairs held as 7/0, 5/3, 5/1, 6/0 come
  // out by id and then by data.
  DbNotifySetReady(true);
  EXPECT_TRUE(DbNotifyIsReady());
  EXPECT_EQ(Deliveries(calls_), (std::vector<Delivery>{{5, 1}, {5, 3}, {6, 0}, {7, 0}}));

  calls_.clear();
  DbNotifyPost(7, 0);
  queue_->Drain();
  // A second delivery here would show that the held pairs were not cleared by the first.
  DbNotifySetReady(true);  // nothing left held
  EXPECT_EQ(Deliveries(calls_), (std::vector<Delivery>{{7, 0}}));
}

TEST_F(DbNotifyTest, APostThatArrivesAfterTheRegistryWasMadeNotReadyIsHeldThere) {
  Recorder frame("frame", calls_);
  DbNotifySetReady(true);
  EXPECT_TRUE(DbNotifyPost(8, 2));
  // The post was accepted while ready, so readiness has to be tested again when the queue delivers
  // it.
  DbNotifySetReady(false);
  queue_->Drain();
  EXPECT_TRUE(calls_.empty());
  DbNotifySetReady(true);
  EXPECT_EQ(Deliveries(calls_), (std::vector<Delivery>{{8, 2}}));
}

class Owner {
 public:
  explicit Owner(bool enabled) : notify(this, &Owner::Handle, enabled) {}
  void Handle(std::uint32_t id, std::int32_t data) { seen.emplace_back(id, data); }
  // Declared before notify, so the list exists before the subscription starts and outlives it.
  std::vector<Delivery> seen;
  CDbNotifyT<Owner> notify;
};

TEST_F(DbNotifyTest, MemberSubscriberForwardsOnlyWhileEnabled) {
  DbNotifySetReady(true);
  Owner enabled(true);
  Owner disabled(false);
  EXPECT_EQ(enabled.notify.GetPriority(), 100);
  DbNotifySend(5, 4);
  // Swapping the two flags between the sends shows that the flag is read at each delivery, not
  // just at construction.
  disabled.notify.SetEnabled(true);
  enabled.notify.SetEnabled(false);
  DbNotifySend(5, 1);
  EXPECT_EQ(enabled.seen, (std::vector<Delivery>{{5, 4}}));
  EXPECT_EQ(disabled.seen, (std::vector<Delivery>{{5, 1}}));
}

TEST_F(DbNotifyTest, NotificationsFromAWorkerArriveOnTheUiThreadInOrder) {
  DbNotifySetReady(true);
  Recorder view("view", calls_);
  constexpr int kCount = 300;
  std::thread worker([] {
    for (int i = 0; i < kCount; ++i) {
      // Posts and sends from one thread keep their order between each other.
      if (i % 3 == 0) {
        DbNotifySend(kDbNotifyFileRefreshed, i);
      } else {
        DbNotifyPost(kDbNotifyFileRefreshed, i);
      }
    }
  });
  // Draining comes before join, so a send that waits for this thread can still finish. Five
  // seconds bound the wait if something is lost.
  EXPECT_TRUE(queue_->DrainUntil([&] { return calls_.size() == kCount; }, 5s));
  worker.join();
  // DrainUntil stops at 300 calls; this drain brings in any surplus, so the exact count below also
  // rules out duplicates.
  queue_->Drain();
  ASSERT_EQ(calls_.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(calls_[i].data, i);
    EXPECT_EQ(calls_[i].thread, std::this_thread::get_id());
  }
}

TEST_F(DbNotifyTest, SubscribersRemovedOrAddedDuringDeliveryAreHandledSafely) {
  DbNotifySetReady(true);
  // Removing a subscriber that is still to come skips it in the same round, removing one already
  // called must not make C miss its turn, and one added during delivery is called in that very
  // round.
  enum class Action { RemoveSelf, RemoveLater, RemoveEarlier, AddNew };
  struct Case {
    const char* name;
    Action action;
    std::vector<std::string> firstRound;
    std::vector<std::string> secondRound;
  };
  // Subscribers A, B, C; B acts during the first delivery.
  const Case cases[] = {
      {"B removes itself", Action::RemoveSelf, {"A", "B", "C"}, {"A", "C"}},
      {"B removes C", Action::RemoveLater, {"A", "B"}, {"A", "B"}},
      {"B removes A", Action::RemoveEarlier, {"A", "B", "C"}, {"B", "C"}},
      {"B adds N", Action::AddNew, {"A", "B", "C", "N"}, {"A", "B", "C", "N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Call> calls;
    auto a = std::make_unique<Recorder>("A", calls);
    auto b = std::make_unique<Recorder>("B", calls);
    auto other = std::make_unique<Recorder>("C", calls);
    std::unique_ptr<Recorder> added;
    bool acted = false;
    const std::function<void()> act = [&] {
      // B is called again in the second round, which has to show the result of one change and not
      // a further one.
      if (acted) return;
      acted = true;
      switch (c.action) {
        case Action::RemoveSelf: b.reset(); break;
        case Action::RemoveLater: other.reset(); break;
        case Action::RemoveEarlier: a.reset(); break;
        case Action::AddNew: added = std::make_unique<Recorder>("N", calls); break;
      }
    };
    b->hook = &act;
    DbNotifySend(1, 0);
    EXPECT_EQ(Names(calls), c.firstRound);
    calls.clear();
    DbNotifySend(1, 0);
    EXPECT_EQ(Names(calls), c.secondRound);
  }
}

TEST_F(DbNotifyTest, PostsAfterTheMainWindowIsGoneAreLost) {
  DbNotifySetReady(true);
  Recorder view("view", calls_);
  SetMainWindowGone(true);
  // False here means lost, unlike the false for a pair that is already held.
  EXPECT_FALSE(DbNotifyPost(kDbNotifyStatusWord, 1));
  queue_->Drain();
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
