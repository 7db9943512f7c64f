// One request to the instrument with its own request builder, reply parser and error
// handler. Items are handed to the scan queue of the communication worker, which runs them
// one at a time; owners and the worker share them through ScanItemPtr.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

enum class TransactError;

// Item states, in the order an item goes through them.
enum ScanItemState : int {
  kScanItemNew = 0,
  kScanItemQueued = 1,
  kScanItemRunning = 2,
  kScanItemDone = 3,
  kScanItemFailed = 4,
};

class ScanItem {
 public:
  // address 127 means the configured address (setting "ComPortAddress").
  ScanItem(std::uint16_t address, std::uint16_t command, std::uint16_t rate,
           std::uint32_t argument);
  virtual ~ScanItem();
  ScanItem(const ScanItem&) = delete;
  ScanItem& operator=(const ScanItem&) = delete;

  // Writes the request (without CRC) into buffer and returns its length; 0 or below:
  // nothing to send this time, which the worker counts as done.
  virtual int BuildRequest(std::span<std::uint8_t> buffer) { return BuildRequestImpl(buffer); }
  // Takes the reply (CRC already checked and left off); true when accepted.
  virtual bool ParseReply(std::span<const std::uint8_t> reply) { return ParseReplyImpl(reply); }
  // Called with the reason of a failed exchange.
  virtual void OnError(TransactError error) = 0;

  // The address on the wire: the stored one, or the setting "ComPortAddress" for 127.
  std::uint8_t TargetAddress() const;
  // First-byte reply time-out in ms for this command: erase flash "ComQuorinWaitEraseFlash",
  // write file 18 500, other writes "ComQuorinWaitWriteFile", all else "ComQuorinWait".
  int ReplyTimeout() const;

  std::uint16_t Address() const { return address_; }
  std::uint16_t Command() const { return command_; }
  std::uint16_t Rate() const { return rate_.load(std::memory_order_relaxed); }
  void SetRate(std::uint16_t rate) { rate_.store(rate, std::memory_order_relaxed); }
  std::uint32_t Argument() const { return argument_.load(std::memory_order_relaxed); }
  void SetArgument(std::uint32_t argument) { argument_.store(argument, std::memory_order_relaxed); }
  // Extra attempts after a failure; the worker uses at most 15.
  int RetryCount() const { return retryCount_.load(std::memory_order_relaxed); }
  void SetRetryCount(int count) { retryCount_.store(count, std::memory_order_relaxed); }

  int State() const { return state_.load(); }
  void SetState(int state) { state_.store(state); }
  // Inactive items are skipped by the queue: one-shot entries dropped, cyclic ones passed.
  bool IsActive() const { return active_.load(); }
  void SetActive(bool active) { active_.store(active); }

  // Set when the one who waited for this item stopped waiting: the worker makes no further
  // attempt at it. Queuing the item again clears it.
  bool IsAbandoned() const { return abandoned_.load(); }
  void SetAbandoned(bool abandoned) { abandoned_.store(abandoned); }

  // True from the moment the worker takes the item off the queue until it has finished all
  // attempts at it. Set by the scan queue under its lock, cleared by it without.
  bool IsInWorker() const { return inWorker_.load(); }
  void SetInWorker(bool inWorker) { inWorker_.store(inWorker); }

 protected:
  virtual int BuildRequestImpl(std::span<std::uint8_t> buffer) = 0;
  virtual bool ParseReplyImpl(std::span<const std::uint8_t> reply) = 0;

 private:
  const std::uint16_t address_;
  const std::uint16_t command_;
  std::atomic<std::uint16_t> rate_;
  std::atomic<std::uint32_t> argument_;
  std::atomic<int> retryCount_{0};
  std::atomic<int> state_{kScanItemNew};
  std::atomic<bool> active_{false};
  std::atomic<bool> abandoned_{false};
  std::atomic<bool> inWorker_{false};
};

using ScanItemPtr = std::shared_ptr<ScanItem>;

namespace scan_item_pool {

// Fixed blocks shared by all item classes, so steady polling makes no heap calls: freed
// blocks return to a free list and are never given back. Items larger than a block come
// from the heap.
constexpr std::size_t kBlockBytes = 192;
void* Allocate();
void Deallocate(void* block);

template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) {}
  T* allocate(std::size_t n) {
    if constexpr (sizeof(T) <= kBlockBytes && alignof(T) <= alignof(std::max_align_t)) {
      if (n == 1) return static_cast<T*>(Allocate());
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if constexpr (sizeof(T) <= kBlockBytes && alignof(T) <= alignof(std::max_align_t)) {
      if (n == 1) return Deallocate(p);
    }
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const Allocator<U>&) const {
    return true;
  }
};

}  // namespace scan_item_pool

// Creates an item (and its shared count) in one pool block.
template <class T, class... Args>
std::shared_ptr<T> MakeScanItem(Args&&... args) {
  return std::allocate_shared<T>(scan_item_pool::Allocator<T>(), std::forward<Args>(args)...);
}
