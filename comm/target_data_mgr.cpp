#include "comm/target_data_mgr.h"

#include <algorithm>
#include <exception>

#include "comm/flash_file_transfer.h"
#include "comm/modbus_thread.h"
#include "comm/quorin_protocol.h"
#include "comm/running_marker.h"
#include "comm/scan_item_modbus.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_services.h"
#include "comm/target_data_texts.h"
#include "comm/target_data_trace.h"
#include "platform/byte_codec.h"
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

constexpr std::uint16_t kWriteRate = 3;

// An 8-bit text field of a record (zero-ended within its field), shown as UTF-8.
std::string FieldText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  if (offset >= bytes.size()) return {};
  auto field = bytes.subspan(offset, std::min(size, bytes.size() - offset));
  auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return platform::Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(field.data()),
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
    : history_(HistoryCapacity()),
      firmwarePromptShown_(std::make_shared<std::atomic<bool>>(false)),
      workers_(image_.Registers()) {
  g_dataMgr.store(this);
  SetTargetDataSink(this);
  runningMarker_ = CreateRunningMarker();
}

CTargetDataMgr::~CTargetDataMgr() {
  runningMarker_.reset();
  workers_.Release();  // its thread ends here, before anything it reports to goes away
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
  workers_.Create(std::move(transport));
}

bool CTargetDataMgr::StartCommunicationAndNotify() {
  StartCommunication();
  DbNotifySend(kDbNotifyCommRestarted, 0);
  return true;
}

bool CTargetDataMgr::Connect(int port, int baudRate) {
  if (workers_.Connect(port, baudRate)) return true;
  DbNotifyPost(kDbNotifyExchange, kExchangeConnectFailed);
  return false;
}

bool CTargetDataMgr::IsOffline() const { return hold_.load() || workers_.IsDisconnected(); }

bool CTargetDataMgr::SetHold(bool hold) {
  DbNotifyPost(kDbNotifyExchange, kExchangeOffline);
  return hold_.exchange(hold);
}

bool CTargetDataMgr::SetPolling(bool enabled) { return workers_.SetCyclicEnabled(enabled); }

int CTargetDataMgr::SetWorkerEnabled(int value, PauseWait wait) {
  return workers_.SetPolling(value, wait);
}

CModbusThread* CTargetDataMgr::Worker() const { return workers_.Worker(); }

// --- scan items ------------------------------------------------------------------------------

bool CTargetDataMgr::Enqueue(const ScanItemPtr& item) { return workers_.Enqueue(item); }

bool CTargetDataMgr::AddCyclic(const ScanItemPtr& item) { return workers_.AddCyclic(item); }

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
  return workers_.SubmitAndWait(item, timeoutMs);
}

std::optional<CommStatistics> CTargetDataMgr::GetStatistics() const {
  return workers_.Statistics();
}

bool CTargetDataMgr::ResetStatistics() { return workers_.ResetStatistics(); }

std::uint8_t CTargetDataMgr::LastOk() const { return workers_.LastOk(); }

// --- unit information ------------------------------------------------------------------------

UnitInfo CTargetDataMgr::GetUnitInfo() const { return image_.Unit(); }

std::uint32_t CTargetDataMgr::StatusWord() const { return image_.StatusWord(); }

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
  return image_.DirectoryEntry(fileId);
}

bool CTargetDataMgr::SetUnitInfo(std::span<const std::uint8_t> data) {
  std::optional<DecodedUnitInfo> decoded = DecodeUnitInfo(data);
  if (!decoded) {
    image_.SetUnitInvalid();
    return false;
  }
  const UnitInfo& unit = decoded->info;
  const InstrumentImage::UnitUpdate update = image_.SetUnit(unit);
  if (update.changed) {
    // Another instrument, or new firmware: its files are read afresh into a new manager;
    // holders of the old one keep a consistent old picture.
    image_.SetFileMgr(CQuorinFileMgr::CreateFileMgr(unit.Bytes()));
  } else if (!decoded->fromOldForm) {
    if (!GetTargetDataServices()->IsManufacturingDialogOpen() && !IsFirmwareSupported(&unit))
      ShowOldFirmwareWarning(unit);
    const std::int32_t turnAround = GetSysSettings().comQuorinTurnAround;
    if (static_cast<std::int32_t>(ReadHoldingRegister(kRegTurnAround)) != turnAround)
      WriteHoldingRegister(kRegTurnAround, static_cast<std::uint16_t>(turnAround));
  }
  DbNotifyPost(kDbNotifyUnitInfo, static_cast<std::int32_t>(update.status));
  return true;
}

void CTargetDataMgr::ShowOldFirmwareWarning(const UnitInfo& unit) {
  // Shown on the user-interface thread without stopping the worker; while one box is
  // pending or open the next identification shows none, as one box at a time was shown
  // when the worker waited for it.
  if (firmwarePromptShown_->exchange(true)) return;
  std::string text = FormatText(
      TargetDataText(kTextOldFirmware),
      {unit.FirmwareYear(), unit.FirmwareMonthDay(), kOldestFirmwareYear, kOldestFirmwareMonthDay});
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
  const InstrumentImage::DirectoryUpdate update = image_.StoreDirectory(entries, count);
  for (int fileId : update.reread) SendCommand(kCmdReadFile, 1, static_cast<std::uint32_t>(fileId));
  if (const std::optional<std::uint32_t> status = image_.SetTemporaryFiles(update.temporarySeen))
    DbNotifyPost(kDbNotifyStatusWord, static_cast<std::int32_t>(*status));
}

bool CTargetDataMgr::StoreFile(int index, std::span<const std::uint8_t> record) {
  if (index < 0 || index >= kFileIdCount) return false;
  PassFileDataToTaps(index, record);
  if (hold_.load()) return true;

  QuorinFileMgrPtr manager = GetFileMgr();
  if (!manager) return false;
  // A copy goes into the manager as a new record: a record others hold never changes.
  // The manager's own class lock guards it; holding the image's lock as well would order
  // the two locks against the file transfer's.
  FlashFileRecordPtr received = FileRecordFromBytes(record);
  bool stored = false;
  try {
    stored = received && manager->StoreRecord(index, received);
  } catch (const std::exception& error) {
    Trace() << "StoreFile: " << error.what() << "\n";
  }
  // A damaged record, or one of a layout this manager cannot hold, changes nothing.
  if (!stored) return false;

  if (index == kRunTimeDataFile.id) {
    std::array<std::uint8_t, kRunTimeDataFile.bytes> runTime{};
    bool read = false;
    try {
      read = manager->ReadFile(kRunTimeDataFile, runTime.data(), runTime.size());
    } catch (const std::exception&) {
      read = false;
    }
    GetTargetDataServices()->LogRunData(GetUnitInfo(), runTime);
    const std::uint32_t status =
        read ? image_.MergeInstrumentStatus(platform::ReadLe32(runTime, run_time_data::kStatusWord))
             : image_.StatusWord();
    DbNotifyPost(kDbNotifyStatusWord, static_cast<std::int32_t>(status));
  }
  if (IsUnitValid()) DbNotifyPost(kDbNotifyFileRefreshed, index);
  return true;
}

void CTargetDataMgr::StoreBlock(std::uint16_t key, std::span<const std::uint8_t> bytes) {
  image_.StoreBlock(key, bytes);
  DbNotifyPost(kDbNotifyKeyedBlock, key);
}

std::optional<std::vector<std::uint8_t>> CTargetDataMgr::GetBlock(std::uint16_t key) const {
  return image_.Block(key);
}

std::optional<std::array<std::uint8_t, pid_block::kBytes>> CTargetDataMgr::GetBlock2() const {
  const std::optional<std::vector<std::uint8_t>> held = image_.Block(pid_block::kKey);
  if (!held || held->size() < pid_block::kBytes) return std::nullopt;
  std::array<std::uint8_t, pid_block::kBytes> block{};
  std::copy_n(held->begin(), pid_block::kBytes, block.begin());
  return block;
}

// --- history ---------------------------------------------------------------------------------

CTargetDataMgr::HistoryRequest CTargetDataMgr::HistoryRequestWords() {
  std::lock_guard lock(historyMutex_);
  return {history_.NextSequence(), history_.Kind()};
}

void CTargetDataMgr::SetHistData(std::uint16_t sequence, std::span<const float> values) {
  if (!PassHistDataToTaps(values)) return;
  if (hold_.load()) return;
  Trace() << "SetHistData:" << values.size() << "\n";
  if (values.empty()) return;

  GetTargetDataServices()->AppendHighSpeedSamples(GetUnitInfo(), values);
  const std::uint16_t kind = DisplayQuantityCode();
  {
    std::lock_guard lock(historyMutex_);
    history_.Append(sequence, kind, values);
  }
  Trace() << "SetHistData: Data Copied in the buffer\n";
  Trace() << "SetHistData: Notification sent\n";
  DbNotifyPost(kDbNotifyHistory, 0);
}

HistDataSnapshot CTargetDataMgr::GetHistData(int maximum) const {
  std::lock_guard lock(historyMutex_);
  Trace() << "MaxDataSize = " << maximum << " HistBufSize = " << history_.Capacity() << "\n";
  return history_.Snapshot(maximum);
}

void CTargetDataMgr::SetHistFilter(int length) {
  std::lock_guard lock(historyMutex_);
  history_.SetFilterLength(length);
}

void CTargetDataMgr::ClearHistory() {
  std::lock_guard lock(historyMutex_);
  history_.Clear();
}

int CTargetDataMgr::HistCapacity() const {
  std::lock_guard lock(historyMutex_);
  return history_.Capacity();
}

// --- A/D waveform ----------------------------------------------------------------------------

void CTargetDataMgr::SetA2dData(std::uint16_t selector, std::uint16_t header,
                                std::span<const std::int16_t> samples) {
  if (hold_.load() || samples.empty()) return;
  image_.StoreA2d(selector, header, samples);
  DbNotifyPost(kDbNotifyAdWaveform, 0);
}

A2dRecord CTargetDataMgr::GetA2dData() const { return image_.A2d(); }

// --- registers and coils ---------------------------------------------------------------------

std::uint16_t CTargetDataMgr::ReadHoldingRegister(std::size_t index) const {
  return image_.Registers()[kHoldingRegisterBlock]->Get(index);
}

bool CTargetDataMgr::WriteHoldingRegister(std::size_t index, std::uint16_t value) {
  const RegisterBlockPtr& image = image_.Registers()[kRegisterWriteBlock];
  if (!image->Set(index, value)) return false;
  return Enqueue(MakeScanItem<ScanItemModbus>(kConfiguredAddress, kFnWriteSingleRegister,
                                              static_cast<std::uint16_t>(index), image,
                                              kWriteRate));
}

ScanItemPtr CTargetDataMgr::CoilWriteItem(std::size_t index, bool on) {
  const RegisterBlockPtr& image = image_.Registers()[kCoilWriteBlock];
  if (!image->Set(index, on ? kCoilOn : kCoilOff)) return nullptr;
  return MakeScanItem<ScanItemModbus>(kConfiguredAddress, kFnWriteSingleCoil,
                                      static_cast<std::uint16_t>(index), image, kWriteRate);
}

bool CTargetDataMgr::WriteCoil(std::size_t index, bool on) {
  const ScanItemPtr item = CoilWriteItem(index, on);
  return item && Enqueue(item);
}

bool CTargetDataMgr::WriteCoilAndWait(std::size_t index, bool on, int timeoutMs) {
  const ScanItemPtr item = CoilWriteItem(index, on);
  return item && SubmitAndWait(item, timeoutMs);
}

// --- texts and values from the files ---------------------------------------------------------

std::uint16_t CTargetDataMgr::DisplayQuantityCode() const {
  auto payload = image_.Payload(kSysConfigFile.id, kSysConfigFile.bytes);
  return payload ? platform::ReadLe16(*payload, sys_config::kHistKind) : 0;
}

std::string CTargetDataMgr::GetFlowUnitText(std::string_view format) const {
  auto payload = image_.Payload(kSysConfigFile.id, kSysConfigFile.bytes);
  if (!payload) return kTextUnknown;
  std::string unit = FieldText(*payload, sys_config::kFlowUnit, sys_config::kUnitTextBytes);
  if (format.empty()) return unit;
  return FormatText(format, {std::string_view(unit)});
}

std::string CTargetDataMgr::GetTotalUnitText() const {
  auto payload = image_.Payload(kSysConfigFile.id, kSysConfigFile.bytes);
  if (!payload) return kTextUnknown;
  return FieldText(*payload, sys_config::kTotalUnit, sys_config::kUnitTextBytes);
}

std::string CTargetDataMgr::GetDisplayQuantityText() const {
  auto payload = image_.Payload(kSysConfigFile.id, kSysConfigFile.bytes);
  if (!payload) return kTextUnknown;
  auto withFlowUnit = [&](std::uint32_t id) {
    const std::string unit = FieldText(*payload, sys_config::kFlowUnit, sys_config::kUnitTextBytes);
    return FormatText(TargetDataText(id), {std::string_view(unit)});
  };
  switch (platform::ReadLe16(*payload, sys_config::kHistKind)) {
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

std::optional<std::array<std::uint8_t, kSysAuxConfigFile.bytes>> CTargetDataMgr::ReadAuxConfig()
    const {
  std::array<std::uint8_t, kSysAuxConfigFile.bytes> aux{};
  QuorinFileMgrPtr manager = GetFileMgr();
  try {
    if (manager && manager->ReadFile(kSysAuxConfigFile, aux.data(), aux.size())) return aux;
  } catch (const std::exception&) {
    // A layout the manager cannot convert reads as no file.
  }
  return std::nullopt;
}

float CTargetDataMgr::GetAuxSum() const {
  auto aux = ReadAuxConfig();
  return aux ? platform::ReadLeFloat(*aux, sys_aux_config::kDeltaTZeroOffset) +
                   platform::ReadLeFloat(*aux, sys_aux_config::kDeltaTAutoZeroOffset)
             : 0.0f;
}

float CTargetDataMgr::GetAuxValue() const {
  auto aux = ReadAuxConfig();
  return aux ? platform::ReadLeFloat(*aux, sys_aux_config::kTravelTimeOffset) : 0.0f;
}

// --- files -----------------------------------------------------------------------------------

QuorinFileMgrPtr CTargetDataMgr::GetFileMgr() const { return image_.FileMgr(); }

void CTargetDataMgr::SetRecord(int fileId, FlashFileRecordPtr record) {
  QuorinFileMgrPtr manager = GetFileMgr();
  if (!manager) return;
  std::lock_guard lock(CQuorinFileMgr::ClassLock());
  manager->SetRecord(fileId, std::move(record));
}

bool CTargetDataMgr::ReadAuxData(std::uint8_t* buffer, std::size_t size) const {
  QuorinFileMgrPtr manager = GetFileMgr();
  return manager && manager->ReadFile(kAuxDataFile, buffer, size);
}

bool CTargetDataMgr::ReadSysOutput(std::uint8_t* buffer, std::size_t size) const {
  QuorinFileMgrPtr manager = GetFileMgr();
  return manager && manager->ReadFile(kSysOutputFile, buffer, size);
}

bool CTargetDataMgr::WriteCalcData(const std::uint8_t* data, Persistence persistence,
                                   std::size_t size) {
  QuorinFileMgrPtr manager = GetFileMgr();
  return manager && manager->WriteFile(kCalcDataFile, data, persistence, size);
}

FlashFileRecordPtr CTargetDataMgr::SysOutputRecord() const {
  return image_.ValidRecord(kSysOutputFile.id);
}

FlashFileRecordPtr CTargetDataMgr::KavixCfgRecord() const {
  return image_.ValidRecord(kKavixCfgFile.id);
}

std::unique_ptr<FlashFileTransfer> CTargetDataMgr::CreateTransfer(HardwareConfig hardwareConfig) {
  // What is selected is downloaded when the transfer ends; the flash is not erased first.
  return std::make_unique<FlashFileTransfer>(*this, PendingDownload::kOnFinish, FlashErase::kKeep,
                                             hardwareConfig);
}

// --- taps ------------------------------------------------------------------------------------

void CTargetDataMgr::AddTap(ITargetDataTap* tap) {
  std::lock_guard lock(tapsMutex_);
  if (tap && std::find(taps_.begin(), taps_.end(), tap) == taps_.end()) taps_.push_back(tap);
}

void CTargetDataMgr::RemoveTap(ITargetDataTap* tap) {
  std::lock_guard lock(tapsMutex_);
  taps_.erase(std::remove(taps_.begin(), taps_.end(), tap), taps_.end());
}

bool CTargetDataMgr::PassHistDataToTaps(std::span<const float> values) {
  std::lock_guard lock(tapsMutex_);
  const std::vector<ITargetDataTap*> taps = taps_;  // a tap may change the list
  for (ITargetDataTap* tap : taps)
    if (!tap->OnHistData(values)) return false;
  return true;
}

void CTargetDataMgr::PassFileDataToTaps(int index, std::span<const std::uint8_t> record) {
  std::lock_guard lock(tapsMutex_);
  const std::vector<ITargetDataTap*> taps = taps_;
  for (ITargetDataTap* tap : taps) tap->OnFileData(index, record);
}
