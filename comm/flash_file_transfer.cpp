#include "comm/flash_file_transfer.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "comm/hresult_error.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_notifier.h"
#include "comm/scan_item_quorin.h"
#include "comm/transfer_progress.h"
#include "platform/byte_codec.h"
#include "toolkit/db_notify.h"
#include "toolkit/logging.h"
#include "toolkit/program_strings.h"
#include "toolkit/prompt.h"
#include "toolkit/string_lookup.h"
#include "toolkit/sys_settings.h"

namespace {

constexpr int kTriesPerCommand = 3;
constexpr int kDownloadAttempts = 3;
constexpr int kRestartRuns = 3;
constexpr int kCommandWaitMs = 2500;
constexpr int kVerifyWaitMs = 1000;

struct TransferCancelled {};

// Switches the background polling off for its lifetime and then back to what it was.
class PollingPause {
 public:
  explicit PollingPause(ITransferLink& link) : link_(link), previous_(link.SetPolling(false)) {}
  ~PollingPause() { link_.SetPolling(previous_); }
  PollingPause(const PollingPause&) = delete;
  PollingPause& operator=(const PollingPause&) = delete;

 private:
  ITransferLink& link_;
  bool previous_;
};

// How long to wait for one command: the floor, or longer when the item's own reply
// time-out plus the wire time (10 bits a byte) of the largest file record needs it, so that
// a large file at a low baud rate is not given up while it is still on the line. A longer
// wait costs nothing: the wait ends as soon as the worker has finished with the item.
int CommandWaitMs(const ScanItem& item, int floorMs) {
  const bool carriesFile =
      item.Command() == quorin::kCmdReadFile || item.Command() == quorin::kCmdWriteFile;
  const std::size_t bytes = 32 + (carriesFile ? kFileRecordMaxBytes : 0);
  int baud = GetSysSettings().comPortBaudRate;
  if (baud < 1200) baud = 9600;
  const long long wireMs = static_cast<long long>(bytes) * 10 * 1000 / baud;
  return static_cast<int>(std::max<long long>(floorMs, item.ReplyTimeout() + wireMs + 500));
}

// Keeps a copy of the data of the item's long-frame reply (function 0x66), for the
// transfer's own checks; the item's own parser still runs and stores it as usual.
class ReplyCapture : public ScanItemNotifier {
 public:
  int RequestHook(ScanItem&, std::span<std::uint8_t>) override { return 0; }

  bool ReplyHook(ScanItem& item, std::span<const std::uint8_t> reply) override {
    std::lock_guard lock(mutex_);
    data_.reset();
    if (reply.size() < quorin::kOffLongData || reply[quorin::kOffFunction] != quorin::kFnLong ||
        reply[quorin::kOffSub] != quorin::CommandSub(item.Command())) {
      return false;
    }
    const std::size_t length = platform::ReadLe16(reply, quorin::kOffLongLength);
    if (quorin::kOffLongData + length > reply.size()) return false;
    const auto data = reply.subspan(quorin::kOffLongData, length);
    data_.emplace(data.begin(), data.end());
    return false;
  }

  std::optional<std::vector<std::uint8_t>> Data() const {
    std::lock_guard lock(mutex_);
    return data_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::vector<std::uint8_t>> data_;
};

// The instrument answers a restart before it goes down; the answer is all there is to know,
// so it counts as done (the item's own parser refuses it, which would restart the
// instrument again and again on every retry).
class RestartAnswer : public ScanItemNotifier {
 public:
  int RequestHook(ScanItem&, std::span<std::uint8_t>) override { return 0; }
  bool ReplyHook(ScanItem&, std::span<const std::uint8_t> reply) override {
    return reply.size() > quorin::kOffSub && reply[quorin::kOffFunction] == quorin::kFnShort &&
           reply[quorin::kOffSub] == quorin::kSubRestart;
  }
};

ScanItemPtr MakeCommand(std::uint16_t command, std::uint32_t argument,
                        std::shared_ptr<ScanItemNotifier> notifier = {}) {
  if (notifier) {
    return MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, command, 1, argument,
                                        std::move(notifier));
  }
  return MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, command, 1, argument);
}

// The record of a read-file reply's data (u16 file id, then the record), if it is one.
FlashFileRecordPtr RecordOfFileReply(const std::vector<std::uint8_t>& data, int fileId) {
  if (data.size() < 2 || platform::ReadLe16(data, 0) != fileId) return {};
  return FileRecordFromBytes(std::span(data).subspan(2));
}

// The check word the directory gives for a file, if its entry is a valid file header.
std::optional<std::uint16_t> DirectoryCheckWord(const std::vector<std::uint8_t>& entries,
                                                int fileId) {
  const std::size_t at = static_cast<std::size_t>(fileId) * quorin::kDirectoryEntryBytes;
  if (at + quorin::kDirectoryEntryBytes > entries.size()) return std::nullopt;
  auto word = [&](std::size_t offset) { return platform::ReadLe16(entries, at + offset); };
  if (word(0) != kFileRecordMagic || word(4) > kFileRecordMaxWords) return std::nullopt;
  return word(6);
}

// Both payloads agree on every word they both have (and there is at least one).
bool PayloadPrefixesMatch(const FlashFileRecord& a, const FlashFileRecord& b) {
  const std::size_t bytes = std::min(FileRecordPayloadBytes(&a), FileRecordPayloadBytes(&b));
  return bytes > 0 &&
         std::equal(FileRecordPayload(&a), FileRecordPayload(&a) + bytes, FileRecordPayload(&b));
}

// The installed tables' text, else the program's own table's.
int ShowText(std::uint32_t textId, std::uint32_t type) {
  if (FindText(textId)) return MessageBoxById(textId, type);
  return MessageBoxWithCaption(FindProgramString(textId).value_or(""), kPromptCaptionTextId, type);
}

Logging::LogStream& ErrorLog() {
  static Logging::LogStream log(Logging::ErrIndex);
  return log;
}

}  // namespace

FlashFileTransfer::FlashFileTransfer(std::shared_ptr<ITransferLink> link, PendingDownload pending,
                                     FlashErase erase, HardwareConfig hardwareConfig)
    : link_(std::move(link)),
      fileMgr_(link_->FileMgr()),
      downloadPending_(pending == PendingDownload::kOnFinish),
      eraseFirst_(erase == FlashErase::kEraseFirst),
      includeHardwareConfig_(hardwareConfig == HardwareConfig::kIncluded) {
  if (!fileMgr_) throw HResultError(E_FAIL, "no file manager");
}

FlashFileTransfer::~FlashFileTransfer() {
  try {
    Finish();
  } catch (const std::exception& error) {
    ErrorLog() << Logging::LinePrefix << "File transfer: " << error.what() << Logging::EndLine;
  } catch (...) {
    ErrorLog() << Logging::LinePrefix << "File transfer: unknown error" << Logging::EndLine;
  }
}

bool FlashFileTransfer::Finish() {
  if (finished_) return true;
  finished_ = true;
  // The unit information is read again after every transfer, however it ended.
  struct RefreshUnitInfo {
    ITransferLink& link;
    ~RefreshUnitInfo() {
      try {
        link.Enqueue(MakeCommand(quorin::kCmdIdentify, 0));
      } catch (...) {
      }
    }
  } refresh{*link_};
  return downloadPending_ ? DownloadFiles(TransferProgress::kShown) : true;
}

bool FlashFileTransfer::SetEraseFirst(bool eraseFirst) {
  return std::exchange(eraseFirst_, eraseFirst);
}

bool FlashFileTransfer::IsSelected(int fileId) const {
  return fileId >= 0 && fileId < kFileIdCount && selected_[fileId];
}

void FlashFileTransfer::QueueFileDownload(int fileId, const FlashFileRecordPtr& record,
                                          DownloadForce force) {
  if (!IsValidFileRecord(record.get())) return;
  if (fileId == 19 && fileMgr_->IsHardwareConfigFile(19) && !includeHardwareConfig_ &&
      !keys_.ctrl) {
    return;
  }
  const FlashFileRecordPtr current = fileMgr_->GetRecord(fileId);
  if (!current) {
    FlashFileRecordPtr copy = CopyFileRecord(record.get());
    if (!copy) throw HResultError(E_FAIL);
    fileMgr_->SetRecord(fileId, std::move(copy));
  } else {
    if (!IsValidFileRecord(current.get())) throw HResultError(E_FAIL);
    if (force == DownloadForce::kIfChanged && !keys_.shift &&
        FileRecordCheckWord(current.get()) == FileRecordCheckWord(record.get())) {
      return;
    }
    fileMgr_->StoreRecord(fileId, record);
  }
  queued_[fileId] = fileMgr_->GetRecord(fileId);
  selected_[fileId] = true;
}

void FlashFileTransfer::QueueCommand(std::uint16_t command, std::uint32_t argument,
                                     std::string text, QuorinFileMgrPtr source) {
  ScanItemPtr item;
  if (source) {
    item = MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, command, 1, argument,
                                        std::move(source));
  } else if (command == quorin::kCmdRestart) {
    item = MakeCommand(command, argument, std::make_shared<RestartAnswer>());
  } else {
    item = MakeCommand(command, argument);
  }
  const int readsFile = command == quorin::kCmdReadFile ? static_cast<int>(argument) : -1;
  commands_.push_back({std::move(item), std::move(text), readsFile});
}

bool FlashFileTransfer::UploadFiles(int fileId) {
  try {
    commands_.clear();
    QueueCommand(quorin::kCmdIdentify, 0);
    if (fileId >= 0 && fileId < kFileIdCount) {
      QueueCommand(quorin::kCmdReadFile, static_cast<std::uint32_t>(fileId));
    }
    const auto progress = MakeTransferProgress("Uploading files");
    progress->Create();
    progress->SetText("Please wait...");
    return RunCommands(progress.get());
  } catch (...) {
    return false;
  }
}

bool FlashFileTransfer::DownloadFiles(TransferProgress showProgress) {
  bool downloaded = false;
  {
    PollingPause pause(*link_);
    const auto progress =
        showProgress == TransferProgress::kShown ? MakeTransferProgress("Please wait") : nullptr;
    downloadPending_ = false;
    auto endSelection = [this] {
      selected_.fill(false);
      queued_.fill(nullptr);
      for (int id = 0; id < kFileIdCount; ++id) DbNotifySend(kDbNotifyFileRefreshed, id);
    };
    try {
      downloaded = DownloadSelected(progress.get());
    } catch (const TransferCancelled&) {
      downloaded = false;
    } catch (...) {
      endSelection();
      throw;
    }
    endSelection();
  }
  if (!downloaded) {
    ShowText(kDownloadFailedTextId, MB_OK);
  }
  return downloaded;
}

bool FlashFileTransfer::EraseNeeded(const FileIdSetMasks& sets) {
  if (eraseFirst_) return true;
  const auto unitInfo = link_->UnitInfo();
  if (!unitInfo) return false;
  const long freeBytes = (static_cast<long>(platform::ReadLe16(*unitInfo, 46)) -
                          static_cast<long>(platform::ReadLe16(*unitInfo, 44))) *
                         2;
  long needed = 0;
  for (int id = 0; id < kFileIdCount; ++id) {
    const FlashFileRecordPtr record = queued_[id] ? queued_[id] : fileMgr_->GetRecord(id);
    if (selected_[id] && (sets.flash & (1u << id)) && IsValidFileRecord(record.get())) {
      needed += static_cast<long>(FileRecordSize(record.get()));
    }
  }
  return freeBytes < needed;
}

bool FlashFileTransfer::DownloadSelected(ITransferProgress* progress) {
  const auto unitInfo = link_->UnitInfo();
  const FileIdSetMasks sets = unitInfo ? FileIdSets(*unitInfo) : FileIdSetMasks{};
  const bool erase = EraseNeeded(sets);
  if (erase) {
    // The erase wipes every FLASH file, so every one the manager holds is written again.
    for (int id = 0; id < kFileIdCount; ++id) {
      if ((sets.flash & (1u << id)) && IsValidFileRecord(fileMgr_->GetRecord(id).get())) {
        selected_[id] = true;
      }
    }
  }
  if (std::none_of(selected_.begin(), selected_.end(), [](bool s) { return s; })) return true;
  if (progress && !progress->IsCreated()) progress->Create();

  // What is sent, fixed now: retries send the same, and verification compares with it.
  const QuorinFileMgrPtr outbox = CQuorinFileMgr::CreateBlankFileMgr();
  for (int id = 0; id < kFileIdCount; ++id) {
    if (selected_[id]) outbox->SetRecord(id, queued_[id] ? queued_[id] : fileMgr_->GetRecord(id));
  }

  if (erase) {
    if (progress) progress->SetText("Erasing flash...");
    commands_.clear();
    QueueCommand(quorin::kCmdEraseFlash, 0);
    if (!RunCommands(progress)) return false;
  }

  bool verified = false;
  bool restart = false;
  for (int attempt = 0; attempt < kDownloadAttempts && !verified; ++attempt) {
    if (progress) progress->SetText("Downloading files...");
    commands_.clear();
    for (int id = 0; id < kFileIdCount; ++id) {
      if (!selected_[id]) continue;
      if (fileMgr_->NeedsRestart(id)) restart = true;
      char text[96];
      std::snprintf(text, sizeof text, "Downloading '%s'", FileIdName(id).c_str());
      QueueCommand(quorin::kCmdWriteFile, static_cast<std::uint32_t>(id), text, outbox);
    }
    if (!RunCommands(progress)) continue;

    if (progress) progress->SetText("Verifying files...");
    auto capture = std::make_shared<ReplyCapture>();
    const ScanItemPtr directoryRead = MakeCommand(quorin::kCmdReadDirectory, 0, capture);
    std::optional<std::vector<std::uint8_t>> directory;
    if (link_->SubmitAndWait(directoryRead, kVerifyWaitMs) ||
        link_->SubmitAndWait(directoryRead, kVerifyWaitMs)) {
      directory = capture->Data();
    }
    commands_.clear();
    verified = true;
    for (int id = 0; id < kFileIdCount; ++id) {
      if (!selected_[id]) continue;
      if (VerifyFile(id, outbox->GetRecord(id), directory)) {
        selected_[id] = false;
      } else {
        verified = false;
      }
    }
  }

  if (restart) {
    for (int run = 0; run < kRestartRuns; ++run) {
      commands_.clear();
      QueueCommand(quorin::kCmdRestart, quorin::kRestartGuard, "Restarting Flowmeter...");
      if (RunCommands(progress)) break;
    }
  }
  return verified;
}

bool FlashFileTransfer::VerifyFile(int fileId, const FlashFileRecordPtr& sent,
                                   const std::optional<std::vector<std::uint8_t>>& directory) {
  if (!IsValidFileRecord(sent.get())) return false;
  const std::uint16_t sentCheckWord = FileRecordCheckWord(sent.get());
  if (directory && DirectoryCheckWord(*directory, fileId) == sentCheckWord) return true;

  // The directory disagrees (or gave no answer): read the file back and compare what the
  // instrument holds with what was sent.
  auto capture = std::make_shared<ReplyCapture>();
  const ScanItemPtr read =
      MakeCommand(quorin::kCmdReadFile, static_cast<std::uint32_t>(fileId), capture);
  if (!link_->SubmitAndWait(read, CommandWaitMs(*read, kVerifyWaitMs))) {
    return false;
  }
  const auto data = capture->Data();
  const FlashFileRecordPtr held = data ? RecordOfFileReply(*data, fileId) : nullptr;
  if (!held) return false;
  if (FileRecordCheckWord(held.get()) == sentCheckWord) return true;
  return fileId == 4 && PayloadPrefixesMatch(*held, *sent);
}

FlashFileRecordPtr FlashFileTransfer::StoredRecord(int fileId) {
  if (fileId < 0 || fileId >= kFileIdCount) return nullptr;
  const QuorinFileMgrPtr mgr = link_->FileMgr();
  return mgr ? mgr->GetRecord(fileId) : nullptr;
}

bool FlashFileTransfer::RunCommands(ITransferProgress* progress) {
  if (!link_->IsPortOpen()) return false;
  PollingPause pause(*link_);
  const int count = static_cast<int>(commands_.size());
  if (progress) {
    progress->SetRange(1, count);
    progress->SetPos(1);
  }
  bool allDone = true;
  for (int index = 0; index < count; ++index) {
    const Command& command = commands_[index];
    if (progress && !command.text.empty()) progress->SetText(command.text);
    bool done = false;
    for (int attempt = 0; attempt < kTriesPerCommand && !done; ++attempt) {
      if (progress) {
        progress->SetPos(index + 1);
        if (progress->IsCancelled() &&
            ShowText(kCancelQuestionTextId, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
          throw TransferCancelled{};
        }
      }
      const FlashFileRecordPtr before = StoredRecord(command.readsFile);
      done = link_->SubmitAndWait(command.item, CommandWaitMs(*command.item, kCommandWaitMs));
      // An answered read whose record was refused (bad check word, absent file) stores
      // nothing: it has not brought the file in.
      if (done && command.readsFile >= 0) {
        const FlashFileRecordPtr after = StoredRecord(command.readsFile);
        done = after && after != before && IsValidFileRecord(after.get());
      }
    }
    // Every command counts: a list with any failed command has failed.
    allDone = allDone && done;
  }
  return allDone;
}
