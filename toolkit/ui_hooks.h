// The two ways code off the user-interface thread reaches it: UiPost queues a call there,
// UiSend runs one there and waits. The Qt shell installs a dispatcher that queues onto its
// event loop; tests and headless tools install a UiQueue that they drain themselves.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "toolkit/service_slot.h"

using UiCall = std::function<void()>;

// Runs calls on the thread that owns the user interface.
class IUiDispatcher {
 public:
  virtual ~IUiDispatcher() = default;
  // Queues the call; false when it cannot be queued any more (the loop has ended). A call
  // that is queued but never run is destroyed, which UiSend notices.
  virtual bool Post(UiCall call) = 0;
  // True on the thread that runs the posted calls.
  virtual bool IsDispatchThread() const = 0;
};

// Installs the process-wide dispatcher (an empty pointer removes it); returns the previous
// one. Without a dispatcher there is no separate user-interface thread: every thread counts
// as one, and UiPost and UiSend run the call at once on the calling thread.
std::shared_ptr<IUiDispatcher> SetUiDispatcher(std::shared_ptr<IUiDispatcher> dispatcher);

// Installs a dispatcher for the life of the object and restores the previous one.
using UiDispatcherScope = ServiceScope<IUiDispatcher, &SetUiDispatcher>;

// True on the user-interface thread (always true without a dispatcher).
bool IsUiThread();

// Queues the call on the user-interface thread; calls from one thread run in the order
// posted. False when the call could not be queued.
bool UiPost(UiCall call);

// Gathers what this thread posts with UiPost while it lives and queues it as one call when
// it ends, so that the user-interface thread wakes once for all of it: a worker holds one
// for each exchange. The calls still run in the order posted; a UiSend from the thread
// queues what was gathered first. Nested batches post with the outermost. On the
// user-interface thread, or without a dispatcher, it changes nothing.
class UiPostBatch {
 public:
  UiPostBatch();
  ~UiPostBatch();
  UiPostBatch(const UiPostBatch&) = delete;
  UiPostBatch& operator=(const UiPostBatch&) = delete;
};

constexpr std::chrono::milliseconds kUiWaitForever = std::chrono::milliseconds::max();

// Runs the call on the user-interface thread and waits for it to finish; on that thread
// it runs inline. Returns true when the call ran. On time-out, or when the dispatcher
// drops the call, returns false and the call will never run afterwards, so it may safely
// refer to the caller's stack. A call that has already started when the time runs out is
// waited for, for the same reason. Once the main window is gone, a sender off the
// user-interface thread stops waiting (false): the event loop is ending.
bool UiSend(UiCall call, std::chrono::milliseconds timeout = kUiWaitForever);

// The wait cursor shown while the user-interface thread blocks (waiting for a thread to
// end). The shell installs a hook that switches it on (true) and off (false).
void SetBusyCursorHook(std::function<void(bool busy)> hook);

// Shows the wait cursor for its lifetime when made on the user-interface thread; elsewhere
// it does nothing.
class UiBusyCursor {
 public:
  UiBusyCursor();
  ~UiBusyCursor();
  UiBusyCursor(const UiBusyCursor&) = delete;
  UiBusyCursor& operator=(const UiBusyCursor&) = delete;

 private:
  std::function<void(bool)> hook_;
};

// Process-wide "main window no longer exists": set by the shell when the main frame
// closes, read by workers before they ask the user interface for anything.
void SetMainWindowGone(bool gone);
bool IsMainWindowGone();
