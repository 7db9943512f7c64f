// The instrument data object: the program's single picture of the connected instrument.
// It owns the communication worker and sets up the polling when the program connects;
// the worker hands it every parsed reply (unit information, file directory, files, keyed
// blocks, history, A/D waveforms, register images), which it stores and announces through
// the observer registry. Views, panels, the file transfer and the IPC server read its
// records and queue scan items through it. One instance lives for the whole run, reachable
// through GetTargetDataMgr().
//
// It is a façade: the worker lives in TargetWorkerHost, the records in InstrumentImage and
// the history in HistoryBuffer; this class ties them to the settings, the taps and the
// notifications, which it always sends with no lock of its own held.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comm/history_buffer.h"
#include "comm/instrument_files.h"
#include "comm/instrument_image.h"
#include "comm/modbus_binary.h"
#include "comm/quorin_file_mgr.h"
#include "comm/register_block.h"
#include "comm/scan_item.h"
#include "comm/target_data_sink.h"
#include "comm/target_worker_host.h"
#include "comm/transport.h"
#include "comm/unit_info.h"

class CModbusThread;
class CNamedSharedMemory;
class FlashFileTransfer;
enum class HardwareConfig;

// An object that sees file and history data before the data object stores it (and also
// while storing is held). Called on the worker thread, outside the data object's locks;
// once RemoveTap returns, no call to the tap runs any more.
class ITargetDataTap {
 public:
  // False vetoes storing these values.
  virtual bool OnHistData(std::span<const float> values) = 0;
  virtual void OnFileData(int index, std::span<const std::uint8_t> record) = 0;

 protected:
  ~ITargetDataTap() = default;
};

struct DataFileVersionCheck {
  int result = 0;    // -1 the firmware must be upgraded, 0 fine, 1 this program must be
  std::string text;  // empty when fine
};

class CTargetDataMgr final : public ITargetDataSink {
 public:
  static constexpr int kSupportedDataFileVersion = 2;
  static constexpr std::size_t kHistoryMinCapacity = 1000;
  static constexpr std::uint32_t kStatusTemporaryFiles = InstrumentImage::kStatusTemporaryFiles;

  CTargetDataMgr();
  ~CTargetDataMgr() override;
  CTargetDataMgr(const CTargetDataMgr&) = delete;
  CTargetDataMgr& operator=(const CTargetDataMgr&) = delete;

  // --- connection --------------------------------------------------------------------------
  // CreateWorker, then Connect with the settings "ComPort" and "ComPortBaudRate".
  void StartCommunication(std::shared_ptr<ITransport> transport = nullptr);
  // A new worker, not yet connected (the old one ends first). It talks through
  // `transport`, or the serial port when none is given.
  void CreateWorker(std::shared_ptr<ITransport> transport = nullptr);
  // StartCommunication, then notification 2 sent at once; true.
  bool StartCommunicationAndNotify();
  // Opens the port on the worker and queues the polling plan: the first reads once, and
  // (only the first time for this worker) the cyclic reads. A port that does not open is
  // no failure here: the worker shows itself offline and keeps trying. False, with
  // notification 1 value 1, only when there is no worker.
  bool Connect(int port, int baudRate);
  // Hold set, no worker, or the worker reports itself disconnected.
  bool IsOffline() const;
  // Posts notification 1 value 6, then stores the flag; returns the previous one.
  bool SetHold(bool hold);
  bool IsHeld() const { return hold_.load(); }
  // Switches the worker's cyclic list; returns whether it was on (false without worker).
  bool SetPolling(bool enabled);
  // Stores the worker's polling word (1 run, 0 paused) and returns the old one. Pausing
  // with kUntilIdle waits up to 2 s for a running exchange to end.
  int SetWorkerEnabled(int value, PauseWait wait);
  // The worker, for its status and statistics; null before StartCommunication.
  CModbusThread* Worker() const;

  // --- scan items ----------------------------------------------------------------------------
  // Without a worker the item is dropped (false).
  bool Enqueue(const ScanItemPtr& item);
  bool AddCyclic(const ScanItemPtr& item);
  // A new ScanItemQuorin for the configured address, queued or added to the cyclic list.
  ScanItemPtr SendCommand(std::uint16_t command, std::uint16_t rate, std::uint32_t argument);
  ScanItemPtr AddCyclicCommand(std::uint16_t command, std::uint16_t rate, std::uint32_t argument);
  // The worker's SubmitAndWait; false without a worker.
  bool SubmitAndWait(const ScanItemPtr& item, int timeoutMs);
  std::optional<CommStatistics> GetStatistics() const;
  // The link's counters back to 0; false without a worker.
  bool ResetStatistics();
  std::uint8_t LastOk() const;

  // --- unit information --------------------------------------------------------------------
  UnitInfo GetUnitInfo() const;
  bool IsUnitValid() const { return image_.IsUnitValid(); }
  std::uint32_t StatusWord() const;
  static int SupportedDataFileVersion() { return kSupportedDataFileVersion; }
  // Firmware dated 2005.0512 or later (false for null).
  static bool IsFirmwareSupported(const UnitInfo* unit);
  static DataFileVersionCheck CheckDataFileVersion(const UnitInfo* unit);

  // The last directory entry of a file id (8 bytes: magic, descriptor, length, check word);
  // zero before one arrived or for an id outside 0-19.
  std::array<std::uint8_t, 8> DirectoryEntry(int fileId) const;

  // --- registers and coils -----------------------------------------------------------------
  std::uint16_t ReadHoldingRegister(std::size_t index) const;
  // Stores the value in the write image and queues its write (function 6). False, and
  // nothing sent, for a register outside the image or without a worker.
  bool WriteHoldingRegister(std::size_t index, std::uint16_t value);
  // The same for a coil (function 5, 0xFF00 on, 0 off).
  bool WriteCoil(std::size_t index, bool on);
  // The coil write sent ahead of what is queued and waited for, for a switch that must
  // reach the instrument before what follows: true when it was done within the time.
  bool WriteCoilAndWait(std::size_t index, bool on, int timeoutMs);
  const RegisterBlockPtr& GetRegisterBlock(TargetRegisterBlock block) const {
    return image_.Registers()[block];
  }

  // --- history, A/D, keyed blocks ------------------------------------------------------------
  // The last `maximum` entries when 0 < maximum < capacity, else the whole buffer.
  HistDataSnapshot GetHistData(int maximum) const;
  void SetHistFilter(int length);
  void ClearHistory();
  int HistCapacity() const;
  A2dRecord GetA2dData() const;
  std::optional<std::vector<std::uint8_t>> GetBlock(std::uint16_t key) const;
  // The first 40 bytes of keyed block 2 (the PID block); nothing when missing or shorter.
  std::optional<std::array<std::uint8_t, pid_block::kBytes>> GetBlock2() const;
  // The A/D graphs' coarse-waveform choice.
  void SetCoarse(bool coarse) { coarse_.store(coarse); }
  bool IsCoarse() const { return coarse_.load(); }

  // --- texts and values from the files -------------------------------------------------------
  // Texts from file 6; "???" without a readable file 6.
  std::string GetFlowUnitText(std::string_view format = {}) const;
  std::string GetTotalUnitText() const;
  std::string GetDisplayQuantityText() const;
  // File 4: the floats at 16 and 20 added, and the float at 12; 0 when it cannot be read.
  float GetAuxSum() const;
  float GetAuxValue() const;

  // --- files ---------------------------------------------------------------------------------
  QuorinFileMgrPtr GetFileMgr() const;
  void SetRecord(int fileId, FlashFileRecordPtr record);
  // File 1 "AuxData" (60 bytes by default) and file 7 "SysOutput" (52 bytes by default);
  // false, the buffer zero-filled, when the manager does not hold them.
  bool ReadAuxData(std::uint8_t* buffer, std::size_t size = 0) const;
  bool ReadSysOutput(std::uint8_t* buffer, std::size_t size = 0) const;
  // File 15 "CalcData", version 2 (2 bytes by default).
  bool WriteCalcData(const std::uint8_t* data, Persistence persistence, std::size_t size = 0);
  // The valid record of file 7 and of file 18, or null.
  FlashFileRecordPtr SysOutputRecord() const;
  FlashFileRecordPtr KavixCfgRecord() const;
  // A transfer over this object's manager, downloading what is selected when it ends.
  std::unique_ptr<FlashFileTransfer> CreateTransfer(HardwareConfig hardwareConfig);

  // --- taps ----------------------------------------------------------------------------------
  void AddTap(ITargetDataTap* tap);
  void RemoveTap(ITargetDataTap* tap);

  // --- replies (worker thread) -----------------------------------------------------------------
  bool SetUnitInfo(std::span<const std::uint8_t> data) override;
  void StoreDirectory(std::span<const std::uint8_t> entries, std::size_t count) override;
  // Also true while storing is held (the reply was sound; holding drops it on purpose).
  bool StoreFile(int index, std::span<const std::uint8_t> record) override;
  void StoreBlock(std::uint16_t key, std::span<const std::uint8_t> bytes) override;
  void SetHistData(std::uint16_t sequence, std::span<const float> values) override;
  void SetA2dData(std::uint16_t selector, std::uint16_t header,
                  std::span<const std::int16_t> samples) override;
  HistoryRequest HistoryRequestWords() override;
  std::shared_ptr<CQuorinFileMgr> CurrentFileMgr() override { return GetFileMgr(); }

 private:
  void ShowOldFirmwareWarning(const UnitInfo& unit);
  // The write of a coil's new state in the write image; null for a coil outside it.
  ScanItemPtr CoilWriteItem(std::size_t index, bool on);
  // File 4 in the version-2 layout, whatever the instrument's generation.
  std::optional<std::array<std::uint8_t, kSysAuxConfigFile.bytes>> ReadAuxConfig() const;
  // The display-quantity code of file 6 (0 without one).
  std::uint16_t DisplayQuantityCode() const;
  // False when a tap vetoes storing the values.
  bool PassHistDataToTaps(std::span<const float> values);
  void PassFileDataToTaps(int index, std::span<const std::uint8_t> record);

  std::atomic<bool> coarse_{false};
  std::atomic<bool> hold_{false};
  InstrumentImage image_;
  mutable std::mutex historyMutex_;
  HistoryBuffer history_;
  // Held while taps are called, so that RemoveTap waits for a call in progress; recursive,
  // so that a tap may add or remove taps from inside its call.
  std::recursive_mutex tapsMutex_;
  std::vector<ITargetDataTap*> taps_;
  // Set while an old-firmware box waits or shows, so that repeated identifications do
  // not stack boxes; shared with the posted call, which may outlive this object.
  std::shared_ptr<std::atomic<bool>> firmwarePromptShown_;

  std::unique_ptr<CNamedSharedMemory> runningMarker_;
  TargetWorkerHost workers_;
};

// The process-wide data object, or null when none exists.
CTargetDataMgr* GetTargetDataMgr();
