#include "comm/target_worker_host.h"

#include <chrono>

#include "comm/modbus_thread.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_modbus.h"
#include "comm/scan_item_quorin.h"
#include "toolkit/db_notify.h"

using namespace quorin;

namespace {

constexpr int kModbusRetries = 2;
constexpr auto kIdleWait = std::chrono::seconds(2);

}  // namespace

TargetWorkerHost::TargetWorkerHost(TargetRegisterBlocks registers)
    : registers_(std::move(registers)) {}

TargetWorkerHost::~TargetWorkerHost() { Release(); }

void TargetWorkerHost::Create(std::shared_ptr<ITransport> transport) {
  Release();
  auto fresh = std::make_shared<CModbusThread>(std::move(transport));
  std::lock_guard lock(mutex_);
  worker_ = std::move(fresh);
}

void TargetWorkerHost::Release() {
  std::shared_ptr<CModbusThread> old;
  {
    std::lock_guard lock(mutex_);
    old = std::move(worker_);
    cyclicAdded_ = false;
    modbusItems_.clear();
  }
  old.reset();  // its thread ends here, outside the lock
}

bool TargetWorkerHost::Connect(int port, int baudRate) {
  std::shared_ptr<CModbusThread> worker = Current();
  if (!worker) return false;
  worker->Open(port, baudRate);
  QueuePollingPlan();
  return true;
}

void TargetWorkerHost::QueuePollingPlan() {
  std::lock_guard lock(mutex_);
  if (!worker_) return;
  CModbusThread& worker = *worker_;
  auto quorin = [](std::uint16_t command, std::uint16_t rate, std::uint32_t argument) {
    return MakeScanItem<ScanItemQuorin>(kConfiguredAddress, command, rate, argument);
  };

  // The first picture of the instrument, once at every connect.
  worker.Enqueue(quorin(kCmdIdentify, 1, 0), QueuePriority::kNormal);
  worker.Enqueue(quorin(kCmdReadDirectory, 1, 0), QueuePriority::kNormal);
  worker.Enqueue(quorin(kCmdReadFile, 1, 3), QueuePriority::kNormal);
  worker.Enqueue(quorin(kCmdReadKeyedBlock, 1, 1), QueuePriority::kNormal);

  // Cyclic items stay on a worker's list for good: a second connect on the same worker
  // must not add them again, or every reading would be polled twice as often.
  const bool addCyclic = !cyclicAdded_;
  if (addCyclic) {
    worker.AddCyclic(quorin(kCmdIdentify, 37, 0));
    worker.AddCyclic(quorin(kCmdReadDirectory, 17, 0));
    worker.AddCyclic(quorin(kCmdReadFile, 1, kRunTimeDataFile.id));
    worker.AddCyclic(quorin(kCmdReadFile, 9, kAuxDataFile.id));
    worker.AddCyclic(quorin(kCmdReadHistory, 3, 0));  // sends the history request words
    worker.AddCyclic(quorin(kCmdReadKeyedBlock, 5, max_total_block::kKey));

    struct ModbusRead {
      std::uint8_t function;
      std::uint16_t start;
      std::uint16_t count;
      TargetRegisterBlock block;
      std::uint16_t rate;
    };
    constexpr ModbusRead kReads[] = {
        {kFnReadInputRegisters, 8, 8, kInputRegisterBlock, 17},
        {kFnReadHoldingRegisters, 0, 12, kHoldingRegisterBlock, 13},
        {kFnReadDiscreteInputs, 0, 8, kDiscreteInputBlock, 11},
    };
    for (const ModbusRead& read : kReads) {
      auto item = MakeScanItem<ScanItemModbus>(kConfiguredAddress, read.function, read.start,
                                               read.count, registers_[read.block], read.rate);
      item->SetRetryCount(kModbusRetries);
      modbusItems_.push_back(std::move(item));
    }
    cyclicAdded_ = true;
  }
  for (const ScanItemPtr& item : modbusItems_) {
    worker.Enqueue(item, QueuePriority::kNormal);
    if (addCyclic) worker.AddCyclic(item);
  }
}

bool TargetWorkerHost::IsDisconnected() const {
  std::lock_guard lock(mutex_);
  return !worker_ || worker_->IsDisconnected();
}

bool TargetWorkerHost::SetCyclicEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  return worker_ && worker_->SetCyclicEnabled(enabled);
}

int TargetWorkerHost::SetPolling(int value, PauseWait wait) {
  std::shared_ptr<CModbusThread> worker = Current();
  if (!worker) return kPollingPaused;
  const int previous = worker->SetPolling(value);
  if (value == kPollingPaused && wait == PauseWait::kUntilIdle) worker->WaitUntilIdle(kIdleWait);
  return previous;
}

CModbusThread* TargetWorkerHost::Worker() const {
  std::lock_guard lock(mutex_);
  return worker_.get();
}

std::shared_ptr<CModbusThread> TargetWorkerHost::Current() const {
  std::lock_guard lock(mutex_);
  return worker_;
}

bool TargetWorkerHost::Enqueue(const ScanItemPtr& item) {
  std::lock_guard lock(mutex_);
  if (!worker_ || !item) return false;
  worker_->Enqueue(item, QueuePriority::kNormal);
  return true;
}

bool TargetWorkerHost::AddCyclic(const ScanItemPtr& item) {
  std::lock_guard lock(mutex_);
  if (!worker_ || !item) return false;
  worker_->AddCyclic(item);
  return true;
}

bool TargetWorkerHost::SubmitAndWait(const ScanItemPtr& item, int timeoutMs) {
  // Held by copy: the wait is long, and the worker may be replaced meanwhile.
  std::shared_ptr<CModbusThread> worker = Current();
  return worker && item && worker->SubmitAndWait(item, timeoutMs);
}

std::optional<CommStatistics> TargetWorkerHost::Statistics() const {
  std::lock_guard lock(mutex_);
  CommStatistics statistics;
  if (!worker_ || !worker_->GetStatistics(&statistics)) return std::nullopt;
  return statistics;
}

bool TargetWorkerHost::ResetStatistics() {
  std::lock_guard lock(mutex_);
  return worker_ && worker_->ResetStatistics();
}

std::uint8_t TargetWorkerHost::LastOk() const {
  std::lock_guard lock(mutex_);
  return worker_ ? worker_->LastOk() : 0;
}
