// The remote-control server: another process of the same user drives the program through
// two named message queues, one request at a time, on the thread "IpcServer". It starts
// only when the setting "EnableIpcServer" is non-zero. Both queues are owner-only; a
// second instance of the program never takes over the queues of a running one (it runs
// without the server and logs why).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "comm/auto_start_end.h"
#include "comm/ipc_command_host.h"
#include "comm/ipc_message.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/named_mutex.h"
#include "toolkit/zm_thread.h"

class CTargetDataMgr;

struct IpcServerNames {
  std::string requests = "QuorinLinkMQRX";  // the server receives here
  std::string answers = "QuorinLinkMQTX";   // and answers here
  // Held while a server serves these queues.
  std::string lock = "QuorinLinkIpcServer";

  // The program's names with the suffix appended to each.
  static IpcServerNames WithSuffix(const std::string& suffix);
  // The program's names, with the value of QUORIN_IPC_QUEUE_SUFFIX appended when it is set
  // (several programs under test on one machine).
  static IpcServerNames FromEnvironment();
};

class CQuorinLinkIpcServer final : public CZmThread, public CAutoStartEnd {
 public:
  static constexpr int kReceiveTimeoutMs = 500;
  static constexpr int kSendTimeoutMs = 500;
  static constexpr int kPassThroughTimeoutMs = 1000;
  // How often the thread looks for the data object before there is one.
  static constexpr std::uint32_t kNoDataWaitMs = 100;

  // The clock times the polling pauses of command 2.
  explicit CQuorinLinkIpcServer(IpcServerNames names = IpcServerNames::FromEnvironment(),
                                platform::IClock& clock = platform::SystemClock());
  ~CQuorinLinkIpcServer() override;

  // The program's operations behind commands 5, 6, 7, 9, 10 and 100 (none: those answer
  // failure, and 100 only echoes).
  void SetCommandHost(std::shared_ptr<IIpcCommandHost> host);

  // When "EnableIpcServer" is non-zero: creates both queues and starts the thread. Nothing
  // when it is zero, or when another running instance serves the queues.
  void Start() override;
  // Stops the thread (1 s) and removes the queues it created.
  void End() override;

  // The server serves: the queues exist and the thread runs.
  bool IsServing() const;
  // Why the last Start did not serve (empty when it does, or when it is switched off).
  std::string NotServingReason() const;

 protected:
  void Run(std::int32_t) override;

 private:
  void ProcessRequest(CTargetDataMgr& data);
  // The answer's data length, or none when the request gets no answer.
  std::optional<std::size_t> Serve(CTargetDataMgr& data, const ipc::Request& request);
  std::optional<std::size_t> PassThrough(CTargetDataMgr& data, std::span<const std::uint8_t> raw);
  std::optional<std::size_t> PausePolling(CTargetDataMgr& data, const ipc::Request& request);
  std::optional<std::size_t> UnitInformation(CTargetDataMgr& data);
  std::optional<std::size_t> RunTimeData(CTargetDataMgr& data);
  std::optional<std::size_t> InstallFirmware(CTargetDataMgr& data, const std::string& path);
  std::optional<std::size_t> RunWizard(CTargetDataMgr& data, IIpcCommandHost::Wizard wizard,
                                       int parameter, int fileId,
                                       std::chrono::milliseconds timeout);
  void EndPauseWhenDue(CTargetDataMgr& data);
  std::size_t PutAnswer(std::span<const std::uint8_t> data);
  std::size_t PutByteAnswer(bool value);
  std::shared_ptr<IIpcCommandHost> Host() const;
  bool TakeQueues(std::string& reason);

  const IpcServerNames names_;
  std::atomic<bool> stop_{false};
  platform::MessageQueue requests_;
  platform::MessageQueue answers_;
  platform::NamedMutex serving_;
  // Every request and its answer; the answer's data is built in place.
  std::array<std::uint8_t, ipc::kMaxMessageBytes> buffer_{};
  platform::IClock& clock_;
  // When a polling pause ends (command 2), on clock_; only the server thread touches it.
  std::optional<std::int64_t> holdEnd_;
  std::map<int, std::uint16_t> rememberedCheckWords_;
  mutable std::mutex mutex_;  // guards host_ and reason_
  std::shared_ptr<IIpcCommandHost> host_;
  std::string reason_;
};
