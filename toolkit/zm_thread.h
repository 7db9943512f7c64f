// Worker threads. A worker derives from CZmThread and implements Run, or is a TZmThread
// that forwards Run to a member function of its owner. Stopping is cooperative: Stop asks
// (IsStopRequested, WaitForStop and the stop callback wake the worker) and waits; a thread
// is never killed, so it can never die holding a lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Thread priorities with their Win32 numbers. Here they become the thread's nice value:
// the process's nice minus the priority (below normal is nice + 1), idle is 19.
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// A time-out that never runs out.
constexpr std::uint32_t kZmWaitForever = 0xFFFFFFFF;

// Whether a finished thread deletes its own object, or its owner does.
enum class ThreadDeletion { kByOwner, kAutoDelete };

class CZmThread {
 public:
  // name: used when Start gets none; may be null.
  CZmThread(std::int32_t runParameter, ThreadDeletion deletion, const char* name);
  // Stops the thread and waits until Run has returned. A class that overrides Run must
  // call Stop in its own destructor: by the time this one runs, its members are gone.
  virtual ~CZmThread();
  CZmThread(const CZmThread&) = delete;
  CZmThread& operator=(const CZmThread&) = delete;

  // 1 when the thread runs, also when it already ran (name and priority then stay as they
  // were); 0 when it could not be created. A finished object starts a new thread.
  int Start(const char* name = nullptr, int priority = THREAD_PRIORITY_NORMAL);

  // Asks the thread to end and waits up to the time-out; true when it has ended (it is then
  // joined). A thread that does not end in time is reported and left running: it stays
  // "running" for Start, WaitForExit and the running count, and a later Stop or the
  // destructor waits for it again. Stop also cancels the auto-delete.
  bool Stop(std::uint32_t timeoutMs = 1000);

  // 1 when the thread has finished (or never ran), waiting up to the time-out for it.
  // Shows the wait cursor on the user-interface thread; pumps nothing.
  int WaitForExit(std::uint32_t timeoutMs, int pump = 0);

  // Sets the priority of a running thread; nothing when none runs.
  void SetPriority(int priority);

  // Asks the thread to end without waiting; wakes WaitForStop and calls the stop callback.
  void RequestStop();
  // For Run: true once Stop or RequestStop asked the thread to end.
  bool IsStopRequested() const;
  // For Run: sleeps up to the time-out, waking at once when the stop is requested; true
  // when it was requested.
  bool WaitForStop(std::uint32_t timeoutMs) const;
  // Called (on the stopping thread) when a stop is requested, to wake a worker that waits
  // elsewhere, e.g. in a serial read. Set it before Start.
  void SetStopCallback(std::function<void()> callback);

  // True between Start and the end of the thread procedure.
  bool IsRunning() const;
  // Kernel id of the last thread started; 0 before the first start.
  std::uint32_t GetThreadId() const;
  std::string GetName() const;
  std::int32_t GetRunParameter() const { return runParameter_; }

 protected:
  virtual void Run(std::int32_t runParameter) = 0;

 private:
  struct RunState;
  static void ThreadProc(std::shared_ptr<RunState> run, CZmThread* self);
  std::shared_ptr<RunState> CurrentRun() const;
  // Waits for the run to end up to the time-out, then joins it; false on time-out.
  static bool FinishRun(RunState& run, std::uint32_t timeoutMs);

  const std::int32_t runParameter_;
  const bool autoDelete_;

  mutable std::mutex mutex_;  // guards name_, threadId_, run_
  std::string name_;
  std::uint32_t threadId_ = 0;
  std::shared_ptr<RunState> run_;

  mutable std::mutex stopMutex_;
  mutable std::condition_variable stopWake_;
  bool stopRequested_ = false;
  std::function<void()> stopCallback_;
};

// A thread that runs a member function of its owner. Its destructor stops the thread;
// declare it as the owner's last member, or stop it in the owner's destructor, so that
// the thread has ended before anything it uses goes away.
template <class T>
class TZmThread : public CZmThread {
 public:
  using Method = void (T::*)(std::int32_t runParameter);

  TZmThread(T* owner, Method method, std::int32_t runParameter = 0,
            ThreadDeletion deletion = ThreadDeletion::kByOwner, const char* name = nullptr)
      : CZmThread(runParameter, deletion, name), owner_(owner), method_(method) {}
  ~TZmThread() override { Stop(1000); }

 protected:
  void Run(std::int32_t runParameter) override { (owner_->*method_)(runParameter); }

 private:
  T* owner_;
  Method method_;
};

// Names a thread of this process (at most 15 bytes are kept); false when it cannot.
bool SetThreadName(std::uint32_t threadId, const char* name);

// Threads started through CZmThread whose procedure has not ended.
int GetRunningThreadCount();

// 1 when no CZmThread runs any more, waiting up to the time-out for that.
int WaitForAllThreads(std::uint32_t timeoutMs, int pump = 0);

// Sets the nice value that stands for a Win32 priority on one thread; false when the system
// refuses (raising a priority needs a privilege).
bool SetThreadPriorityOf(std::uint32_t threadId, int priority);

// Kernel id of the calling thread.
std::uint32_t CurrentThreadId();

// Where thread problems that nobody can act on are written: the warning log when a log
// sink is installed, else the standard error stream.
void ReportThreadWarning(std::string_view text);
