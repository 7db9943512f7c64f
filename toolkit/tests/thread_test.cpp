/*
 * Exercises the thread class, the lock guard and the job pools with real threads on Linux. Workers
 * and jobs open a Gate once they run, and the tests wait for it before they look at names, nice
 * values or counters, so that little depends on timing. Names and priorities are read back from
 * the kernel, not just from the object. Workers owned by a test stop their thread in their own
 * destructor, and jobs are locals of the test, so both the order of declarations and the order of
 * waiting matter throughout.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/gate.h"
#include "toolkit/zm_lock_guard.h"
#include "toolkit/zm_thread.h"
#include "toolkit/zm_thread_pool.h"

using namespace std::chrono_literals;

namespace {

// Gives the name the kernel holds for the thread. It is empty once the thread has ended, so
// callers ask while the worker is still held.
std::string ThreadComm(std::uint32_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// On Linux the nice value belongs to the single thread, so a thread id works here in place of a
// process id.
int NiceOf(std::uint32_t tid) { return getpriority(PRIO_PROCESS, static_cast<id_t>(tid)); }

// One step of Windows priority is one nice step the other way. With the process at nice 0,
// THREAD_PRIORITY_BELOW_NORMAL (-1) gives 1 and THREAD_PRIORITY_LOWEST (-2) gives 2. The clamp
// keeps the result within the kernel's range.
int ExpectedNice(int priority) {
  return std::clamp(getpriority(PRIO_PROCESS, static_cast<id_t>(getpid())) - priority, -20, 19);
}

// Polls for states that have no gate to wait on. The condition is tested before the deadline, so
// one that already holds passes even with a limit of 0.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Runs until asked to stop.
class StopAwareWorker : public CZmThread {
 public:
  explicit StopAwareWorker(const char* name = nullptr, std::int32_t threadParameter = 7)
      : CZmThread(threadParameter, ThreadDeletion::kByOwner, name) {}
  // Stops here and not in the base class, because Run uses members of this class, and they are
  // gone by the time the base destructor runs.
  ~StopAwareWorker() override { Stop(5000); }

  Gate started;
  std::atomic<int> runs{0};
  std::atomic<std::int32_t> parameter{0};

 protected:
  void Run(std::int32_t runParameter) override {
    // Stored and counted before the gate opens, so a test that has waited for started can read
    // both.
    parameter = runParameter;
    ++runs;
    started.Open();
    WaitForStop(kZmWaitForever);
  }
};

TEST(ZmThread, StartTwiceKeepsTheFirstThreadNameAndPriority) {
  const int before = GetRunningThreadCount();
  StopAwareWorker worker("Ctor", 42);
  ASSERT_EQ(worker.Start("First", THREAD_PRIORITY_BELOW_NORMAL), 1);
  ASSERT_TRUE(worker.started.Wait());
  const std::uint32_t tid = worker.GetThreadId();
  ASSERT_NE(tid, 0u);
  // Start is given no parameter; the 42 from the constructor is what arrives in Run.
  EXPECT_EQ(worker.parameter, 42);
  EXPECT_EQ(ThreadComm(tid), "First");
  EXPECT_EQ(NiceOf(tid), ExpectedNice(THREAD_PRIORITY_BELOW_NORMAL));

  // Starting a running worker reports success but changes nothing: the name, priority and thread
  // stay those of the first call.
  EXPECT_EQ(worker.Start("Second", THREAD_PRIORITY_LOWEST), 1);
  EXPECT_EQ(worker.GetThreadId(), tid);
  EXPECT_EQ(worker.GetName(), "First");
  EXPECT_EQ(ThreadComm(tid), "First");
  EXPECT_EQ(NiceOf(tid), ExpectedNice(THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(worker.runs, 1);
  EXPECT_EQ(GetRunningThreadCount(), before + 1);

  worker.SetPriority(THREAD_PRIORITY_LOWEST);
  EXPECT_EQ(NiceOf(tid), ExpectedNice(THREAD_PRIORITY_LOWEST));

  EXPECT_TRUE(worker.Stop(5000));
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(GetRunningThreadCount(), before);
  worker.SetPriority(THREAD_PRIORITY_NORMAL);  // no thread: nothing happens
}

TEST(ZmThread, ThreadNameComesFromStartElseConstructorAndIsCutTo15Bytes) {
  // A new Linux thread takes over the name of the thread that creates it, so the test's own name
  // is what an unnamed worker shows.
  const std::string inherited = ThreadComm(CurrentThreadId());
  struct Case {
    const char* constructed;
    const char* started;
    std::string expected;
  };
  // The kernel keeps 16 bytes with the closing zero, which leaves 15 for the name. The eight
  // letters below take 16 bytes, so seven of them, 14 bytes, remain.
  const Case cases[] = {
      {"Modbus", nullptr, "Modbus"},
      {"Ctor", "SpecialFeatures", "SpecialFeatures"},
      {nullptr, "ManufacturingExtended", "ManufacturingEx"},
      // Eight two-byte letters: the cut falls before the eighth, not inside it.
      {nullptr, "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84",
       "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"},
      {nullptr, nullptr, inherited},  // no name: the thread is not renamed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    StopAwareWorker worker(c.constructed);
    ASSERT_EQ(worker.Start(c.started), 1);
    ASSERT_TRUE(worker.started.Wait());
    EXPECT_EQ(ThreadComm(worker.GetThreadId()), c.expected);
    EXPECT_TRUE(worker.Stop(5000));
  }
}

// Holds a lock of the test and ignores every stop request until released.
class StubbornWorker : public CZmThread {
 public:
  explicit StubbornWorker(std::mutex& shared)
      : CZmThread(0, ThreadDeletion::kByOwner, "Stubborn"), shared_(shared) {}
  ~StubbornWorker() override {
    // The gate has to open first: Run takes no notice of a stop request, so Stop alone would just
    // use up its time.
    release.Open();
    Stop(5000);
  }

  Gate started;
  Gate release;
  std::atomic<int> runs{0};

 protected:
  void Run(std::int32_t) override {
    std::lock_guard lock(shared_);
    ++runs;
    started.Open();
    release.Wait(10s);
  }

 private:
  std::mutex& shared_;
};

TEST(ZmThread, StopOfAWorkerThatIgnoresItLeavesItRunningAndNoLockHeld) {
  const int before = GetRunningThreadCount();
  std::mutex shared;
  StubbornWorker worker(shared);
  ASSERT_EQ(worker.Start(), 1);
  ASSERT_TRUE(worker.started.Wait());

  // Stop reports a failure on standard error, so the capture surrounds that one call.
  testing::internal::CaptureStderr();
  // Run still waits at its gate after the 50 ms, so Stop gives up and returns false without ending
  // the thread by force.
  EXPECT_FALSE(worker.Stop(50));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("\"Stubborn\""), std::string::npos) << report;
  EXPECT_NE(report.find("did not end within 50 ms"), std::string::npos) << report;

  // Still counted, still the one thread: no second Run on the same object.
  EXPECT_TRUE(worker.IsRunning());
  EXPECT_EQ(GetRunningThreadCount(), before + 1);
  // A limit of 0 asks without blocking: 0 means still running, 1 means ended.
  EXPECT_EQ(worker.WaitForExit(0), 0);
  EXPECT_EQ(worker.Start(), 1);
  EXPECT_EQ(worker.runs, 1);

  worker.release.Open();
  EXPECT_EQ(worker.WaitForExit(5000), 1);
  EXPECT_TRUE(worker.Stop(5000));
  EXPECT_EQ(GetRunningThreadCount(), before);
  // The worker left through its own scope, so the lock it held is free again.
  ASSERT_TRUE(shared.try_lock());
  shared.unlock();

  // And the object starts again.
  ASSERT_EQ(worker.Start(), 1);
  // The release gate stays open from before, so the second Run gets through at once.
  EXPECT_EQ(worker.WaitForExit(5000), 1);
  EXPECT_EQ(worker.runs, 2);
  EXPECT_EQ(WaitForAllThreads(5000), 1);
}

// An owner whose worker keeps writing into the owner's members until stopped.
class Sampler {
 public:
  explicit Sampler(std::atomic<bool>& endedCleanly)
      : endedCleanly_(endedCleanly),
        thread_(this, &Sampler::Loop, 0, ThreadDeletion::kByOwner, "Sampler") {
    // Started in the body, when thread_ itself is fully built, because Loop calls it from the new
    // thread.
    thread_.Start();
  }

  Gate running;

 private:
  void Loop(std::int32_t) {
    while (!thread_.IsStopRequested()) {
      samples_.push_back(static_cast<int>(samples_.size()));
      if (samples_.size() > 1000) samples_.clear();
      // Opening an open gate again changes nothing, so it can be done in every round.
      running.Open();
      thread_.WaitForStop(1);
    }
    // One more write after the stop request. It is valid only if the destruction of thread_ waits
    // for Loop to return while samples_ still exists.
    samples_.push_back(-1);
    endedCleanly_ = true;
  }

  std::atomic<bool>& endedCleanly_;
  std::vector<int> samples_;
  TZmThread<Sampler> thread_;  // last: stopped before the members it uses go away
};

// The same case with a derived class instead of a thread member: here the destructor has to call
// Stop itself before readings_ goes away.
class Poller : public CZmThread {
 public:
  explicit Poller(std::atomic<bool>& endedCleanly)
      : CZmThread(0, ThreadDeletion::kByOwner, "Poller"), endedCleanly_(endedCleanly) {}
  ~Poller() override { Stop(1000); }

  Gate running;

 protected:
  void Run(std::int32_t) override {
    while (!WaitForStop(1)) {
      readings_.push_back(1.5);
      running.Open();
    }
    readings_.clear();
    endedCleanly_ = true;
  }

 private:
  std::atomic<bool>& endedCleanly_;
  std::vector<double> readings_;
};

TEST(ZmThread, DestroyingTheOwnerWhileRunExecutesStopsTheThreadFirst) {
  const int before = GetRunningThreadCount();
  {
    // Lives outside the owner, so it can still be read after the delete.
    std::atomic<bool> ended{false};
    auto* sampler = new Sampler(ended);
    ASSERT_TRUE(sampler->running.Wait());
    delete sampler;
    EXPECT_TRUE(ended);
  }
  {
    std::atomic<bool> ended{false};
    auto* poller = new Poller(ended);
    ASSERT_EQ(poller->Start(), 1);
    ASSERT_TRUE(poller->running.Wait());
    delete poller;
    EXPECT_TRUE(ended);
  }
  EXPECT_EQ(GetRunningThreadCount(), before);
}

// Must be created with new, as it may delete itself. The flag set by the destructor belongs to the
// test, because the object can be gone when the test looks.
class SelfDeleting : public CZmThread {
 public:
  SelfDeleting(std::atomic<bool>& destroyed, Gate& release)
      : CZmThread(0, ThreadDeletion::kAutoDelete, "AutoDelete"),
        destroyed_(destroyed),
        release_(release) {}
  ~SelfDeleting() override { destroyed_ = true; }

  Gate started;

 protected:
  void Run(std::int32_t) override {
    started.Open();
    // Two ways out, one for each round of the test: the gate lets the worker end by itself, a stop
    // request ends it early.
    while (!release_.IsOpen() && !WaitForStop(1)) {
    }
  }

 private:
  std::atomic<bool>& destroyed_;
  Gate& release_;
};

TEST(ZmThread, AutoDeleteObjectDeletesItselfUnlessStopped) {
  const int before = GetRunningThreadCount();
  for (bool stopFirst : {false, true}) {
    SCOPED_TRACE(stopFirst ? "stopped" : "ends by itself");
    std::atomic<bool> destroyed{false};
    Gate release;
    auto* worker = new SelfDeleting(destroyed, release);
    ASSERT_EQ(worker->Start(), 1);
    ASSERT_TRUE(worker->started.Wait());
    if (stopFirst) {
      // After a successful Stop the object does not delete itself; it belongs to the caller again,
      // who deletes it.
      EXPECT_TRUE(worker->Stop(5000));
      EXPECT_FALSE(destroyed);
      delete worker;
      EXPECT_TRUE(destroyed);
    } else {
      // From here on worker must not be used, since it can be deleted at any moment. Only the flag
      // outside it tells when.
      release.Open();
      EXPECT_TRUE(WaitFor([&] { return destroyed.load(); }));
    }
    // Polled, because the destructor's flag does not say that the thread has already left the
    // count.
    EXPECT_TRUE(WaitFor([&] { return GetRunningThreadCount() == before; }));
  }
}

class OneShot : public CZmThread {
 public:
  explicit OneShot(Gate& go) : CZmThread(0, ThreadDeletion::kByOwner, nullptr), go_(go) {}
  ~OneShot() override { Stop(5000); }
  std::atomic<int> runs{0};

 protected:
  void Run(std::int32_t) override {
    go_.Wait();
    ++runs;
  }

 private:
  Gate& go_;
};

TEST(ZmThread, WaitForExitReportsTheEndAndAFinishedObjectStartsAgain) {
  Gate go;
  OneShot worker(go);
  EXPECT_EQ(worker.WaitForExit(0), 1);  // never started
  // With no thread to stop, Stop succeeds even with a limit of 0.
  EXPECT_TRUE(worker.Stop(0));
  EXPECT_EQ(worker.GetThreadId(), 0u);

  ASSERT_EQ(worker.Start(), 1);
  EXPECT_EQ(worker.WaitForExit(0), 0);
  EXPECT_EQ(worker.WaitForExit(30), 0);
  // The worker is still behind its closed gate, so not all threads have ended.
  EXPECT_EQ(WaitForAllThreads(0), 0);
  go.Open();
  EXPECT_EQ(worker.WaitForExit(5000), 1);
  EXPECT_EQ(worker.runs, 1);

  ASSERT_EQ(worker.Start(), 1);
  // The gate was opened for the first run and stays open, so this run does not wait.
  EXPECT_EQ(worker.WaitForExit(5000), 1);
  EXPECT_EQ(worker.runs, 2);
  EXPECT_EQ(WaitForAllThreads(5000), 1);
}

// A worker blocked on its own condition, woken only by the stop callback.
class BlockedElsewhere : public CZmThread {
 public:
  BlockedElsewhere() : CZmThread(0, ThreadDeletion::kByOwner, "Blocked") {
    // Run waits on wake_, which a stop request alone does not signal. The flag is set under the
    // mutex, so the wake-up cannot fall between the worker's look at woken_ and its wait and get
    // lost.
    SetStopCallback([this] {
      std::lock_guard lock(mutex_);
      woken_ = true;
      wake_.notify_all();
    });
  }
  ~BlockedElsewhere() override { Stop(5000); }
  Gate started;

 protected:
  void Run(std::int32_t) override {
    std::unique_lock lock(mutex_);
    // Opened with the lock held, so the callback cannot get the mutex until the worker's wait has
    // released it.
    started.Open();
    wake_.wait(lock, [&] { return woken_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

TEST(ZmThread, StopCallbackWakesAWorkerThatWaitsElsewhere) {
  BlockedElsewhere worker;
  ASSERT_EQ(worker.Start(), 1);
  ASSERT_TRUE(worker.started.Wait());
  EXPECT_TRUE(worker.Stop(5000));
}

TEST(ZmLockGuard, CriticalSectionIsReentrantLikeTheWindowsOne) {
  CZmCriticalSection section;
  {
    CZmLockGuard outer(section);
    CZmLockGuard inner(section);
    // Asked from another thread, because the owning thread may enter again and would get the lock.
    std::thread other([&] { EXPECT_FALSE(section.try_lock()); });
    other.join();
  }
  // Two entries need two exits. With both guards gone, another thread gets in.
  std::thread other([&] {
    ASSERT_TRUE(section.try_lock());
    section.unlock();
  });
  other.join();
}

// ---- job pools ----

class JobLog {
 public:
  void Add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  // Hands out a copy, so the caller can compare it without the lock while a worker goes on adding.
  std::vector<std::string> Entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

// Notes what a pool does with a job: the thread and nice value it ran with, its parameter, and how
// often it was executed and released. With a hold gate the job keeps its worker busy until the
// test opens the gate.
class RecordingJob : public IZmPoolJob {
 public:
  RecordingJob(std::string name, JobLog& log, Gate* hold = nullptr)
      : name_(std::move(name)), log_(log), hold_(hold) {}

  void Execute(std::int32_t parameter) override {
    tid = CurrentThreadId();
    nice = NiceOf(tid);
    log_.Add(name_ + ":" + std::to_string(parameter));
    ++executed;
    // Opened before the wait at hold_, so the test can see that the job is running and still keep
    // it there.
    started.Open();
    if (hold_) hold_->Wait();
  }
  // Counts instead of deleting, since the jobs are locals of the tests.
  void Release() override { ++released; }

  std::atomic<int> executed{0};
  std::atomic<int> released{0};
  std::atomic<std::uint32_t> tid{0};
  std::atomic<int> nice{0};
  Gate started;

 private:
  std::string name_;
  JobLog& log_;
  Gate* hold_;
};

TEST(ZmThreadPool, JobsRunInQueueOrderWithFrontInsertionAndPromotion) {
  JobLog log;
  Gate hold;
  // The blocker occupies the pool's worker, so the jobs behind it stay queued while their order is
  // changed and checked.
  RecordingJob blocker("blocker", log, &hold), a("a", log), b("b", log), c("c", log);
  CZmThreadPool pool;
  EXPECT_TRUE(pool.OwnsState());
  ASSERT_EQ(pool.StartWorker(THREAD_PRIORITY_NORMAL), 1);
  EXPECT_EQ(pool.StartWorker(THREAD_PRIORITY_LOWEST), 1);
  // A null job gets the id 0, the same value GetCurrentJob gives when nothing runs.
  EXPECT_EQ(pool.Submit(nullptr, 0, 1), 0u);

  const std::uint32_t running = pool.Submit(&blocker, 0, 1);
  ASSERT_TRUE(blocker.started.Wait());
  EXPECT_EQ(pool.GetCurrentJob(), running);
  const std::uint32_t idA = pool.Submit(&a, 1, 1);
  const std::uint32_t idB = pool.Submit(&b, 2, 1);
  const std::uint32_t idC = pool.Submit(&c, 3, 0);  // front: before a and b
  EXPECT_EQ(idA, running + 1);
  EXPECT_EQ(idB, running + 2);
  EXPECT_EQ(idC, running + 3);
  EXPECT_EQ(pool.HasJob(running), 1);
  EXPECT_EQ(pool.HasJob(idB), 1);
  // The queue is c, a, b before this call.
  EXPECT_EQ(pool.MoveToFront(idB), 1);      // b, c, a
  EXPECT_EQ(pool.MoveToFront(idB), 1);      // already first
  EXPECT_EQ(pool.MoveToFront(running), 0);  // a running job is not in the queue

  hold.Open();
  // a is last in the queue, so its release means that the other jobs are done as well.
  ASSERT_TRUE(WaitFor([&] { return a.released == 1; }));
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"blocker:0", "b:2", "c:3", "a:1"}));
  for (RecordingJob* job : {&blocker, &a, &b, &c}) {
    EXPECT_EQ(job->executed, 1);
    EXPECT_EQ(job->released, 1);
  }
  EXPECT_TRUE(WaitFor([&] { return pool.GetCurrentJob() == 0; }));
  EXPECT_EQ(pool.HasJob(idA), 0);
}

TEST(ZmThreadPool, CancelReleasesQueuedJobsAndWaitsForTheRunningOne) {
  JobLog log;
  Gate hold;
  RecordingJob running("running", log, &hold), queued("queued", log);
  CZmThreadPool pool;
  ASSERT_EQ(pool.StartWorker(THREAD_PRIORITY_NORMAL), 1);
  const std::uint32_t idRunning = pool.Submit(&running, 0, 1);
  ASSERT_TRUE(running.started.Wait());
  const std::uint32_t idQueued = pool.Submit(&queued, 0, 1);

  // A last argument of 0 does not wait. A queued job is taken out and released without being run,
  // which counts as cancelled.
  EXPECT_EQ(pool.Cancel(idQueued, 0), 1);
  EXPECT_EQ(queued.released, 1);
  EXPECT_EQ(queued.executed, 0);
  // The job is already running and cannot be taken back, so the call without waiting answers 0.
  EXPECT_EQ(pool.Cancel(idRunning, 0), 0);
  // Id 0 and an id that was not handed out have nothing left to cancel, which counts as success.
  EXPECT_EQ(pool.Cancel(0, 0), 1);
  EXPECT_EQ(pool.Cancel(idQueued + 1000, 0), 1);

  // The gate needs a second thread, because the waiting Cancel below blocks this one.
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    hold.Open();
  });
  EXPECT_EQ(pool.Cancel(idRunning, 1), 1);
  EXPECT_EQ(running.released, 1);  // back only after the job's Release
  opener.join();
}

TEST(ZmThreadPool, DestroyingAPoolReleasesQueuedJobsUnrunAndFinishesTheRunningOne) {
  JobLog log;
  Gate hold;
  RecordingJob running("running", log, &hold), first("first", log), second("second", log);
  // Declared outside the block because it still runs while the pool is destroyed, and a
  // std::thread destroyed before its join would end the program.
  std::thread opener;
  {
    CZmThreadPool pool;
    ASSERT_EQ(pool.StartWorker(THREAD_PRIORITY_NORMAL), 1);
    pool.Submit(&running, 0, 1);
    ASSERT_TRUE(running.started.Wait());
    pool.Submit(&first, 0, 1);
    pool.Submit(&second, 0, 1);
    // The delay gives the pool's destructor time to begin while the first job still holds the
    // worker and two more are queued.
    opener = std::thread([&] {
      std::this_thread::sleep_for(20ms);
      hold.Open();
    });
  }
  opener.join();
  EXPECT_EQ(running.executed, 1);
  EXPECT_EQ(running.released, 1);
  for (RecordingJob* job : {&first, &second}) {
    EXPECT_EQ(job->executed, 0);
    EXPECT_EQ(job->released, 1);
  }
}

TEST(ZmThreadPool, PoolsSharingAQueueTakeJobsFromIt) {
  JobLog log;
  RecordingJob job("shared", log);
  CZmThreadPool owner;
  // Declared after owner, so it is destroyed first, while the state it shares still has its owner.
  CZmThreadPool borrower(owner.GetSharedState());
  EXPECT_FALSE(borrower.OwnsState());
  ASSERT_EQ(owner.StartWorker(THREAD_PRIORITY_NORMAL), 1);
  borrower.Submit(&job, 5, 1);  // borrower has no worker: the owner's runs it
  ASSERT_TRUE(WaitFor([&] { return job.released == 1; }));
  EXPECT_EQ(log.Entries(), std::vector<std::string>{"shared:5"});
}

TEST(ZmThreadPool, GlobalPoolsRunAtTheirPrioritiesAndShutDownCleanly) {
  // The two indexes just outside the range 0 to 2 give null.
  EXPECT_EQ(GetThreadPool(-1), nullptr);
  EXPECT_EQ(GetThreadPool(3), nullptr);
  ASSERT_NE(GetThreadPool(0), nullptr);
  EXPECT_EQ(GetThreadPool(0), GetThreadPool(0));

  JobLog log;
  Gate hold;
  RecordingJob running("running", log, &hold), waiting("waiting", log), lowest("lowest", log);
  const std::uint32_t idRunning = GetThreadPool(1)->Submit(&running, 0, 1);
  ASSERT_TRUE(running.started.Wait());
  const std::uint32_t idWaiting = GetThreadPool(1)->Submit(&waiting, 0, 1);

  // The running job counts as pending, along with the waiting one.
  EXPECT_EQ(GetPendingJobCount(), 2);
  EXPECT_EQ(IsJobPending(idWaiting), 1);
  EXPECT_EQ(IsJobPending(idRunning), 1);
  EXPECT_EQ(PromoteJob(idWaiting), 1);
  EXPECT_EQ(PromoteJob(idRunning), 0);
  EXPECT_EQ(CancelJob(idWaiting, 0), 1);
  EXPECT_EQ(waiting.released, 1);
  EXPECT_EQ(waiting.executed, 0);
  EXPECT_EQ(CancelJob(idRunning, 0), 0);
  // Opened before the waiting call below, which would otherwise block until the job's own wait at
  // the gate runs out after 5 s.
  hold.Open();
  EXPECT_EQ(CancelJob(idRunning, 1), 1);
  EXPECT_EQ(running.released, 1);
  // Pool 1 works one step below normal and pool 2 two steps, so their nice values lie 1 and 2
  // above that of the process.
  EXPECT_EQ(running.nice, ExpectedNice(THREAD_PRIORITY_BELOW_NORMAL));

  GetThreadPool(2)->Submit(&lowest, 0, 1);
  ASSERT_TRUE(WaitFor([&] { return lowest.released == 1; }));
  EXPECT_EQ(lowest.nice, ExpectedNice(THREAD_PRIORITY_LOWEST));

  ShutdownThreadPools();
  EXPECT_EQ(GetPendingJobCount(), 0);
  EXPECT_EQ(IsJobPending(idRunning), 0);
  // A pool asked for after the shutdown is a new one that works.
  RecordingJob later("later", log);
  GetThreadPool(0)->Submit(&later, 0, 1);
  ASSERT_TRUE(WaitFor([&] { return later.released == 1; }));
  // Ends the new pool as well, while later and log, which its worker has used, still exist.
  ShutdownThreadPools();
}

}  // namespace
