#include "comm/modbus_thread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "comm/async.h"
#include "comm/scan_item_quorin.h"
#include "toolkit/db_notify.h"
#include "toolkit/printf_arguments.h"
#include "toolkit/program_strings.h"
#include "toolkit/prompt.h"
#include "toolkit/string_lookup.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui_hooks.h"

namespace {

std::atomic<CModbusThread*> g_worker{nullptr};

std::mutex& SetupRunnerMutex() {
  static std::mutex mutex;
  return mutex;
}
CModbusThread::CommSetupRunner& SetupRunner() {
  static CModbusThread::CommSetupRunner runner;
  return runner;
}

// The table's text when it takes the port number alone, else the program's own.
std::string OpenFailedText(int port) {
  std::string format = LoadText(kOpenPortFailedTextId);
  if (PrintfArguments(format) != std::vector<std::string>{"i"})
    format = std::string(FindProgramString(kOpenPortFailedTextId).value_or(""));
  return FormatChecked(format, {static_cast<long long>(port)}).value_or(format);
}

std::int32_t OutcomeOf(TransactError error) {
  switch (error) {
    case TransactError::kRxTimeout: return kExchangeTimeout;
    case TransactError::kRxCrc: return kExchangeCrcError;
    default: return kExchangeOtherError;
  }
}

// Counts a waiter on the worker's done event for its lifetime.
class DoneWaiter {
 public:
  explicit DoneWaiter(std::atomic<int>& count) : count_(count) { count_.fetch_add(1); }
  ~DoneWaiter() { count_.fetch_sub(1); }
  DoneWaiter(const DoneWaiter&) = delete;
  DoneWaiter& operator=(const DoneWaiter&) = delete;

 private:
  std::atomic<int>& count_;
};

// Open repeats its abort of the running read at this interval while it waits for the port.
constexpr auto kReleasePortSlice = std::chrono::milliseconds(20);

}  // namespace

CModbusThread::CModbusThread(std::shared_ptr<ITransport> transport, MicrosecondClock clock)
    : transport_(transport ? std::move(transport) : std::make_shared<CAsyncModbus>()),
      clock_(clock) {
  g_worker.store(this);
  thread_ = std::make_unique<TZmThread<CModbusThread>>(this, &CModbusThread::RunLoop, 0,
                                                       ThreadDeletion::kByOwner, nullptr);
  thread_->SetStopCallback([this] {
    stop_.store(true);
    Kick();
    if (auto link = Link()) link->AbortRead();
  });
  thread_->Start("Modbus", THREAD_PRIORITY_BELOW_NORMAL);
}

CModbusThread::~CModbusThread() {
  // The monitor keeps calling its remote control: hand it to the worker that replaced this
  // one, or let the monitor go with the last worker.
  if (CModbusThread* next = Instance(); next && next != this)
    RetargetSerialMonitor(next);
  else
    ReleaseSerialMonitor();
  stop_.store(true);
  Kick();
  if (auto link = Link()) link->AbortRead();
  thread_->Stop(2000);
  thread_.reset();
  CModbusThread* self = this;
  g_worker.compare_exchange_strong(self, nullptr);
}

CModbusThread* CModbusThread::Instance() { return g_worker.load(); }

CModbusThread::CommSetupRunner CModbusThread::SetCommSetupRunner(CommSetupRunner runner) {
  std::lock_guard lock(SetupRunnerMutex());
  std::swap(SetupRunner(), runner);
  return runner;
}

std::shared_ptr<CModbusBinary> CModbusThread::Link() const {
  std::lock_guard lock(linkMutex_);
  return link_;
}

bool CModbusThread::Open(int port, int baudRate) {
  const int previous = polling_.load();
  if (previous != kPollingPaused) {
    polling_.store(kPollingPaused);
    if (auto link = Link()) link->AbortRead();
  }
  // The worker gives the port back only between exchanges: never close it under a read.
  {
    std::unique_lock portLock(portMutex_, std::defer_lock);
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kReleasePortWaitMs);
    // The lock is taken the moment the exchange ends. An abort can miss a read that had
    // not begun yet, so it is repeated for each slice of the wait.
    while (!portLock.try_lock_for(kReleasePortSlice)) {
      if (std::chrono::steady_clock::now() >= until) {
        ReportThreadWarning("Modbus: the running exchange is slow to end; waiting for it.");
        portLock.lock();
        break;
      }
      if (auto link = Link()) link->AbortRead();
    }
    for (;;) {
      if (SUCCEEDED(transport_->Open(port, baudRate))) break;
      CommSetupRunner runner;
      {
        std::lock_guard lock(SetupRunnerMutex());
        runner = SetupRunner();
      }
      if (!runner) break;
      PromptRequest question;
      question.text = OpenFailedText(port);
      question.caption = LoadText(kPromptCaptionTextId);
      question.type = MB_YESNO | MB_ICONQUESTION;
      question.textId = kOpenPortFailedTextId;
      const int answer = ShowPrompt(std::move(question));
      if (answer != IDYES || !runner()) break;
      const CSysSettings& settings = GetSysSettings();
      port = settings.comPort;
      baudRate = settings.comPortBaudRate;
    }
    std::lock_guard lock(linkMutex_);
    if (!link_) link_ = std::make_shared<CModbusBinary>(transport_, clock_);
    // An abort meant for the old port must not end the first read on the new one.
    link_->ClearAbortRead();
  }
  polling_.store(previous);
  Kick();
  return true;
}

bool CModbusThread::IsDisconnected() const {
  return polling_.load() == kPollingPaused || !Link() || !transport_->IsOpen();
}

bool CModbusThread::GetStatistics(CommStatistics* out) const {
  auto link = Link();
  if (!link || !out) return false;
  *out = link->GetStatistics();
  return true;
}

bool CModbusThread::ResetStatistics() {
  auto link = Link();
  if (!link) return false;
  link->ResetStatistics();
  return true;
}

std::uint8_t CModbusThread::LastOk() const {
  auto link = Link();
  return link && link->LastOk() ? 1 : 0;
}

void CModbusThread::Enqueue(const ScanItemPtr& item, QueuePriority priority) {
  queue_.Push(item, priority);
  Kick();
}

void CModbusThread::AddCyclic(const ScanItemPtr& item) {
  queue_.AddCyclic(item);
  Kick();
}

ScanItemPtr CModbusThread::EnqueueCommand(std::uint16_t command, std::uint16_t rate,
                                          std::uint32_t argument) {
  ScanItemPtr item =
      MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, command, rate, argument);
  Enqueue(item, QueuePriority::kNormal);
  return item;
}

bool CModbusThread::SubmitAndWait(const ScanItemPtr& item, int timeoutMs) {
  if (!item || !Link()) return false;
  // An item still running from an earlier, abandoned wait is not queued a second time:
  // its running exchange gives the answer.
  queue_.PushUnlessRunning(item);
  Kick();
  auto pending = [&] {
    const int state = item->State();
    return state == kScanItemQueued || state == kScanItemRunning || item->IsInWorker();
  };
  const int waitMs = std::max(timeoutMs, 0) / kSubmitPollMs * kSubmitPollMs;
  const std::int64_t deadline = clock_.Now() + std::int64_t{waitMs} * 1000;
  const auto latest = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  auto over = [&] { return !pending() || clock_.Now() >= deadline; };
  {
    std::unique_lock lock(doneMutex_);
    DoneWaiter waiter(doneWaiters_);
    // Each step looks whether the main window went; a test's clock moves only when the test
    // moves it, and Wake then makes the wait read it again.
    while (!over() && !IsMainWindowGone()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= latest) break;
      submitWaits_.fetch_add(1);
      done_.wait_until(lock, std::min(latest, now + std::chrono::milliseconds(kSubmitPollMs)),
                       over);
    }
  }
  if (pending()) {
    // Given up: it must not run later unasked, nor be retried by the worker.
    if (queue_.Remove(item)) item->SetState(kScanItemFailed);
    item->SetAbandoned(true);
    return false;
  }
  return item->State() == kScanItemDone;
}

bool CModbusThread::WaitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(doneMutex_);
  DoneWaiter waiter(doneWaiters_);
  return done_.wait_for(lock, limit, [this] { return busy_.load() == 0; });
}

bool CModbusThread::WaitUntilQueueTaken(std::chrono::milliseconds limit) {
  std::unique_lock lock(doneMutex_);
  DoneWaiter waiter(doneWaiters_);
  return done_.wait_for(lock, limit, [this] { return queue_.PendingCount() == 0; });
}

void CModbusThread::NotifyDone() {
  // A waiter counts itself under the mutex before it tests its condition, and the state it
  // waits for was stored before this load (both sequentially consistent): either it sees
  // the new state, or this sees it waiting and wakes it under the mutex.
  if (doneWaiters_.load() == 0) return;
  { std::lock_guard lock(doneMutex_); }
  done_.notify_all();
}

bool CModbusThread::SetCyclicEnabled(bool enabled) {
  const bool previous = queue_.SetCyclicEnabled(enabled);
  Kick();
  return previous;
}

int CModbusThread::SetPolling(int polling) {
  const int previous = polling_.exchange(polling);
  Kick();
  return previous;
}

void CModbusThread::Wake() {
  Kick();
  NotifyDone();  // a caller in SubmitAndWait reads the clock again
}

void CModbusThread::Kick() {
  {
    std::lock_guard lock(wakeMutex_);
    kicked_ = true;
  }
  wake_.notify_all();
}

void CModbusThread::Wait(std::uint32_t ms, const std::function<bool()>& early) {
  const std::int64_t deadline = clock_.Now() + std::int64_t{ms} * 1000;
  const auto latest = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::unique_lock lock(wakeMutex_);
  idlePasses_.fetch_add(1);
  // The wait ends when `ms` have passed on the worker's clock, and never lasts longer than
  // `ms` of real time. A kick without the wanted condition makes it read the clock again:
  // a test's clock moves only when the test moves it, and the test then wakes the worker.
  bool finished = false;
  auto check = [&] {
    finished = stop_.load() || (early && early());
    return finished || kicked_;
  };
  while (clock_.Now() < deadline) {
    if (!wake_.wait_until(lock, latest, check) || finished) return;
    kicked_ = false;
  }
}

void CModbusThread::RunLoop(std::int32_t) {
  while (!stop_.load()) {
    if (IsMainWindowGone()) return;
    bool ran = false;
    try {
      ran = Step();
    } catch (const std::exception& e) {
      // Nothing may end the worker: the program would lose its instrument for good.
      ReportThreadWarning(std::string("Modbus: ") + e.what());
    } catch (...) {
      ReportThreadWarning("Modbus: unknown exception");
    }
    if (ran) continue;
    if (stop_.load()) return;
    Wait(kIdleWaitMs, [this] { return std::exchange(kicked_, false); });
  }
}

bool CModbusThread::Step() {
  // The link is made by the first Open and kept for the worker's life: the worker takes
  // its reference once instead of at every step.
  if (!stepLink_) stepLink_ = Link();
  CModbusBinary* const link = stepLink_.get();
  if (polling_.load() == kPollingPaused || !link) {
    DbNotifyPost(kDbNotifyExchange, kExchangeOffline);
    Wait(kPausedWaitMs, [this] { return polling_.load() != kPollingPaused && Link(); });
    return false;
  }
  if (!transport_->IsOpen()) {
    // Offline until the port can be had again (an adapter plugged back in).
    DbNotifyPost(kDbNotifyExchange, kExchangeOffline);
    {
      std::lock_guard portLock(portMutex_);
      ScanItemQuorin probe(quorin::kConfiguredAddress, quorin::kCmdIdentify, 1, 0);
      const int length = probe.BuildRequest(std::span<std::uint8_t>(frame_));
      if (length > 0)
        link->Reconnect(frame_.data(), static_cast<std::size_t>(length), frame_.size());
    }
    if (!transport_->IsOpen())
      Wait(kPausedWaitMs, [this] { return polling_.load() == kPollingPaused; });
    return false;
  }
  int expected = kPollingStep;
  polling_.compare_exchange_strong(expected, kPollingPaused);

  bool oneShot = true;
  ScanItemPtr item;
  bool fromQueue = false;
  if (consecutiveErrors_.load() >= kIdentifyAfterErrors) {
    item = MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, quorin::kCmdIdentify, 1, 0);
  } else {
    item = queue_.Next(&oneShot);
    fromQueue = true;
  }
  if (!item) return false;

  if (item->Command() == quorin::kCmdRestart) {
    Enqueue(MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, quorin::kCmdIdentify, 5, 0),
            QueuePriority::kNormal);
    Enqueue(
        MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, quorin::kCmdReadDirectory, 5, 0),
        QueuePriority::kNormal);
  }

  int attempt = oneShot ? -3 : 0;
  const int limit =
      std::min<int>(static_cast<std::int16_t>(item->RetryCount() & 0xFFFF), kMaxRetries);
  for (;;) {
    item->SetState(kScanItemRunning);
    if (item->Command() == quorin::kCmdRestart) link->SetSuppressCount(4);
    bool ok;
    {
      std::lock_guard portLock(portMutex_);
      busy_.store(1);
      ok = Transact(*item, *link);
      busy_.store(0);
      NotifyDone();
    }
    item->SetState(ok ? kScanItemDone : kScanItemFailed);
    const bool again = attempt < limit && item->State() != kScanItemDone &&
                       polling_.load() != kPollingPaused && !item->IsAbandoned() && !stop_.load();
    ++attempt;
    if (!again) break;
  }
  if (fromQueue) queue_.Finished(item);
  NotifyDone();
  return true;
}

bool CModbusThread::Transact(ScanItem& item, CModbusBinary& link) {
  // What the exchange announces reaches the user-interface thread as one call.
  UiPostBatch notifications;
  const std::span<std::uint8_t> buffer(frame_);
  int n = 0;
  try {
    n = item.BuildRequest(buffer);
  } catch (const std::exception& e) {
    ReportThreadWarning(std::string("Modbus: request not built: ") + e.what());
    n = 0;
  }
  if (n <= 0) return true;  // nothing to send counts as done
  n = std::min<int>(n, static_cast<int>(buffer.size()));
  // The serial monitor is asked once per exchange whether it is there.
  const bool traced = IsSerialMonitorHeld();
  if (traced) Trace("TX-> ", frame_.data(), static_cast<std::size_t>(n));

  const int timeout = item.ReplyTimeout();
  int previousTimeout = 0;
  if (timeout > 0) previousTimeout = link.SetReadTimeout(timeout);
  const TransactResult r = link.Transact(frame_.data(), static_cast<std::size_t>(n), frame_.size());
  if (timeout > 0) link.SetReadTimeout(previousTimeout);
  if (traced) Trace("RX-> ", frame_.data(), r);

  if (!r.Ok()) {
    consecutiveErrors_.fetch_add(1);
    DbNotifyPost(kDbNotifyExchange, OutcomeOf(r.Error()));
    item.OnError(r.Error());
  } else {
    bool accepted = false;
    try {
      accepted = item.ParseReply(std::span<const std::uint8_t>(frame_.data(), r.Length()));
    } catch (const std::exception& e) {
      ReportThreadWarning(std::string("Modbus: reply not taken: ") + e.what());
    }
    if (accepted) {
      consecutiveErrors_.store(0);
      DbNotifyPost(kDbNotifyExchange, kExchangeAccepted);
    } else {
      consecutiveErrors_.fetch_add(1);
      DbNotifyPost(kDbNotifyExchange, kExchangeRefused);
    }
  }

  if (r == TransactError::kTx || consecutiveErrors_.load() > kReconnectAfterErrors) {
    ScanItemQuorin probe(item.Address(), quorin::kCmdIdentify, 1, 0);
    const int length = probe.BuildRequest(buffer);
    if (length > 0) link.Reconnect(frame_.data(), static_cast<std::size_t>(length), frame_.size());
  }
  return r.Ok();
}

void CModbusThread::Trace(const char* prefix, const std::uint8_t* bytes,
                          const TransactResult& shown) {
  platform::BaseT<IMonitorWindow2> monitor = OpenSerialMonitor();  // none when not held
  if (!monitor) return;
  if (!shown.Ok())
    monitor->Puts(std::string(TransactErrorText(shown.Error())).c_str());
  else
    monitor->PutData(prefix, bytes, static_cast<int>(shown.Length()));
}

HRESULT CModbusThread::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IUnknown::Iid || iid == IScanRemoteControl::Iid) {
    *out = static_cast<IScanRemoteControl*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CModbusThread::get_ScanEnable(std::int32_t* enable) {
  if (!enable) return E_POINTER;
  *enable = polling_.load() > 0 ? 1 : 0;
  return S_OK;
}

HRESULT CModbusThread::put_ScanEnable(std::int32_t enable) {
  SetPolling(enable ? kPollingRun : kPollingPaused);
  return S_OK;
}

HRESULT CModbusThread::ScanStep() {
  SetPolling(kPollingStep);
  return S_OK;
}
