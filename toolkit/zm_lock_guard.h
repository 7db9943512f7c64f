// Scoped lock on a critical section. Like the Windows critical section it stands in for,
// CZmCriticalSection may be entered again by the thread that holds it.
#pragma once

#include <mutex>

using CZmCriticalSection = std::recursive_mutex;

template <class Lockable = CZmCriticalSection>
class CZmLockGuard {
 public:
  explicit CZmLockGuard(Lockable& lockable) : lockable_(lockable) { lockable_.lock(); }
  ~CZmLockGuard() { lockable_.unlock(); }
  CZmLockGuard(const CZmLockGuard&) = delete;
  CZmLockGuard& operator=(const CZmLockGuard&) = delete;

 private:
  Lockable& lockable_;
};
