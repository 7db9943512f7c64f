// The pacing of live updates: the first at once, a burst folded into one update at the
// interval's end, and never an update after its window is gone.
#include "toolkit/ui/display_pacer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <memory>

#include "support/graph_test_application.h"

using namespace std::chrono_literals;

namespace {

class DisplayPacerTest : public testing::Test {
 protected:
  static bool MakeApplication() {
    EnsureGraphTestApplication();
    return true;
  }

  bool application_ = MakeApplication();  // before the window
  std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
  int updates_ = 0;
  DisplayPacer pacer_{window_.get(), [this] { ++updates_; }, 100ms};
};

TEST_F(DisplayPacerTest, TheFirstRequestRunsAtOnceABurstAfterItRunsOnceAtTheIntervalsEnd) {
  QElapsedTimer clock;
  clock.start();
  pacer_.Request();
  EXPECT_EQ(updates_, 1);
  for (int i = 0; i < 10; ++i) pacer_.Request();
  EXPECT_EQ(updates_, 1) << "folded into one planned update";
  EXPECT_TRUE(pacer_.Pending());
  EXPECT_TRUE(QTest::qWaitFor([&] { return updates_ == 2; }, 5000));
  EXPECT_GE(clock.elapsed(), 100) << "not before the interval has passed";
  QTest::qWait(150);
  EXPECT_EQ(updates_, 2) << "one update for the whole burst";
  EXPECT_FALSE(pacer_.Pending());
}

TEST_F(DisplayPacerTest, ARequestAfterAQuietIntervalRunsAtOnce) {
  pacer_.Request();
  QTest::qWait(120);
  pacer_.Request();
  EXPECT_EQ(updates_, 2);
  EXPECT_TRUE(!pacer_.Pending());
}

TEST_F(DisplayPacerTest, APlannedUpdateDoesNotRunOnceTheWindowIsGone) {
  pacer_.Request();
  pacer_.Request();
  ASSERT_TRUE(pacer_.Pending());
  window_.reset();
  QTest::qWait(150);
  EXPECT_EQ(updates_, 1);
}

}  // namespace
