// Job pools: a worker thread that runs queued job objects one after another. Several pools
// may share one queue. Three process-wide pools (normal, below normal and lowest priority)
// are made on first use and ended by ShutdownThreadPools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A job the pool runs once. Release is called exactly once: after Execute, or instead of it
// when the job is cancelled or discarded at shutdown. No pool lock is held during either.
class IZmPoolJob {
 public:
  virtual ~IZmPoolJob() = default;
  virtual void Release() = 0;
  virtual void Execute(std::int32_t parameter) = 0;
};

// The queue a pool works from, shareable between pools.
class CZmPoolState;

class CZmThreadPool {
 public:
  // With a shared state the pool works from that queue; without, it makes its own.
  explicit CZmThreadPool(std::shared_ptr<CZmPoolState> shared = nullptr);
  // Stops the worker: a pool that owns its queue releases the queued jobs unrun; the job
  // that is running finishes. A worker that does not end within 3 s is reported and left
  // to end by itself (it touches nothing of the destroyed pool).
  virtual ~CZmThreadPool();
  CZmThreadPool(const CZmThreadPool&) = delete;
  CZmThreadPool& operator=(const CZmThreadPool&) = delete;

  // 1 when the worker runs (also when it ran already), 0 when it could not be created.
  int StartWorker(int priority);
  // Queues the job at the back, or at the front when atBack is 0; returns its id (ids count
  // up from 1 across all pools), 0 for a null job.
  std::uint32_t Submit(IZmPoolJob* job, std::int32_t parameter, int atBack);
  // A queued job is released unrun: 1. A job that is not queued: with wait, waits until it
  // is no longer running here and gives 1; without, 0 while it runs, else 1. Id 0 gives 1.
  int Cancel(std::uint32_t jobId, int wait);
  // 1 when the job runs in this pool or waits in its queue.
  int HasJob(std::uint32_t jobId) const;
  // Moves a queued job to the front: 1, or 0 when it is not queued (also when it runs).
  int MoveToFront(std::uint32_t jobId);
  // The id of the job running in this pool, 0 when idle.
  std::uint32_t GetCurrentJob() const;

  std::shared_ptr<CZmPoolState> GetSharedState() const { return state_; }
  bool OwnsState() const { return ownsState_; }
  std::size_t GetQueuedCount() const;

 private:
  struct Worker;
  static void WorkerProc(std::shared_ptr<CZmPoolState> state, std::shared_ptr<Worker> worker);

  std::shared_ptr<CZmPoolState> state_;
  std::shared_ptr<Worker> worker_;
  bool ownsState_;
};

// The pool of index 0 to 2 (null for any other), made and started on the first call.
CZmThreadPool* GetThreadPool(int index);
// Ends the three pools; later GetThreadPool calls make new ones.
void ShutdownThreadPools();
// MoveToFront in the first owning pool that has the job; 0 when none has it.
int PromoteJob(std::uint32_t jobId);
// 1 when an owning pool has the job queued or running.
int IsJobPending(std::uint32_t jobId);
// Cancel in every pool, in index order; 0 as soon as one gives 0, else 1.
int CancelJob(std::uint32_t jobId, int wait);
// Queued jobs of the owning pools plus one for every pool that runs a job.
int GetPendingJobCount();
