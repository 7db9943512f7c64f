/*
 * Answers one queued request at a time: the thread receives a message into a single buffer, checks
 * it, dispatches on the command word and sends the answer from that same buffer. A handler either
 * leaves the request's data in place as an echo or overwrites it from byte 8 on, and returns the
 * data length; no length means that no answer goes out. Start takes the lock before it touches the
 * queues, and End asks the thread to stop before it removes them and lets the lock go.
 */
#include "comm/ipc_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>

#include "comm/flash_file_record.h"
#include "comm/quorin_file_mgr.h"
#include "comm/scan_item_simple_buf.h"
#include "comm/target_data_mgr.h"
#include "comm/unit_info.h"
#include "platform/named_object.h"
#include "toolkit/logging.h"
#include "toolkit/sys_settings.h"

namespace {

constexpr int kSoundSpeedFile = 13;  // "RxRefWaveform"
constexpr int kKavixFile = 18;       // "KavixCfg"

// Built on first use, so it does not depend on the order in which static objects of other files
// are constructed.
Logging::LogStream& ErrorLog() {
  static Logging::LogStream log(Logging::ErrIndex);
  return log;
}

void LogNote(const std::string& text) {
  ErrorLog() << Logging::LinePrefix << "IPC server: " << text << Logging::EndLine;
}

// A queue that exists under this name but belongs to another user: never ours to remove.
bool OwnedByAnotherUser(const std::string& queueName) {
  struct stat info {};
  const std::string path = "/dev/shm/" + platform::ObjectNameComponent(queueName);
  // A failed stat, as for a queue that does not exist yet, counts as not foreign, so a first start
  // can go on to create it.
  if (::stat(path.c_str(), &info) != 0) return false;
  return info.st_uid != ::geteuid();
}

std::uint16_t CheckWordOf(const CTargetDataMgr& data, int fileId) {
  // Without a file manager the word is 0, which the unit-information answer reads as no record of
  // that file.
  const QuorinFileMgrPtr files = data.GetFileMgr();
  if (!files) return 0;
  const FlashFileRecordPtr record = files->GetRecord(fileId);
  return FileRecordCheckWord(record.get());
}

}  // namespace

// The lock gets the suffix too, so servers with different suffixes neither share queues nor keep
// each other from starting.
IpcServerNames IpcServerNames::WithSuffix(const std::string& suffix) {
  IpcServerNames names;
  names.requests += suffix;
  names.answers += suffix;
  names.lock += suffix;
  return names;
}

IpcServerNames IpcServerNames::FromEnvironment() {
  const char* suffix = std::getenv("QUORIN_IPC_QUEUE_SUFFIX");
  // getenv returns null for an unset variable, and a std::string must not be built from null.
  return WithSuffix(suffix ? suffix : "");
}

// names_ is declared before the queues and so is initialised first; they take their names from it
// because the parameter has been moved from by then.
CQuorinLinkIpcServer::CQuorinLinkIpcServer(IpcServerNames names, platform::IClock& clock)
    : CZmThread(0, ThreadDeletion::kByOwner, "IpcServer"),
      names_(std::move(names)),
      requests_(names_.requests),
      answers_(names_.answers),
      clock_(clock) {}

// End has to come first, because Run uses the queues and the buffer, which are destroyed right
// after this body.
CQuorinLinkIpcServer::~CQuorinLinkIpcServer() { End(); }

void CQuorinLinkIpcServer::SetCommandHost(std::shared_ptr<IIpcCommandHost> host) {
  std::lock_guard lock(mutex_);
  host_ = std::move(host);
}

// Hands out a shared copy, so a long host operation runs without the mutex and SetCommandHost can
// replace the host meanwhile without destroying the one in use.
std::shared_ptr<IIpcCommandHost> CQuorinLinkIpcServer::Host() const {
  std::lock_guard lock(mutex_);
  return host_;
}

bool CQuorinLinkIpcServer::TakeQueues(std::string& reason) {
  // The lock tells a second instance that these queues are served: it must not remove them.
  if (serving_.Create(names_.lock) != ERROR_SUCCESS) {
    serving_.Close();
    reason =
        "another running instance serves the queues " + names_.requests + " and " + names_.answers;
    return false;
  }
  // Both names are checked before either queue is created, so a refusal leaves the existing queues
  // untouched.
  for (const std::string* name : {&names_.answers, &names_.requests}) {
    if (OwnedByAnotherUser(*name)) {
      reason = "the queue " + *name + " belongs to another user";
      serving_.Close();
      return false;
    }
  }
  if (!answers_.Create(ipc::kMaxMessageBytes, 1) || !requests_.Create(ipc::kMaxMessageBytes, 1)) {
    // The answer queue is created first and a failure there skips the other, so an open answer
    // queue means that the request queue failed.
    reason = "the queues could not be created: " +
             (answers_.IsOpen() ? requests_.LastError() : answers_.LastError());
    answers_.Close();
    requests_.Close();
    // Both names go, so that no half-made pair stays behind; the lock is still held while they are
    // removed.
    platform::MessageQueue::Remove(names_.answers);
    platform::MessageQueue::Remove(names_.requests);
    serving_.Close();
    return false;
  }
  return true;
}

void CQuorinLinkIpcServer::Start() {
  if (GetSysSettings().enableIpcServer == 0 || IsRunning()) return;
  std::string reason;
  if (!TakeQueues(reason)) {
    LogNote("not started: " + reason);
    std::lock_guard lock(mutex_);
    reason_ = reason;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    reason_.clear();
  }
  // An earlier End left this true, and Run would return at once if it were not cleared before the
  // thread starts.
  stop_ = false;
  if (CZmThread::Start("IpcServer", THREAD_PRIORITY_BELOW_NORMAL) == 0) {
    LogNote("the thread could not be started");
    // Undoes TakeQueues: the queues are removed and the lock is released for another instance.
    End();
  }
}

void CQuorinLinkIpcServer::End() {
  // Set before Stop so that the loop sees it at its next check; an idle receive lasts at most 500
  // ms, within the 1000 ms given here.
  stop_ = true;
  Stop(1000);
  // An instance that was refused the lock has no open queue and must not remove those of the
  // running server.
  if (requests_.IsOpen() || answers_.IsOpen()) {
    requests_.Close();
    answers_.Close();
    platform::MessageQueue::Remove(names_.requests);
    platform::MessageQueue::Remove(names_.answers);
  }
  // Released last: an instance that got the lock earlier could create its queues just before they
  // are removed here.
  serving_.Close();
}

bool CQuorinLinkIpcServer::IsServing() const {
  return IsRunning() && requests_.IsOpen() && answers_.IsOpen();
}

std::string CQuorinLinkIpcServer::NotServingReason() const {
  std::lock_guard lock(mutex_);
  return reason_;
}

void CQuorinLinkIpcServer::Run(std::int32_t) {
  while (!stop_ && !IsStopRequested()) {
    CTargetDataMgr* data = GetTargetDataMgr();
    if (!data) {
      WaitForStop(kNoDataWaitMs);
      continue;
    }
    // Whatever a request throws, the server goes on serving the next one.
    try {
      // Checked once per pass, and an idle receive takes up to 500 ms, so a pause of 3 s ends
      // after 3 to about 3.5 s when no request comes.
      EndPauseWhenDue(*data);
      ProcessRequest(*data);
    } catch (const std::exception& error) {
      LogNote(std::string("request failed: ") + error.what());
    } catch (...) {
      LogNote("request failed");
    }
  }
}

void CQuorinLinkIpcServer::EndPauseWhenDue(CTargetDataMgr& data) {
  if (holdEnd_ && clock_.Now() >= *holdEnd_) {
    holdEnd_.reset();
    data.SetPolling(true);
  }
}

void CQuorinLinkIpcServer::ProcessRequest(CTargetDataMgr& data) {
  const std::size_t received = requests_.Receive(buffer_.data(), buffer_.size(), kReceiveTimeoutMs);
  if (received == 0) return;
  // Only the received bytes are passed on, because the rest of the buffer still holds older
  // messages.
  const ipc::Decoded decoded = ipc::DecodeRequest(std::span(buffer_.data(), received));
  if (decoded.error != ipc::DecodeError::kNone) {
    LogNote("a malformed request of " + std::to_string(received) + " bytes was refused");
    return;
  }
  // Numbers above 100 are dropped without an answer or a log entry.
  if (decoded.request.command > static_cast<std::uint32_t>(ipc::Command::kClose)) return;
  const std::optional<std::size_t> length = Serve(data, decoded.request);
  if (!length) return;
  // Source and destination are the same bytes from offset 8 on, since the handlers build the data
  // in place. A 52-byte unit-information answer goes out as 60 bytes.
  ipc::EncodeMessage(decoded.request.command,
                     std::span(buffer_.data() + ipc::kHeaderBytes, *length), buffer_);
  // An answer nobody takes within the time-out is dropped.
  answers_.Send(buffer_.data(), ipc::kHeaderBytes + *length, kSendTimeoutMs);
}

// Overwrites the request's data, which is a view into this buffer, so a handler must have read its
// arguments before. The data may be at most 4000 bytes; the length is not checked here.
std::size_t CQuorinLinkIpcServer::PutAnswer(std::span<const std::uint8_t> data) {
  std::copy(data.begin(), data.end(), buffer_.begin() + ipc::kHeaderBytes);
  return data.size();
}

std::size_t CQuorinLinkIpcServer::PutByteAnswer(bool value) {
  const std::uint8_t byte = value ? 1 : 0;
  return PutAnswer(std::span(&byte, 1));
}

std::optional<std::size_t> CQuorinLinkIpcServer::Serve(CTargetDataMgr& data,
                                                       const ipc::Request& request) {
  using ipc::Command;
  const std::size_t echo = request.data.size();
  // Numbers without an enumerator, such as 8 or 50, may be cast because the enum has a fixed
  // underlying type; they match no case and reach the end.
  switch (static_cast<Command>(request.command)) {
    case Command::kEcho: return echo;
    case Command::kPassThrough: return PassThrough(data, request.data);
    case Command::kPausePolling: return PausePolling(data, request);
    case Command::kUnitInfo: return UnitInformation(data);
    case Command::kRunTimeData: return RunTimeData(data);
    case Command::kLoadConfiguration:
    case Command::kSaveSnapshot:
    case Command::kInstallFirmware: {
      // The path is a copy, so it outlives the answer being written over the request.
      const std::optional<std::string> path = ipc::PathArgument(request.data);
      if (!path) {
        LogNote("a path without its terminator was refused");
        return PutByteAnswer(false);
      }
      const std::shared_ptr<IIpcCommandHost> host = Host();
      if (static_cast<Command>(request.command) == Command::kInstallFirmware)
        return InstallFirmware(data, *path);
      // Stays false without a host, so the client still gets an answer, the byte 0.
      bool done = false;
      if (host) {
        done = static_cast<Command>(request.command) == Command::kLoadConfiguration
                   ? host->LoadAndDownloadConfiguration(*path)
                   : host->WriteSnapshot(*path);
      }
      return PutByteAnswer(done);
    }
    case Command::kSoundSpeedCalibration: {
      const std::optional<std::uint8_t> argument = ipc::ByteArgument(request.data);
      if (!argument) return std::nullopt;
      // Values outside 1 to 8 become 2. The time-out grows with the value: 3 gives 20 s, while 0
      // or 9 gives 15 s.
      const int c = *argument >= 1 && *argument <= 8 ? *argument : 2;
      return RunWizard(data, IIpcCommandHost::Wizard::kSoundSpeedCalibration, c, kSoundSpeedFile,
                       std::chrono::milliseconds(c * 5000 + 5000));
    }
    case Command::kKavixInitialisation: {
      const std::optional<std::int16_t> argument = ipc::Int16Argument(request.data);
      if (!argument) return std::nullopt;
      // Seconds, used for the time-out alone: 500 gives 500 s, while -1 or 501 falls back to 120
      // s.
      const int t = *argument >= 0 && *argument <= 500 ? *argument : 120;
      return RunWizard(data, IIpcCommandHost::Wizard::kKavixInitialisation, 0, kKavixFile,
                       std::chrono::milliseconds(t * 1000));
    }
    case Command::kClose:
      // The echo is sent only after CloseMainWindow has returned.
      if (const std::shared_ptr<IIpcCommandHost> host = Host()) host->CloseMainWindow();
      return echo;
  }
  return std::nullopt;  // 11 to 99 and the gaps: no answer
}

std::optional<std::size_t> CQuorinLinkIpcServer::PassThrough(CTargetDataMgr& data,
                                                             std::span<const std::uint8_t> raw) {
  if (raw.empty()) return std::nullopt;
  // The item keeps its own copy of the request and of a reply: given up on, it is taken
  // off the queue, and a late reply can never reach this buffer.
  auto item = std::make_shared<ScanItemSimpleBuf>(raw, ipc::kMaxDataBytes);
  // Holds up the server thread while it waits; an empty reply is treated like none.
  if (data.SubmitAndWait(item, kPassThroughTimeoutMs)) {
    const std::vector<std::uint8_t> reply = item->Reply();
    if (!reply.empty()) return PutAnswer(reply);
  }
  return raw.size();  // no reply: the request goes back unchanged
}

std::optional<std::size_t> CQuorinLinkIpcServer::PausePolling(CTargetDataMgr& data,
                                                              const ipc::Request& request) {
  const std::optional<std::int16_t> seconds = ipc::Int16Argument(request.data);
  if (!seconds) return std::nullopt;
  // Zero or a negative number ends a pause early.
  if (*seconds < 1) {
    holdEnd_.reset();
    data.SetPolling(true);
  } else {
    // Widened before multiplying, since 32767 s in microseconds exceeds 32 bits. A new request
    // replaces the end of a running pause: 30 sets it to 30,000,000 µs from now.
    holdEnd_ = clock_.Now() + std::int64_t{*seconds} * 1'000'000;
    data.SetPolling(false);
  }
  return request.data.size();
}

std::optional<std::size_t> CQuorinLinkIpcServer::UnitInformation(CTargetDataMgr& data) {
  if (!data.IsUnitValid()) return std::nullopt;
  // One copy, so the four unit fields come from the same state; the check words are looked up
  // afterwards, file by file.
  const UnitInfo unit = data.GetUnitInfo();
  ipc::UnitInfoAnswer answer;
  answer.firmwareYear = unit.Word(12);
  answer.firmwareMonthDay = unit.Word(14);
  answer.serialNumber = unit.DWord(17);
  answer.wordAfterSerial = unit.Word(21);
  for (int i = 0; i < ipc::kCheckWordFiles; ++i) answer.checkWords[i] = CheckWordOf(data, i);
  return PutAnswer(ipc::EncodeUnitInfoAnswer(answer));
}

std::optional<std::size_t> CQuorinLinkIpcServer::RunTimeData(CTargetDataMgr& data) {
  const QuorinFileMgrPtr files = data.GetFileMgr();
  std::array<std::uint8_t, kRunTimeDataFile.bytes> runTime{};
  // A failed read gives no answer at all, so the client is not sent zeros as readings.
  if (!files || !files->ReadFile(kRunTimeDataFile, runTime.data(), runTime.size()))
    return std::nullopt;
  const std::optional<ipc::RunTimeAnswer> answer = ipc::RunTimeAnswerFrom(runTime);
  if (!answer) return std::nullopt;
  return PutAnswer(ipc::EncodeRunTimeAnswer(*answer));
}

std::optional<std::size_t> CQuorinLinkIpcServer::InstallFirmware(CTargetDataMgr& data,
                                                                 const std::string& path) {
  // Only an instrument on its first port takes new firmware this way.
  const bool portA = data.IsUnitValid() && (data.GetUnitInfo().Flags() & kUnitFlagComB) == 0;
  const std::shared_ptr<IIpcCommandHost> host = Host();
  bool done = false;
  if (portA && host) {
    // A throw is turned into the answer 0 here; left to Run, it would be logged and the client
    // would get no answer.
    try {
      done = host->InstallFirmware(path);
    } catch (...) {
      done = false;
    }
  }
  return PutByteAnswer(done);
}

std::optional<std::size_t> CQuorinLinkIpcServer::RunWizard(CTargetDataMgr& data,
                                                           IIpcCommandHost::Wizard wizard,
                                                           int parameter, int fileId,
                                                           std::chrono::milliseconds timeout) {
  // Taken before the wizard runs, as the reference for the comparison below.
  rememberedCheckWords_[fileId] = CheckWordOf(data, fileId);
  const std::shared_ptr<IIpcCommandHost> host = Host();
  std::optional<int> result;
  if (host) result = host->RunWizard(wizard, parameter, timeout);
  const bool changed = CheckWordOf(data, fileId) != rememberedCheckWords_[fileId];
  // Success needs both a non-zero result and a changed check word: result 1 with the word 0x1234
  // before and after still answers 0, and so does a missing host.
  return PutByteAnswer(result && *result != 0 && changed);
}
