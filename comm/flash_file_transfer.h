// Moves instrument files between the program and the instrument, on the caller's thread
// while the worker's background polling is paused: uploads read files into the data
// object's file manager; downloads write the selected records, erasing the file flash first
// when they would not fit, verify every written file against what was sent, try up to
// three times and restart the instrument when a written file needs it.
//
// One object per operation. Created with a download pending, it downloads what is selected
// when it ends (Finish, or the destructor) unless DownloadFiles already ran, and always
// asks the instrument for its unit information afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/quorin_file_mgr.h"
#include "comm/scan_item.h"

class CTargetDataMgr;
class ITransferProgress;

// What a transfer needs of the instrument data object and its worker.
class ITransferLink {
 public:
  virtual ~ITransferLink() = default;
  virtual QuorinFileMgrPtr FileMgr() = 0;
  // Whether the worker's serial port is open.
  virtual bool IsPortOpen() = 0;
  // Switches the background (cyclic) polling; returns the previous state.
  virtual bool SetPolling(bool enabled) = 0;
  // Runs the item ahead of everything queued and waits for it; true when it was done.
  virtual bool SubmitAndWait(const ScanItemPtr& item, int timeoutMs) = 0;
  // Queues the item with normal priority, without waiting.
  virtual void Enqueue(const ScanItemPtr& item) = 0;
  // The unit information while it is valid.
  virtual std::optional<std::array<std::uint8_t, kUnitInfoBytes>> UnitInfo() = 0;
};

// The Shift and Ctrl keys as the user interface read them when the operation started.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
};

// Whether what is selected is downloaded when the transfer ends.
enum class PendingDownload { kNone, kOnFinish };
// Whether the file flash is erased before the selected files are written.
enum class FlashErase { kKeep, kEraseFirst };
// Whether file 19 of a newer instrument (its hardware configuration) may be written.
enum class HardwareConfig { kProtected, kIncluded };
// Whether a queued file is sent even when the instrument holds it unchanged.
enum class DownloadForce { kIfChanged, kAlways };
// Whether a download shows its progress window.
enum class TransferProgress { kHidden, kShown };

class FlashFileTransfer {
 public:
  FlashFileTransfer(CTargetDataMgr& data, PendingDownload pending, FlashErase erase,
                    HardwareConfig hardwareConfig);
  FlashFileTransfer(std::shared_ptr<ITransferLink> link, PendingDownload pending, FlashErase erase,
                    HardwareConfig hardwareConfig);
  // Finish(), with any error logged instead of raised.
  ~FlashFileTransfer();
  FlashFileTransfer(const FlashFileTransfer&) = delete;
  FlashFileTransfer& operator=(const FlashFileTransfer&) = delete;

  // Returns the previous value.
  bool SetEraseFirst(bool eraseFirst);
  void SetKeyModifiers(KeyModifiers keys) { keys_ = keys; }

  // Selects file `fileId` for download with the contents of `record`: an invalid record is
  // ignored, and so is one that matches the manager's copy by check word unless `force` is
  // kAlways or Shift is held. File 19 of a newer instrument only with the hardware
  // configuration allowed or Ctrl held. HResultError(E_FAIL) for an invalid manager copy.
  void QueueFileDownload(int fileId, const FlashFileRecordPtr& record, DownloadForce force);
  bool IsSelected(int fileId) const;

  // Reads the unit information and file `fileId` (no file for an id outside 0-19) into the
  // data object; true when every read succeeded. Shows "Uploading files".
  bool UploadFiles(int fileId);
  // Writes the selected files; true when every one of them was verified. Reports a failure
  // to the operator.
  bool DownloadFiles(TransferProgress progress);

  // The pending download (if any), then the closing unit-information read. Returns the
  // download's result (true without one). Errors are raised; a second call does nothing.
  bool Finish();

 private:
  struct Command {
    ScanItemPtr item;
    std::string text;
    int readsFile = -1;  // a file read: the file id whose record it must bring in
  };

  bool RunCommands(ITransferProgress* progress);
  // The record the instrument data object's manager holds for the file (null when none).
  FlashFileRecordPtr StoredRecord(int fileId);
  bool DownloadSelected(ITransferProgress* progress);
  bool EraseNeeded(const FileIdSetMasks& sets);
  bool VerifyFile(int fileId, const FlashFileRecordPtr& sent,
                  const std::optional<std::vector<std::uint8_t>>& directory);
  void QueueCommand(std::uint16_t command, std::uint32_t argument, std::string text = {},
                    QuorinFileMgrPtr source = {});

  std::shared_ptr<ITransferLink> link_;
  QuorinFileMgrPtr fileMgr_;
  std::array<bool, kFileIdCount> selected_{};
  // The manager's record of each queued file as it stood when it was queued: what the
  // download sends and what verification compares with, whatever reaches the manager
  // meanwhile.
  std::array<FlashFileRecordPtr, kFileIdCount> queued_;
  bool downloadPending_;
  bool eraseFirst_;
  bool includeHardwareConfig_;
  bool finished_ = false;
  KeyModifiers keys_;
  std::vector<Command> commands_;
};

// The string ids of the operator messages.
constexpr std::uint32_t kCancelQuestionTextId = 18024;  // "Are you sure you want to cancel?"
constexpr std::uint32_t kDownloadFailedTextId =
    18280;  // "Unable to download files. Please try again."
