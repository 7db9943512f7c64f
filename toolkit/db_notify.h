// The program-wide observer registry: the instrument data object, the communication worker
// and others announce "data changed" as (notification id, data word); every subscriber sees
// every notification and picks its own ids. Subscribers are called on the user-interface
// thread, in descending priority and, among equal priorities, in order of subscription.
//
// Until the registry is made ready (the main frame does so once it has handled the first
// valid unit information), ids 5 and above are held back, each distinct pair once, and
// delivered together in ascending (id, data) order when it becomes ready.
#pragma once

#include <atomic>
#include <cstdint>

// Notification ids and the data word each carries.
constexpr std::uint32_t kDbNotifyUnitInfo = 0;       // instrument status word
constexpr std::uint32_t kDbNotifyExchange = 1;       // outcome of one exchange (0 accepted ...)
constexpr std::uint32_t kDbNotifyCommRestarted = 2;  // 0
constexpr std::uint32_t kDbNotifyFileRefreshed = 5;  // file index 0 to 19
constexpr std::uint32_t kDbNotifyHistory = 6;        // 0
constexpr std::uint32_t kDbNotifyAdWaveform = 7;     // 0
constexpr std::uint32_t kDbNotifyKeyedBlock = 8;     // the block's 16-bit key
constexpr std::uint32_t kDbNotifyStatusWord = 11;    // the current status word

// The lowest id that waits until the registry is ready.
constexpr std::uint32_t kDbNotifyFirstHeldId = 5;
constexpr int kDbNotifyDefaultPriority = 100;

// A subscriber. Subscribe and unsubscribe on the user-interface thread (windows do, in
// their constructors and destructors). A subscriber may destroy itself or any other from
// inside OnDbNotify: a removed subscriber is not called again.
class CDbNotify {
 public:
  explicit CDbNotify(int priority = kDbNotifyDefaultPriority);
  virtual ~CDbNotify();
  CDbNotify(const CDbNotify&) = delete;
  CDbNotify& operator=(const CDbNotify&) = delete;

  virtual void OnDbNotify(std::uint32_t id, std::int32_t data) = 0;

  int GetPriority() const { return priority_; }

 private:
  const int priority_;
};

// A subscriber held as a member, forwarding to a member function of its owner while enabled.
template <class T>
class CDbNotifyT : public CDbNotify {
 public:
  using Handler = void (T::*)(std::uint32_t id, std::int32_t data);

  CDbNotifyT(T* owner, Handler handler, bool enabled = true)
      : CDbNotify(kDbNotifyDefaultPriority), owner_(owner), handler_(handler), enabled_(enabled) {}

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }

  void OnDbNotify(std::uint32_t id, std::int32_t data) override {
    if (enabled_) (owner_->*handler_)(id, data);
  }

 private:
  T* owner_;
  Handler handler_;
  std::atomic<bool> enabled_;
};

// Delivers at once on the user-interface thread. From another thread the delivery is
// queued there (in order with everything else that thread posts) and this returns at once.
// Held back when not ready and id >= 5.
void DbNotifySend(std::uint32_t id, std::int32_t data);

// Queues the notification for the user-interface thread, which delivers it then (held back
// at that moment when the registry is no longer ready). Not ready and id >= 5: held at once.
// Returns whether it was queued, or whether the held pair was new; false once the main
// window is gone (the notification is lost).
bool DbNotifyPost(std::uint32_t id, std::int32_t data);

// Stores the flag; a true flag delivers the held notifications and empties the set.
void DbNotifySetReady(bool ready);
bool DbNotifyIsReady();

// Back to the start state: not ready and nothing held (subscribers stay).
void DbNotifyReset();
