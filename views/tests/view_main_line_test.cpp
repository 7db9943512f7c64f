// The run-data views against the simulated instrument through the program's real serial
// path (pseudo-terminal, COM port map in the test's registry file, the data object and its
// worker): they show the instrument's readings, follow their changes, draw its history,
// send the zero command, and leave a picture of the main view for a person to look at.
#include "views/view_main.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <chrono>
#include <memory>

#include "comm/target_data_mgr.h"
#include "platform/clock.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/testing/connected_instrument.h"
#include "support/view_test_support.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "views/run_data_display.h"
#include "views/sub_view_run_data.h"
#include "views/view_ctrl_flow.h"

namespace {

using namespace std::chrono_literals;

constexpr int kComPort = 241;
class ViewMainLineTest : public testing::Test {
 protected:
  ViewMainLineTest() {
    view_ = std::make_unique<CViewMain>();
    view_->resize(960, 420);
    view_->show();
  }

  void SetReadings(const sim::RunData& run) {
    const std::int64_t now = platform::Now();
    link_.Simulator().instrument().SetRunDataLive(false, now);
    link_.Simulator().instrument().SetRunData(run, now);
  }

  // Delivers notifications until every field shows its text.
  ::testing::AssertionResult Shows(const QWidget* window,
                                   const std::vector<std::pair<int, std::string>>& expected) {
    auto all = [&] {
      for (const auto& [id, text] : expected)
        if (FieldText(window, id) != text) return false;
      return true;
    };
    if (link_.Ui().DrainUntil(all, 8s)) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const auto& [id, text] : expected)
      failure << id << ": \"" << FieldText(window, id) << "\" (want \"" << text << "\") ";
    return failure;
  }

  std::unique_ptr<CViewMain> view_;  // made once the link is up, gone after it
  ConnectedInstrument link_{kComPort, {}, {.promptAnswer = IDNO}};
};

TEST_F(ViewMainLineTest, ShowsAndFollowsTheInstrumentsReadings) {
  sim::RunData run;
  run.flow = 42.5f;
  run.deltaT = 1.25f;
  run.filteredDeltaT = 1.2f;
  run.signalStrength = 78.0f;
  run.total = 1000;
  run.travelTime = 80.5f;
  run.soundSpeed = 4921.0f;
  SetReadings(run);
  // The A/D tab's strip shows delta T and travel time beside the main view's values.
  CSubViewRunData a2dStrip(CSubViewRunData::kTemplateA2d);
  link_.Data().StartCommunication();

  const QWidget* strip = view_->RunDataStrip();
  EXPECT_TRUE(Shows(strip, {{kIdFlowRate, "42.500 ml/min"},
                            {kIdTotal, "1000 ml"},
                            {kIdSignalStrength, "78.0%"},
                            {kIdSoundSpeed, "4921.0 FPS"}}));
  EXPECT_TRUE(
      Shows(&a2dStrip,
            {{kIdDeltaT, "1.25"}, {kIdFilteredDeltaT, "1.20 ns"}, {kIdTravelTime, "80.500 us"}}));

  // The history chart draws what the instrument streams.
  CViewCtrlFlow::GraphHist* graph = view_->CtrlFlowView()->Graph();
  EXPECT_TRUE(
      link_.Ui().DrainUntil([&] { return graph->Channel(0) && graph->GetXLast() > 0; }, 8s));

  const std::filesystem::path picture = TestArtifactPath("view_main.png");
  EXPECT_TRUE(view_->grab().toImage().save(QString::fromStdString(picture.string())));

  run.flow = 7.25f;
  run.deltaT = -0.5f;
  run.signalStrength = 55.5f;
  run.total = 2500;
  run.travelTime = 79.125f;
  run.soundSpeed = 4800.0f;
  SetReadings(run);
  EXPECT_TRUE(Shows(strip, {{kIdFlowRate, "7.250 ml/min"},
                            {kIdTotal, "2500 ml"},
                            {kIdSignalStrength, "55.5%"},
                            {kIdSoundSpeed, "4800.0 FPS"}}));
  EXPECT_TRUE(Shows(&a2dStrip, {{kIdDeltaT, "-0.50"}, {kIdTravelTime, "79.125 us"}}));
  EXPECT_EQ(link_.Prompts().AskedCount(), 0u);
}

TEST_F(ViewMainLineTest, SetZeroReachesTheInstrument) {
  sim::RunData run;
  run.total = 1234;
  SetReadings(run);
  link_.Data().StartCommunication();
  ASSERT_TRUE(Shows(view_->RunDataStrip(), {{kIdTotal, "1234 ml"}}));
  EXPECT_FALSE(link_.Simulator().instrument().Coil(9));
  FindControlAs<QPushButton>(view_->CtrlFlowView(), CViewCtrlFlow::kIdSetZero)->click();
  EXPECT_TRUE(link_.Ui().DrainUntil([&] { return link_.Simulator().instrument().Coil(9); }, 5s));
}

}  // namespace
