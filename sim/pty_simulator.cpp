/*
 * Serves a simulated instrument on the master side of a pseudo-terminal, with all reading and
 * writing of the line done by one thread. That thread waits for bytes and passes them to the boot
 * loader while it has the line, or else through the frame cutter to the instrument; the answer may
 * be altered by an injected fault, is sent at wire speed and is recorded last. Waits and sleeps
 * also watch an event descriptor, so a stop interrupts them. Other threads reach the fault list
 * and the traffic records through a mutex each, and the baud rate, black-out end and byte counters
 * through atomics. The line must be open before the thread starts and may be closed only after it
 * has been joined.
 */
#include "sim/pty_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include "comm/crc16.h"
#include "comm/quorin_protocol.h"
#include "platform/clock.h"
#include "platform/tty_line.h"

namespace sim {

namespace {

constexpr int kBitsPerByte = 10;                     // start bit, 8 data bits, stop bit
constexpr std::int64_t kPacingStepMicros = 1000;     // a paced reply goes out in 1 ms steps
constexpr std::int64_t kWriteStallMicros = 200'000;  // nobody reads: the rest is lost

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Keeps a child process that the test program executes from inheriting the descriptor and holding
// the terminal open.
void SetCloseOnExec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// Splits into whole seconds and nanoseconds: 1'500'000 us becomes 1 s and 500'000'000 ns. The
// input must not be negative, so WaitFor clamps it first.
timespec ToTimespec(std::int64_t micros) {
  return timespec{static_cast<time_t>(micros / 1'000'000),
                  static_cast<long>(micros % 1'000'000 * 1000)};
}

// Waits for `events` on fd, or for the stop fd, at most `micros` (negative: no limit).
// 1: fd ready; 0: time-out; -1: stop.
int WaitFor(int fd, short events, int stopFd, std::int64_t micros) {
  // The stop descriptor comes first so that a negative fd can be left out by passing a count of 1,
  // which turns the wait into a sleep that Stop can interrupt.
  pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, events, 0}};
  const nfds_t count = fd >= 0 ? 2 : 1;
  const timespec limit = ToTimespec(std::max<std::int64_t>(micros, 0));
  const int n = ::ppoll(fds, count, micros < 0 ? nullptr : &limit, nullptr);
  // A signal counts as a time-out, so a caller that needs the full time has to look at the clock
  // again, as SleepUntil does.
  if (n < 0) return errno == EINTR ? 0 : -1;
  // Checked before fd, so a stop wins when both are ready.
  if (fds[0].revents) return -1;
  return n > 0 && count == 2 && fds[1].revents ? 1 : 0;
}

}  // namespace

// A two-byte frame has no sub-command, so its function byte stands alone; anything shorter gives
// 0.
std::uint16_t RequestCommand(std::span<const std::uint8_t> frame) {
  if (frame.size() < 3) return frame.size() == 2 ? frame[1] : 0;
  const std::uint8_t function = frame[1];
  if (function == quorin::kFnShort || function == quorin::kFnLong)
    return quorin::MakeCommand(function, frame[2]);
  return function;
}

// The initializers lean on the member order in the class: baudRate_ reads the moved-in options_,
// and bootLoader_ takes the flash of instrument_, so both sources must be declared earlier.
PtySimulator::PtySimulator(const InstrumentConfig& instrumentConfig, SimulatorOptions options)
    : options_(std::move(options)),
      instrument_(instrumentConfig),
      bootLoader_(instrument_.Flash()),
      baudRate_(options_.baudRate) {
  try {
    OpenLine();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so descriptors already
    // opened are closed here.
    CloseLine();
    throw;
  }
  // Started last, because Serve uses the descriptors and the other members at once.
  thread_ = std::thread([this] { Serve(); });
  ::pthread_setname_np(thread_.native_handle(), "QuorinSim");
}

void PtySimulator::OpenLine() {
  if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) ThrowErrno("openpty");
  SetCloseOnExec(master_);
  SetCloseOnExec(slave_);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Raw before the program opens it: no echo, no line editing, no translation.
  termios tio{};
  if (::tcgetattr(slave_, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
  }
  char name[PATH_MAX] = {};
  if (const int err = ::ttyname_r(slave_, name, sizeof name); err != 0) {
    // ttyname_r returns its error code, while ThrowErrno reads errno.
    errno = err;
    ThrowErrno("ttyname_r");
  }
  devicePath_ = name;
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) ThrowErrno("eventfd");

  if (!options_.linkPath.empty()) {
    namespace fs = std::filesystem;
    // Errors are ignored here because symlink reports what matters: if a real file or a stale link
    // is still there, it fails with EEXIST and the constructor throws.
    std::error_code ec;
    // Replace a stale link of an earlier run, never a real file.
    if (fs::is_symlink(options_.linkPath, ec)) fs::remove(options_.linkPath, ec);
    if (::symlink(devicePath_.c_str(), options_.linkPath.c_str()) != 0)
      throw std::system_error(errno, std::generic_category(), "symlink " + options_.linkPath);
  }
}

// Works on a half-opened line and may be called twice, since closed descriptors are set to -1.
void PtySimulator::CloseLine() {
  for (int* fd : {&master_, &slave_, &stopFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

PtySimulator::~PtySimulator() {
  Stop();
  CloseLine();
}

// A second call does nothing, as the thread is no longer joinable after the first. The event is
// never read back, so the descriptor stays readable and every later wait sees the stop too.
void PtySimulator::Stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
    RemoveLink();
  }
}

// Removes the link only while it still points to this device; another simulator may have taken
// over the path. If the link cannot be read, the path compared is empty and nothing is removed.
void PtySimulator::RemoveLink() {
  if (options_.linkPath.empty()) return;
  std::error_code ec;
  if (std::filesystem::read_symlink(options_.linkPath, ec) == devicePath_)
    std::filesystem::remove(options_.linkPath, ec);
}

bool PtySimulator::StopRequested() const {
  pollfd fd{stopFd_, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0;
}

// Multiplies before dividing, so the rounding loss stays below 1 us for the whole length: 100
// bytes at 19200 baud give 52083 us, where 100 times the rounded 520 us would give 52000.
std::int64_t PtySimulator::WireMicros(std::size_t bytes) const {
  const std::uint32_t baud = baudRate_;
  return baud == 0 ? 0 : static_cast<std::int64_t>(bytes) * kBitsPerByte * 1'000'000LL / baud;
}

bool PtySimulator::SleepUntil(std::int64_t deadline) {
  for (;;) {
    const std::int64_t now = platform::Now();
    // A deadline already past still checks for a stop, so a reply that is late or unpaced can be
    // interrupted between its pieces.
    if (now >= deadline) return !StopRequested();
    if (WaitFor(-1, 0, stopFd_, deadline - now) < 0) return false;
  }
}

// The master is non-blocking, so a write may take only part of the bytes; the loop goes on with
// the rest. On false, the bytes not yet written are dropped.
bool PtySimulator::WriteAll(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // The slave's input queue is full: nobody reads. A line would lose the bytes too.
      if (WaitFor(master_, POLLOUT, stopFd_, kWriteStallMicros) != 1) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<std::int64_t> PtySimulator::SendPaced(std::span<const std::uint8_t> bytes,
                                                    std::int64_t start) {
  // At 19200 baud a byte takes 520 us and the step below is (1000 + 260) / 520 = 2 bytes; at
  // 115200 baud it is (1000 + 43) / 86 = 12.
  const std::int64_t perByte = WireMicros(1);
  if (perByte == 0) {
    if (!SleepUntil(start) || !WriteAll(bytes)) return std::nullopt;
    return platform::Now();
  }
  // About a millisecond of bytes at a time, each piece once its last byte would be through
  // on the line (as a USB adapter with a short latency timer delivers them).
  const auto step = static_cast<std::size_t>(
      std::max<std::int64_t>(1, (kPacingStepMicros + perByte / 2) / perByte));
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    const std::size_t count = std::min(step, bytes.size() - at);
    // Counted from the start of the reply, not from the previous piece, so a late wake-up does not
    // delay the pieces after it.
    const std::int64_t due = start + WireMicros(at + count);
    if (!SleepUntil(due) || !WriteAll(bytes.subspan(at, count))) return std::nullopt;
  }
  return start + WireMicros(bytes.size());
}

void PtySimulator::Serve() {
  std::array<std::uint8_t, 4096> buffer;
  std::int64_t lastInput = 0;
  for (;;) {
    // Only an unfinished frame needs the idle time-out; with none, and no boot loader poll due,
    // the wait has no limit.
    const bool waiting = cutter_.Pending() > 0;
    std::int64_t limit =
        waiting ? std::max<std::int64_t>(0, lastInput + options_.idleResyncMicros - platform::Now())
                : -1;
    if (const auto poll = bootLoader_.NextPollAt()) {
      const std::int64_t untilPoll = std::max<std::int64_t>(0, *poll - platform::Now());
      limit = limit < 0 ? untilPoll : std::min(limit, untilPoll);
    }
    const int ready = WaitFor(master_, POLLIN, stopFd_, limit);
    if (ready < 0) return;
    // Runs on every wake-up, before new input is fed, so output that has come due goes out ahead
    // of answers to that input.
    SendTargetOutput(bootLoader_.Poll(platform::Now()), 0);
    bool idle = false;
    if (ready == 1) {
      const ssize_t n = ::read(master_, buffer.data(), buffer.size());
      const std::int64_t now = platform::Now();
      if (n <= 0) {
        // Nothing after all (EAGAIN), or the line is gone for a moment: do not spin.
        if (n < 0 && errno != EAGAIN && errno != EINTR && !SleepUntil(now + 10'000)) return;
        continue;
      }
      lastInput = now;
      // Outside the application the raw bytes go to the boot loader. Clearing the cutter keeps the
      // remains of an application frame from being joined to bytes that come after the hand-back.
      if (bootLoader_.Mode(now) != TargetMode::Application) {
        // The target answers once the bytes would be through on the line.
        const std::uint32_t lineBaud = LineBaudRate();
        const std::int64_t bytePace =
            options_.requestWireTime && lineBaud ? kBitsPerByte * 1'000'000LL / lineBaud : 0;
        rxLineFree_ = std::max(now, rxLineFree_) + n * bytePace;
        SendTargetOutput(
            bootLoader_.Feed(std::span(buffer.data(), static_cast<std::size_t>(n)), now),
            rxLineFree_);
        cutter_.Clear();
        continue;
      }
      // Clearing the cutter here keeps a frame begun before the black-out from being completed by
      // bytes that follow it.
      if (InBlackout()) {
        ignoredBytes_ += static_cast<std::size_t>(n);
        cutter_.Clear();
        continue;
      }
      const std::int64_t perByte = options_.requestWireTime ? WireMicros(1) : 0;
      // The terminal delivers a request at once, so its line times are computed: 8 bytes read at
      // time 0 at 19200 baud end at 520 us for the first and 4160 us for the last. Bytes read
      // earlier than that queue behind rxLineFree_.
      const std::int64_t firstEnd = std::max(now, rxLineFree_) + perByte;
      cutter_.Feed(std::span(buffer.data(), static_cast<std::size_t>(n)), firstEnd, perByte);
      rxLineFree_ = firstEnd + (n - 1) * perByte;
    } else {
      idle = true;
    }
    while (auto frame =
               cutter_.Next(idle ? FrameCutter::Line::kIdle : FrameCutter::Line::kActive)) {
      if (InBlackout()) {  // a restart began while these bytes waited
        cutter_.Clear();
        break;
      }
      HandleFrame(*frame);
      // HandleFrame does not report a stop that cut its reply short, so it is asked for here
      // before the next frame.
      if (StopRequested()) return;
    }
    // The cutter belongs to this thread; other threads read this atomic copy.
    skippedBytes_ = cutter_.SkippedBytes();
  }
}

// The oldest matching fault wins, and each match uses up one of its count. The copy is taken
// before the erase, which invalidates the iterator.
std::optional<Fault> PtySimulator::TakeFault(std::span<const std::uint8_t> request) {
  std::lock_guard lock(faultMutex_);
  const std::uint16_t command = RequestCommand(request);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->command && *it->command != command) continue;
    Fault fault = *it;
    if (--it->count <= 0) faults_.erase(it);
    return fault;
  }
  return std::nullopt;
}

void PtySimulator::HandleFrame(const CutFrame& frame) {
  TrafficRecord record;
  record.request = frame.bytes;
  const std::int64_t perByte = options_.requestWireTime ? WireMicros(1) : 0;
  record.requestStart = frame.firstByteEnd - perByte;
  record.requestEnd = frame.lastByteEnd;

  Response response = instrument_.Handle(frame.bytes, frame.lastByteEnd);
  std::vector<std::uint8_t> reply = std::move(response.frame);
  // The reply is due after the request's last byte, the instrument's work and the turn-around
  // delay, but never earlier than now.
  std::int64_t start = std::max(
      platform::Now(), frame.lastByteEnd + response.busyMicros + instrument_.TurnAroundMicros());
  std::size_t pieces = 1;
  std::int64_t pause = 0;
  bool blackout = false;
  std::int64_t blackoutMicros = options_.restartBlackoutMicros;

  // A request without a reply takes no fault, so the fault waits for the next matching request
  // that is answered.
  if (std::optional<Fault> fault = reply.empty() ? std::nullopt : TakeFault(frame.bytes)) {
    record.fault = fault->kind;
    switch (fault->kind) {
      case FaultKind::Silence: reply.clear(); break;
      case FaultKind::BadCrc: reply.back() ^= 0xFF; break;
      case FaultKind::ExceptionReply:
        reply = {frame.bytes[0], static_cast<std::uint8_t>(frame.bytes[1] | quorin::kExceptionBit),
                 fault->exceptionCode, 0, 0};
        AppendCrc16(reply.data(), reply.size());
        break;
      case FaultKind::SplitReply:
        // At most one piece per byte, so no piece is empty: 5 pieces of a 3-byte reply become 3.
        pieces = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(fault->pieces, 1)), 1,
                                         reply.size());
        pause = fault->micros > 0 ? fault->micros : kDefaultSplitPauseMicros;
        break;
      case FaultKind::LateReply:
        start += fault->micros > 0 ? fault->micros : kDefaultLateReplyMicros;
        break;
      case FaultKind::RestartBlackout:
        reply.clear();
        blackout = true;
        if (fault->micros > 0) blackoutMicros = fault->micros;
        break;
      case FaultKind::DroppedByte: {
        // An index past the end drops the last byte; without an index, a 7-byte reply loses byte
        // 3.
        const std::size_t at =
            std::min(fault->byteIndex.value_or(reply.size() / 2), reply.size() - 1);
        reply.erase(reply.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      }
    }
  }

  if (!reply.empty()) {
    record.replyStart = start;
    std::int64_t end = start;
    for (std::size_t k = 0; k < pieces; ++k) {
      // Neighbouring pieces share their boundary, so no byte is lost or sent twice: 7 bytes in 2
      // pieces are 0 to 2 and 3 to 6.
      const std::size_t from = reply.size() * k / pieces;
      const std::size_t to = reply.size() * (k + 1) / pieces;
      std::optional<std::int64_t> through =
          SendPaced(std::span(reply).subspan(from, to - from), k == 0 ? start : end + pause);
      if (!through) break;
      end = *through;
    }
    record.replyEnd = end;
    record.reply = std::move(reply);
  }
  // Entry is timed from the end of the reply. When a fault removed the reply, record.reply is
  // empty and the application keeps running.
  if (!record.reply.empty() &&
      RequestCommand(frame.bytes) ==
          quorin::MakeCommand(quorin::kFnShort, quorin::kSubPrepareUpgrade))
    bootLoader_.EnterRom(record.replyEnd + bootLoader_.Config().enterMicros);
  if (response.restart) blackout = true;
  // Done after sending, so the reply to a restart command gets out before the instrument goes
  // deaf.
  if (blackout) PowerCycle(blackoutMicros);
  // Recorded last, so a thread woken in WaitForRequests finds the reply finished and any black-out
  // already begun.
  Record(std::move(record));
}

// Reads the rate the program set on the slave, and falls back to the pacing rate when none is
// reported.
std::uint32_t PtySimulator::LineBaudRate() const {
  const std::uint32_t rate = platform::ReportedBaudRate(slave_);
  return rate != 0 ? rate : baudRate_.load();
}

void PtySimulator::SendTargetOutput(const std::vector<TargetOutput>& out, std::int64_t notBefore) {
  if (out.empty()) return;
  const std::uint32_t baud = LineBaudRate();
  const std::int64_t perByte = baud == 0 ? 0 : kBitsPerByte * 1'000'000LL / baud;
  std::int64_t at = std::max(platform::Now(), notBefore);
  for (const TargetOutput& piece : out) {
    at += piece.delayMicros;
    // About a millisecond of bytes at a time, each piece once it would be through.
    const std::size_t step = static_cast<std::size_t>(
        perByte == 0 ? piece.bytes.size() : std::max<std::int64_t>(1, kPacingStepMicros / perByte));
    for (std::size_t i = 0; i < piece.bytes.size(); i += step) {
      const std::size_t count = std::min(step, piece.bytes.size() - i);
      if (!SleepUntil(at + perByte * static_cast<std::int64_t>(i + count)) ||
          !WriteAll(std::span(piece.bytes).subspan(i, count)))
        return;
    }
    // The next piece's delay counts from when this one was really out, if sending ran late. An
    // empty piece sends nothing and only passes its delay on.
    at = std::max(platform::Now(), at + perByte * static_cast<std::int64_t>(piece.bytes.size()));
  }
}

void PtySimulator::PowerCycle(std::int64_t blackoutMicros) {
  const std::int64_t now = platform::Now();
  instrument_.Restart(now);
  // Replaces the end of a black-out already running, so a second, shorter cycle can bring it
  // forward.
  blackoutEnd_ = now + blackoutMicros;
}

bool PtySimulator::InBlackout() const { return platform::Now() < blackoutEnd_; }

void PtySimulator::InjectFault(const Fault& fault) {
  std::lock_guard lock(faultMutex_);
  // TakeFault hands out an entry before it checks the count, so one with a count of 0 would still
  // strike once.
  if (fault.count > 0) faults_.push_back(fault);
}

void PtySimulator::ClearFaults() {
  std::lock_guard lock(faultMutex_);
  faults_.clear();
}

// Counts entries, not remaining uses: one fault with a count of 3 is 1 until its third use.
std::size_t PtySimulator::PendingFaults() const {
  std::lock_guard lock(faultMutex_);
  return faults_.size();
}

void PtySimulator::Record(TrafficRecord record) {
  {
    std::lock_guard lock(trafficMutex_);
    traffic_.push_back(std::move(record));
    while (traffic_.size() > std::max<std::size_t>(options_.trafficLimit, 1)) traffic_.pop_front();
    // Changed under the same mutex that WaitForRequests holds while testing it, so no wake-up is
    // missed.
    ++requestCount_;
  }
  trafficChanged_.notify_all();
}

std::size_t PtySimulator::RequestCount() const {
  std::lock_guard lock(trafficMutex_);
  return requestCount_;
}

std::vector<TrafficRecord> PtySimulator::Traffic() const {
  std::lock_guard lock(trafficMutex_);
  return {traffic_.begin(), traffic_.end()};
}

// Leaves requestCount_ alone, so waits based on the running count stay valid.
void PtySimulator::ClearTraffic() {
  std::lock_guard lock(trafficMutex_);
  traffic_.clear();
}

// The count runs from construction: to await one more request, read RequestCount() before sending
// and wait for that value plus 1. Returns at once if it is already reached.
bool PtySimulator::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(trafficMutex_);
  return trafficChanged_.wait_for(lock, timeout, [&] { return requestCount_ >= count; });
}

}  // namespace sim
