// A forked child for tests of objects shared between processes: it runs a body, tells the
// parent how that went, and then keeps what it holds until the parent kills it.
#pragma once

#include <sys/types.h>

#include <functional>

namespace platform_test {

class HoldingChild {
 public:
  // `body` runs in the child; its result comes back through Ready().
  explicit HoldingChild(const std::function<bool()>& body);
  ~HoldingChild() { Kill(); }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  // What the body returned; false when the child did not start or died before answering.
  bool Ready() const { return ready_; }
  // Ends the child with SIGKILL and reaps it, as a crash would: nothing is cleaned up.
  void Kill();

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace platform_test
