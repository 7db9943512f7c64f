/*
 * Runs queued job objects on worker threads and keeps the table of process-wide pools that the
 * free functions at the end search. Submit puts a record in the queue and raises a flag;
 * WorkerProc takes records out one by one, runs each with the lock released, then publishes that
 * it is done so that Cancel and the destructor can stop waiting. One mutex in the shared state
 * guards the queue together with the stop, finished and current-job fields of each worker attached
 * to it. The table has its own mutex, which is released before a pool is searched or shut down.
 */
#include "toolkit/zm_thread_pool.h"

#include "toolkit/crash_dump.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "toolkit/zm_thread.h"

namespace {

// Whoever takes a record out of the queue takes over the duty to call Release on its job once.
struct JobRecord {
  std::uint32_t id = 0;
  std::int32_t parameter = 0;
  IZmPoolJob* job = nullptr;
};

// One counter for all pools; 0 stays "no job" even after the counter wraps.
std::uint32_t NextJobId() {
  static std::atomic<std::uint32_t> counter{0};
  std::uint32_t id = ++counter;
  while (id == 0) id = ++counter;
  return id;
}

void ReleaseAll(const std::deque<JobRecord>& jobs) {
  for (const JobRecord& record : jobs) record.job->Release();
}

}  // namespace

class CZmPoolState {
 public:
  std::mutex mutex;
  std::condition_variable wake;      // a job was queued (auto-reset: one worker takes it)
  std::condition_variable jobEnded;  // a worker's current job changed, or a worker ended
  // A flag, not a count: three Submits before the worker wakes leave it true once, and the worker
  // then drains all three jobs in one batch.
  bool signalled = false;
  std::deque<JobRecord> queue;
};

// What the worker thread shares with its pool; it outlives a pool whose worker is stuck.
struct CZmThreadPool::Worker {
  bool stop = false;             // under the state's lock
  bool finished = false;         // under the state's lock
  std::uint32_t currentJob = 0;  // under the state's lock
  int priority = THREAD_PRIORITY_NORMAL;
  // Separate from the state's wake, so a worker in its pause between batches does not swallow a
  // notification meant for an idle worker on the same queue.
  std::condition_variable stopWake;
  std::thread thread;
};

CZmThreadPool::CZmThreadPool(std::shared_ptr<CZmPoolState> shared)
    : state_(shared ? shared : std::make_shared<CZmPoolState>()),
      worker_(std::make_shared<Worker>()),
      ownsState_(shared == nullptr) {}

CZmThreadPool::~CZmThreadPool() {
  std::deque<JobRecord> discarded;
  {
    std::lock_guard lock(state_->mutex);
    worker_->stop = true;
    // With a shared queue the jobs stay where they are, for the other pools that work from it.
    if (ownsState_) discarded.swap(state_->queue);
  }
  ReleaseAll(discarded);
  // The worker may be waiting for a job or pausing after a batch, so both conditions are notified.
  // Workers of other pools on this queue wake too, find their own stop flag unset and wait again.
  state_->wake.notify_all();
  worker_->stopWake.notify_all();
  if (!worker_->thread.joinable()) return;

  bool ended = false;
  {
    std::unique_lock lock(state_->mutex);
    ended =
        state_->jobEnded.wait_for(lock, std::chrono::seconds(3), [&] { return worker_->finished; });
  }
  if (ended) {
    worker_->thread.join();
  } else {
    ReportThreadWarning("a job pool worker did not end within 3000 ms; it is left running");
    worker_->thread.detach();
  }
}

int CZmThreadPool::StartWorker(int priority) {
  std::lock_guard lock(state_->mutex);
  if (worker_->thread.joinable()) return 1;
  worker_->priority = priority;
  try {
    // The thread gets its own references to the state and the worker record, and no pointer to the
    // pool, so both outlive the pool if the thread is detached.
    worker_->thread = std::thread(&CZmThreadPool::WorkerProc, state_, worker_);
  } catch (const std::system_error&) {
    return 0;
  }
  return 1;
}

void CZmThreadPool::WorkerProc(std::shared_ptr<CZmPoolState> state,
                               std::shared_ptr<Worker> worker) {
  if (worker->priority != THREAD_PRIORITY_NORMAL) {
    SetThreadPriorityOf(CurrentThreadId(), worker->priority);
  }
  if (IsCrashDumpFilterInstalled()) PrepareCrashStackForThread();
  std::unique_lock lock(state->mutex);
  auto dequeue = [&](JobRecord& record) {
    if (state->queue.empty()) return false;
    record = state->queue.front();
    state->queue.pop_front();
    // Set under the same lock as the removal, so a job is never seen as neither queued nor
    // running.
    worker->currentJob = record.id;
    return true;
  };
  while (!worker->stop) {
    state->wake.wait(lock, [&] { return state->signalled || worker->stop; });
    if (worker->stop) break;
    state->signalled = false;
    JobRecord record;
    // The flag can outlive its job: one submitted during a batch is run by that batch but leaves
    // the flag set, so the next wake finds an empty queue.
    if (!dequeue(record)) continue;
    // The loop condition tests stop before dequeue; the other way round, a job could be taken out
    // and then neither run nor released.
    do {
      lock.unlock();
      record.job->Execute(record.parameter);
      record.job->Release();
      lock.lock();
      // Cleared only after Release, so a waiting Cancel returns when the pool has finished with
      // the job object, not merely when Execute has ended.
      worker->currentJob = 0;
      state->jobEnded.notify_all();
    } while (!worker->stop && dequeue(record));
    // A short pause after each batch, cut short by a stop.
    worker->stopWake.wait_for(lock, std::chrono::milliseconds(100), [&] { return worker->stop; });
  }
  worker->finished = true;
  state->jobEnded.notify_all();
}

std::uint32_t CZmThreadPool::Submit(IZmPoolJob* job, std::int32_t parameter, int atBack) {
  if (job == nullptr) return 0;
  std::uint32_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    id = NextJobId();
    JobRecord record{id, parameter, job};
    if (atBack != 0) {
      state_->queue.push_back(record);
    } else {
      state_->queue.push_front(record);
    }
    state_->signalled = true;
  }
  state_->wake.notify_one();
  return id;
}

int CZmThreadPool::Cancel(std::uint32_t jobId, int wait) {
  // An idle worker has current job 0, so a waiting Cancel for id 0 would otherwise block until
  // some job started.
  if (jobId == 0) return 1;
  IZmPoolJob* cancelled = nullptr;
  {
    std::unique_lock lock(state_->mutex);
    auto& queue = state_->queue;
    auto it =
        std::find_if(queue.begin(), queue.end(), [&](const JobRecord& r) { return r.id == jobId; });
    if (it != queue.end()) {
      cancelled = it->job;
      queue.erase(it);
    } else if (wait != 0) {
      // Looks at this pool's worker only. While job 7 runs, waiting on 7 blocks until it has been
      // released, whereas waiting on an unknown id 9 returns at once.
      state_->jobEnded.wait(lock, [&] { return worker_->currentJob != jobId; });
      return 1;
    } else {
      return worker_->currentJob == jobId ? 0 : 1;
    }
  }
  // Called after the lock is gone, because Release may call back into the pool and the mutex is
  // not recursive.
  cancelled->Release();
  return 1;
}

int CZmThreadPool::HasJob(std::uint32_t jobId) const {
  std::lock_guard lock(state_->mutex);
  if (jobId != 0 && worker_->currentJob == jobId) return 1;
  const auto& queue = state_->queue;
  return std::any_of(queue.begin(), queue.end(), [&](const JobRecord& r) { return r.id == jobId; })
             ? 1
             : 0;
}

int CZmThreadPool::MoveToFront(std::uint32_t jobId) {
  std::lock_guard lock(state_->mutex);
  auto& queue = state_->queue;
  auto it =
      std::find_if(queue.begin(), queue.end(), [&](const JobRecord& r) { return r.id == jobId; });
  if (it == queue.end()) return 0;
  if (it != queue.begin()) {
    // Copied first, since erase invalidates the iterator. Moving 7 in the queue 5, 6, 7 gives 7,
    // 5, 6.
    JobRecord record = *it;
    queue.erase(it);
    queue.push_front(record);
  }
  return 1;
}

std::uint32_t CZmThreadPool::GetCurrentJob() const {
  std::lock_guard lock(state_->mutex);
  return worker_->currentJob;
}

std::size_t CZmThreadPool::GetQueuedCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->queue.size();
}

namespace {

constexpr int kPoolCount = 3;
constexpr std::array<int, kPoolCount> kPoolPriorities = {
    THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_LOWEST};

struct PoolTable {
  std::mutex mutex;
  std::array<std::shared_ptr<CZmThreadPool>, kPoolCount> pools;
};

// Never destroyed, so that a late call at process exit still finds a valid table.
PoolTable& Pools() {
  static auto* table = new PoolTable;
  return *table;
}

// The pools that exist, in index order; callers work on them without the table lock, as a
// job may itself ask about the pools.
std::vector<std::shared_ptr<CZmThreadPool>> ExistingPools() {
  PoolTable& table = Pools();
  std::lock_guard lock(table.mutex);
  std::vector<std::shared_ptr<CZmThreadPool>> pools;
  for (const auto& pool : table.pools) {
    if (pool) pools.push_back(pool);
  }
  return pools;
}

}  // namespace

CZmThreadPool* GetThreadPool(int index) {
  if (index < 0 || index >= kPoolCount) return nullptr;
  PoolTable& table = Pools();
  std::lock_guard lock(table.mutex);
  auto& pool = table.pools[static_cast<std::size_t>(index)];
  if (!pool) {
    pool = std::make_shared<CZmThreadPool>();
    pool->StartWorker(kPoolPriorities[static_cast<std::size_t>(index)]);
  }
  // The table keeps ownership, so the pointer must not be used after ShutdownThreadPools.
  return pool.get();
}

void ShutdownThreadPools() {
  std::array<std::shared_ptr<CZmThreadPool>, kPoolCount> ending;
  {
    PoolTable& table = Pools();
    std::lock_guard lock(table.mutex);
    ending.swap(table.pools);
  }
  // Done outside the table lock: each destructor may wait up to 3 seconds, and a job still running
  // may need the table to finish.
  for (auto& pool : ending) pool.reset();
}

int PromoteJob(std::uint32_t jobId) {
  for (const auto& pool : ExistingPools()) {
    // A running job also satisfies HasJob; MoveToFront then gives 0 and the search ends there.
    if (pool->OwnsState() && pool->HasJob(jobId)) return pool->MoveToFront(jobId);
  }
  return 0;
}

int IsJobPending(std::uint32_t jobId) {
  for (const auto& pool : ExistingPools()) {
    if (pool->OwnsState() && pool->HasJob(jobId)) return 1;
  }
  return 0;
}

int CancelJob(std::uint32_t jobId, int wait) {
  for (const auto& pool : ExistingPools()) {
    if (pool->Cancel(jobId, wait) == 0) return 0;
  }
  return 1;
}

int GetPendingJobCount() {
  int count = 0;
  for (const auto& pool : ExistingPools()) {
    // Pools that borrow a queue are skipped here so that its jobs count once. Two jobs queued and
    // one running in pool 0, plus one running in pool 1, give 4.
    if (pool->OwnsState()) count += static_cast<int>(pool->GetQueuedCount());
    if (pool->GetCurrentJob() != 0) ++count;
  }
  return count;
}
