// The communication worker "Modbus": one background thread that takes scan items from the
// scan queue one at a time, runs each as a request/reply exchange through CModbusBinary,
// retries it, reports the outcome of every exchange (notification 1), and finds the
// instrument again after failures. It is the only thread that touches the port. The serial
// monitor stops, starts and single-steps it through IScanRemoteControl.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "comm/modbus_binary.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_queue.h"
#include "comm/serial_monitor.h"
#include "comm/transport.h"
#include "toolkit/zm_thread.h"

// Outcomes posted with notification 1 (kDbNotifyExchange).
constexpr std::int32_t kExchangeAccepted = 0;
constexpr std::int32_t kExchangeConnectFailed = 1;
constexpr std::int32_t kExchangeTimeout = 2;
constexpr std::int32_t kExchangeCrcError = 3;
constexpr std::int32_t kExchangeRefused = 4;
constexpr std::int32_t kExchangeOtherError = 5;
constexpr std::int32_t kExchangeOffline = 6;

// Polling word values.
constexpr int kPollingRun = 1;
constexpr int kPollingPaused = 0;
constexpr int kPollingStep = -1;

// The question asked when the port does not open (it takes the port number).
constexpr std::uint32_t kOpenPortFailedTextId = 18288;

class CModbusThread final : public IScanRemoteControl {
 public:
  static constexpr std::size_t kFrameBufferBytes = quorin::kFrameBufferBytes;
  static constexpr int kIdentifyAfterErrors = 3;
  static constexpr int kReconnectAfterErrors = 30;
  static constexpr int kMaxRetries = 15;
  static constexpr std::uint32_t kIdleWaitMs = 100;
  static constexpr std::uint32_t kPausedWaitMs = 300;
  static constexpr int kSubmitPollMs = 50;
  // How long Open waits for a running exchange to give the port back.
  static constexpr std::uint32_t kReleasePortWaitMs = 2000;

  // transport: the port (a CAsyncModbus when none is given; tests pass a fake). The
  // thread starts at once, below normal priority.
  explicit CModbusThread(std::shared_ptr<ITransport> transport = nullptr,
                         MicrosecondClock clock = MicrosecondClock::Instance());
  ~CModbusThread();

  // Opens the port (32021: automatic) on the user-interface thread. The worker is paused
  // and out of its read before the port is touched. On failure the operator is asked
  // whether to choose another port (string 18288); Yes runs the communication set-up and
  // tries again with the saved port. Always true; a port that stayed closed shows as
  // "offline" (notification 1 value 6).
  bool Open(int port, int baudRate);
  // True unless polling is on, the link exists and the port is open.
  bool IsDisconnected() const;
  // False without a link.
  bool GetStatistics(CommStatistics* out) const;
  bool ResetStatistics();
  std::uint8_t LastOk() const;

  void Enqueue(const ScanItemPtr& item, QueuePriority priority);
  void AddCyclic(const ScanItemPtr& item);
  // A new ScanItemQuorin for the configured address, enqueued with normal priority.
  ScanItemPtr EnqueueCommand(std::uint16_t command, std::uint16_t rate, std::uint32_t argument);
  // Runs the item with high priority and waits up to timeoutMs (whole 50 ms steps) on the
  // worker's clock for it to finish, and never longer in real time; true when it was done.
  // An item given up on is taken off the queue (or, if it is running, tried no more): it
  // never runs again unasked. Below 50 ms it does not wait.
  bool SubmitAndWait(const ScanItemPtr& item, int timeoutMs);
  bool SetCyclicEnabled(bool enabled);
  bool IsCyclicEnabled() const { return queue_.IsCyclicEnabled(); }

  // The polling word (1 run, 0 paused, -1 one step); Set returns the previous value.
  int Polling() const { return polling_.load(); }
  int SetPolling(int polling);
  bool IsBusy() const { return busy_.load() != 0; }
  // Waits up to `limit` for a running exchange to end; true when none runs.
  bool WaitUntilIdle(std::chrono::milliseconds limit);
  // Waits up to `limit` until the worker has taken every queued item; true when it has.
  bool WaitUntilQueueTaken(std::chrono::milliseconds limit);
  int ConsecutiveErrors() const { return consecutiveErrors_.load(); }
  // How often the worker has found nothing to do and begun to wait; a test that advances
  // the worker's clock sees by it that the worker looked at its queue again.
  std::uint64_t IdlePasses() const { return idlePasses_.load(); }
  // How often a caller of SubmitAndWait has begun or gone on waiting; a test that moves the
  // worker's clock sees by it that a caller is waiting.
  std::uint64_t SubmitWaits() const { return submitWaits_.load(); }
  // Makes a waiting worker, and a caller waiting in SubmitAndWait, look at the clock (and the
  // worker at its queue) at once.
  void Wake();
  ScanQueue& Queue() { return queue_; }
  std::shared_ptr<CModbusBinary> Link() const;
  const std::shared_ptr<ITransport>& Transport() const { return transport_; }

  // The one worker of the process, or null.
  static CModbusThread* Instance();

  // Runs the communication set-up dialog modally on the active window: true for OK. The
  // set-up installs it; without one the question after a failed open is not asked.
  using CommSetupRunner = std::function<bool()>;
  static CommSetupRunner SetCommSetupRunner(CommSetupRunner runner);

  // IScanRemoteControl; the worker lives as long as the data object, so the counts are
  // fixed.
  HRESULT QueryInterface(const IID& iid, void** out) override;
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT get_ScanEnable(std::int32_t* enable) override;
  HRESULT put_ScanEnable(std::int32_t enable) override;
  HRESULT ScanStep() override;

 private:
  void RunLoop(std::int32_t);
  bool Step();
  bool Transact(ScanItem& item, CModbusBinary& link);
  // Wakes SubmitAndWait and WaitUntilIdle, when any of them waits.
  void NotifyDone();
  // Shows the bytes of a frame, or the text of a failed transaction, in the serial monitor.
  void Trace(const char* prefix, const std::uint8_t* bytes, const TransactResult& shown);
  // Waits on the wake event until `ms` have passed on the worker's clock; wakes early on
  // stop, or when `early` says so. A kick makes it read the clock again.
  void Wait(std::uint32_t ms, const std::function<bool()>& early);
  void Kick();

  std::shared_ptr<ITransport> transport_;
  MicrosecondClock clock_;
  mutable std::mutex linkMutex_;
  std::shared_ptr<CModbusBinary> link_;
  std::shared_ptr<CModbusBinary> stepLink_;  // the worker thread's own reference to link_
  ScanQueue queue_;
  std::atomic<bool> stop_{false};
  std::atomic<int> polling_{kPollingRun};
  std::atomic<int> busy_{0};
  std::atomic<int> consecutiveErrors_{0};
  std::atomic<std::uint64_t> idlePasses_{0};
  std::atomic<std::uint64_t> submitWaits_{0};
  // Held by the worker for a whole exchange and by Open while it reopens the port; timed,
  // so that Open waits for it with a deadline.
  std::timed_mutex portMutex_;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool kicked_ = false;
  // Woken whenever an exchange or an item finishes, for SubmitAndWait and WaitUntilIdle;
  // doneWaiters_ counts those waiting, so that steady polling takes no lock for nobody.
  std::mutex doneMutex_;
  std::condition_variable done_;
  std::atomic<int> doneWaiters_{0};
  std::array<std::uint8_t, kFrameBufferBytes> frame_{};
  // Last member: the thread ends before anything it uses goes away.
  std::unique_ptr<TZmThread<CModbusThread>> thread_;
};
