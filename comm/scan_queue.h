// The scan queue of the communication worker: two one-shot lists (high and normal
// priority) and the cyclic list that keeps the live readings moving. Any thread may add
// items; the worker alone takes them.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "comm/scan_item.h"

// Which one-shot list an item joins: high-priority items run before normal ones.
enum class QueuePriority : bool { kNormal, kHigh };

class ScanQueue {
 public:
  // Marks the item queued and appends it to the high or normal list. An item that is
  // already waiting in that list keeps its place instead of being added twice.
  void Push(const ScanItemPtr& item, QueuePriority priority);
  // Like a high-priority Push, unless the worker is running the item right now: then
  // nothing is added and false returned (the running exchange will give the answer).
  bool PushUnlessRunning(const ScanItemPtr& item);
  // Marks the item queued and appends it to the cyclic list; cyclic items stay for good
  // (their owners switch them with the active flag).
  void AddCyclic(const ScanItemPtr& item);
  // Takes every entry of this item off both one-shot lists; true when one was there.
  bool Remove(const ScanItemPtr& item);
  int PendingCount() const;
  void ClearNormal();
  // Switches the cyclic list on or off; returns whether it was on.
  bool SetCyclicEnabled(bool enabled);
  bool IsCyclicEnabled() const { return cyclicEnabled_.load(); }

  // The next item to run: the high list first, then the normal list (inactive entries are
  // dropped), then, when enabled, the cyclic pick. oneShot tells which kind it was. The
  // item is marked running under the queue's lock.
  ScanItemPtr Next(bool* oneShot);
  // The worker has finished all attempts at an item Next gave it.
  void Finished(const ScanItemPtr& item);

 private:
  ScanItemPtr TakeFirstActive(std::deque<ScanItemPtr>& list);
  ScanItemPtr CyclicPick();

  mutable std::mutex mutex_;
  std::atomic<bool> cyclicEnabled_{true};
  std::vector<ScanItemPtr> cyclic_;
  std::deque<ScanItemPtr> high_;
  std::deque<ScanItemPtr> normal_;
  int position_ = 0;
  int pass_ = 0;  // kept in 15 bits
};
