#include "comm/target_data_mgr.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "platform/byte_codec.h"
#include "comm/flash_file_transfer.h"
#include "comm/modbus_thread.h"
#include "comm/quorin_protocol.h"
#include "comm/running_marker.h"
#include "comm/scan_item_modbus.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_services.h"
#include "comm/target_data_texts.h"
#include "comm/target_data_trace.h"
#include "platform/text.h"
#include "toolkit/db_notify.h"
#include "toolkit/prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui_hooks.h"

using namespace quorin;

namespace {

std::atomic<CTargetDataMgr*> g_dataMgr{nullptr};

// Firmware dated 2005.0512 is the oldest this program works with.
constexpr std::uint16_t kOldestFirmwareYear = 2005;
constexpr std::uint16_t kOldestFirmwareMonthDay = 512;
constexpr std::uint32_t kOldestFirmwareDate =
    static_cast<std::uint32_t>(kOldestFirmwareYear) << 16 | kOldestFirmwareMonthDay;

// A history buffer beyond this many samples would be a damaged setting, not a wish.
constexpr std::size_t kHistoryMaxCapacity = 1'000'000;

constexpr int kFirstNonRamFileId = 4;  // ids 0-3 are read by the plan itself
constexpr int kHistoryKindPairs = 7;   // two interleaved channels

// File 6 "SysConfig": payload size and the offsets this object reads.
constexpr int kSysConfigFileId = 6;
constexpr std::size_t kSysConfigBytes = 160;
constexpr std::size_t kFlowUnitOffset = 8;
constexpr std::size_t kDisplayQuantityOffset = 78;
constexpr std::size_t kTotalUnitOffset = 82;
constexpr std::size_t kUnitTextBytes = 20;

// File 0: the instrument's status word in the run-time data.
constexpr std::size_t kRunTimeStatusOffset = 44;

constexpr std::size_t kAuxDataBytes = 60;   // file 1
constexpr std::size_t kSysOutputBytes = 52;  // file 7
constexpr std::size_t kCalcDataBytes = 2;    // file 15, version 2
constexpr std::size_t kBlock2Bytes = 40;

constexpr std::uint16_t kWriteRate = 3;
constexpr int kModbusRetries = 2;

// An 8-bit text field of a record (zero-ended within its field), shown as UTF-8.
std::string FieldText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  if (offset >= bytes.size()) return {};
  auto field = bytes.subspan(offset, std::min(size, bytes.size() - offset));
  auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return platform::Cp1252ToUtf8(
      std::string(reinterpret_cast<const char*>(field.data()),
                  static_cast<std::size_t>(end - field.begin())));
}

std::size_t HistoryCapacity() {
  const std::int32_t setting = GetSysSettings().histDataBufSize;
  const auto wanted = setting > 0 ? static_cast<std::size_t>(setting) : 0;
  return std::clamp(wanted, CTargetDataMgr::kHistoryMinCapacity, kHistoryMaxCapacity);
}

// The stream of the data object's trace lines; it formats nothing while its level is off.
Logging::LogStream& Trace() { return TraceStream(Logging::InfoIndex) << Logging::LinePrefix; }

}  // namespace

CTargetDataMgr* GetTargetDataMgr() { return g_dataMgr.load(); }

CTargetDataMgr::CTargetDataMgr()
    : unitInfo_(UnitInfo::BeforeFirstIdentification()),
      firmwarePromptShown_(std::make_shared<std::atomic<bool>>(false)) {
  hist_.capacity = static_cast<int>(HistoryCapacity());
  hist_.first.assign(static_cast<std::size_t>(hist_.capacity), 0.0f);
  hist_.second.assign(static_cast<std::size_t>(hist_.capacity), 0.0f);
  const std::size_t words[kTargetRegisterBlockCount] = {16, 128, 128, 128, 8};
  for (int i = 0; i < kTargetRegisterBlockCount; ++i)
    registers_[static_cast<std::size_t>(i)] = std::make_shared<RegisterBlock>(words[i]);

  g_dataMgr.store(this);
  SetTargetDataSink(this);
  runningMarker_ = CreateRunningMarker();
  ClearHistory();
  fileMgr_ = CQuorinFileMgr::CreateBlankFileMgr();
}

CTargetDataMgr::~CTargetDataMgr() {
  runningMarker_.reset();
  std::shared_ptr<CModbusThread> worker;
  {
    std::lock_guard lock(workerMutex_);
    worker = std::move(worker_);
  }
  worker.reset();  // its thread ends here, before anything it reports to goes away
  if (GetTargetDataSink() == this) SetTargetDataSink(nullptr);
  CTargetDataMgr* self = this;
  g_dataMgr.compare_exchange_strong(self, nullptr);
}

// --- connection ------------------------------------------------------------------------------

void CTargetDataMgr::StartCommunication(std::shared_ptr<ITransport> transport) {
  CreateWorker(std::move(transport));
  const CSysSettings& settings = GetSysSettings();
  Connect(settings.comPort, settings.comPortBaudRate);
}

void CTargetDataMgr::CreateWorker(std::shared_ptr<ITransport> transport) {
  std::shared_ptr<CModbusThread> old;
  {
    std::lock_guard lock(workerMutex_);
    old = std::move(worker_);
    plan_ = PollingPlan{};
  }
  // The old worker ends before the new one starts: only one thread may own the port.
  old.reset();
  auto fresh = std::make_shared<CModbusThread>(std::move(transport));
  std::lock_guard lock(workerMutex_);
  worker_ = std::move(fresh);
}

bool CTargetDataMgr::StartCommunicationAndNotify() {
  StartCommunication();
  DbNotifySend(kDbNotifyCommRestarted, 0);
  return true;
}

bool CTargetDataMgr::Connect(int port, int baudRate) {
  std::shared_ptr<CModbusThread> worker = CurrentWorker();
  if (!worker || !worker->Open(port, baudRate)) {
    DbNotifyPost(kDbNotifyExchange, kExchangeConnectFailed);
    return false;
  }
  QueuePollingPlan();
  return true;
}

void CTargetDataMgr::QueuePollingPlan() {
  std::lock_guard lock(workerMutex_);
  if (!worker_) return;
  CModbusThread& worker = *worker_;
  auto quorin = [](std::uint16_t command, std::uint16_t rate, std::uint32_t argument) {
    return MakeScanItem<ScanItemQuorin>(kConfiguredAddress, command, rate, argument);
  };

  // The first picture of the instrument, once at every connect.
  worker.Enqueue(quorin(kCmdIdentify, 1, 0), false);
  worker.Enqueue(quorin(kCmdReadDirectory, 1, 0), false);
  worker.Enqueue(quorin(kCmdReadFile, 1, 3), false);
  worker.Enqueue(quorin(kCmdReadKeyedBlock, 1, 1), false);

  // Cyclic items stay on a worker's list for good: a second connect on the same worker
  // must not add them again, or every reading would be polled twice as often.
  const bool addCyclic = !plan_.cyclicAdded;
  if (addCyclic) {
    worker.AddCyclic(quorin(kCmdIdentify, 37, 0));
    worker.AddCyclic(quorin(kCmdReadDirectory, 17, 0));
    worker.AddCyclic(quorin(kCmdReadFile, 1, 0));
    worker.AddCyclic(quorin(kCmdReadFile, 9, 1));
    worker.AddCyclic(quorin(kCmdReadHistory, 3, 0));  // sends HistoryRequestWords()
    worker.AddCyclic(quorin(kCmdReadKeyedBlock, 5, 1));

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
      plan_.modbusItems.push_back(std::move(item));
    }
    plan_.cyclicAdded = true;
  }
  for (const ScanItemPtr& item : plan_.modbusItems) {
    worker.Enqueue(item, false);
    if (addCyclic) worker.AddCyclic(item);
  }
}

bool CTargetDataMgr::IsOffline() const {
  if (hold_.load()) return true;
  std::lock_guard lock(workerMutex_);
  return !worker_ || worker_->IsDisconnected();
}

bool CTargetDataMgr::SetHold(bool hold) {
  DbNotifyPost(kDbNotifyExchange, kExchangeOffline);
  return hold_.exchange(hold);
}

bool CTargetDataMgr::SetPolling(bool enabled) {
  std::lock_guard lock(workerMutex_);
  return worker_ && worker_->SetCyclicEnabled(enabled);
}

int CTargetDataMgr::SetWorkerEnabled(int value, bool wait) {
  std::shared_ptr<CModbusThread> worker = CurrentWorker();
  if (!worker) return kPollingPaused;
  const int previous = worker->SetPolling(value);
  if (value == kPollingPaused && wait) {
    for (int i = 0; i < 20 && worker->IsBusy(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return previous;
}

CModbusThread* CTargetDataMgr::Worker() const {
  std::lock_guard lock(workerMutex_);
  return worker_.get();
}

std::shared_ptr<CModbusThread> CTargetDataMgr::CurrentWorker() const {
  std::lock_guard lock(workerMutex_);
  return worker_;
}

// --- scan items ------------------------------------------------------------------------------

bool CTargetDataMgr::Enqueue(const ScanItemPtr& item) {
  std::lock_guard lock(workerMutex_);
  if (!worker_ || !item) return false;
  worker_->Enqueue(item, false);
  return true;
}

bool CTargetDataMgr::AddCyclic(const ScanItemPtr& item) {
  std::lock_guard lock(workerMutex_);
  if (!worker_ || !item) return false;
  worker_->AddCyclic(item);
  return true;
}

ScanItemPtr CTargetDataMgr::SendCommand(std::uint16_t command, std::uint16_t rate,
                                        std::uint32_t argument) {
  ScanItemPtr item = MakeScanItem<ScanItemQuorin>(kConfiguredAddress, command, rate, argument);
  Enqueue(item);
  return item;
}

ScanItemPtr CTargetDataMgr::AddCyclicCommand(std::uint16_t command, std::uint16_t rate,
                                             std::uint32_t argument) {
  ScanItemPtr item = MakeScanItem<ScanItemQuorin>(kConfiguredAddress, command, rate, argument);
  AddCyclic(item);
  return item;
}

bool CTargetDataMgr::SubmitAndWait(const ScanItemPtr& item, int timeoutMs) {
  // Held by copy: the wait is long, and the worker may be replaced meanwhile.
  std::shared_ptr<CModbusThread> worker = CurrentWorker();
  return worker && item && worker->SubmitAndWait(item, timeoutMs);
}

std::optional<CommStatistics> CTargetDataMgr::GetStatistics() const {
  std::lock_guard lock(workerMutex_);
  CommStatistics statistics;
  if (!worker_ || !worker_->GetStatistics(&statistics)) return std::nullopt;
  return statistics;
}

bool CTargetDataMgr::ResetStatistics() {
  std::lock_guard lock(workerMutex_);
  return worker_ && worker_->ResetStatistics();
}

std::uint8_t CTargetDataMgr::LastOk() const {
  std::lock_guard lock(workerMutex_);
  return worker_ ? worker_->LastOk() : 0;
}

// --- unit information ------------------------------------------------------------------------

UnitInfo CTargetDataMgr::GetUnitInfo() const {
  std::lock_guard lock(lock_);
  return unitInfo_;
}

std::uint32_t CTargetDataMgr::StatusWord() const {
  std::lock_guard lock(lock_);
  return statusWord_;
}

bool CTargetDataMgr::IsFirmwareSupported(const UnitInfo* unit) {
  return unit && unit->FirmwareDate() >= kOldestFirmwareDate;
}

DataFileVersionCheck CTargetDataMgr::CheckDataFileVersion(const UnitInfo* unit) {
  const UnitInfo info = unit ? *unit : UnitInfo();
  const bool firmwareSupported = IsFirmwareSupported(unit);
  if (firmwareSupported && info.DataFileVersion() <= kSupportedDataFileVersion) return {};

  DataFileVersionCheck check;
  if (!firmwareSupported) {
    check.result = -1;
    check.text = FormatText(TargetDataText(kTextFirmwareVeryOld),
                            {info.FirmwareYear(), info.FirmwareMonthDay()}) +
                 "\n" + TargetDataText(kTextUpgradeFirmware);
    return check;
  }
  // Supported firmware with files of a newer layout than this program knows.
  check.result = 1;
  check.text = FormatText(TargetDataText(kTextDataFileVersion),
                          {info.DataFileVersion(), kSupportedDataFileVersion}) +
               TargetDataText(kTextUpgradeApplication);
  return check;
}

std::array<std::uint8_t, 8> CTargetDataMgr::DirectoryEntry(int fileId) const {
  if (fileId < 0 || fileId >= kFileIdCount) return {};
  std::lock_guard lock(lock_);
  return directory_[static_cast<std::size_t>(fileId)];
}

bool CTargetDataMgr::SetUnitInfo(std::span<const std::uint8_t> data) {
  std::optional<DecodedUnitInfo> decoded = DecodeUnitInfo(data);
  if (!decoded) {
    unitValid_.store(false);
    return false;
  }
  const UnitInfo& unit = decoded->info;
  bool changed = false;
  std::uint32_t status = 0;
  {
    std::lock_guard lock(lock_);
    unitValid_.store(true);
    changed = !unitInfo_.IsSameUnit(unit);
    unitInfo_ = unit;
    status = statusWord_;
  }

  if (changed) {
    // Another instrument, or new firmware: its files are read afresh into a new manager;
    // holders of the old one keep a consistent old picture.
    QuorinFileMgrPtr manager = CQuorinFileMgr::CreateFileMgr(unit.Bytes());
    std::lock_guard lock(lock_);
    fileMgr_ = std::move(manager);
  } else if (!decoded->fromOldForm) {
    if (!GetTargetDataServices()->IsManufacturingDialogOpen() && !IsFirmwareSupported(&unit))
      ShowOldFirmwareWarning(unit);
    const std::int32_t turnAround = GetSysSettings().comQuorinTurnAround;
    if (static_cast<std::int32_t>(ReadHoldingRegister(kRegTurnAround)) != turnAround)
      WriteHoldingRegister(kRegTurnAround, static_cast<std::uint16_t>(turnAround));
  }
  DbNotifyPost(kDbNotifyUnitInfo, static_cast<std::int32_t>(status));
  return true;
}

void CTargetDataMgr::ShowOldFirmwareWarning(const UnitInfo& unit) {
  // Shown on the user-interface thread without stopping the worker; while one box is
  // pending or open the next identification shows none, as one box at a time was shown
  // when the worker waited for it.
  if (firmwarePromptShown_->exchange(true)) return;
  std::string text =
      FormatText(TargetDataText(kTextOldFirmware),
                 {unit.FirmwareYear(), unit.FirmwareMonthDay(), kOldestFirmwareYear,
                  kOldestFirmwareMonthDay});
  std::shared_ptr<std::atomic<bool>> shown = firmwarePromptShown_;
  if (!UiPost([text = std::move(text), shown] {
        MessageBoxText(text, MB_OK);
        shown->store(false);
      })) {
    shown->store(false);
  }
}

// --- directory and files ---------------------------------------------------------------------

void CTargetDataMgr::StoreDirectory(std::span<const std::uint8_t> entries, std::size_t count) {
  count = std::min({count, entries.size() / kDirectoryEntryBytes,
                    static_cast<std::size_t>(kFileIdCount)});
  const QuorinFileMgrPtr manager = GetFileMgr();
  bool temporarySeen = false;
  std::vector<int> reread;
  {
    std::lock_guard lock(lock_);
    for (std::size_t i = 0; i < count; ++i) {
      auto entry = entries.subspan(i * kDirectoryEntryBytes, kDirectoryEntryBytes);
      if (platform::ReadLe16(entry, 0) != kFileRecordMagic || platform::ReadLe16(entry, 4) > kFileRecordMaxWords) continue;
      std::copy(entry.begin(), entry.end(), directory_[i].begin());
      const int fileId = static_cast<int>(i);
      if (fileId < kFirstNonRamFileId) continue;
      if (platform::ReadLe16(entry, 2) & kFileRecordTemporaryBit) temporarySeen = true;
      FlashFileRecordPtr held = manager ? manager->GetRecord(fileId) : nullptr;
      if (!IsValidFileRecord(held.get()) || FileRecordCheckWord(held.get()) != platform::ReadLe16(entry, 6))
        reread.push_back(fileId);
    }
  }
  for (int fileId : reread) SendCommand(kCmdReadFile, 1, static_cast<std::uint32_t>(fileId));

  std::uint32_t status = 0;
  bool changed = false;
  {
    std::lock_guard lock(lock_);
    const std::uint32_t before = statusWord_;
    if (temporarySeen)
      statusWord_ |= kStatusTemporaryFiles;
    else
      statusWord_ &= ~kStatusTemporaryFiles;
    changed = statusWord_ != before;
    status = statusWord_;
  }
  if (changed) DbNotifyPost(kDbNotifyStatusWord, static_cast<std::int32_t>(status));
}

bool CTargetDataMgr::StoreFile(int index, std::span<const std::uint8_t> record) {
  if (index < 0 || index >= kFileIdCount) return false;
  {
    std::lock_guard lock(lock_);
    for (ITargetDataTap* tap : taps_) tap->OnFileData(index, record);
  }
  if (hold_.load()) return true;

  QuorinFileMgrPtr manager = GetFileMgr();
  if (!manager) return false;
  // A copy goes into the manager as a new record: a record others hold never changes.
  // The manager's own class lock guards it; holding this object's lock as well would
  // order the two locks against the file transfer's.
  FlashFileRecordPtr received = FileRecordFromBytes(record);
  bool stored = false;
  try {
    stored = received && manager->StoreRecord(index, received);
  } catch (const std::exception& error) {
    Trace() << "StoreFile: " << error.what() << "\n";
  }
  // A damaged record, or one of a layout this manager cannot hold, changes nothing.
  if (!stored) return false;

  if (index == 0) {
    std::array<std::uint8_t, kRunTimeDataBytes> runTime{};
    bool read = false;
    try {
      read = manager->ReadRunTimeData(runTime.data(), runTime.size());
    } catch (const std::exception&) {
      read = false;
    }
    GetTargetDataServices()->LogRunData(GetUnitInfo(), runTime);
    std::uint32_t status = 0;
    {
      std::lock_guard lock(lock_);
      if (read) {
        const std::uint32_t instrument = platform::ReadLe32(runTime, kRunTimeStatusOffset);
        if (instrument != (statusWord_ & ~kStatusTemporaryFiles))
          statusWord_ = (instrument & ~kStatusTemporaryFiles) |
                        (statusWord_ & kStatusTemporaryFiles);
      }
      status = statusWord_;
    }
    DbNotifyPost(kDbNotifyStatusWord, static_cast<std::int32_t>(status));
  }
  if (unitValid_.load()) DbNotifyPost(kDbNotifyFileRefreshed, index);
  return true;
}

void CTargetDataMgr::StoreBlock(std::uint16_t key, std::span<const std::uint8_t> bytes) {
  {
    std::lock_guard lock(lock_);
    auto it = blocks_.find(key);
    if (it == blocks_.end()) {
      blocks_.emplace(key, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    } else if (!bytes.empty()) {
      std::vector<std::uint8_t>& held = it->second;
      if (held.size() < bytes.size())
        held.assign(bytes.begin(), bytes.end());
      else
        std::copy(bytes.begin(), bytes.end(), held.begin());  // the rest is kept
    }
  }
  DbNotifyPost(kDbNotifyKeyedBlock, key);
}

std::optional<std::vector<std::uint8_t>> CTargetDataMgr::GetBlock(std::uint16_t key) const {
  std::lock_guard lock(lock_);
  auto it = blocks_.find(key);
  if (it == blocks_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::array<std::uint8_t, 40>> CTargetDataMgr::GetBlock2() const {
  std::lock_guard lock(lock_);
  auto it = blocks_.find(2);
  if (it == blocks_.end() || it->second.size() < kBlock2Bytes) return std::nullopt;
  std::array<std::uint8_t, kBlock2Bytes> block{};
  std::copy_n(it->second.begin(), kBlock2Bytes, block.begin());
  return block;
}

// --- history ---------------------------------------------------------------------------------

CTargetDataMgr::HistoryRequest CTargetDataMgr::HistoryRequestWords() {
  std::lock_guard lock(lock_);
  return {hist_.sequence, hist_.kind};
}

void CTargetDataMgr::SetHistData(std::uint16_t sequence, std::span<const float> values) {
  {
    std::lock_guard lock(lock_);
    for (ITargetDataTap* tap : taps_)
      if (!tap->OnHistData(values)) return;
  }
  if (hold_.load()) return;
  Trace() << "SetHistData:" << values.size() << "\n";
  if (values.empty()) return;

  GetTargetDataServices()->AppendHighSpeedSamples(GetUnitInfo(), values);
  const std::uint16_t kind = DisplayQuantityCode();
  {
    std::lock_guard lock(lock_);
    hist_.kind = kind;
    const bool pairs = kind == kHistoryKindPairs;
    const auto capacity = static_cast<std::size_t>(hist_.capacity);
    const std::size_t n = std::min(pairs ? values.size() / 2 : values.size(), capacity);
    const std::size_t keep = capacity - n;
    hist_.count = static_cast<int>(std::min(static_cast<std::size_t>(hist_.count) + n, capacity));

    // A scrolling window: the newest `keep` values move to the front, the new ones follow.
    auto scroll = [&](std::vector<float>& channel) {
      std::copy(channel.begin() + static_cast<std::ptrdiff_t>(n), channel.end(), channel.begin());
    };
    scroll(hist_.first);
    if (pairs) scroll(hist_.second);
    for (std::size_t i = 0; i < n; ++i) {
      if (pairs) {
        hist_.first[keep + i] = values[2 * i];
        hist_.second[keep + i] = values[2 * i + 1];
      } else {
        hist_.first[keep + i] = values[i];
      }
    }
    hist_.sequence = static_cast<std::uint16_t>(sequence + (pairs ? 2 * n : n));
    if (!pairs) Refilter();
  }
  Trace() << "SetHistData: Data Copied in the buffer\n";
  Trace() << "SetHistData: Notification sent\n";
  DbNotifyPost(kDbNotifyHistory, 0);
}

void CTargetDataMgr::Refilter() {
  if (hist_.kind == kHistoryKindPairs) return;
  const auto capacity = static_cast<std::size_t>(hist_.capacity);
  const int length = hist_.filterLength;
  if (length <= 1) {
    hist_.second = hist_.first;
    return;
  }
  // The moving average runs over the filled part, the newest `count` entries at the end;
  // the first `length` entries of that part keep their values.
  const auto window = static_cast<std::size_t>(length);
  const std::size_t start = capacity - static_cast<std::size_t>(hist_.count);
  if (start + window >= capacity) return;
  double sum = 0;  // first[i - window .. i - 1], then stepped on to end at i
  for (std::size_t i = start; i < start + window; ++i) sum += hist_.first[i];
  for (std::size_t i = start + window; i < capacity; ++i) {
    sum += hist_.first[i] - hist_.first[i - window];
    hist_.second[i] = static_cast<float>(sum / static_cast<double>(window));
  }
}

HistDataSnapshot CTargetDataMgr::GetHistData(int maximum) const {
  std::lock_guard lock(lock_);
  Trace() << "MaxDataSize = " << maximum << " HistBufSize = " << hist_.capacity << "\n";
  HistDataSnapshot snapshot;
  snapshot.values = maximum > 0 && maximum < hist_.capacity ? maximum : hist_.capacity;
  snapshot.fillCount = hist_.count;
  snapshot.kind = hist_.kind;
  const auto from = static_cast<std::ptrdiff_t>(hist_.capacity - snapshot.values);
  snapshot.first.assign(hist_.first.begin() + from, hist_.first.end());
  snapshot.second.assign(hist_.second.begin() + from, hist_.second.end());
  return snapshot;
}

void CTargetDataMgr::SetHistFilter(int length) {
  std::lock_guard lock(lock_);
  if (length == hist_.filterLength) return;
  hist_.filterLength = length;
  Refilter();
}

void CTargetDataMgr::ClearHistory() {
  std::lock_guard lock(lock_);
  std::fill(hist_.first.begin(), hist_.first.end(), 0.0f);
  std::fill(hist_.second.begin(), hist_.second.end(), 0.0f);
  hist_.sequence = 0;
  hist_.count = 0;
}

// --- A/D waveform ----------------------------------------------------------------------------

void CTargetDataMgr::SetA2dData(std::uint16_t selector, std::uint16_t header,
                                std::span<const std::int16_t> samples) {
  if (hold_.load() || samples.empty()) return;
  {
    std::lock_guard lock(lock_);
    const std::size_t n = samples.size();
    if (a2d_.upstream.empty() || n != static_cast<std::size_t>(a2d_.count)) {
      a2d_.upstream.assign(n, 0);
      a2d_.downstream.assign(n, 0);
      a2d_.count = static_cast<int>(n);
    }
    a2d_.clockCode = header >> 12;
    a2d_.captureStart = header & 0x0FFF;
    switch (selector & 0x0F) {
      case 0:
        std::copy(samples.begin(), samples.end(), a2d_.upstream.begin());
        break;
      case 1:
        std::copy(samples.begin(), samples.end(), a2d_.downstream.begin());
        break;
      default:
        // Coarse waveforms: a byte pair per sample, signed 8-bit, scaled to 12 bits.
        for (std::size_t i = 0; i < n; ++i) {
          const auto word = static_cast<std::uint16_t>(samples[i]);
          a2d_.upstream[i] = static_cast<std::int16_t>(static_cast<std::int8_t>(word & 0xFF) * 16);
          a2d_.downstream[i] = static_cast<std::int16_t>(static_cast<std::int8_t>(word >> 8) * 16);
        }
        break;
    }
  }
  DbNotifyPost(kDbNotifyAdWaveform, 0);
}

A2dRecord CTargetDataMgr::GetA2dData() const {
  std::lock_guard lock(lock_);
  return a2d_;
}

// --- registers and coils ---------------------------------------------------------------------

std::uint16_t CTargetDataMgr::ReadHoldingRegister(std::size_t index) const {
  return registers_[kHoldingRegisterBlock]->Get(index);
}

bool CTargetDataMgr::WriteHoldingRegister(std::size_t index, std::uint16_t value) {
  const RegisterBlockPtr& image = registers_[kRegisterWriteBlock];
  if (!image->Set(index, value)) return false;
  return Enqueue(MakeScanItem<ScanItemModbus>(kConfiguredAddress, kFnWriteSingleRegister,
                                              static_cast<std::uint16_t>(index), image,
                                              kWriteRate));
}

bool CTargetDataMgr::WriteCoil(std::size_t index, bool on) {
  const RegisterBlockPtr& image = registers_[kCoilWriteBlock];
  if (!image->Set(index, on ? kCoilOn : kCoilOff)) return false;
  return Enqueue(MakeScanItem<ScanItemModbus>(kConfiguredAddress, kFnWriteSingleCoil,
                                              static_cast<std::uint16_t>(index), image,
                                              kWriteRate));
}

// --- texts and values from the files ---------------------------------------------------------

std::optional<std::vector<std::uint8_t>> CTargetDataMgr::ReadPayload(int fileId,
                                                                     std::size_t size) const {
  QuorinFileMgrPtr manager = GetFileMgr();
  FlashFileRecordPtr record = manager ? manager->GetRecord(fileId) : nullptr;
  if (!IsValidFileRecord(record.get())) return std::nullopt;
  std::vector<std::uint8_t> payload(size, 0);
  const std::uint8_t* bytes = FileRecordPayload(record.get());
  if (bytes) std::copy_n(bytes, std::min(size, FileRecordPayloadBytes(record.get())), payload.begin());
  return payload;
}

std::uint16_t CTargetDataMgr::DisplayQuantityCode() const {
  auto payload = ReadPayload(kSysConfigFileId, kSysConfigBytes);
  return payload ? platform::ReadLe16(*payload, kDisplayQuantityOffset) : 0;
}

std::string CTargetDataMgr::GetFlowUnitText(std::string_view format) const {
  auto payload = ReadPayload(kSysConfigFileId, kSysConfigBytes);
  if (!payload) return kTextUnknown;
  std::string unit = FieldText(*payload, kFlowUnitOffset, kUnitTextBytes);
  if (format.empty()) return unit;
  return FormatText(format, {std::string_view(unit)});
}

std::string CTargetDataMgr::GetTotalUnitText() const {
  auto payload = ReadPayload(kSysConfigFileId, kSysConfigBytes);
  if (!payload) return kTextUnknown;
  return FieldText(*payload, kTotalUnitOffset, kUnitTextBytes);
}

std::string CTargetDataMgr::GetDisplayQuantityText() const {
  auto payload = ReadPayload(kSysConfigFileId, kSysConfigBytes);
  if (!payload) return kTextUnknown;
  auto withFlowUnit = [&](std::uint32_t id) {
    const std::string unit = FieldText(*payload, kFlowUnitOffset, kUnitTextBytes);
    return FormatText(TargetDataText(id), {std::string_view(unit)});
  };
  switch (platform::ReadLe16(*payload, kDisplayQuantityOffset)) {
    case 0: return TargetDataText(kTextNotFiltDeltaT);
    case 1: return TargetDataText(kTextFiltDeltaT);
    case 2: return withFlowUnit(kTextFlowRate);
    case 3: return TargetDataText(kTextTravelTime);
    case 4: return TargetDataText(kTextSoundSpeed);
    case 5: return TargetDataText(kTextSigStr);
    case 6: return TargetDataText(kTextMaxAdValue);
    case 7: return TargetDataText(kTextDeltaT);
    case 8: return withFlowUnit(kTextPrefilterFlowRate);
    default: return kTextUnknown;
  }
}

std::optional<std::array<std::uint8_t, kSysAuxConfigBytes>> CTargetDataMgr::ReadAuxConfig() const {
  std::array<std::uint8_t, kSysAuxConfigBytes> aux{};
  QuorinFileMgrPtr manager = GetFileMgr();
  try {
    if (manager && manager->ReadSysAuxConfig(aux.data(), aux.size())) return aux;
  } catch (const std::exception&) {
    // A layout the manager cannot convert reads as no file.
  }
  return std::nullopt;
}

float CTargetDataMgr::GetAuxSum() const {
  auto aux = ReadAuxConfig();
  return aux ? platform::ReadLeFloat(*aux, 16) + platform::ReadLeFloat(*aux, 20) : 0.0f;
}

float CTargetDataMgr::GetAuxValue() const {
  auto aux = ReadAuxConfig();
  return aux ? platform::ReadLeFloat(*aux, 12) : 0.0f;
}

// --- files -----------------------------------------------------------------------------------

QuorinFileMgrPtr CTargetDataMgr::GetFileMgr() const {
  std::lock_guard lock(lock_);
  return fileMgr_;
}

void CTargetDataMgr::SetRecord(int fileId, FlashFileRecordPtr record) {
  QuorinFileMgrPtr manager = GetFileMgr();
  if (!manager) return;
  std::lock_guard lock(CQuorinFileMgr::ClassLock());
  manager->SetRecord(fileId, std::move(record));
}

bool CTargetDataMgr::ReadAuxData(std::uint8_t* buffer, std::size_t size) const {
  QuorinFileMgrPtr manager = GetFileMgr();
  if (!manager) return false;
  return manager->ReadFileData(1, FileIdVersion(1), kAuxDataBytes, buffer, size);
}

bool CTargetDataMgr::ReadSysOutput(std::uint8_t* buffer, std::size_t size) const {
  QuorinFileMgrPtr manager = GetFileMgr();
  if (!manager) return false;
  return manager->ReadFileData(7, FileIdVersion(7), kSysOutputBytes, buffer, size);
}

bool CTargetDataMgr::WriteCalcData(const std::uint8_t* data, bool temporary, std::size_t size) {
  QuorinFileMgrPtr manager = GetFileMgr();
  if (!manager) return false;
  return manager->WriteFileData(15, FileIdVersion(15), kCalcDataBytes, data, temporary, size);
}

FlashFileRecordPtr CTargetDataMgr::SysOutputRecord() const {
  QuorinFileMgrPtr manager = GetFileMgr();
  FlashFileRecordPtr record = manager ? manager->GetRecord(7) : nullptr;
  return IsValidFileRecord(record.get()) ? record : nullptr;
}

FlashFileRecordPtr CTargetDataMgr::KavixCfgRecord() const {
  QuorinFileMgrPtr manager = GetFileMgr();
  FlashFileRecordPtr record = manager ? manager->GetRecord(18) : nullptr;
  return IsValidFileRecord(record.get()) ? record : nullptr;
}

std::unique_ptr<FlashFileTransfer> CTargetDataMgr::CreateTransfer(bool includeHardwareConfig) {
  return std::make_unique<FlashFileTransfer>(*this, true, false, includeHardwareConfig);
}

// --- taps ------------------------------------------------------------------------------------

void CTargetDataMgr::AddTap(ITargetDataTap* tap) {
  std::lock_guard lock(lock_);
  if (tap && std::find(taps_.begin(), taps_.end(), tap) == taps_.end()) taps_.push_back(tap);
}

void CTargetDataMgr::RemoveTap(ITargetDataTap* tap) {
  std::lock_guard lock(lock_);
  taps_.erase(std::remove(taps_.begin(), taps_.end(), tap), taps_.end());
}
