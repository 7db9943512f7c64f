// The monitor object and its window in one process: visibility, lines and events, the
// polling commands against a host's remote control, trimming, saving, statistics, and the
// queue that keeps host threads from ever waiting for the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <vector>

#include "monitor/com_statistics_dlg.h"
#include "monitor/monitor_frame.h"
#include "monitor/monitor_settings.h"
#include "monitor/monitor_window.h"
#include "platform/registry.h"
#include "support/monitor_test_support.h"

namespace {

using namespace monitor;
using namespace std::chrono_literals;

// The ASSERT leaves just this function, not its caller. The value has to be stored before Open,
// when the window picks up its limit.
void StoreMaxLines(DWORD lines) {
  platform::HKEY key = nullptr;
  ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, kSettingsKey, 0,
                                     platform::KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  platform::RegSetValueEx(key, "MaxLines", platform::REG_DWORD, &lines, sizeof lines);
  platform::RegCloseKey(key);
}

// Each test gets a monitor of its own, built with the fixture before SetUp runs and at first
// without an open window. The settings store, in contrast, is shared by the whole program.
class MonitorWindowTest : public ::testing::Test {
 protected:
  // One test stores a limit of 20, so the limit is set again before each test.
  void SetUp() override { StoreMaxLines(256); }
  // Members are destroyed in reverse order, so remote_ would go before monitor_. Resetting here
  // drops the monitor while the remote control it may point to still exists. After a test that
  // moved monitor_ away, Reset finds null and does nothing.
  void TearDown() override {
    monitor_.Reset();
    QCoreApplication::processEvents();
  }

  // Dereferences monitor_, so neither this nor Frame() may be called once monitor_ has been reset
  // or moved away.
  MonitorWindow& Object() { return *static_cast<MonitorWindow*>(monitor_.Get()); }
  MonitorFrame* Frame() { return Object().Frame(); }
  void Open() {
    ASSERT_EQ(monitor_->put_Open(1), S_OK);
    ASSERT_NE(Frame(), nullptr);
  }
  // Drains by hand, since the test body runs no event loop that would bring queued lines into the
  // pane.
  QStringList Lines() {
    Frame()->Drain();
    return PaneLines(Frame()->Pane());
  }

  // Adopt takes over the reference the new object starts with; the constructor from a pointer
  // would add a second one that nobody gives back.
  platform::BaseT<IMonitorWindow2> monitor_ =
      platform::BaseT<IMonitorWindow2>::Adopt(new MonitorWindow);
  HostRemoteControl remote_;
};

TEST_F(MonitorWindowTest, InterfacesItOffersAndThoseItDoesNot) {
  platform::BaseT<IProtocolEvent> events;
  EXPECT_EQ(monitor_.QueryInterface(events), S_OK);
  platform::BaseT<IScanRemoteControl> remote;
  EXPECT_EQ(monitor_.QueryInterface(remote), E_NOINTERFACE);
  EXPECT_FALSE(remote);
  platform::BaseT<ISupportErrorInfo> errors;
  ASSERT_EQ(monitor_.QueryInterface(errors), S_OK);
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IMonitorWindow2::Iid), S_OK);
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IProtocolEvent::Iid), S_OK);
  // S_FALSE is a success code too, so the answers are compared exactly and not with a success
  // test.
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IUnknown::Iid), S_FALSE);
  // The window is closed here, yet the answer is E_POINTER and not S_FALSE: arguments are checked
  // before the open state.
  EXPECT_EQ(monitor_->Puts(nullptr), E_POINTER);
  EXPECT_EQ(monitor_->PutData(nullptr, nullptr, 3), E_POINTER);
  EXPECT_EQ(monitor_->SetTitle(nullptr), E_POINTER);
  EXPECT_EQ(monitor_->get_Open(nullptr), E_POINTER);
  EXPECT_EQ(events->OnConnect(nullptr), E_POINTER);
}

TEST_F(MonitorWindowTest, LinesAndEventsReachTheWindowOnlyWhileItIsOpen) {
  std::int32_t open = -1;
  EXPECT_EQ(monitor_->get_Open(&open), S_OK);
  EXPECT_EQ(open, 0);
  // A line refused with S_FALSE is not kept for later: "early" is missing from the expected text
  // below.
  EXPECT_EQ(monitor_->Puts("early\n"), S_FALSE);
  platform::BaseT<IProtocolEvent> events;
  monitor_.QueryInterface(events);
  const std::uint8_t frame[] = {0x01, 0x03, 0x0A};
  tagCOM_PROT_EVENT event{CPE_TYPE_TX_OK, 3, frame};
  EXPECT_EQ(events->OnConnect(&event), S_FALSE) << "no window yet";

  Open();
  monitor_->get_Open(&open);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(Frame()->windowTitle(), "Serial Line Monitor");
  // The TX_OK refused while the window was closed does not count as a transmitted frame, so this
  // reception still has none before it.
  event.eveType = CPE_TYPE_RX_OK;
  EXPECT_EQ(events->OnConnect(&event), S_OK);  // before any transmitted frame: ignored
  EXPECT_EQ(Object().State()->Count(Counter::kRxFrames), 0u);
  // TX_OK comes first because receptions are ignored until a frame was sent. Six events give five
  // lines: CPE_TYPE_NONE adds neither text nor a count.
  for (std::uint32_t type : {CPE_TYPE_TX_OK, CPE_TYPE_RX_OK, CPE_TYPE_RX_TIMEOUT,
                             CPE_TYPE_RX_ERR_CRC, CPE_TYPE_TX_BUFOVFLOW, CPE_TYPE_NONE}) {
    event.eveType = type;
    EXPECT_EQ(events->OnConnect(&event), S_OK);
  }
  // PutData writes the bytes as two hex digits each, 01 03 0A as "01030A", and ends the line
  // itself, while Puts needs its own break. It looks like a TX event but leaves kTxFrames at 1.
  EXPECT_EQ(monitor_->PutData("TX-> ", frame, 3), S_OK);
  EXPECT_EQ(monitor_->Puts("a note\n"), S_OK);
  const QStringList expected = {"TX-> 01030A",
                                "RX-> 01030A",
                                "RX (Timeout)-> 01030A",
                                "RX (CRC)-> 01030A",
                                "TX (Buf Overflow)-> 01030A",
                                "TX-> 01030A",
                                "a note"};
  EXPECT_EQ(Lines(), expected);
  const auto& state = *Object().State();
  EXPECT_EQ(state.Count(Counter::kTxFrames), 1u);
  EXPECT_EQ(state.Count(Counter::kTxErrors), 1u);
  EXPECT_EQ(state.Count(Counter::kRxFrames), 1u);
  EXPECT_EQ(state.Count(Counter::kRxTimeouts), 1u);
  EXPECT_EQ(state.Count(Counter::kRxCrcErrors), 1u);

  // Closing only hides: reopened, the text and the counters are still there.
  EXPECT_EQ(monitor_->put_Open(0), S_OK);
  monitor_->get_Open(&open);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(monitor_->Puts("while hidden\n"), S_FALSE);
  Open();
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(state.Count(Counter::kTxFrames), 1u);
  // A title of 300 characters is cut to 255.
  EXPECT_EQ(monitor_->SetTitle(std::string(300, 't').c_str()), S_OK);
  EXPECT_EQ(Frame()->windowTitle().size(), 255);
}

TEST_F(MonitorWindowTest, PollingCommandsDriveTheHostAndCloseRestoresIt) {
  Open();
  auto command = [&](int id) { return Frame()->Command(id); };
  Frame()->UpdateCommandStates();
  for (int id : {MonitorFrame::kCmdGo, MonitorFrame::kCmdStop, MonitorFrame::kCmdStep})
    EXPECT_FALSE(command(id)->isEnabled()) << id << " without a remote control";
  monitor_->Puts("x\n");
  Frame()->Drain();
  Frame()->close();  // nothing to restore without a remote control
  EXPECT_EQ(remote_.puts, 0);

  // Set before Open, because showing the window is the moment at which the polling state to
  // restore is noted.
  EXPECT_EQ(monitor_->SetRemoteControl(&remote_), S_OK);
  Open();
  Frame()->UpdateCommandStates();
  EXPECT_TRUE(command(MonitorFrame::kCmdGo)->isChecked());
  EXPECT_FALSE(command(MonitorFrame::kCmdStep)->isEnabled()) << "step only while stopped";
  EXPECT_FALSE(command(MonitorFrame::kCmdSave)->isEnabled()) << "save only while stopped";
  // The step and save states are checked next without UpdateCommandStates, so the command itself
  // has to refresh them.
  command(MonitorFrame::kCmdStop)->trigger();
  EXPECT_EQ(remote_.polling, 0);
  EXPECT_TRUE(command(MonitorFrame::kCmdStep)->isEnabled());
  EXPECT_TRUE(command(MonitorFrame::kCmdSave)->isEnabled());
  command(MonitorFrame::kCmdStep)->trigger();
  EXPECT_EQ(remote_.steps, 1);
  // ScanStep left polling at -1; the test plays the worker, which falls back to paused after one
  // step.
  remote_.polling = 0;  // the step has run
  // Polling was on when the window was shown: closing turns it back on.
  Frame()->close();
  EXPECT_EQ(remote_.polling, 1);

  // A host that was stopped when the window was shown stays stopped.
  remote_.polling = 0;
  Open();
  Frame()->close();
  EXPECT_EQ(remote_.polling, 0);
  // A remote control that is not one is not kept.
  platform::BaseT<IProtocolEvent> notARemote;
  monitor_.QueryInterface(notARemote);
  // The monitor's own event interface serves as an object without IScanRemoteControl. The call
  // still answers S_OK, and the remote control set earlier is let go as well.
  EXPECT_EQ(monitor_->SetRemoteControl(notARemote.Get()), S_OK);
  EXPECT_FALSE(Object().State()->RemoteControl());
}

TEST_F(MonitorWindowTest, PaneKeepsItsLimitAndSavesWholeLines) {
  StoreMaxLines(20);
  Open();
  EXPECT_EQ(Frame()->MaxLines(), 20);
  // 19 lines and the empty last one make 20, exactly the limit, so nothing is trimmed yet.
  for (int i = 0; i < 19; ++i) Frame()->AppendText("line " + std::to_string(i) + "\n");
  EXPECT_EQ(PaneLines(Frame()->Pane()).size(), 19);
  Frame()->AppendText("line 19\n");  // the pane holds 20 lines counting the empty last one
  QStringList lines = PaneLines(Frame()->Pane());
  ASSERT_EQ(lines.size(), 18);
  EXPECT_EQ(lines.front(), "line 2");

  const std::string longLine(400, 'L');
  Frame()->AppendText(longLine + "\n");
  QTemporaryDir dir;
  const QString path = dir.filePath("trace.txt");
  ASSERT_TRUE(Frame()->SaveTo(path));
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray content = saved.readAll();
  EXPECT_TRUE(content.startsWith("line 2\nline 3\n"));
  EXPECT_TRUE(content.endsWith(QByteArray::fromStdString(longLine + "\n"))) << "whole lines";

  QString shown, caption;
  // The hook records the message in place of a box that would wait for a user. It captures locals
  // by reference, so the previous hook must be back before they go out of scope.
  const auto previous = MonitorFrame::SetMessageBoxHook([&](const QString& t, const QString& c) {
    shown = t;
    caption = c;
  });
  EXPECT_FALSE(Frame()->SaveTo(dir.filePath("missing/folder/trace.txt")));
  MonitorFrame::SetMessageBoxHook(previous);
  EXPECT_EQ(shown, "Failed to open file.");
  EXPECT_EQ(caption, "VADODADA");

  // Closing writes the settings, which are then read back from the store.
  Frame()->close();
  EXPECT_EQ(MonitorSettings::Load().maxLines, 20);
  EXPECT_EQ(MonitorSettings::Load().font.face, Frame()->Pane()->font().family().toStdString());
  ASSERT_TRUE(MonitorSettings::Load().window);
}

TEST_F(MonitorWindowTest, StatisticsShowAndClearTheCounters) {
  Open();
  platform::BaseT<IProtocolEvent> events;
  monitor_.QueryInterface(events);
  const tagCOM_PROT_EVENT tx{CPE_TYPE_TX_OK, 0, nullptr};
  const tagCOM_PROT_EVENT timeout{CPE_TYPE_RX_TIMEOUT, 0, nullptr};
  events->OnConnect(&tx);
  events->OnConnect(&tx);
  events->OnConnect(&timeout);
  ComStatisticsDlg dialog(Object().State(), Frame());
  EXPECT_EQ(dialog.FieldText(0), "2");
  EXPECT_EQ(dialog.FieldText(3), "1");
  // Counted after the dialog was built, so Refresh has to fetch it: field 0 goes from 2 to 3.
  events->OnConnect(&tx);
  dialog.Refresh();
  EXPECT_EQ(dialog.FieldText(0), "3");
  dialog.Clear();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog.FieldText(i), "0") << i;
}

TEST_F(MonitorWindowTest, HostThreadsNeverWaitForTheWindow) {
  Open();
  // Four threads at once: every line whole, each thread's lines in its order.
  constexpr int kThreads = 4, kLines = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < kLines; ++i)
        monitor_->Puts(("T" + std::to_string(t) + " " + std::to_string(i) + "\n").c_str());
    });
  std::vector<int> next(kThreads, 0);
  bool whole = true, ordered = true;
  auto take = [&] {
    for (const std::string& line : Object().State()->TakeLines(nullptr)) {
      int t = -1, i = -1;
      // The range check on t guards the index into next. The final break is tested separately,
      // since "\n" in a sscanf format also matches nothing; an empty line fails the count first,
      // so back() is not reached.
      if (std::sscanf(line.c_str(), "T%d %d\n", &t, &i) != 2 || t < 0 || t >= kThreads ||
          line.back() != '\n') {
        whole = false;
        continue;
      }
      ordered &= i >= next[t];
      next[t] = i + 1;
    }
  };
  for (std::thread& thread : threads) {
    // join leaves the thread not joinable, so the body runs once per thread.
    while (thread.joinable()) {
      take();
      thread.join();
    }
  }
  // Collects what came after the last take, and leaves the queue empty, on which the exact drop
  // count below relies.
  take();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(ordered);

  // A flood while the window's thread is busy: the worker returns at once, the queue
  // stays bounded, and the window says how many lines it lost.
  const std::uint64_t droppedBefore = Object().State()->DroppedLines();
  const auto start = std::chrono::steady_clock::now();
  std::thread flood([this] {
    const std::uint8_t frame[8] = {1, 3, 0, 0, 0, 2, 0xC4, 0x0B};
    for (int i = 0; i < 100000; ++i) monitor_->PutData("TX-> ", frame, 8);
  });
  // This thread handles no events while it waits, so a PutData that waited for the window would
  // hang here.
  flood.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_LE(Object().State()->QueuedLines(), MonitorThread::kMaxQueuedLines);
  // The counter is a running total, hence the difference. With room for 10000 lines, 100000 sent
  // to an empty queue lose 90000.
  EXPECT_EQ(Object().State()->DroppedLines() - droppedBefore,
            100000u - MonitorThread::kMaxQueuedLines);
  Frame()->Drain();
  // The notice comes after the drained lines, so it survives the trimming to 256.
  EXPECT_TRUE(PaneLines(Frame()->Pane()).back().startsWith("--- 90000 lines dropped"))
      << PaneLines(Frame()->Pane()).back().toStdString();

  // The last reference let go on a worker thread while lines wait: the window goes on the
  // user-interface thread.
  monitor_->Puts("queued\n");
  // Fetched before monitor_ is moved away. QPointer turns null when the window is destroyed, where
  // a plain pointer would dangle.
  QPointer<MonitorFrame> frame = Frame();
  std::thread([monitor = std::move(monitor_)]() mutable { monitor.Reset(); }).join();
  EXPECT_TRUE(ProcessEventsUntil([&] { return frame.isNull(); }));
}

}  // namespace
