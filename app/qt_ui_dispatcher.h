// Runs the toolkit's posted calls (UiPost, UiSend) on the Qt event loop of the
// application's thread.
#pragma once

#include <mutex>

#include "toolkit/ui_hooks.h"

class QtUiDispatcher : public IUiDispatcher {
 public:
  // Queues the call on the application object; false once Close() was called or when no
  // application exists.
  bool Post(UiCall call) override;
  bool IsDispatchThread() const override;

  // Refuses every later call: the application object is about to go.
  void Close();

 private:
  mutable std::mutex mutex_;
  bool closed_ = false;
};
