// The live views' commands in the main window: each opens and closes its window and is
// checked while it is shown; the PID panel needs the instrument data object; what acts on
// the instrument waits while a loaded snapshot is shown. Also the program's picture with
// the A/D window open, saved for a person to look at.
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "app/cmd_proc_pid.h"
#include "app/command_ids.h"
#include "app/modeless_windows.h"
#include "app/quorin_link_view.h"
#include "app/shell_services.h"
#include "app/view_services.h"
#include "comm/target_data_mgr.h"
#include "config/target_snapshot_data.h"
#include "support/frame_test_support.h"
#include "toolkit/db_notify.h"
#include "toolkit/program_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/startup_aware.h"
#include "views/ctrl_panel_load.h"
#include "views/data_snapshot_writer.h"

namespace {

using namespace std::chrono_literals;

class ViewCommandsTest : public testing::Test {
 protected:
  ViewCommandsTest() {
    InstallProgramStrings();
    ApplyFrameSettings({.expert = true, .wizardConfig = true});
    InstallViewServices(*services_);
    // Notification state outlives a single test, so it is reset before and after each one;
    // readiness is set after the reset.
    DbNotifyReset();
    DbNotifySetReady(true);
  }
  ~ViewCommandsTest() override { DbNotifyReset(); }

  // Refreshes the frame's states first, since the data object or a snapshot may have come or gone
  // since the last look. A command without a recorded state counts as disabled.
  bool Enabled(CMainFrame& frame, int id) {
    frame.UpdateCommandStates();
    return frame.States().Enabled(id).value_or(false);
  }
  // The PID command's state is read from its own command processor, so that one is refreshed here
  // and not the frame.
  bool PidEnabled() {
    pid_.UpdateUI();
    return pid_.States().Enabled(kCmdPidDiagnostics).value_or(false);
  }

  // Each scope is declared after the object it is given, so on destruction, in reverse order, the
  // scope ends before the fixture lets go of the object.
  std::shared_ptr<ShellServices> services_ = std::make_shared<ShellServices>();
  ShellServicesScope servicesScope_{services_};
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>(IDNO);
  PromptServiceScope promptScope_{prompts_};
  std::shared_ptr<ScriptedFileQuestions> dialogs_ = std::make_shared<ScriptedFileQuestions>();
  ConfigFileDialogsScope dialogsScope_{dialogs_};
  CCmdProcPID pid_;
};

TEST_F(ViewCommandsTest, EachWindowCommandOpensClosesAndChecksItsWindow) {
  CMainFrame frame(TestFrameOptions());
  frame.show();
  const std::pair<int, CModelessWindow& (*)()> windows[] = {
      {kCmdA2dFft, &A2dFftWindow},
      {kCmdHistFft, &HistFftWindow},
      {kCmdSaveControlPanel, &SaveControlPanel},
      {kCmdLoadControlPanel, &LoadControlPanel},
  };
  for (auto [id, window] : windows) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Enabled(frame, id));
    frame.OnCommand(id);
    EXPECT_TRUE(window().IsVisible());
    // Checked gives an optional, so comparing it with true or false also fails when no check state
    // was recorded. There is no refresh in between, so the command itself must have updated the
    // state.
    EXPECT_EQ(frame.States().Checked(id), true);
    frame.OnCommand(id);
    EXPECT_FALSE(window().IsVisible());
    EXPECT_EQ(frame.States().Checked(id), false);
  }
}

TEST_F(ViewCommandsTest, PidPanelNeedsTheInstrumentAndInstrumentCommandsWaitForASnapshot) {
  CMainFrame frame(TestFrameOptions());
  frame.show();
  EXPECT_FALSE(PidEnabled());  // no instrument data object

  // Creating the data object is enough: the test hands it to neither the frame nor the PID
  // processor.
  auto data = std::make_unique<CTargetDataMgr>();
  EXPECT_TRUE(PidEnabled());
  for (int id : {kCmdResetFlowmeter, kCmdResetTotalizers, kCmdConfiguration, kCmdLoadConfig})
    EXPECT_TRUE(Enabled(frame, id)) << id;

  // A snapshot of this data object, shown through the load panel.
  const std::filesystem::path folder = FrameTestEnvironment::Folder() / "view-commands";
  // Starting from an empty folder leaves one snapshot to list, so item 0 below is the one written
  // here.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  data->SetHistData(0, std::vector<float>{1, 2, 3});
  TargetSnapshotData source(*data);
  std::tm when{};
  // Years count from 1900 and months from 0, so the snapshot is stamped 1 January 2020.
  when.tm_year = 120;
  when.tm_mday = 1;
  WriteDataSnapshot(folder, "", source, when);
  frame.OnCommand(kCmdLoadControlPanel);
  auto* load = qobject_cast<CCtrlPanelLoad*>(LoadControlPanel().Window());
  ASSERT_NE(load, nullptr);
  load->RefreshSnapshotList(folder.string());
  // The box is clicked before an item is picked, so that picking the item shows the snapshot.
  FindControlAs<QCheckBox>(load, CCtrlPanelLoad::kIdShowSelected)->click();
  auto* list = FindControlAs<QTreeWidget>(load, CCtrlPanelLoad::kIdList);
  list->setCurrentItem(list->topLevelItem(0));
  ASSERT_TRUE(IsSnapshotShown());

  EXPECT_FALSE(PidEnabled());
  for (int id : {kCmdResetFlowmeter, kCmdResetTotalizers, kCmdConfiguration, kCmdLoadConfig})
    EXPECT_FALSE(Enabled(frame, id)) << id;
  EXPECT_TRUE(Enabled(frame, kCmdSaveConfig));  // saving what is shown stays possible

  // Closing the panel returns to the instrument.
  frame.OnCommand(kCmdLoadControlPanel);
  EXPECT_FALSE(IsSnapshotShown());
  EXPECT_TRUE(PidEnabled());
  EXPECT_TRUE(Enabled(frame, kCmdResetFlowmeter));
}

TEST_F(ViewCommandsTest, PictureOfTheProgramWithTheA2dWindowOpen) {
  auto data = std::make_unique<CTargetDataMgr>();
  CMainFrame frame(TestFrameOptions());
  frame.resize(1024, 720);
  frame.show();
  auto* view = qobject_cast<CQuorinLinkView*>(frame.MainView());
  ASSERT_NE(view, nullptr);
  ASSERT_GE(view->PageWindows().size(), 2u);
  view->TabCtrl()->setCurrentIndex(1);  // "A/D Data"
  frame.OnCommand(kCmdA2dFft);
  ASSERT_TRUE(A2dFftWindow().IsVisible());
  // The test passes the start-up call itself to the widgets that want it, nested ones included.
  for (QWidget* window : QApplication::allWidgets())
    if (auto* startup = dynamic_cast<IStartupAware*>(window)) startup->OnAppStartup();

  // A received burst: the downstream copy a few samples later.
  std::vector<std::int16_t> up(1000), down(1000);
  // The burst is a sine of 25 samples a period under a bell-shaped envelope, never above 1500, so
  // it fits 16 bits. At both ends of the arrays the envelope has sunk to about 0.01 or less, which
  // the cast cuts to 0. The centres at 500 and 512 put the downstream copy 12 samples later, about
  // half a period.
  for (int i = 0; i < 1000; ++i) {
    auto burst = [](double t) {
      return 1500 * std::exp(-t * t / 2e4) * std::sin(2 * std::numbers::pi * t / 25);
    };
    up[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(burst(i - 500.0));
    down[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(burst(i - 512.0));
  }
  data->SetA2dData(0, 0x4000 | 40, up);
  data->SetA2dData(1, 0x4000 | 40, down);
  // The condition is never true, so events run for the full 300 ms and the windows have time to
  // draw the new data before they are grabbed.
  PumpUntil([] { return false; }, 300ms);

  const std::filesystem::path artifacts =
      std::filesystem::path(QUORIN_TEST_BIN_DIR).parent_path() / "artifacts";
  std::filesystem::create_directories(artifacts);
  const std::filesystem::path main = artifacts / "quorin_a2d_view.png";
  const std::filesystem::path panel = artifacts / "quorin_a2d_fft_window.png";
  EXPECT_TRUE(frame.grab().save(QString::fromStdString(main.string())));
  EXPECT_TRUE(A2dFftWindow().Window()->grab().save(QString::fromStdString(panel.string())));
  EXPECT_GT(std::filesystem::file_size(main), 1000u);
  // The command toggles, so this closes the window again and does not leave it open for a later
  // test.
  frame.OnCommand(kCmdA2dFft);
}

}  // namespace
