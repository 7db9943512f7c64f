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
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"
#include "support/view_test_support.h"
#include "toolkit/db_notify.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "toolkit/ui_queue.h"
#include "views/run_data_display.h"
#include "views/sub_view_run_data.h"
#include "views/view_ctrl_flow.h"

namespace {

using namespace std::chrono_literals;

constexpr int kComPort = 241;
constexpr std::uint32_t kBaud = 115200;

sim::SimulatorOptions LineOptions() {
  sim::SimulatorOptions options;
  options.baudRate = kBaud;
  return options;
}

class ViewMainLineTest : public testing::Test {
 protected:
  ViewMainLineTest() : simulator_(sim::InstrumentConfig{}, LineOptions()) {
    EXPECT_EQ(sim::RegisterComPort(kComPort, simulator_.DevicePath()), ERROR_SUCCESS);
    GetSysSettings().comPort = kComPort;
    GetSysSettings().comPortBaudRate = static_cast<std::int32_t>(kBaud);
    DbNotifyReset();
    DbNotifySetReady(true);
    view_ = std::make_unique<CViewMain>();
    view_->resize(960, 420);
    view_->show();
  }
  ~ViewMainLineTest() override {
    data_.reset();  // the worker ends before the simulator and the queue go
    sim::UnregisterComPort(kComPort);
    DbNotifyReset();
  }

  void SetReadings(const sim::RunData& run) {
    const std::int64_t now = platform::Now();
    simulator_.instrument().SetRunDataLive(false, now);
    simulator_.instrument().SetRunData(run, now);
  }

  // Delivers notifications until every field shows its text.
  ::testing::AssertionResult Shows(const QWidget* window,
                                   const std::vector<std::pair<int, std::string>>& expected) {
    auto all = [&] {
      for (const auto& [id, text] : expected)
        if (FieldText(window, id) != text) return false;
      return true;
    };
    if (ui_->DrainUntil(all, 8s)) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const auto& [id, text] : expected)
      failure << id << ": \"" << FieldText(window, id) << "\" (want \"" << text << "\") ";
    return failure;
  }

  sim::PtySimulator simulator_;
  std::shared_ptr<UiQueue> ui_ = std::make_shared<UiQueue>();
  UiDispatcherScope uiScope_{ui_};
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>(IDNO);
  PromptServiceScope promptScope_{prompts_};
  std::unique_ptr<CTargetDataMgr> data_ = std::make_unique<CTargetDataMgr>();
  std::unique_ptr<CViewMain> view_;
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
  data_->StartCommunication();

  const QWidget* strip = view_->RunDataStrip();
  EXPECT_TRUE(Shows(strip, {{kIdFlowRate, "42.500 ml/min"},
                            {kIdTotal, "1000 ml"},
                            {kIdSignalStrength, "78.0%"},
                            {kIdSoundSpeed, "4921.0 FPS"}}));
  EXPECT_TRUE(Shows(&a2dStrip, {{kIdDeltaT, "1.25"},
                                {kIdFilteredDeltaT, "1.20 ns"},
                                {kIdTravelTime, "80.500 us"}}));

  // The history chart draws what the instrument streams.
  CViewCtrlFlow::GraphHist* graph = view_->CtrlFlowView()->Graph();
  EXPECT_TRUE(ui_->DrainUntil([&] { return graph->Channel(0) && graph->GetXLast() > 0; }, 8s));

  const std::filesystem::path picture = ArtifactDir() / "view_main.png";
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
  EXPECT_EQ(prompts_->AskedCount(), 0u);
}

TEST_F(ViewMainLineTest, SetZeroReachesTheInstrument) {
  sim::RunData run;
  run.total = 1234;
  SetReadings(run);
  data_->StartCommunication();
  ASSERT_TRUE(Shows(view_->RunDataStrip(), {{kIdTotal, "1234 ml"}}));
  EXPECT_FALSE(simulator_.instrument().Coil(9));
  FindControlAs<QPushButton>(view_->CtrlFlowView(), CViewCtrlFlow::kIdSetZero)->click();
  EXPECT_TRUE(ui_->DrainUntil([&] { return simulator_.instrument().Coil(9); }, 5s));
}

}  // namespace
