#include "comm/scan_queue.h"

#include <algorithm>

namespace {

constexpr int kMaxCyclicProbes = 1000;
constexpr int kPassModulus = 32768;

bool Contains(const std::deque<ScanItemPtr>& list, const ScanItemPtr& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

bool IsEligible(const ScanItem& item) { return item.Rate() != 0 && item.IsActive(); }

}  // namespace

void ScanQueue::Push(const ScanItemPtr& item, QueuePriority priority) {
  const bool high = priority == QueuePriority::kHigh;
  if (!item) return;
  std::lock_guard lock(mutex_);
  item->SetAbandoned(false);
  item->SetState(kScanItemQueued);
  auto& list = high ? high_ : normal_;
  if (!Contains(list, item)) list.push_back(item);
}

bool ScanQueue::PushUnlessRunning(const ScanItemPtr& item) {
  if (!item) return false;
  std::lock_guard lock(mutex_);
  item->SetAbandoned(false);
  if (item->IsInWorker()) return false;
  item->SetState(kScanItemQueued);
  if (!Contains(high_, item)) high_.push_back(item);
  return true;
}

void ScanQueue::AddCyclic(const ScanItemPtr& item) {
  if (!item) return;
  std::lock_guard lock(mutex_);
  item->SetState(kScanItemQueued);
  cyclic_.push_back(item);
}

bool ScanQueue::Remove(const ScanItemPtr& item) {
  std::lock_guard lock(mutex_);
  const auto before = high_.size() + normal_.size();
  std::erase(high_, item);
  std::erase(normal_, item);
  return high_.size() + normal_.size() != before;
}

int ScanQueue::PendingCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(high_.size() + normal_.size());
}

void ScanQueue::ClearNormal() {
  std::lock_guard lock(mutex_);
  normal_.clear();
}

bool ScanQueue::SetCyclicEnabled(bool enabled) { return cyclicEnabled_.exchange(enabled); }

ScanItemPtr ScanQueue::TakeFirstActive(std::deque<ScanItemPtr>& list) {
  while (!list.empty()) {
    ScanItemPtr item = std::move(list.front());
    list.pop_front();
    if (item->IsActive()) return item;
  }
  return nullptr;
}

ScanItemPtr ScanQueue::CyclicPick() {
  if (std::none_of(cyclic_.begin(), cyclic_.end(),
                   [](const ScanItemPtr& item) { return IsEligible(*item); }))
    return nullptr;
  const int size = static_cast<int>(cyclic_.size());
  for (int probe = 0; probe < kMaxCyclicProbes; ++probe) {
    if (position_ < 0 || position_ >= size) {
      position_ = 0;
      pass_ = (pass_ + 1) % kPassModulus;
    }
    const ScanItemPtr& item = cyclic_[static_cast<std::size_t>(position_)];
    ++position_;
    if (IsEligible(*item) && (pass_ + position_) % item->Rate() == 0) return item;
  }
  return nullptr;
}

ScanItemPtr ScanQueue::Next(bool* oneShot) {
  if (oneShot) *oneShot = false;
  std::lock_guard lock(mutex_);
  // While only cyclic items poll, both one-shot lists are empty.
  ScanItemPtr item = high_.empty() ? nullptr : TakeFirstActive(high_);
  if (!item && !normal_.empty()) item = TakeFirstActive(normal_);
  if (item) {
    if (oneShot) *oneShot = true;
  } else if (cyclicEnabled_.load()) {
    item = CyclicPick();
  }
  if (item) item->SetInWorker(true);
  return item;
}

void ScanQueue::Finished(const ScanItemPtr& item) {
  // The flag is atomic; PushUnlessRunning reads it once under its lock, before or after
  // this store, as it would have with the lock taken here.
  item->SetInWorker(false);
}
