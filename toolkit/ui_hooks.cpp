#include "toolkit/ui_hooks.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Never destroyed: workers may still post while static objects are torn down at exit.
ServiceSlot<IUiDispatcher>& Dispatcher() {
  static auto* slot = new ServiceSlot<IUiDispatcher>;
  return *slot;
}
std::atomic<bool> g_mainWindowGone{false};
std::mutex g_busyHookMutex;
std::function<void(bool)> g_busyHook;

std::shared_ptr<IUiDispatcher> CurrentDispatcher() { return Dispatcher().Get(); }

// The calls this thread gathers while a UiPostBatch lives on it. `gathering` is decided
// when the outermost batch begins: a dispatcher is there and this is not its thread.
struct PostBatch {
  int depth = 0;
  bool gathering = false;
  std::shared_ptr<IUiDispatcher> dispatcher;  // the one found when the batch began
  std::vector<UiCall> calls;
};
thread_local PostBatch t_batch;

// Queues what the thread gathered as one call; false when it could not be queued.
bool FlushBatch(IUiDispatcher& dispatcher) {
  if (t_batch.calls.empty()) return true;
  if (t_batch.calls.size() == 1) {
    // The common case, one notification: posted as it is, the list keeps its room.
    UiCall call = std::move(t_batch.calls.front());
    t_batch.calls.clear();
    return dispatcher.Post(std::move(call));
  }
  std::vector<UiCall> calls;
  calls.swap(t_batch.calls);
  return dispatcher.Post([calls = std::move(calls)] {
    for (const UiCall& call : calls) call();
  });
}

// What a UiSend caller and the posted call share. The caller's call lives here and is
// cleared by whichever side finishes with it, so that nothing runs after the caller left.
struct SendState {
  enum class Phase { Pending, Running, Done, Abandoned, Dropped };
  std::mutex mutex;
  std::condition_variable changed;
  Phase phase = Phase::Pending;
  UiCall call;
};

// Held by the posted call; when the dispatcher destroys the call without running it, the
// waiting sender learns at once instead of waiting out its time-out.
struct SendTicket {
  std::shared_ptr<SendState> state;
  explicit SendTicket(std::shared_ptr<SendState> s) : state(std::move(s)) {}
  ~SendTicket() {
    std::lock_guard lock(state->mutex);
    if (state->phase == SendState::Phase::Pending) {
      state->phase = SendState::Phase::Dropped;
      state->call = nullptr;
      state->changed.notify_all();
    }
  }
  SendTicket(const SendTicket&) = delete;
  SendTicket& operator=(const SendTicket&) = delete;

  void Run() {
    UiCall call;
    {
      std::lock_guard lock(state->mutex);
      if (state->phase != SendState::Phase::Pending) return;
      state->phase = SendState::Phase::Running;
      call = std::move(state->call);
    }
    // Finished is set even when the call throws, or the sender would wait forever.
    struct Finish {
      SendState& s;
      ~Finish() {
        std::lock_guard lock(s.mutex);
        s.phase = SendState::Phase::Done;
        s.changed.notify_all();
      }
    } finish{*state};
    call();
  }
};

}  // namespace

std::shared_ptr<IUiDispatcher> SetUiDispatcher(std::shared_ptr<IUiDispatcher> dispatcher) {
  return Dispatcher().Set(std::move(dispatcher));
}

bool IsUiThread() {
  auto dispatcher = CurrentDispatcher();
  return !dispatcher || dispatcher->IsDispatchThread();
}

bool UiPost(UiCall call) {
  if (!call) return false;
  if (t_batch.gathering) {
    t_batch.calls.push_back(std::move(call));
    return true;
  }
  auto dispatcher = CurrentDispatcher();
  if (!dispatcher) {
    call();
    return true;
  }
  return dispatcher->Post(std::move(call));
}

UiPostBatch::UiPostBatch() {
  if (t_batch.depth++ > 0) return;
  auto dispatcher = CurrentDispatcher();
  t_batch.gathering = dispatcher && !dispatcher->IsDispatchThread();
  if (t_batch.gathering) t_batch.dispatcher = std::move(dispatcher);
}

UiPostBatch::~UiPostBatch() {
  if (--t_batch.depth > 0) return;
  t_batch.gathering = false;
  // Posted where they would have gone one by one: a dispatcher that was replaced
  // meanwhile refuses them, as it would have refused each.
  if (std::shared_ptr<IUiDispatcher> dispatcher = std::move(t_batch.dispatcher))
    FlushBatch(*dispatcher);
  t_batch.calls.clear();
}

bool UiSend(UiCall call, std::chrono::milliseconds timeout) {
  if (!call) return false;
  auto dispatcher = CurrentDispatcher();
  if (!dispatcher || dispatcher->IsDispatchThread()) {
    call();
    return true;
  }
  if (IsMainWindowGone()) return false;
  // What this thread posted before must run before this call.
  FlushBatch(*dispatcher);

  auto state = std::make_shared<SendState>();
  state->call = std::move(call);
  // Only the posted call holds the ticket, so that dropping the call wakes this thread.
  auto ticket = std::make_shared<SendTicket>(state);
  if (!dispatcher->Post([ticket = std::move(ticket)] { ticket->Run(); })) {
    std::lock_guard lock(state->mutex);
    state->phase = SendState::Phase::Abandoned;
    state->call = nullptr;
    return false;
  }
  dispatcher.reset();

  using Phase = SendState::Phase;
  // Waits in slices to notice the main window closing: after that the event loop ends,
  // and a sender left waiting would block whoever joins its thread.
  constexpr auto kSlice = std::chrono::milliseconds(50);
  const bool forever = timeout == kUiWaitForever;
  const auto deadline = forever ? std::chrono::steady_clock::time_point::max()
                                : std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(state->mutex);
  auto settled = [&] { return state->phase == Phase::Done || state->phase == Phase::Dropped; };
  while (state->phase == Phase::Pending) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || IsMainWindowGone()) break;
    const auto sliceEnd = deadline - now > kSlice ? now + kSlice : deadline;
    state->changed.wait_until(lock, sliceEnd, [&] { return state->phase != Phase::Pending; });
  }
  if (state->phase == Phase::Pending) {
    // Given up before the call started: it must never run now.
    state->phase = Phase::Abandoned;
    UiCall dropped = std::move(state->call);
    lock.unlock();
    return false;
  }
  // A call that is running may be using the caller's stack: wait for its end.
  state->changed.wait(lock, settled);
  return state->phase == Phase::Done;
}

void SetBusyCursorHook(std::function<void(bool busy)> hook) {
  std::lock_guard lock(g_busyHookMutex);
  g_busyHook = std::move(hook);
}

UiBusyCursor::UiBusyCursor() {
  if (!IsUiThread()) return;
  {
    std::lock_guard lock(g_busyHookMutex);
    hook_ = g_busyHook;
  }
  if (hook_) hook_(true);
}

UiBusyCursor::~UiBusyCursor() {
  if (hook_) hook_(false);
}

void SetMainWindowGone(bool gone) { g_mainWindowGone.store(gone); }

bool IsMainWindowGone() { return g_mainWindowGone.load(); }
