// The communication status pane against the simulated instrument on the real serial path:
// its word and colour follow the exchanges, a silent instrument and a held link.
#include "comm/ui/dlg_comm_status_bar.h"

#include <gtest/gtest.h>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "comm/modbus_thread.h"
#include "comm/ui/status_pane_label.h"
#include "comm/ui/target_diagnostics_service.h"
#include "comm/ui/tests/support/recording_diagnostics.h"
#include "comm/ui/tests/support/shown_status.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"
#include "toolkit/program_strings.h"
#include "toolkit/ui/tests/support/control_test_dialog.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

constexpr int kComPort = 241;
using Shown = ShownStatus;
const QColor& kGreen = kShownGreen;
const QColor& kYellow = kShownYellow;
const QColor& kRed = kShownRed;

Shown ShownBy(const CDlgCommStatusBar& pane) { return ::ShownBy(pane.StatusText()); }

class CommStatusPaneTest : public ::testing::Test {
 protected:
  CommStatusPaneTest() { InstallProgramStrings(); }

  bool Connected() {
    instrument_.Connect();
    return instrument_.DrainUntil([&] {
      return instrument_.Data().IsUnitValid() && ShownBy(pane_) == Shown{"OK", kGreen};
    });
  }
  bool WaitFor(const Shown& wanted) {
    return instrument_.DrainUntil([&] { return ShownBy(pane_) == wanted; });
  }

  ConnectedInstrument instrument_{kComPort};
  CDlgCommStatusBar pane_;
};

TEST_F(CommStatusPaneTest, ASilentInstrumentTurnsItToErrorAndAHeldLinkToOffline) {
  ASSERT_TRUE(Connected()) << ShownBy(pane_);

  sim::Fault silence;
  silence.count = 1'000'000;
  instrument_.Simulator().InjectFault(silence);
  EXPECT_TRUE(WaitFor({"ERROR", kYellow})) << ShownBy(pane_);
  EXPECT_TRUE(WaitFor({"ERROR", kRed})) << ShownBy(pane_);
  instrument_.Simulator().ClearFaults();
  EXPECT_TRUE(WaitFor({"OK", kGreen})) << ShownBy(pane_);

  instrument_.Data().SetHold(true);
  EXPECT_TRUE(WaitFor({"OFFLINE", kRed})) << ShownBy(pane_);
  instrument_.Data().SetHold(false);
  EXPECT_TRUE(WaitFor({"OK", kGreen})) << ShownBy(pane_);
}

TEST_F(CommStatusPaneTest, CountsFailedExchangesInARowOnceTheUnitIsKnown) {
  ASSERT_TRUE(Connected()) << ShownBy(pane_);
  // Outcomes handed to the pane directly, between two drains of the posted ones.
  const std::vector<std::pair<std::vector<std::int32_t>, Shown>> cases = {
      {{4, 0}, {"OK", kGreen}},
      {{kExchangeTimeout}, {"OK", kGreen}},
      {{2, 3}, {"ERROR", kYellow}},
      {{2, 3, 5}, {"ERROR", kYellow}},
      {{2, 3, 5, 2}, {"ERROR", kYellow}},
      {{2, 3, 5, 2, 2}, {"ERROR", kRed}},
      {{2, 3, 5, 2, 2, 0}, {"OK", kGreen}},
  };
  for (const auto& [outcomes, wanted] : cases) {
    pane_.OnDbNotify(kDbNotifyExchange, kExchangeAccepted);
    for (std::int32_t outcome : outcomes) pane_.OnDbNotify(kDbNotifyExchange, outcome);
    EXPECT_EQ(ShownBy(pane_), wanted) << "after " << outcomes.size() << " outcomes";
  }
  // Other notifications leave it alone.
  pane_.OnDbNotify(kDbNotifyStatusWord, 0x10000);
  EXPECT_EQ(ShownBy(pane_), (Shown{"OK", kGreen}));
}

TEST_F(CommStatusPaneTest, ShowsErrorOnRedWhileTheInstrumentHasNotIdentifiedItself) {
  sim::Fault silence;
  silence.count = 1'000'000;
  instrument_.Simulator().InjectFault(silence);
  instrument_.Connect();
  EXPECT_TRUE(WaitFor({"ERROR", kRed})) << ShownBy(pane_);
  EXPECT_FALSE(instrument_.Data().IsUnitValid());
}

TEST(CommStatusPane, DoubleClickOpensTheCommunicationPageOfTheDiagnostics) {
  CDlgCommStatusBar pane;
  pane.resize(120, 20);
  QTest::mouseDClick(&pane, Qt::LeftButton);  // nothing installed yet: nothing happens

  auto diagnostics = std::make_shared<RecordingDiagnostics>();
  TargetDiagnosticsScope scope(diagnostics);
  QTest::mouseDClick(&pane, Qt::LeftButton, Qt::NoModifier, pane.StatusText()->geometry().center());
  EXPECT_EQ(diagnostics->calls, (RecordingDiagnostics::Calls{{true, 2}}));
}

}  // namespace
