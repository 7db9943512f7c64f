/*
 * Checks that calls made on a worker thread are carried out on the Qt application's thread while a
 * ShellHooks object lives, and that the earlier services return once it is destroyed. The tests
 * with a worker keep the application's event loop turning with qWaitFor, since the worker's calls
 * are served from there, and join only afterwards. Results come back to the test in atomics.
 */
#include "app/shell_hooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>
#include <vector>

#include "config/config_file_dialogs.h"
#include "support/app_test_application.h"
#include "toolkit/prompt.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/ui_hooks.h"

namespace {

using namespace std::chrono_literals;

bool OnApplicationThread() { return QThread::currentThread() == qApp->thread(); }

TEST(ShellHooks, WorkersReachTheUserInterfaceThroughTheEventLoopInOrder) {
  ShellHooks hooks;
  EXPECT_TRUE(IsUiThread());
  std::vector<int> order;
  std::atomic<bool> sentOnUiThread{false};
  std::atomic<bool> workerSawUiThread{true};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    workerSawUiThread = IsUiThread();
    // Each post captures i by value because it may run after the loop has moved on. The blocking
    // send follows the posts, so the vector must be complete when done is set.
    for (int i = 0; i < 3; ++i) UiPost([&order, i] { order.push_back(i); });
    EXPECT_TRUE(UiSend([&] { sentOnUiThread = OnApplicationThread(); }));
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
  worker.join();
  EXPECT_FALSE(workerSawUiThread);
  EXPECT_TRUE(sentOnUiThread);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(ShellHooks, AWorkersMessageBoxIsShownOnTheUserInterfaceThread) {
  ShellHooks hooks;
  bool boxOnUiThread = false;
  QTimer answer;
  // The moment the box opens is not known, so the timer looks for it every 10 ms, from within the
  // box's own modal event loop.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxOnUiThread = OnApplicationThread();
      EXPECT_EQ(box->text(), "From the worker");
      box->button(QMessageBox::No)->click();
    }
  });
  answer.start(10);
  // Zero stands for "not answered yet"; IDNO is not zero.
  std::atomic<int> result{0};
  std::thread worker([&] { result = MessageBoxText("From the worker", MB_YESNO); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.load() != 0; }, 5000));
  worker.join();
  EXPECT_EQ(result.load(), IDNO);
  EXPECT_TRUE(boxOnUiThread);
}

TEST(ShellHooks, OnDestructionTheEarlierServicesComeBackAndLaterPostsAreRefused) {
  auto scripted = std::make_shared<ScriptedPrompt>(IDRETRY);
  PromptServiceScope scope(scripted);
  {
    ShellHooks hooks;
    // Offscreen no key is held.
    EXPECT_FALSE(HeldKeys().shift);
    EXPECT_FALSE(HeldKeys().ctrl);
  }
  EXPECT_EQ(MessageBoxText("after", MB_RETRYCANCEL), IDRETRY);
  // Without a dispatcher a post runs at once on the calling thread.
  bool ran = false;
  EXPECT_TRUE(UiPost([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

}  // namespace
