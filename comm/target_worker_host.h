// The data object's communication worker: it creates and replaces the worker, opens the
// port and queues the polling plan, and passes scan items on. The worker is replaced on
// the user-interface thread while other threads queue items; short calls run under the
// host's lock, so the worker never ends while one is inside it, and long ones (open,
// submit and wait) hold their own reference.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "comm/instrument_image.h"
#include "comm/modbus_binary.h"
#include "comm/scan_item.h"
#include "comm/transport.h"

class CModbusThread;

// Whether pausing the worker waits for a running exchange to end.
enum class PauseWait { kNoWait, kUntilIdle };

class TargetWorkerHost {
 public:
  // The modbus reads of the polling plan fill these register images.
  explicit TargetWorkerHost(TargetRegisterBlocks registers);
  ~TargetWorkerHost();
  TargetWorkerHost(const TargetWorkerHost&) = delete;
  TargetWorkerHost& operator=(const TargetWorkerHost&) = delete;

  // A new worker, not yet connected, talking through `transport` (the serial port when
  // none is given). The old one ends first: only one thread may own the port.
  void Create(std::shared_ptr<ITransport> transport);
  // Ends the worker; its thread is gone when this returns.
  void Release();
  // Opens the port on the worker (which then polls or shows itself offline) and queues
  // the polling plan; false without a worker.
  bool Connect(int port, int baudRate);
  bool IsDisconnected() const;  // also without a worker
  bool SetCyclicEnabled(bool enabled);
  // The worker's polling word; without a worker nothing changes and the result is paused.
  // Pausing with kUntilIdle waits up to 2 s for a running exchange to end.
  int SetPolling(int value, PauseWait wait);

  CModbusThread* Worker() const;
  std::shared_ptr<CModbusThread> Current() const;

  // Without a worker (or item) the item is dropped (false).
  bool Enqueue(const ScanItemPtr& item);
  bool AddCyclic(const ScanItemPtr& item);
  bool SubmitAndWait(const ScanItemPtr& item, int timeoutMs);
  std::optional<CommStatistics> Statistics() const;
  // The link's counters back to 0; false without a worker.
  bool ResetStatistics();
  std::uint8_t LastOk() const;

 private:
  void QueuePollingPlan();

  TargetRegisterBlocks registers_;
  mutable std::mutex mutex_;
  std::shared_ptr<CModbusThread> worker_;
  // The Modbus reads of the polling plan: queued once at every connect, and put on the
  // cyclic list of the current worker only the first time. A new worker starts a new plan.
  bool cyclicAdded_ = false;
  std::vector<ScanItemPtr> modbusItems_;
};
