// The serial monitor in the program: started with the communication debug option, the
// frame opens the monitor control on the running worker; every frame on the line shows up
// in it in order, and its Stop, Step and Go drive the worker's polling.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <chrono>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/qt_ui_dispatcher.h"
#include "app/shell_services.h"
#include "comm/modbus_thread.h"
#include "comm/serial_monitor.h"
#include "comm/target_data_mgr.h"
#include "platform/com.h"
#include "platform/paths.h"
#include "sim/testing/connected_instrument.h"
#include "support/frame_test_support.h"
#include "toolkit/program_strings.h"

namespace {

using namespace std::chrono_literals;

constexpr int kComPort = 242;
constexpr int kPaneId = 0xE900;
constexpr int kStop = 32773, kGo = 32774, kStep = 32775;

std::string HexOf(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

class SerialMonitorLineTest : public testing::Test, protected FrameShellScopes {
 protected:
  SerialMonitorLineTest() {
    // The built control, in a folder of the test programs' own folder.
    platform::ClassMap::Instance().Register(kSerialMonitorClsid,
                                            platform::ProgramDir() / "monitor" / "Dovrel.so");
    InstallProgramStrings();
    ApplyFrameSettings({.expert = true});
    DbNotifyReset();
    MainFrameOptions options = TestFrameOptions();
    options.startup.commDebug = true;
    frame_ = std::make_unique<CMainFrame>(options);
    data_ = std::make_unique<CTargetDataMgr>();
  }
  ~SerialMonitorLineTest() override {
    frame_.reset();
    data_.reset();
    ReleaseSerialMonitor();
    dispatcher_->Close();
    QCoreApplication::processEvents();
    platform::ClassMap::Instance().Unregister(kSerialMonitorClsid);
  }

  QPlainTextEdit* Pane() {
    for (QWidget* window : QApplication::topLevelWidgets())
      for (auto* pane : window->findChildren<QPlainTextEdit*>())
        if (pane->property("controlId").toInt() == kPaneId && window->isVisible()) return pane;
    return nullptr;
  }
  QAction* MonitorCommand(int id) {
    QPlainTextEdit* pane = Pane();
    if (!pane) return nullptr;
    for (QAction* action : pane->window()->findChildren<QAction*>())
      if (action->property("controlId").toInt() == id) return action;
    return nullptr;
  }
  QStringList PaneLines() {
    QStringList lines;
    if (QPlainTextEdit* pane = Pane())
      for (QTextBlock b = pane->document()->firstBlock(); b.isValid(); b = b.next())
        if (!b.text().isEmpty()) lines << b.text();
    return lines;
  }
  // Each exchange on the line as the monitor shows it: the frames without their CRC.
  QStringList TrafficLines() {
    auto withoutCrc = [](std::vector<std::uint8_t> frame) {
      frame.resize(frame.size() >= 2 ? frame.size() - 2 : 0);
      return frame;
    };
    QStringList lines;
    for (const sim::TrafficRecord& record : line_.Simulator().Traffic()) {
      lines << QString::fromStdString("TX-> " + HexOf(withoutCrc(record.request)));
      if (!record.reply.empty())
        lines << QString::fromStdString("RX-> " + HexOf(withoutCrc(record.reply)));
    }
    return lines;
  }

  SimulatedLine line_{kComPort};
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CTargetDataMgr> data_;
};

TEST_F(SerialMonitorLineTest, ShowsTheLineInOrderAndDrivesThePolling) {
  ASSERT_TRUE(PumpUntil([&] { return IsSerialMonitorShown() && PaneLines().size() >= 20; }, 8s))
      << "shown " << IsSerialMonitorShown() << ", lines " << PaneLines().size();

  // The pane's lines are a run of the line's traffic, each frame with its bytes.
  ASSERT_TRUE(PumpUntil([&] { return PaneLines().size() >= 20; }, 3s));
  // A long frame's line ends in "..." after the bytes that fit.
  auto same = [](const QString& shown, const QString& frame) {
    if (shown.endsWith("...")) return frame.startsWith(shown.chopped(3));
    return shown == frame;
  };
  const QStringList shown = PaneLines().mid(0, 20);
  PumpUntil([] { return false; }, 200ms);  // the last exchange is on the simulator's record
  const QStringList traffic = TrafficLines();
  bool found = false;
  for (int start = 0; !found && start + shown.size() <= traffic.size(); ++start) {
    found = true;
    for (int i = 0; found && i < shown.size(); ++i) found = same(shown[i], traffic[start + i]);
  }
  EXPECT_TRUE(found) << "the shown lines are no run of the traffic: "
                     << shown.join('\n').left(2000).toStdString();
  EXPECT_TRUE(shown.filter("TX-> ").size() >= 5 && shown.filter("RX-> ").size() >= 5);

  // Stop pauses the worker: nothing more goes over the line.
  ASSERT_NE(MonitorCommand(kStop), nullptr);
  MonitorCommand(kStop)->trigger();
  EXPECT_EQ(data_->Worker()->Polling(), kPollingPaused);
  PumpUntil([] { return false; }, 400ms);  // a running exchange ends
  const std::size_t paused = line_.Simulator().Traffic().size();
  PumpUntil([] { return false; }, 600ms);
  EXPECT_EQ(line_.Simulator().Traffic().size(), paused);

  // Step: one exchange, then paused again.
  MonitorCommand(kStep)->trigger();
  EXPECT_TRUE(PumpUntil([&] { return line_.Simulator().Traffic().size() == paused + 1; }, 3s));
  PumpUntil([] { return false; }, 500ms);
  EXPECT_EQ(line_.Simulator().Traffic().size(), paused + 1);

  MonitorCommand(kGo)->trigger();
  EXPECT_TRUE(PumpUntil([&] { return line_.Simulator().Traffic().size() > paused + 3; }, 3s));

  // The Debug command closes it again.
  frame_->OnCommand(kCmdCommDebug);
  EXPECT_TRUE(PumpUntil([&] { return !IsSerialMonitorShown(); }, 2s));
}

}  // namespace
