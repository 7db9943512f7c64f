// Plays the simulated instrument on a pseudo-terminal: the program opens the slave device
// as it would open a serial port, the simulator serves the master side on its own thread.
//
// Requests are cut by their length and checked by CRC (FrameCutter); replies go out paced at
// the configured baud rate (10 bits a byte), after the request's own time on the line, the
// instrument's work and its turn-around delay (holding register 10), so that exchanges take
// the time they take on a real line. Every request is recorded with its times. Faults can
// be injected for coming requests: silence, a bad CRC, an exception reply, a reply split into
// pieces, a late reply, a restart black-out, a dropped byte. After an accepted restart
// command the instrument restarts once its reply is out and stays deaf for the black-out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sim/boot_loader.h"
#include "sim/frame_cutter.h"
#include "sim/instrument.h"

namespace sim {

struct SimulatorOptions {
  std::uint32_t baudRate = 19200;  // pacing, 10 bits a byte; 0: no pacing
  // A reply starts only once the request would have been through on the line.
  bool requestWireTime = true;
  std::int64_t restartBlackoutMicros = 500'000;
  // An unfinished frame after this much silence is garbage.
  std::int64_t idleResyncMicros = 50'000;
  std::string linkPath;               // when set, a symbolic link to the device is made there
  std::size_t trafficLimit = 10'000;  // records kept (the oldest go first)
};

enum class FaultKind {
  Silence,          // no reply
  BadCrc,           // the reply's last CRC byte is wrong
  ExceptionReply,   // [address, function | 0x80, code] instead of the reply
  SplitReply,       // the reply in pieces with pauses between them
  LateReply,        // the reply starts late
  RestartBlackout,  // no reply: the instrument restarts and is deaf for a while
  DroppedByte,      // one byte of the reply never arrives
};

constexpr std::int64_t kDefaultLateReplyMicros = 700'000;  // past six 100 ms waits
constexpr std::int64_t kDefaultSplitPauseMicros = 20'000;

struct Fault {
  FaultKind kind = FaultKind::Silence;
  // Only requests of this command word (0x65xx, 0x66xx) or standard function (2..6); any
  // request the instrument answers when empty.
  std::optional<std::uint16_t> command;
  int count = 1;  // how many matching requests
  // LateReply: the added delay (default kDefaultLateReplyMicros); SplitReply: the pause
  // between pieces (default kDefaultSplitPauseMicros); RestartBlackout: its length
  // (default: the configured restart black-out).
  std::int64_t micros = 0;
  int pieces = 2;                                        // SplitReply
  std::uint8_t exceptionCode = kExceptionDeviceFailure;  // ExceptionReply
  std::optional<std::size_t> byteIndex;                  // DroppedByte; default the middle
};

// The command word of a request as faults name it: function and sub-command for the own
// functions, the function alone for the standard ones.
std::uint16_t RequestCommand(std::span<const std::uint8_t> frame);

struct TrafficRecord {
  std::vector<std::uint8_t> request;  // CRC included
  std::int64_t requestStart = 0;      // its first byte seen (platform::Now() microseconds)
  std::int64_t requestEnd = 0;        // its last byte through on the line
  std::vector<std::uint8_t> reply;    // as sent, faults applied; empty: no reply
  std::int64_t replyStart = 0;        // first byte on the line
  std::int64_t replyEnd = 0;          // last byte through
  std::optional<FaultKind> fault;
};

class PtySimulator {
 public:
  // Opens the pseudo-terminal and starts serving. Throws std::system_error when no
  // pseudo-terminal can be had or the link cannot be made.
  explicit PtySimulator(const InstrumentConfig& instrumentConfig = {},
                        SimulatorOptions options = {});
  ~PtySimulator();
  PtySimulator(const PtySimulator&) = delete;
  PtySimulator& operator=(const PtySimulator&) = delete;

  // Ends the serving thread (at once, also in the middle of a reply) and removes the link.
  void Stop();

  // The slave device, e.g. /dev/pts/7, and the link to it when one was asked for.
  const std::string& DevicePath() const { return devicePath_; }
  const std::string& LinkPath() const { return options_.linkPath; }

  Instrument& instrument() { return instrument_; }
  // The processor outside its application: ROM boot loader and downloaded boot code. An
  // answered 0x657D hands the line to it; its run command (or a power loss) hands it back.
  BootLoader& bootLoader() { return bootLoader_; }
  void SetBaudRate(std::uint32_t baud) { baudRate_ = baud; }
  std::uint32_t BaudRate() const { return baudRate_; }

  void InjectFault(const Fault& fault);
  void ClearFaults();
  std::size_t PendingFaults() const;

  // A power cycle now: the instrument restarts and ignores the line for `blackoutMicros`.
  void PowerCycle(std::int64_t blackoutMicros);
  bool InBlackout() const;

  // Requests handled so far (never reset) and the records kept of them.
  std::size_t RequestCount() const;
  std::vector<TrafficRecord> Traffic() const;
  void ClearTraffic();
  // Waits until RequestCount() reaches `count`; false on time-out.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  // Bytes skipped by the frame cutter, and bytes that came during a black-out.
  std::size_t SkippedBytes() const { return skippedBytes_; }
  std::size_t IgnoredBytes() const { return ignoredBytes_; }

 private:
  void OpenLine();
  void CloseLine();
  void Serve();
  void HandleFrame(const CutFrame& frame);
  std::optional<Fault> TakeFault(std::span<const std::uint8_t> request);
  // Sends bytes paced from `start`; the time the last one is through, or nothing when the
  // simulator stops or nobody takes the bytes.
  std::optional<std::int64_t> SendPaced(std::span<const std::uint8_t> bytes, std::int64_t start);
  bool WriteAll(std::span<const std::uint8_t> bytes);
  // Sleeps until the deadline; false when Stop came first.
  bool SleepUntil(std::int64_t deadline);
  bool StopRequested() const;
  // The time `bytes` take on the line at the current baud rate (0 without pacing).
  std::int64_t WireMicros(std::size_t bytes) const;
  void Record(TrafficRecord record);
  // Sends the boot loader's bytes, paced at the rate the program set on the line, starting
  // not before `notBefore`.
  void SendTargetOutput(const std::vector<TargetOutput>& out, std::int64_t notBefore);
  std::uint32_t LineBaudRate() const;
  void RemoveLink();

  SimulatorOptions options_;
  Instrument instrument_;
  BootLoader bootLoader_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the master never sees a hang-up when the program closes
  int stopFd_ = -1;
  std::string devicePath_;
  std::atomic<std::uint32_t> baudRate_;
  std::atomic<std::int64_t> blackoutEnd_{0};
  std::atomic<std::size_t> skippedBytes_{0};
  std::atomic<std::size_t> ignoredBytes_{0};

  FrameCutter cutter_;  // serving thread only
  std::int64_t rxLineFree_ = 0;

  mutable std::mutex faultMutex_;
  std::deque<Fault> faults_;

  mutable std::mutex trafficMutex_;
  mutable std::condition_variable trafficChanged_;
  std::deque<TrafficRecord> traffic_;
  std::size_t requestCount_ = 0;

  std::thread thread_;
};

}  // namespace sim
