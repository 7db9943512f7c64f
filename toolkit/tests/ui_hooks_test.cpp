#include "toolkit/ui_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/gate.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui_queue.h"

using namespace std::chrono_literals;

namespace {

class UiHooksTest : public testing::Test {
 protected:
  std::shared_ptr<UiQueue> queue_ = std::make_shared<UiQueue>();
  UiDispatcherScope scope_{queue_};
};

TEST(UiHooksWithoutDispatcher, EveryThreadIsTheUiThreadAndCallsRunAtOnce) {
  ASSERT_TRUE(IsUiThread());
  int ran = 0;
  EXPECT_TRUE(UiPost([&] { ++ran; }));
  EXPECT_TRUE(UiSend([&] { ++ran; }, 0ms));
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(UiPost(nullptr));
}

TEST_F(UiHooksTest, PostsFromAWorkerRunOnTheUiThreadInOrder) {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::thread worker([&] {
    EXPECT_FALSE(IsUiThread());
    for (int i = 0; i < 50; ++i) {
      UiPost([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  });
  worker.join();
  EXPECT_TRUE(IsUiThread());
  EXPECT_EQ(queue_->Drain(), 50u);
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(order[i], i);
    EXPECT_EQ(threads[i], std::this_thread::get_id());
  }
}

// A worker's batch wakes the user-interface thread once for everything it posted, and the
// calls still run in the order posted, before anything the worker posts afterwards.
TEST_F(UiHooksTest, ABatchIsQueuedAsOneCallThatRunsItsCallsInOrder) {
  std::vector<int> order;
  std::size_t pendingInBatch = 0;
  std::thread worker([&] {
    {
      UiPostBatch batch;
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(UiPost([&, i] { order.push_back(i); }));
      {
        UiPostBatch nested;  // posts with the outer one
        UiPost([&] { order.push_back(3); });
      }
      pendingInBatch = queue_->Pending();
    }
    UiPost([&] { order.push_back(4); });
  });
  worker.join();
  EXPECT_EQ(pendingInBatch, 0u) << "nothing leaves before the batch ends";
  EXPECT_EQ(queue_->Pending(), 2u) << "the batch, then the call after it";
  EXPECT_EQ(queue_->Drain(), 2u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(UiHooksTest, ASendFromInsideABatchRunsAfterWhatTheBatchGathered) {
  std::vector<int> order;
  std::thread worker([&] {
    UiPostBatch batch;
    UiPost([&] { order.push_back(1); });
    EXPECT_TRUE(UiSend([&] { order.push_back(2); }, 5s));
    UiPost([&] { order.push_back(3); });
  });
  EXPECT_TRUE(queue_->DrainUntil([&] { return order.size() >= 2; }, 5s));
  worker.join();
  queue_->Drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(UiHooksTest, OnTheUiThreadABatchChangesNothing) {
  int ran = 0;
  UiPostBatch batch;
  UiPost([&] { ++ran; });
  EXPECT_EQ(queue_->Pending(), 1u) << "posted at once, as without a batch";
  queue_->Drain();
  EXPECT_EQ(ran, 1);
}

TEST(UiHooksWithoutDispatcher, ABatchRunsItsCallsAtOnce) {
  int ran = 0;
  std::thread worker([&] {
    UiPostBatch batch;
    UiPost([&] { ++ran; });
    EXPECT_EQ(ran, 1);
  });
  worker.join();
  EXPECT_EQ(ran, 1);
}

TEST_F(UiHooksTest, SendRunsOnTheUiThreadAndWaitsForTheCall) {
  std::thread::id ranOn;
  auto sent = std::async(std::launch::async, [&] {
    int value = 0;
    bool ran = UiSend(
        [&] {
          ranOn = std::this_thread::get_id();
          value = 42;
        },
        5000ms);
    return ran ? value : -1;
  });
  EXPECT_TRUE(
      queue_->DrainUntil([&] { return sent.wait_for(0s) == std::future_status::ready; }, 5s));
  EXPECT_EQ(sent.get(), 42);
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  // On the user-interface thread itself it runs inline, without the queue.
  bool inline_ran = false;
  EXPECT_TRUE(UiSend([&] { inline_ran = true; }, 0ms));
  EXPECT_TRUE(inline_ran);
  EXPECT_EQ(queue_->Pending(), 0u);
}

TEST_F(UiHooksTest, SendThatTimesOutNeverRunsItsCallLater) {
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    int onWorkerStack = 1;
    // Refers to the worker's stack: running it after UiSend returned would be a fault.
    EXPECT_FALSE(UiSend(
        [&] {
          onWorkerStack = 2;
          ran = true;
        },
        30ms));
    EXPECT_EQ(onWorkerStack, 1);
  });
  worker.join();
  queue_->Drain();
  EXPECT_FALSE(ran);
}

TEST_F(UiHooksTest, SendWaitsForACallThatStartedBeforeTheTimeOut) {
  std::atomic<bool> finished{false};
  // The user-interface thread is already draining when the call arrives, and the call
  // runs well past the sender's time-out.
  auto sent = std::async(std::launch::async, [&] {
    bool ran = UiSend(
        [&] {
          std::this_thread::sleep_for(700ms);
          finished = true;
        },
        300ms);
    return ran && finished;
  });
  EXPECT_TRUE(
      queue_->DrainUntil([&] { return sent.wait_for(0s) == std::future_status::ready; }, 5s));
  EXPECT_TRUE(sent.get());
}

TEST_F(UiHooksTest, SendReturnsAtOnceWhenTheQueueDropsTheCall) {
  std::atomic<bool> ran{false};
  auto sent = std::async(std::launch::async, [&] { return UiSend([&] { ran = true; }, 60000ms); });
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (queue_->Pending() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(queue_->Pending(), 1u);
  queue_->Close();  // the event loop ended with the call still queued
  ASSERT_EQ(sent.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(sent.get());
  EXPECT_FALSE(ran);
  EXPECT_FALSE(UiPost([] {}));
}

TEST_F(UiHooksTest, SendGivesUpWhenTheMainWindowCloses) {
  std::atomic<bool> ran{false};
  auto sent = std::async(std::launch::async, [&] { return UiSend([&] { ran = true; }); });
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (queue_->Pending() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  SetMainWindowGone(true);
  ASSERT_EQ(sent.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(sent.get());
  queue_->Drain();
  EXPECT_FALSE(ran);
  // A box a worker asks for now is not shown.
  auto prompt = std::make_shared<ScriptedPrompt>();
  PromptServiceScope promptScope(prompt);
  EXPECT_EQ(std::async(std::launch::async, [] { return MessageBoxText("late"); }).get(), 0);
  EXPECT_EQ(prompt->AskedCount(), 0u);
  SetMainWindowGone(false);
}

TEST_F(UiHooksTest, BusyCursorShowsOnlyOnTheUiThread) {
  std::vector<bool> states;
  SetBusyCursorHook([&](bool busy) { states.push_back(busy); });
  { UiBusyCursor busy; }
  std::thread([] { UiBusyCursor busy; }).join();
  SetBusyCursorHook(nullptr);
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST(MainWindowGone, FlagIsProcessWide) {
  EXPECT_FALSE(IsMainWindowGone());
  std::thread([] { SetMainWindowGone(true); }).join();
  EXPECT_TRUE(IsMainWindowGone());
  SetMainWindowGone(false);
}

// ---- prompts ----

class PromptTest : public UiHooksTest {
 protected:
  void SetUp() override {
    SetProgramTextLookup([](std::uint32_t id) -> std::optional<std::string> {
      switch (id) {
        case 128: return std::string("QuorinLink");
        case 18045: return std::string("Command Line Arg Error");
        case 18120:
          return std::string(
              "Loading intrument information. Please wait for a few seconds and try again.");
        default: return std::nullopt;
      }
    });
  }
  void TearDown() override { SetProgramTextLookup(nullptr); }

  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDCANCEL);
  PromptServiceScope promptScope_{prompt_};
};

TEST_F(PromptTest, BoxesCarryTheTextCaptionAndTypeAndGetTheScriptedAnswers) {
  prompt_->Answer({IDYES, IDNO});
  EXPECT_EQ(MessageBoxById(18120, MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(MessageBoxNarrowText("Incompatible file version", MB_OK), IDNO);
  EXPECT_EQ(MessageBoxWithCaption("Usage Args: ", 18045, MB_ICONINFORMATION), IDCANCEL);

  auto asked = prompt_->Asked();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].text,
            "Loading intrument information. Please wait for a few seconds and try again.");
  EXPECT_EQ(asked[0].caption, "QuorinLink");
  EXPECT_EQ(asked[0].textId, 18120u);
  EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(asked[1].text, "Incompatible file version");
  EXPECT_EQ(asked[1].textId, 0u);
  EXPECT_EQ(asked[2].caption, "Command Line Arg Error");
  EXPECT_EQ(prompt_->Unused(), 0u);
}

TEST_F(PromptTest, ABoxAskedFromAWorkerIsShownOnTheUiThread) {
  class ThreadCheckingPrompt : public IPromptService {
   public:
    int Show(const PromptRequest&) override {
      shownOn = std::this_thread::get_id();
      return IDRETRY;
    }
    std::thread::id shownOn;
  };
  auto service = std::make_shared<ThreadCheckingPrompt>();
  PromptServiceScope scope(service);
  auto answer =
      std::async(std::launch::async, [] { return MessageBoxText("Retry?", MB_RETRYCANCEL); });
  EXPECT_TRUE(
      queue_->DrainUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }, 5s));
  EXPECT_EQ(answer.get(), IDRETRY);
  EXPECT_EQ(service->shownOn, std::this_thread::get_id());
}

TEST_F(PromptTest, ExceptionsAreShownByKind) {
  struct Case {
    std::function<void()> raise;
    std::string text;
    std::uint32_t textId;
  };
  const Case cases[] = {
      {[] { throw IdException(18120); },
       "Loading intrument information. Please wait for a few seconds and try again.", 18120},
      {[] {
         throw StreamingException() << "Invalid time or duration value '"
                                    << "1:x"
                                    << "'";
       },
       "Invalid time or duration value '1:x'", 0},
      {[] { throw StreamingException("Row ") << std::int32_t{-12}; }, "Row -12", 0},
      {[] { throw std::runtime_error("Bad file id"); }, "Bad file id", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      c.raise();
      FAIL() << "nothing thrown";
    } catch (const std::exception& e) {
      EXPECT_EQ(ExceptionText(e), c.text);
      ShowExceptionMessage(e);
    }
    auto asked = prompt_->Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().text, c.text);
    EXPECT_EQ(asked.back().textId, c.textId);
  }
  EXPECT_STREQ(IdException(18120).what(), "string id 18120");
  EXPECT_STREQ(IdException(0, "Bad file id").what(), "Bad file id");
}

TEST(PromptWithoutService, NoBoxIsShownAndTheResultIsZero) {
  EXPECT_EQ(MessageBoxText("nobody listens", MB_OK), 0);
}

}  // namespace
