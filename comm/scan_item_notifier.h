// A hook through which the owner of a ScanItemQuorin takes part in its exchanges: it may
// build the request itself and handle the reply before the item's own parser sees it.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

class ScanItem;

class ScanItemNotifier {
 public:
  explicit ScanItemNotifier(bool enabled = true) : enabled_(enabled) {}
  virtual ~ScanItemNotifier() = default;

  // Positive: the hook built a request of that length. Negative: nothing is sent this time
  // (the item counts as done). 0: the item builds its own request.
  virtual int RequestHook(ScanItem& item, std::span<std::uint8_t> buffer) = 0;
  // True when the hook handled the reply (the item's own parser is then skipped).
  virtual bool ReplyHook(ScanItem& item, std::span<const std::uint8_t> reply) = 0;

  bool IsEnabled() const { return enabled_.load(); }
  void SetEnabled(bool enabled) { enabled_.store(enabled); }

 private:
  std::atomic<bool> enabled_;
};

// Forwards the hooks to member functions of an owner it does not own; a missing member
// function answers 0 (false).
template <class T>
class ScanItemNotifierT : public ScanItemNotifier {
 public:
  using RequestMethod = int (T::*)(ScanItem& item, std::span<std::uint8_t> buffer);
  using ReplyMethod = bool (T::*)(ScanItem& item, std::span<const std::uint8_t> reply);

  ScanItemNotifierT(T* owner, RequestMethod request, ReplyMethod reply, bool enabled = true)
      : ScanItemNotifier(enabled), owner_(owner), request_(request), reply_(reply) {}

  int RequestHook(ScanItem& item, std::span<std::uint8_t> buffer) override {
    return owner_ && request_ ? (owner_->*request_)(item, buffer) : 0;
  }
  bool ReplyHook(ScanItem& item, std::span<const std::uint8_t> reply) override {
    return owner_ && reply_ ? (owner_->*reply_)(item, reply) : false;
  }

 private:
  T* owner_;
  RequestMethod request_;
  ReplyMethod reply_;
};
