#include "toolkit/zm_thread.h"

#include "toolkit/crash_dump.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>
#include <thread>

#include "toolkit/logging.h"
#include "toolkit/ui_hooks.h"

// One start of the thread. The procedure holds it too, and after Run has returned it
// touches nothing else (except an auto-delete object, which it deletes), so an owner that
// waits for "finished" may destroy the object at once.
struct CZmThread::RunState {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool finished = false;
  bool autoDelete = false;
  std::uint32_t tid = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  std::string name;

  std::mutex joinMutex;
  std::thread thread;

  ~RunState() {
    // Only reached when nobody is left to join, e.g. the thread deleted its own object.
    if (thread.joinable()) thread.detach();
  }
};

namespace {

struct RunningThreads {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
};

// Never destroyed: threads may still end while static objects are torn down at exit.
RunningThreads& Running() {
  static auto* running = new RunningThreads;
  return *running;
}

void AddRunning(int delta) {
  RunningThreads& running = Running();
  {
    std::lock_guard lock(running.mutex);
    running.count += delta;
  }
  running.changed.notify_all();
}

template <class Predicate>
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
               std::uint32_t timeoutMs, Predicate done) {
  if (timeoutMs == kZmWaitForever) {
    cv.wait(lock, done);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

int NiceFor(int priority) {
  if (priority <= THREAD_PRIORITY_IDLE) return 19;
  if (priority >= THREAD_PRIORITY_TIME_CRITICAL) return -20;
  errno = 0;
  int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  if (base == -1 && errno != 0) base = 0;
  return std::clamp(base - priority, -20, 19);
}

// The stuck-thread warning names the thread; an unnamed one by its id.
std::string Describe(const std::string& name, std::uint32_t tid) {
  return name.empty() ? "thread " + std::to_string(tid)
                      : "thread \"" + name + "\" (" + std::to_string(tid) + ")";
}

}  // namespace

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(gettid()); }

bool SetThreadPriorityOf(std::uint32_t threadId, int priority) {
  if (threadId == 0) return false;
  return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), NiceFor(priority)) == 0;
}

bool SetThreadName(std::uint32_t threadId, const char* name) {
  if (name == nullptr || threadId == 0) return false;
  // The kernel keeps 15 bytes; cut before a UTF-8 continuation byte, never inside a letter.
  std::size_t length = std::strlen(name);
  if (length > 15) {
    length = 15;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  const std::string shortName(name, length);
  if (threadId == CurrentThreadId()) {
    return pthread_setname_np(pthread_self(), shortName.c_str()) == 0;
  }
  const std::string path = "/proc/self/task/" + std::to_string(threadId) + "/comm";
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool written =
      write(fd, shortName.data(), shortName.size()) == static_cast<ssize_t>(shortName.size());
  close(fd);
  return written;
}

int GetRunningThreadCount() {
  RunningThreads& running = Running();
  std::lock_guard lock(running.mutex);
  return running.count;
}

int WaitForAllThreads(std::uint32_t timeoutMs, int /*pump*/) {
  UiBusyCursor busy;
  RunningThreads& running = Running();
  std::unique_lock lock(running.mutex);
  return WaitUntil(running.changed, lock, timeoutMs, [&] { return running.count == 0; }) ? 1 : 0;
}

void ReportThreadWarning(std::string_view text) {
  if (Logging::IsLevelEnabled(Logging::Warn)) {
    static auto* warnings = new Logging::LogStream(Logging::WarnIndex);
    *warnings << Logging::LinePrefix << text << Logging::EndLine;
  } else {
    std::cerr << "QuorinLink: " << text << std::endl;
  }
}

CZmThread::CZmThread(std::int32_t runParameter, ThreadDeletion deletion, const char* name)
    : runParameter_(runParameter),
      autoDelete_(deletion == ThreadDeletion::kAutoDelete),
      name_(name ? name : "") {}

CZmThread::~CZmThread() {
  auto run = CurrentRun();
  if (!run) return;
  {
    std::lock_guard lock(run->mutex);
    // The thread deletes its own object (auto-delete): nothing to wait for.
    if (run->tid == CurrentThreadId()) return;
  }
  if (!Stop(1000)) {
    // Run still works on this object: freeing it now would pull the memory from under it.
    ReportThreadWarning(Describe(run->name, run->tid) +
                        " still runs while its object is destroyed; waiting for it to end");
    FinishRun(*run, kZmWaitForever);
  }
}

std::shared_ptr<CZmThread::RunState> CZmThread::CurrentRun() const {
  std::lock_guard lock(mutex_);
  return run_;
}

int CZmThread::Start(const char* name, int priority) {
  std::lock_guard lock(mutex_);
  if (run_) {
    {
      std::lock_guard runLock(run_->mutex);
      if (!run_->finished) return 1;
    }
    FinishRun(*run_, kZmWaitForever);  // ended already: only the join is left
    run_.reset();
  }
  if (name != nullptr) name_ = name;
  {
    std::lock_guard stopLock(stopMutex_);
    stopRequested_ = false;
  }

  auto run = std::make_shared<RunState>();
  run->autoDelete = autoDelete_;
  run->priority = priority;
  run->name = name_;

  AddRunning(1);
  std::unique_lock runLock(run->mutex);
  try {
    run->thread = std::thread(&CZmThread::ThreadProc, run, this);
  } catch (const std::system_error&) {
    AddRunning(-1);
    return 0;
  }
  run_ = run;
  // The id is known once the thread has named itself and set its priority.
  run->changed.wait(runLock, [&] { return run->started; });
  threadId_ = run->tid;
  return 1;
}

void CZmThread::ThreadProc(std::shared_ptr<RunState> run, CZmThread* self) {
  {
    std::lock_guard lock(run->mutex);
    run->tid = CurrentThreadId();
  }
  if (!run->name.empty()) SetThreadName(run->tid, run->name.c_str());
  if (run->priority != THREAD_PRIORITY_NORMAL) SetThreadPriorityOf(run->tid, run->priority);
  // A stack overflow on a worker must still leave a crash report.
  if (IsCrashDumpFilterInstalled()) PrepareCrashStackForThread();
  {
    std::lock_guard lock(run->mutex);
    run->started = true;
  }
  run->changed.notify_all();

  self->Run(self->runParameter_);

  bool deleteSelf = false;
  {
    std::lock_guard lock(run->mutex);
    // Decided and published under one lock: a Stop that cleared the flag first keeps the
    // object, one that comes later finds the run finished and the thread detached.
    deleteSelf = run->autoDelete;
    if (deleteSelf) run->thread.detach();
    run->finished = true;
  }
  if (deleteSelf) delete self;
  run->changed.notify_all();
  AddRunning(-1);
}

bool CZmThread::FinishRun(RunState& run, std::uint32_t timeoutMs) {
  {
    std::unique_lock lock(run.mutex);
    if (!WaitUntil(run.changed, lock, timeoutMs, [&] { return run.finished; })) return false;
  }
  std::lock_guard joinLock(run.joinMutex);
  if (run.thread.joinable()) run.thread.join();
  return true;
}

bool CZmThread::Stop(std::uint32_t timeoutMs) {
  auto run = CurrentRun();
  if (!run) return true;
  std::uint32_t tid = 0;
  bool finished = false;
  {
    std::lock_guard lock(run->mutex);
    run->autoDelete = false;
    tid = run->tid;
    finished = run->finished;
    if (!finished) SetThreadPriorityOf(tid, THREAD_PRIORITY_ABOVE_NORMAL);
  }
  if (!finished) RequestStop();
  // Run asking for its own stop cannot wait for itself.
  if (tid == CurrentThreadId()) return false;
  if (!FinishRun(*run, timeoutMs)) {
    ReportThreadWarning(Describe(run->name, tid) + " did not end within " +
                        std::to_string(timeoutMs) + " ms; it is left running");
    return false;
  }
  std::lock_guard lock(mutex_);
  if (run_ == run) run_.reset();
  return true;
}

int CZmThread::WaitForExit(std::uint32_t timeoutMs, int /*pump*/) {
  UiBusyCursor busy;
  auto run = CurrentRun();
  if (!run) return 1;
  std::unique_lock lock(run->mutex);
  return WaitUntil(run->changed, lock, timeoutMs, [&] { return run->finished; }) ? 1 : 0;
}

void CZmThread::SetPriority(int priority) {
  auto run = CurrentRun();
  if (!run) return;
  std::lock_guard lock(run->mutex);
  if (!run->finished) SetThreadPriorityOf(run->tid, priority);
}

void CZmThread::RequestStop() {
  std::function<void()> callback;
  {
    std::lock_guard lock(stopMutex_);
    stopRequested_ = true;
    callback = stopCallback_;
  }
  stopWake_.notify_all();
  if (callback) callback();
}

bool CZmThread::IsStopRequested() const {
  std::lock_guard lock(stopMutex_);
  return stopRequested_;
}

bool CZmThread::WaitForStop(std::uint32_t timeoutMs) const {
  std::unique_lock lock(stopMutex_);
  return WaitUntil(stopWake_, lock, timeoutMs, [&] { return stopRequested_; });
}

void CZmThread::SetStopCallback(std::function<void()> callback) {
  std::lock_guard lock(stopMutex_);
  stopCallback_ = std::move(callback);
}

bool CZmThread::IsRunning() const {
  auto run = CurrentRun();
  if (!run) return false;
  std::lock_guard lock(run->mutex);
  return !run->finished;
}

std::uint32_t CZmThread::GetThreadId() const {
  std::lock_guard lock(mutex_);
  return threadId_;
}

std::string CZmThread::GetName() const {
  std::lock_guard lock(mutex_);
  return name_;
}
